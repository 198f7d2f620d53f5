/*
 * Reads and writes the player's counters, balances and refill time as separate keys through
 * Storage. Nothing is cached here, so each getter asks the store again. Counts with a floor pass
 * through ReadAtLeast on the way out; their setters store what they are given, without a check.
 */
#include "game/persistence/player_data_storage.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/core/data_formater.h"
#include "game/persistence/storage.h"

namespace tf {

namespace {

// A stored count below `lowest` only comes from an edited or damaged store: shown as it is, a
// player would hold -5 lives or -2147483648 coins.
int ReadAtLeast(const char* key, int def, int lowest) {
  // With a floor of 0, a stored -5 comes back as 0. The store itself is not corrected, so the
  // warning returns on each read until a setter writes a good value.
  const int v = Storage::Instance().GetInt(key, def);
  if (v >= lowest) return v;
  eng::Log::Warning(std::string(key) + " holds " + std::to_string(v) + ", below " + std::to_string(lowest) +
                    "; read as " + std::to_string(lowest));
  return lowest;
}

}  // namespace

int PlayerDataStorage::GetCurrentMaxLevel() { return ReadAtLeast(kCurrentMaxLevelKey, 1, 1); }
void PlayerDataStorage::SetCurrentMaxLevel(int level) { Storage::Instance().SetInt(kCurrentMaxLevelKey, level); }

int PlayerDataStorage::GetFirstStartGameTimestamp() {
  Storage& s = Storage::Instance();
  // Later calls find the key and leave it alone. With no store running the write is dropped and
  // the read below gives 0.
  if (!s.HasKey(kFirstStartGameKey)) s.SetInt(kFirstStartGameKey, (int)eng::Clock().UnixSeconds());
  return s.GetInt(kFirstStartGameKey, 0);
}

bool PlayerDataStorage::IsFirstLogin() { return Storage::Instance().GetBool(kFirstLoginKey, true); }
void PlayerDataStorage::SetFirstLogin() { Storage::Instance().SetBool(kFirstLoginKey, false); }
int PlayerDataStorage::GetUserType() { return Storage::Instance().GetInt(kUserTypeKey, 0); }

std::string PlayerDataStorage::LevelStarKey(int level) { return std::string(kLevelStarKey) + "_" + std::to_string(level); }
int PlayerDataStorage::GetLevelStars(int level) { return Storage::Instance().GetInt(LevelStarKey(level), 0); }
void PlayerDataStorage::SetLevelStars(int level, int stars) {
  // With 2 stars stored, 3 replaces them and 1 or 2 writes nothing; a level without a key counts
  // as 0.
  if (stars > GetLevelStars(level)) Storage::Instance().SetInt(LevelStarKey(level), stars);
}

// The 300 coins apply only while the key is absent; a balance spent down to 0 stays 0.
int SimulaterDataStorage::GetCoinCount() { return ReadAtLeast(kCoinCountKey, 300, 0); }
void SimulaterDataStorage::SetCoinCount(int v) { Storage::Instance().SetInt(kCoinCountKey, v); }
int SimulaterDataStorage::GetDiamondCount() { return ReadAtLeast(kDiamondCountKey, 0, 0); }
void SimulaterDataStorage::SetGemCount(int v) { Storage::Instance().SetInt(kDiamondCountKey, v); }
int SimulaterDataStorage::CatCoinCount() { return ReadAtLeast(kCatCoinCountKey, 0, 0); }
void SimulaterDataStorage::SetCatCoinCount(int v) { Storage::Instance().SetInt(kCatCoinCountKey, v); }
int SimulaterDataStorage::GetHealthCount() { return ReadAtLeast(kHealthCountKey, 5, 0); }
void SimulaterDataStorage::SetHealthCount(int v) { Storage::Instance().SetInt(kHealthCountKey, v); }

eng::LocalDateTime SimulaterDataStorage::LastHealthRefreshTime() {
  Storage& s = Storage::Instance();
  if (s.HasKey(kHealthRefreshTimeKey)) {
    std::string text = s.GetString(kHealthRefreshTimeKey, "");
    if (auto t = DataFormater::ParseDateTime(text)) return *t;
    eng::Log::Warning("HealthRefreshTimeKey holds '" + text + "', which is no date; the refill clock restarts now");
  }
  eng::LocalDateTime now = DataFormater::Now();
  now.millisecond = 0;
  // The new start has to be stored: otherwise each read would return a later "now" and no time
  // would ever seem to pass since the last refill.
  SetLastHealthRefreshTime(now);
  return now;
}

void SimulaterDataStorage::SetLastHealthRefreshTime(const eng::LocalDateTime& time) {
  Storage::Instance().SetString(kHealthRefreshTimeKey, DataFormater::FormatDateTime(time));
}

}  // namespace tf
