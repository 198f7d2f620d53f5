/*
 * Turns one JSON file into the in-memory level-progress record and back. HandleWake loads the
 * record and sets keepFile_ when the file on disk must not be replaced; SaveData checks that flag
 * before it writes. The setters change gameData first and then save the whole record, while
 * changes made through the references from GetBoosterData and GetQuest reach the disk only with
 * the next SaveData.
 */
#include "game/persistence/game_data_manager.h"

#include "engine/device/device.h"

namespace tf {

// The running device's data directory wins, then the engine's option, then the built-in default.
// An empty answer moves on to the next one, so this also works with no engine at all.
std::string GameDataManager::FilePath(const std::string& fileName) {
  eng::Engine* e = eng::Engine::TryGet();
  std::string dir;
  if (e) {
    if (auto* d = e->Service<eng::Device>()) dir = d->dataDir();
    if (dir.empty()) dir = e->options().dataDir;
  }
  if (dir.empty()) dir = eng::DefaultDataDir();
  return dir + "/" + fileName;
}

GameData GameDataManager::LoadGameData(const std::string& path, bool* keepFile) {
  if (keepFile) *keepFile = false;
  SaveFile::RemoveStaleTemps(path);
  auto file = SaveFile::Read(path);
  if (file.status == SaveFile::ReadResult::Missing) return GameData::New();  // first start
  if (file.status == SaveFile::ReadResult::Unreadable) {
    // Not a damaged file: the player's progress may be fine and readable again next time.
    if (keepFile) *keepFile = true;
    eng::Log::Error("Save file " + path + " cannot be read (" + file.error +
                    "); it is left as it is and this session's progress is not saved");
    return GameData::New();
  }
  try {
    // A pipe or folder under the save's name goes to the same handler as bad JSON, so both are
    // moved aside.
    if (file.status == SaveFile::ReadResult::NotRegular) throw std::runtime_error(file.error);
    // The record is local to the try block, so a parse that fails halfway discards it and the
    // handler returns a fresh one.
    GameData g = GameData::New();
    nlohmann::json::parse(file.text).get_to(g);
    return g;
  } catch (const std::exception& ex) {
    std::string aside = SaveFile::KeepAside(path);
    eng::Log::Error("Save file " + path + " could not be read (" + ex.what() + "); " +
                    (aside.empty() ? std::string("it could not be moved aside")
                                   : "it is kept as " + aside) +
                    " and a new game starts");
    if (aside.empty() && keepFile) *keepFile = true;  // never write over what could not be kept
    return GameData::New();
  }
}

void GameDataManager::HandleWake() {
  gameData = LoadGameData(FilePath(), &keepFile_);
  loaded_ = true;
  // An empty list read back would leave the booster bar with nothing to show or fill.
  if (gameData.boosterData.empty()) gameData.boosterData = DefaultBoosters();
}

bool GameDataManager::SaveData() {
  if (keepFile_) {
    if (!reportedKeep_) eng::Log::Error("Not saving " + FilePath() + ": the file there could not be read and is kept");
    reportedKeep_ = true;
    return false;
  }
  nlohmann::ordered_json j = gameData;
  return SaveFile::WriteAtomic(FilePath(), j.dump());
}

std::vector<BoosterData> GameDataManager::DefaultBoosters() {
  return {{BoostType::Bomb, 0}, {BoostType::MissileH, 0}, {BoostType::MissileV, 0}, {BoostType::Hammer, 0}};
}

// HandleWake already fills an empty list in memory without saving, so after it this acts only when
// the list was emptied later.
bool GameDataManager::EnsureBoosterData() {
  if (!gameData.boosterData.empty()) return false;
  gameData.boosterData = DefaultBoosters();
  SaveData();
  return true;
}

void GameDataManager::SetBoosterData(std::vector<BoosterData> list) {
  gameData.boosterData = std::move(list);
  SaveData();
}

void GameDataManager::SetQuest(std::vector<Quest> list) {
  gameData.quests = std::move(list);
  SaveData();
}

void GameDataManager::AddBoosterCountByType(BoostType type, int count) {
  for (auto& b : gameData.boosterData)
    if (b.type == type) {
      b.count += count;
      SaveData();
      return;
    }
}

void GameDataManager::PassLevel(int index) {
  // With highestLevelIndex at 5, replaying level 3 stops here (5 >= 4), while passing level 5 goes
  // on, stores 6 and raises the event after the save.
  if (gameData.highestLevelIndex >= index + 1) return;  // an earlier level replayed
  gameData.highestLevelIndex = index + 1;
  SaveData();
  OnLevelPassed.Invoke(gameData.highestLevelIndex);
  // The level chest's progress (+1) is added here once the chest system exists.
}

}  // namespace tf
