#include "curriculum.h"

#include <algorithm>
#include <random>

namespace tf::levelgen {
namespace {

// Toys and apple trees are left to the hand-made levels: where they pay off depends on a layout
// built around them, which random stacks do not give.
enum Feature { Gold, Locks, Bubbles, Balloons, Chests, kFeatures, Apples, Toys };

// A level's own small random stream, so one level's recipe never shifts another's.
int Pick(std::mt19937& rng, int low, int high) { return high <= low ? low : low + (int)(rng() % (uint32_t)(high - low + 1)); }

}  // namespace

std::string CurriculumGuide(int) { return ""; }  // every mechanic has its tutorial in levels 1 to 21

Recipe CurriculumRecipe(int n) {
  std::mt19937 rng((uint32_t)n * 7919u + 17u);
  const balance::Role role = balance::RoleOf(n);
  const double load = role == balance::Role::Tenth ? 1.3 : role == balance::Role::Fifth ? 1.15 : 1.0;
  const double grow = std::clamp((n - 45) / 155.0, 0.0, 1.0);  // 0 at the first generated level, 1 at 200

  Recipe r;
  r.rows = 10;
  r.cols = n < 80 ? 8 : n < 140 ? 9 : 10;
  if (n % 7 == 3) r.cols -= 1;  // now and then a narrow board

  // Suits: two, sometimes three later on; wind and dragon tiles in every fourth level.
  const MahjongTypes numbered[] = {MahjongTypes::wan, MahjongTypes::tong, MahjongTypes::tiao};
  int suits = n > 90 && n % 3 == 0 ? 3 : 2;
  int width = 3 + (grow > 0.5 ? 1 : 0);  // numbers per suit
  int first = Pick(rng, 0, 2);
  for (int i = 0; i < suits; ++i) {
    MahjongTypes kind = numbered[(first + i) % 3];
    if (i == 1 && n % 4 == 1) kind = MahjongTypes::feng;
    int w = suits == 3 ? std::max(3, width - 1) : width;
    int lo = Pick(rng, 1, 10 - w);
    if (kind == MahjongTypes::feng) lo = Pick(rng, 1, std::max(1, 8 - w));
    r.suits.push_back({kind, lo, std::min(9, lo + w - 1)});
  }
  r.height = 3 + (grow > 0.4 ? 1 : 0);
  r.jitter = 1;

  // Mechanics: one at first, two, then three, in a rotation that mixes them.
  int count = n < 80 ? 1 : n < 150 ? 2 : 3;
  std::vector<Feature> features;
  for (int i = 0; (int)features.size() < count; ++i) {
    Feature f = (Feature)((n * 3 + i * 2) % kFeatures);
    if (std::find(features.begin(), features.end(), f) == features.end()) features.push_back(f);
  }
  int goalFeatures = 0;
  auto scaled = [&](int low, int high) { return std::max(1, (int)((low + (high - low) * grow) * load + 0.5)); };
  for (Feature f : features) switch (f) {
      case Gold: r.gold = std::min(6, scaled(2, 4)); ++goalFeatures; break;
      case Locks:
        r.lock1 = scaled(4, 8);
        r.lock2 = n > 100 ? scaled(1, 4) : 0;
        break;
      case Bubbles: r.bubbles = scaled(3, 8); ++goalFeatures; break;
      case Balloons: r.balloons = scaled(2, 4); r.lockedItems = n > 120 ? 1 : 0; ++goalFeatures; break;
      case Apples: r.appleTrees = n > 120 ? 2 : 1; r.apples = scaled(2, 5); ++goalFeatures; break;
      case Chests: r.chests = std::min(3, scaled(1, 2)); r.lockedItems = n > 120 ? 1 : 0; ++goalFeatures; break;
      case Toys: r.toys = std::min(2, scaled(1, 2)); ++goalFeatures; break;
      default: break;
    }
  r.destroyGoals = std::clamp(goalFeatures == 0 ? 2 : count >= 3 ? 1 : Pick(rng, 1, 2), 1, 4 - goalFeatures);
  r.destroyCount = scaled(2, 5);
  return r;
}

Recipe RecipeLike(const Level& L) {
  Recipe r;
  r.rows = L.row;
  r.cols = L.col;
  r.suits.clear();
  auto suit = [&](bool on, MahjongTypes kind, const std::vector<int>& range) {
    if (on) r.suits.push_back({kind, range[0], range[1]});
  };
  suit(L.wan, MahjongTypes::wan, L.wanNumberRange);
  suit(L.tong, MahjongTypes::tong, L.tongNumberRange);
  suit(L.tiao, MahjongTypes::tiao, L.tiaoNumberRange);
  suit(L.feng, MahjongTypes::feng, L.fengNumberRange);
  int tiles = 0;
  for (int c = 0; c < L.col; ++c) {
    int h = 0;
    for (int row = 0; row < L.row; ++row)
      if (L.At(row, c).type != MahjongTypes::none) h = row + 1;
    tiles += h;
  }
  r.height = std::max(1, (tiles + L.col / 2) / std::max(L.col, 1));
  for (const MahjongContent& m : L.mahjongs) {
    r.lock1 += IsSuit(m.type) && m.lockedLevel == 1;
    r.lock2 += IsSuit(m.type) && m.lockedLevel == 2;
    r.balloons += m.type == MahjongTypes::balloon;
    r.chests += m.type == MahjongTypes::chest;
    r.toys += m.type == MahjongTypes::toy;
    r.appleTrees += m.type == MahjongTypes::appleTree;
    r.lockedItems += !IsSuit(m.type) && m.lockedLevel > 0;
  }
  for (const FixTargetContent& f : L.fixLayer) r.bubbles += f.type == FixTargetType::Bubble;
  r.destroyGoals = 0;
  r.destroyCount = 0;
  for (const TargetContent& t : L.targets) {
    if (t.targetType == TargetType::Destroy) {
      ++r.destroyGoals;
      r.destroyCount = std::max(r.destroyCount, t.targetCount);
    } else if (t.targetType == TargetType::DestroySpecial) {
      r.gold = t.targetCount;
    } else if (t.type == MahjongTypes::appleTree) {
      r.apples = t.targetCount;
    }
  }
  // Items without a goal of their own are left out: each item present makes its goal here.
  auto goal = [&](MahjongTypes kind) {
    for (const TargetContent& t : L.targets)
      if (t.targetType == TargetType::Collect && t.type == kind) return true;
    return false;
  };
  if (!goal(MahjongTypes::bubble)) r.bubbles = 0;
  if (!goal(MahjongTypes::balloon)) r.balloons = 0;
  if (!goal(MahjongTypes::chest)) r.chests = 0;
  if (!goal(MahjongTypes::toy)) r.toys = 0;
  if (!goal(MahjongTypes::appleTree)) r.appleTrees = r.apples = 0;
  if (r.destroyGoals == 0 && r.gold == 0 && r.bubbles + r.balloons + r.chests + r.toys + r.appleTrees == 0) {
    r.destroyGoals = 1;
    r.destroyCount = 3;
  }
  return r;
}

}  // namespace tf::levelgen
