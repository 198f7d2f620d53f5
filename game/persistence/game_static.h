#pragma once

namespace tf {

// Launch and login counters, owned by App and saved whole after each change.
class GameStatic {
 public:
  GameStatic();  // reads the stored counters

  int PassLevelNum = 0;
  int FirstLoginTime = -1;  // -1: not yet logged in
  int BackHomeTime = 0;
  int GameLaunchCount = 0;
  bool FirstEnterHome = true;  // this process only; not stored

  bool IsFirstLoginTimeUnset() const { return FirstLoginTime == -1; }
  void SetFirstLoginTime(int timestamp);
  void GameLaunch();
  // The launch is counted at login, so the first launch reads 1.
  bool IsFirstLaunch() const { return GameLaunchCount < 2; }
  void AddPassLevelNum();
  void AddBackHomeTime();
};

class GameStaticSaver {
 public:
  static constexpr const char* kPassLevelKey = "PassLevel_GameStaticSaverKey";
  static constexpr const char* kFirstLoginTimeKey = "FirstLoginTime_GameStaticSaverKey";
  static constexpr const char* kBackHomeTimeKey = "BackHomeTime_GameStaticSaverKey";
  static constexpr const char* kGameLaunchKey = "GameLaunch_GameStaticSaverKey";

  static void Read(GameStatic& g);
  static void Save(const GameStatic& g);
};

}  // namespace tf
