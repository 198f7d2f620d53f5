/*
 * Checks how the goal panel counts destroyed tiles and collected items toward a level's targets,
 * flies copies to the matching goal items and announces the win. A test loads a level built from a
 * list of targets, destroys pieces or emits events, then reads the goal items, the copies in
 * flight and the logged events. Counts and the win are checked right after the pieces go, while
 * the copies need about a second of stepped time to land. That is why several tests step 1.1
 * seconds before the next round, so that FlyingItems holds only the new copies.
 */
#include <gtest/gtest.h>

#include "engine/resources/resources.h"
#include "game/board/board_pieces.h"
#include "top_bar_fixture.h"

namespace tf::test {
namespace {

using MT = MahjongTypes;

// Adds nothing to TopBarTest; it gives these tests a suite name of their own.
class GoalTest : public TopBarTest {};

// An empty goal list is not a win in itself: IsWin stays false until something is destroyed or
// collected, and a collection with an empty list of bubbles is enough. Level-clear comes before
// the star event, and both carry the score.
TEST_F(GoalTest, WithoutTargetsTheFirstDestroyOrCollectWinsOnce) {
  for (bool collect : {false, true}) {
    SCOPED_TRACE(collect ? "collect-items" : "destroy-mahjongs");
    BusLog log{events::kLevelClear, events::kCollectStar};
    Load(GoalLevel({}));
    EXPECT_TRUE(goal->goalItemList.empty());
    EXPECT_FALSE(goal->IsWin());
    if (collect) {
      auto w = CollectItemWrap::Bubbles({});
      EventManager::Emit(events::kCollectItems, &w);
    } else {
      DestroyPieces(3);
    }
    EXPECT_TRUE(goal->IsWin());
    ASSERT_EQ(log.Names(), (std::vector<std::string>{events::kLevelClear, events::kCollectStar}));
    EXPECT_EQ(log.entries[0].score, score);
    EXPECT_EQ(log.entries[1].score, score);
    // Won once per loaded level.
    DestroyPieces(3);
    EXPECT_EQ(log.entries.size(), 2u);
  }
}

// With a goal of 5 and 3 tiles destroyed, the label reads 2 while all three copies are still on
// their way.
TEST_F(GoalTest, CountMovesWhenTheCopiesSetOffAndTheyLandOnTheirItem) {
  BusLog log{events::kLevelClear};
  Load(GoalLevel({TileGoal(MT::wan, 3, 5)}));
  h->Step();
  GoalItem* item = Item(0);
  EXPECT_EQ(item->finshedLabel->text(), "5");

  auto tiles = MakeTiles(MT::wan, 3, 3);
  // Taken before Destroy, since the tile may no longer be there to ask afterwards.
  eng::Vec3 start = goal->ProjectToInterface(tiles[1]->gameObject()->position());
  Destroy(tiles);
  auto flying = goal->FlyingItems();
  ASSERT_EQ(flying.size(), 3u);
  EXPECT_EQ(item->finshedLabel->text(), "2");
  EXPECT_TRUE(Shown(item->finshedLabel));
  EXPECT_FALSE(item->content.isFinished);
  EXPECT_FALSE(Shown(item->finishedImage));
  // Each copy starts where its tile is on screen, shows the tile without tick or count.
  EXPECT_NEAR(flying[1]->gameObject()->position().x, start.x, 0.01);
  EXPECT_NEAR(flying[1]->gameObject()->position().y, start.y, 0.01);
  EXPECT_FALSE(Shown(flying[1]->finishedImage));
  EXPECT_FALSE(Shown(flying[1]->finshedLabel));
  EXPECT_EQ(flying[1]->content.target.type, MT::wan);

  // The handle turns null once its object is destroyed, so the copy can be tested after landing
  // without touching a dead pointer.
  eng::Handle<eng::Object> copy = flying[0]->gameObject();
  // At 0.95 seconds the copy still exists and is within 6 units of its item on both axes; at 1.05
  // seconds and one more frame it is gone.
  h->StepSeconds(0.95);
  ASSERT_TRUE(copy);
  eng::Vec3 dest = item->gameObject()->position();
  EXPECT_NEAR(copy->position().x, dest.x, 6.0);
  EXPECT_NEAR(copy->position().y, dest.y, 6.0);
  h->StepSeconds(0.1);
  h->Step();
  EXPECT_FALSE(copy);
  EXPECT_TRUE(goal->FlyingItems().empty());
  EXPECT_EQ(log.entries.size(), 0u);
}

// The first 3 tiles leave 2 of 5 to go, so of the next 7 only 2 send a copy and the count stops at
// 5. The finished goal swaps its number for the tick, and its sound plays once, not once per tile.
TEST_F(GoalTest, TilesBeyondTheGoalFlyNowhere) {
  BusLog log{events::kLevelClear};
  int completeSounds = 0;
  Context().feedback.completeGoal = [&] { ++completeSounds; };
  Load(GoalLevel({TileGoal(MT::wan, 3, 5)}));
  Destroy(MakeTiles(MT::wan, 3, 3));
  h->StepSeconds(1.1);
  Destroy(MakeTiles(MT::wan, 3, 7));
  GoalItem* item = Item(0);
  EXPECT_EQ(goal->FlyingItems().size(), 2u);
  EXPECT_TRUE(item->content.isFinished);
  EXPECT_EQ(item->content.finishedNumber, 5);
  EXPECT_FALSE(Shown(item->finshedLabel));
  EXPECT_TRUE(Shown(item->finishedImage));
  EXPECT_EQ(completeSounds, 1);
  EXPECT_EQ(log.entries.size(), 1u);
}

// Two goals of 3 want the same tile. Two tiles go to the first, leaving 1 and 3; of the next
// three, one finishes the first and two go to the second, leaving 1.
TEST_F(GoalTest, EqualTargetsFillInLevelOrder) {
  Load(GoalLevel({TileGoal(MT::tong, 7, 3), TileGoal(MT::tong, 7, 3)}));
  Destroy(MakeTiles(MT::tong, 7, 2));
  EXPECT_EQ(Item(0)->toGo(), 1);
  EXPECT_EQ(Item(1)->toGo(), 3);
  Destroy(MakeTiles(MT::tong, 7, 3));
  EXPECT_TRUE(Item(0)->content.isFinished);
  EXPECT_EQ(Item(1)->toGo(), 1);
  EXPECT_FALSE(goal->IsWin());
}

TEST_F(GoalTest, GoldTilesCountOnlyForSpecialGoalsAndPlainOnlyForPlain) {
  Load(GoalLevel({TileGoal(MT::wan, 3, 2, TargetType::Destroy), TileGoal(MT::wan, 3, 2, TargetType::DestroySpecial)}));
  // In order: the first gold makes the special goal 1 of 2, the plain tile makes the plain goal 1
  // of 2, the second gold finishes the special goal, and the last gold is not passed on to the
  // plain goal.
  Destroy({Tile(MT::wan, 3, true), Tile(MT::wan, 3, false), Tile(MT::wan, 3, true), Tile(MT::wan, 3, true)});
  EXPECT_EQ(Item(0)->content.finishedNumber, 1);
  EXPECT_TRUE(Item(1)->content.isFinished);
  // The gold copies fly with the gold look; the third gold tile had nowhere to go.
  auto flying = goal->FlyingItems();
  ASSERT_EQ(flying.size(), 3u);
  // Copies are listed in the order of the tiles, not of the goals: the first belongs to the second
  // goal.
  EXPECT_EQ(flying[0]->content.target.targetType, TargetType::DestroySpecial);
  EXPECT_EQ(flying[1]->content.target.targetType, TargetType::Destroy);
  EXPECT_EQ(Tex(flying[0]->back->sprite), Tex(Mahjong::GetGoldSprite()));
  EXPECT_NE(Tex(flying[1]->back->sprite), Tex(Mahjong::GetGoldSprite()));
  // A tile of another number counts for nothing.
  Destroy({Tile(MT::wan, 4)});
  EXPECT_EQ(Item(0)->content.finishedNumber, 1);
}

// Unlike tiles, collected items all send a copy: three balloons for a goal of 2 give three copies,
// while the count stops at 2.
TEST_F(GoalTest, CollectedBalloonsCountEvenBeyondTheGoal) {
  BusLog log{events::kLevelClear};
  Load(GoalLevel({ItemGoal(MT::balloon, 2), TileGoal(MT::wan, 1, 1)}));
  // The balloons' own objects are not known here: their copies start from the board's middle.
  auto w = CollectItemWrap::Balloons(std::vector<Balloon*>(3, nullptr));
  EventManager::Emit(events::kCollectItems, &w);
  EXPECT_EQ(goal->FlyingItems().size(), 3u);
  EXPECT_TRUE(Item(0)->content.isFinished);
  EXPECT_EQ(Item(0)->content.finishedNumber, 2);
  EXPECT_EQ(Tex(Item(0)->back->sprite), Tex(eng::Res().LoadSprite("Textures/Items/balloon")));
  // An item goal shows its picture on the back, so the face stays hidden.
  EXPECT_FALSE(Shown(Item(0)->face));
  h->StepSeconds(1.1);

  // A finished goal takes no more; the win check still runs and the tile goal finishes it.
  EventManager::Emit(events::kCollectItems, &w);
  EXPECT_TRUE(goal->FlyingItems().empty());
  EXPECT_EQ(log.entries.size(), 0u);
  Destroy({Tile(MT::wan, 1)});
  EXPECT_EQ(log.entries.size(), 1u);
}

TEST_F(GoalTest, CollectedBubblesFlyFromWhereTheyAre) {
  Load(GoalLevel({ItemGoal(MT::bubble, 5)}));
  auto* o = eng::Object::Create("Bubble", board);
  // This position is local to the board, so the expected start below is worked out from the
  // object's world position, projected to the interface.
  o->localPosition = {3.4f, -5.2f, 0};
  auto* bubble = o->AddComponent<Bubble>();
  auto w = CollectItemWrap::Bubbles({bubble});
  EventManager::Emit(events::kCollectItems, &w);
  auto flying = goal->FlyingItems();
  ASSERT_EQ(flying.size(), 1u);
  eng::Vec3 expected = goal->ProjectToInterface(o->position());
  EXPECT_NEAR(flying[0]->gameObject()->position().x, expected.x, 0.01);
  EXPECT_NEAR(flying[0]->gameObject()->position().y, expected.y, 0.01);
  EXPECT_EQ(Item(0)->toGo(), 4);
}

TEST_F(GoalTest, ThemeDecidesNumberHintsAndFaceScale) {
  struct Case {
    int theme;
    bool hint;
    float faceScale;
  };
  // Only theme 1 shows number hints, and only themes 2 and 3 shrink the face to 0.7.
  for (Case c : {Case{1, true, 1.f}, Case{2, false, 0.7f}, Case{3, false, 0.7f}, Case{4, false, 1.f}}) {
    SCOPED_TRACE(c.theme);
    // Theme and hint switch are set before Load so that the goals are built with them.
    Data().themeIndex = c.theme;
    Data().disableShowNumberHit = false;
    Load(GoalLevel({TileGoal(MT::wan, 6, 2), TileGoal(MT::feng, 2, 2)}));
    EXPECT_EQ(Shown(Item(0)->numberLabel), c.hint);
    if (c.hint) {
      EXPECT_EQ(Item(0)->numberLabel->text(), "6");
    }
    EXPECT_FALSE(Shown(Item(1)->numberLabel));  // the winds carry no number hint
    EXPECT_FLOAT_EQ(Item(0)->face->gameObject()->localScale.x, c.faceScale);
    EXPECT_EQ(Tex(Item(0)->face->sprite), Tex(Mahjong::GetSpriteOfMahjong(MT::wan, 6, c.theme)));
  }
  // Switching hints off hides them on every goal at once.
  Data().themeIndex = 1;
  Load(GoalLevel({TileGoal(MT::wan, 6, 2), TileGoal(MT::tiao, 1, 2)}));
  EXPECT_TRUE(Shown(Item(0)->numberLabel) && Shown(Item(1)->numberLabel));
  // The flag changes before the event goes out, so a goal that answers the event reads the new
  // value.
  Data().disableShowNumberHit = true;
  EventManager::Emit(events::kHintShowChange);
  EXPECT_FALSE(Shown(Item(0)->numberLabel) || Shown(Item(1)->numberLabel));
}

// One gold tile, one plain tile and one item goal share the level, so a single theme change shows
// how each kind reacts.
TEST_F(GoalTest, ThemeChangeRedrawsTilesAndGold) {
  Data().themeIndex = 1;
  Load(GoalLevel({TileGoal(MT::tong, 2, 2, TargetType::DestroySpecial), TileGoal(MT::tong, 2, 2), ItemGoal(MT::chest, 1)}));
  GoalItem* gold = Item(0);
  EXPECT_EQ(Tex(gold->back->sprite), Tex(Mahjong::GetGoldSprite(1)));
  EXPECT_FALSE(Shown(gold->goldCover));
  // Kept from before the change, to prove below that an item's picture does not depend on the
  // theme.
  auto chestPicture = Item(2)->back->sprite;
  ASSERT_TRUE(chestPicture);

  Data().themeIndex = 2;
  EventManager::Emit(events::kThemeChanged);
  // On theme 2 the gold goes on the cover and the back stays the tile's own.
  EXPECT_EQ(Tex(gold->back->sprite), Tex(Mahjong::GetSpriteOfBackground(MT::tong, 2)));
  EXPECT_TRUE(Shown(gold->goldCover));
  EXPECT_EQ(Tex(gold->goldCover->sprite), Tex(Mahjong::GetGoldSprite(2)));
  EXPECT_FALSE(Shown(Item(1)->goldCover));
  EXPECT_EQ(Tex(Item(1)->face->sprite), Tex(Mahjong::GetSpriteOfMahjong(MT::tong, 2, 2)));
  EXPECT_FLOAT_EQ(Item(1)->face->gameObject()->localScale.x, 0.7f);
  EXPECT_EQ(Tex(Item(2)->back->sprite), Tex(chestPicture));
}

TEST_F(GoalTest, ANewLevelRebuildsTheGoalsAndCanBeWonAgain) {
  // The log spans both levels, so the second win shows as a second entry.
  BusLog log{events::kLevelClear};
  Load(GoalLevel({TileGoal(MT::wan, 1, 1)}));
  Destroy({Tile(MT::wan, 1)});
  EXPECT_EQ(log.entries.size(), 1u);
  h->StepSeconds(1.1);

  Load(GoalLevel({TileGoal(MT::wan, 2, 1), TileGoal(MT::wan, 3, 1), ItemGoal(MT::toy, 1)}));
  EXPECT_FALSE(goal->IsWin());
  ASSERT_EQ(goal->goalItemList.size(), 3u);
  // After this frame only the three new items may be left under content; a leftover from the first
  // level would make it four.
  h->Step();
  EXPECT_EQ(goal->content->childCount(), 3);
  // The two tiles finish two of the three goals; the toy collected next completes the level.
  Destroy({Tile(MT::wan, 2), Tile(MT::wan, 3)});
  auto toys = CollectItemWrap::Toys(std::vector<Toy*>(1, nullptr));
  EventManager::Emit(events::kCollectItems, &toys);
  EXPECT_EQ(log.entries.size(), 2u);
}

// One tile finishes the only goal, so the goal, all-goals and level sounds and the event all
// follow from a single Destroy, and their order can be read from one list.
TEST_F(GoalTest, WinPlaysTheGoalSoundsBeforeTheEvents) {
  std::vector<std::string> order;
  Context().feedback.completeGoal = [&] { order.push_back("goal"); };
  Context().feedback.completeAllGoals = [&] { order.push_back("all"); };
  Context().feedback.levelComplete = [&] { order.push_back("level"); };
  eng::Lifetime listener;
  EventManager::On(events::kLevelClear, &listener, "o", [&](EventParam) { order.push_back("level-clear"); });
  Load(GoalLevel({TileGoal(MT::wan, 1, 1)}));
  Destroy({Tile(MT::wan, 1)});
  EXPECT_EQ(order, (std::vector<std::string>{"goal", "all", "level", "level-clear"}));
}

}  // namespace
}  // namespace tf::test

namespace tf::test {
namespace {

// Tiles destroyed while the panel is inactive are lost to the goal: 6 stays 6 and is not made up
// later. After it is shown again, two tiles leave 4; a result of 2 would mean they were counted
// twice or the missed ones were added.
TEST_F(GoalTest, HiddenPanelCountsNothingAndCountsOnceWhenShownAgain) {
  Load(GoalLevel({TileGoal(MahjongTypes::wan, 8, 6)}));
  goal->gameObject()->SetActive(false);
  Destroy(MakeTiles(MahjongTypes::wan, 8, 2));
  EXPECT_EQ(Item(0)->toGo(), 6);
  goal->gameObject()->SetActive(true);
  Destroy(MakeTiles(MahjongTypes::wan, 8, 2));
  EXPECT_EQ(Item(0)->toGo(), 4);
}

}  // namespace
}  // namespace tf::test
