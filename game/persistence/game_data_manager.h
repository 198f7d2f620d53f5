#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "game/core/singleton.h"
#include "game/persistence/game_data.h"
#include "game/persistence/save_file.h"

namespace tf {

// Holds the level-progress record, loaded from "gamesave.dat" when the manager wakes and
// written whole whenever a user asks.
class GameDataManager : public MonoSingleton<GameDataManager> {
 public:
  static constexpr const char* kFileName = "gamesave.dat";

  GameData gameData;

  // False (logged) when the file could not be written; the previous file then stays.
  bool SaveData();
  std::vector<BoosterData>& GetBoosterData() { return gameData.boosterData; }
  void SetBoosterData(std::vector<BoosterData> list);
  std::vector<Quest>& GetQuest() { return gameData.quests; }
  void SetQuest(std::vector<Quest> list);
  int GetCurrentLevelIndex() const { return loaded_ ? gameData.currentLevelIndex : 1; }
  // Adds to the first entry of that type; with no such entry nothing changes.
  void AddBoosterCountByType(BoostType type, int count);
  // Records a cleared level: unlocks the next one and, once per new level, raises
  // OnLevelPassed with the new highest level (the basic scene ties it to the app's max level).
  void PassLevel(int index);
  eng::Event<int> OnLevelPassed;
  // Fills an empty booster list with the four booster kinds at count 0 (and saves). True when
  // it did. The booster bar relies on them being there.
  bool EnsureBoosterData();
  static std::vector<BoosterData> DefaultBoosters();

  // The file's full path in the data directory.
  static std::string FilePath(const std::string& fileName = kFileName);
  // Reads the save file into a fresh record. A damaged file (bad JSON, not a plain file) is
  // moved aside (its new name is logged) and a new game is returned. A file that cannot be
  // read at all stays where it is and `keepFile` is set: nothing may be saved over it.
  static GameData LoadGameData(const std::string& path, bool* keepFile = nullptr);

  // Whole-object helpers for small JSON files in the data directory.
  template <class T> static bool Save(const T& object, const std::string& fileName) {
    nlohmann::ordered_json j = object;
    return SaveFile::WriteAtomic(FilePath(fileName), j.dump());
  }
  template <class T> static std::optional<T> Load(const std::string& fileName) {
    auto file = SaveFile::Read(FilePath(fileName));
    if (file.status == SaveFile::ReadResult::Missing) return std::nullopt;
    try {
      if (file.status != SaveFile::ReadResult::Ok) throw std::runtime_error(file.error);
      T t{};
      nlohmann::json::parse(file.text).get_to(t);
      return t;
    } catch (const std::exception& ex) {
      eng::Log::Error("Could not read " + FilePath(fileName) + ": " + ex.what());
      return std::nullopt;
    }
  }

 protected:
  void HandleWake() override;

 private:
  bool loaded_ = false;
  bool keepFile_ = false;  // the file there could not be read: never write over it
  bool reportedKeep_ = false;
};

}  // namespace tf
