/*
 * Converts the progress record and its quests and boosters to and from JSON. Writing goes through
 * ordered_json, so fields appear in the order they are assigned. Reading goes through small typed
 * helpers that leave the target alone when a field is absent and throw, naming the field, when its
 * type is wrong. Defaults therefore come from the member initialisers of the structs, and a caller
 * loading a save has to be ready for an exception.
 */
#include "game/persistence/game_data.h"

#include <stdexcept>

#include "game/core/data_formater.h"
#include "game/core/json_int.h"

namespace tf {
namespace {
using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

[[noreturn]] void WrongType(const char* field, const char* want) {
  throw std::runtime_error(std::string("field \"") + field + "\" is not " + want);
}
// An explicit null is not an absence here: it fails the integer test and throws, unlike in
// ReadString and ReadList. out is assigned last, so a failed read leaves it unchanged.
void ReadInt(const json& j, const char* f, int& out) {
  auto it = j.find(f);
  if (it == j.end()) return;
  if (!it->is_number_integer()) WrongType(f, "an integer");
  std::optional<int> v = JsonInt(*it);
  if (!v) WrongType(f, "a 32-bit integer");
  out = *v;
}
void ReadInt64(const json& j, const char* f, int64_t& out) {
  auto it = j.find(f);
  if (it == j.end()) return;
  // The parser keeps large positive numbers as unsigned; one above INT64_MAX would turn negative
  // in the conversion, so it is refused.
  if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<uint64_t>() > (uint64_t)INT64_MAX))
    WrongType(f, "a 64-bit integer");
  out = it->get<int64_t>();
}
void ReadBool(const json& j, const char* f, bool& out) {
  auto it = j.find(f);
  if (it == j.end()) return;
  if (!it->is_boolean()) WrongType(f, "a boolean");
  out = it->get<bool>();
}
void ReadString(const json& j, const char* f, std::string& out) {
  auto it = j.find(f);
  // null counts as absent, so the string keeps its default.
  if (it == j.end() || it->is_null()) return;
  if (!it->is_string()) WrongType(f, "a string");
  out = it->get<std::string>();
}
// Starts from the current value, so a missing field keeps it. The number is not checked against
// the enumerators: an unknown one is stored as it is, and code that switches on the value needs a
// default.
template <class E> void ReadEnum(const json& j, const char* f, E& out) {
  int v = (int)out;
  ReadInt(j, f, v);
  out = (E)v;
}
template <class T> void ReadList(const json& j, const char* f, std::vector<T>& out) {
  auto it = j.find(f);
  if (it == j.end() || it->is_null()) return;  // a list never made is an empty one
  if (!it->is_array()) WrongType(f, "an array");
  // Cleared after the type check, so stored items replace the old ones instead of being appended,
  // and a missing or null list leaves out as it was.
  out.clear();
  for (const auto& item : *it) {
    if (!item.is_object()) WrongType(f, "an array of objects");
    // get<T> starts from a default T and calls the from_json for that type, so a field missing
    // from an item takes the struct's default.
    out.push_back(item.get<T>());
  }
}
}  // namespace

GameData GameData::New() {
  GameData g;
  // Both times get the same tick value from a single reading of the clock.
  g.lastIntertialTime = g.lastRewardedTime = DataFormater::ToTicks(DataFormater::Now());
  return g;
}

// Enumerations are written as numbers, so renumbering them would change the meaning of existing
// saves. A key renamed here must be renamed in from_json too, or the value silently falls back to
// its default.
void to_json(ojson& j, const Quest& q) {
  j = ojson::object();
  j["ID"] = q.ID;
  j["rewardType"] = (int)q.rewardType;
  j["questType"] = (int)q.questType;
  j["status"] = (int)q.status;
  j["rewardCount"] = q.rewardCount;
  j["targetCount"] = q.targetCount;
  j["finishedCount"] = q.finishedCount;
  j["description"] = q.description;
  j["date"] = q.date;
}

void to_json(ojson& j, const BoosterData& b) {
  j = ojson::object();
  j["type"] = (int)b.type;
  j["count"] = b.count;
}

void to_json(ojson& j, const GameData& g) {
  j = ojson::object();
  j["currentLevelIndex"] = g.currentLevelIndex;
  j["highestLevelIndex"] = g.highestLevelIndex;
  j["currentTaskIndex"] = g.currentTaskIndex;
  j["coin"] = g.coin;
  j["life"] = g.life;
  j["disableShowNumberHit"] = g.disableShowNumberHit;
  j["disableMusic"] = g.disableMusic;
  j["disableSound"] = g.disableSound;
  j["disableVibrate"] = g.disableVibrate;
  // Created as an array first, so that an empty list is written as [] and not left out.
  j["quests"] = ojson::array();
  for (auto& q : g.quests) j["quests"].push_back(q);
  j["boosterData"] = ojson::array();
  for (auto& b : g.boosterData) j["boosterData"].push_back(b);
  j["themeIndex"] = g.themeIndex;
  j["themeBGIndex"] = g.themeBGIndex;
  j["selectedTheme"] = g.selectedTheme;
  j["lastIntertialLevel"] = g.lastIntertialLevel;
  j["lastIntertialTime"] = g.lastIntertialTime;
  j["lastRewardedTime"] = g.lastRewardedTime;
  j["gameMode"] = g.gameMode;
}

void from_json(const json& j, Quest& q) {
  ReadInt(j, "ID", q.ID);
  ReadEnum(j, "rewardType", q.rewardType);
  ReadEnum(j, "questType", q.questType);
  ReadEnum(j, "status", q.status);
  ReadInt(j, "rewardCount", q.rewardCount);
  ReadInt(j, "targetCount", q.targetCount);
  ReadInt(j, "finishedCount", q.finishedCount);
  ReadString(j, "description", q.description);
  ReadString(j, "date", q.date);
}

void from_json(const json& j, BoosterData& b) {
  ReadEnum(j, "type", b.type);
  ReadInt(j, "count", b.count);
}

// Fields are read straight into g, so a throw halfway leaves the earlier ones changed; read into a
// fresh record if the old one must survive a bad save.
void from_json(const json& j, GameData& g) {
  if (!j.is_object()) throw std::runtime_error("the save is not a JSON object");
  ReadInt(j, "currentLevelIndex", g.currentLevelIndex);
  ReadInt(j, "highestLevelIndex", g.highestLevelIndex);
  ReadInt(j, "currentTaskIndex", g.currentTaskIndex);
  ReadInt(j, "coin", g.coin);
  ReadInt(j, "life", g.life);
  ReadBool(j, "disableShowNumberHit", g.disableShowNumberHit);
  ReadBool(j, "disableMusic", g.disableMusic);
  ReadBool(j, "disableSound", g.disableSound);
  ReadBool(j, "disableVibrate", g.disableVibrate);
  ReadList(j, "quests", g.quests);
  ReadList(j, "boosterData", g.boosterData);
  ReadInt(j, "themeIndex", g.themeIndex);
  ReadInt(j, "themeBGIndex", g.themeBGIndex);
  ReadBool(j, "selectedTheme", g.selectedTheme);
  ReadInt(j, "lastIntertialLevel", g.lastIntertialLevel);
  ReadInt64(j, "lastIntertialTime", g.lastIntertialTime);
  ReadInt64(j, "lastRewardedTime", g.lastRewardedTime);
  // Saves from before the mode was stored play their theme's rules; a stored mode is kept.
  if (j.contains("gameMode")) ReadInt(j, "gameMode", g.gameMode);
  else g.gameMode = GameData::GameModeForTheme(g.themeIndex);
}

}  // namespace tf
