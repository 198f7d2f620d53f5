#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"

namespace tf {

enum class MahjongTypes {
  none = 0,
  wan = 1,
  tong = 2,
  tiao = 3,
  feng = 4,
  bubble = 5,
  balloon = 6,
  appleTree = 7,
  boost = 8,
  chest = 9,
  toy = 10,
};

// "wan", "appleTree", ... as the kinds are named in picture paths and level files.
const char* KindName(MahjongTypes t);
std::optional<MahjongTypes> KindFromName(const std::string& name);
// The kinds that match, fall from the queue and can be targeted by boosters.
inline bool IsSuit(MahjongTypes t) {
  return t == MahjongTypes::wan || t == MahjongTypes::tong || t == MahjongTypes::tiao || t == MahjongTypes::feng;
}
inline bool IsItemKind(MahjongTypes t) {
  return t == MahjongTypes::bubble || t == MahjongTypes::balloon || t == MahjongTypes::appleTree ||
         t == MahjongTypes::chest || t == MahjongTypes::toy;
}

enum class TargetType { Destroy = 0, DestroySpecial = 1, Collect = 2 };
enum class FixTargetType { None = 0, Bubble = 1 };
enum class GameMode { Mahjong = 1, Ravelle = 2 };

struct MahjongContent {
  MahjongTypes type = MahjongTypes::none;
  int number = 0;
  bool isTarget = false;
  bool isCollect = false;
  bool isSpecial = false;
  int lockedLevel = 0;
  bool operator==(const MahjongContent&) const = default;
};

struct TargetContent {
  MahjongTypes type = MahjongTypes::none;
  int number = 0;
  TargetType targetType = TargetType::Destroy;
  int targetCount = 0;
  bool operator==(const TargetContent&) const = default;
};

struct FixTargetContent {
  FixTargetType type = FixTargetType::None;
  int lockedLevel = 0;
  bool operator==(const FixTargetContent&) const = default;
};

struct GuideContent {
  int rowPointer = -1;
  int colPointer = -1;
  std::vector<eng::Vec2> highlightPos;  // (row, column) of each highlighted cell
  std::string description;              // localisation tag of the page text
};

struct Level {
  std::string name;  // e.g. "12"
  int stepLimit = 0;
  int timeLimit = 0;
  int row = 10;
  int col = 10;
  std::vector<MahjongContent> mahjongs = std::vector<MahjongContent>(100);
  std::vector<FixTargetContent> fixLayer = std::vector<FixTargetContent>(100);
  bool preItem = false;
  std::vector<MahjongContent> preItems;
  std::vector<TargetContent> targets;
  std::vector<int> starScores;
  bool feng = false;
  std::vector<int> fengNumberRange{1, 9};
  bool wan = false;
  std::vector<int> wanNumberRange{1, 9};
  bool tong = false;
  std::vector<int> tongNumberRange{1, 9};
  bool tiao = false;
  std::vector<int> tiaoNumberRange{1, 9};
  std::vector<GuideContent> guideContents;

  // Layout cell of row r (0 = bottom) and column c.
  const MahjongContent& At(int r, int c) const { return mahjongs[(size_t)col * r + c]; }
  const FixTargetContent& FixAt(int r, int c) const { return fixLayer[(size_t)col * r + c]; }
};

// Board geometry shared by every board piece.
struct Configs {
  // The board's size before a level is loaded.
  static constexpr int kDefaultRows = 12, kDefaultCols = 12;
  static constexpr eng::Vec2 MahjongRect{1.14f, 1.48f};
  static constexpr float FallSpeed = 12.f;

  // Centre of cell (r, c) in the board's local space.
  static eng::Vec2 CellCenter(int r, int c, int rows, int cols) {
    float W = MahjongRect.x, H = MahjongRect.y;
    return {W * c + W / 2 - W * cols / 2, H * r + H / 2 - H * rows / 2};
  }
};

// Limits that level files are checked against.
namespace level_limits {
inline constexpr int kMinRows = 3, kMaxRows = 14;
inline constexpr int kMinCols = 3, kMaxCols = 12;
inline constexpr int kMaxLock = 2;
}  // namespace level_limits

// A parsed level, or the reasons it was refused. Each error names the source, the field and
// the rule ("Levels/7.json: starScores: needs at least 3 scores, has 2").
struct LevelParseResult {
  std::optional<Level> level;
  std::vector<std::string> errors;
  bool ok() const { return level.has_value(); }
};

LevelParseResult ParseLevel(const nlohmann::json& j, const std::string& source);
LevelParseResult ParseLevelText(const std::string& text, const std::string& source);
LevelParseResult LoadLevelFile(const std::string& path);
// The rules a level must keep, for levels built in code too.
std::vector<std::string> ValidateLevel(const Level& level, const std::string& source);

nlohmann::json LevelToJson(const Level& level);

}  // namespace tf
