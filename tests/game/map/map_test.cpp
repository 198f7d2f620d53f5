#include <gtest/gtest.h>

#include "../home/home_fixture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace tf::test {
namespace {

class MapTest : public HomeTest {
 protected:
  static bool Shown(eng::Object* o) { return o && o->activeSelf(); }
  static int StarsShown(const MapLevelItem* l) {
    int n = 0;
    for (auto* s : l->_starObjs) n += s && Shown(s->gameObject());
    return n;
  }
  static MapLevelItem* Level(Map* map, int level) {
    for (MapItem* m : map->_allMapItems)
      for (MapLevelItem* l : m->levelItems())
        if (l->_level == level) return l;
    return nullptr;
  }
};

// After winning levels 1-3 (stars 3, 2, 1): levels 1-4 are open, 5 onwards locked; the first
// chapter is unfolded with its stars, the second locked.
TEST_F(MapTest, OpenAndLockedBoundaryAfterWinningThreeLevels) {
  OpenHome([] { Won({3, 2, 1}); });
  Map* map = OpenMap();
  ASSERT_TRUE(map);
  ASSERT_EQ(map->_allMapItems.size(), MapConfig::Instance().AllMapConfigItems.size());
  int buttons = 0;
  for (MapItem* m : map->_allMapItems) buttons += (int)m->levelItems().size();
  EXPECT_EQ(buttons, MapConfig::Instance().TotalLevels()) << "every level has its button";
  EXPECT_EQ(buttons, 200);

  for (int level = 1; level <= 20; ++level) {
    SCOPED_TRACE(level);
    MapLevelItem* l = Level(map, level);
    ASSERT_TRUE(l);
    const bool open = level <= 4;
    EXPECT_EQ(l->_open, open);
    EXPECT_EQ(Shown(l->_unlock), open);
    EXPECT_EQ(Shown(l->_locked), !open);
    EXPECT_EQ(StarsShown(l), level <= 3 ? 4 - level : 0);
    EXPECT_EQ(TextOf(l->_levelText), std::to_string(level));
  }
  MapItem* first = map->_allMapItems[0];
  EXPECT_EQ(map->UnfoldedItem(), first);
  EXPECT_EQ(TextOf(first->_unFoldChapterInfo->_collectedStarText), "(6/60)");
  EXPECT_TRUE(Shown(first->_unFoldChapterInfo->_unlock));
  MapItem* second = map->_allMapItems[1];
  EXPECT_TRUE(Shown(second->_foldChapterInfo->_locked));
  EXPECT_EQ(TextOf(second->_foldChapterInfo->_collectedStarText), "(0/60)");
  EXPECT_EQ(TextOf(second->_foldChapterInfo->_chapterText), "Chapter 2");
  EXPECT_EQ(TextOf(second->_foldChapterInfo->_chapterNameText), "Tea House");
}

// Which chapter unfolds, and what is open, for a next level on a chapter's edge or past the end.
TEST_F(MapTest, TheNextLevelsChapterUnfolds) {
  OpenHome();
  Map* map = OpenMap();
  ASSERT_TRUE(map);
  struct Case {
    int highest;
    int unfolded;  // chapter index, -1 for none
    int chaptersOpen;
  };
  for (Case c : {Case{1, 0, 1}, Case{20, 0, 1}, Case{21, 1, 2}, Case{200, 9, 10}, Case{201, -1, 10}}) {
    SCOPED_TRACE(c.highest);
    map->Build(MapConfig::Instance(), c.highest);
    harness->StepSeconds(0.2);
    ASSERT_EQ(map->_allMapItems.size(), 10u);
    MapItem* unfolded = map->UnfoldedItem();
    EXPECT_EQ(unfolded ? unfolded->gameObject()->GetSiblingIndex() : -1, c.unfolded);
    int open = 0;
    for (MapItem* m : map->_allMapItems) open += Shown(m->_foldChapterInfo->_unlock);
    EXPECT_EQ(open, c.chaptersOpen);
    // Only the chapter views themselves are in the list.
    EXPECT_EQ(map->_mapContent->gameObject()->children().size(), 10u);
  }
  // h = 21: level 21 open, 22-40 locked, chapter 3 locked with none of its 60 stars.
  map->Build(MapConfig::Instance(), 21);
  EXPECT_TRUE(Level(map, 21)->_open);
  EXPECT_EQ(StarsShown(Level(map, 21)), 0) << "the next level has no stars yet";
  for (int l = 22; l <= 40; ++l) EXPECT_FALSE(Level(map, l)->_open) << l;
  EXPECT_EQ(TextOf(map->_allMapItems[2]->_foldChapterInfo->_collectedStarText), "(0/60)");
  EXPECT_FALSE(map->_allMapItems[0]->unfolded());
  // The unfolded chapter is scrolled towards the top of the view.
  harness->StepSeconds(0.2);
  EXPECT_NEAR(map->_scrollRect->verticalNormalizedPosition(), 1 - 1.3f * 1 / 10, 0.02f);
}

// Unfolding one chapter folds the other; each takes the height of what it shows, and keeps it
// once the list has laid itself out again.
TEST_F(MapTest, UnfoldingAChapterFoldsTheOther) {
  OpenHome([] { Won({3, 3, 3}); });
  Map* map = OpenMap();
  ASSERT_TRUE(map);
  MapItem* first = map->_allMapItems[0];
  MapItem* third = map->_allMapItems[2];
  auto height = [](MapItem* m) { return m->GetComponent<eng::ui::RectTransform>()->sizeDelta.y; };
  const float folded = height(third);
  const float unfolded = height(first);
  EXPECT_GT(unfolded, folded + 400) << "twenty level buttons need room";
  // The list lays the chapters out again at the new heights: nothing springs back, and each
  // chapter follows the one above it without a gap.
  auto laidOutAsShown = [&] {
    harness->Step(3);
    for (size_t i = 0; i + 1 < map->_allMapItems.size(); ++i) {
      const eng::ui::Rect a = eng::ui::RectOf(map->_allMapItems[i]->gameObject())->ScreenRect();
      const eng::ui::Rect b = eng::ui::RectOf(map->_allMapItems[i + 1]->gameObject())->ScreenRect();
      EXPECT_LT(b.yMin() - a.yMax(), a.height * 0.2f) << "a gap under chapter " << i + 1;
      EXPECT_GE(b.yMin(), a.yMax()) << "chapter " << i + 2 << " overlaps the one above";
    }
  };
  third->UnFold();
  EXPECT_TRUE(third->unfolded());
  EXPECT_FALSE(first->unfolded());
  EXPECT_EQ(map->UnfoldedItem(), third);
  laidOutAsShown();
  EXPECT_FLOAT_EQ(height(first), folded);
  EXPECT_FLOAT_EQ(height(third), unfolded);
  third->Fold();
  EXPECT_EQ(map->UnfoldedItem(), nullptr);
  laidOutAsShown();
  EXPECT_FLOAT_EQ(height(third), folded);
  // A locked level's button does nothing.
  Level(map, 50)->StartGame();
  harness->StepSeconds(0.5);
  EXPECT_FALSE(LevelLoaded());
  EXPECT_EQ(Lives().HealthCount(), 5);
}

// Broken chapters in the configuration are left out with an error instead of confusing the map.
TEST(MapConfigTest, BrokenChaptersAreLeftOut) {
  MapConfig c;
  c.AllMapConfigItems = {{"1", "", 1, 20}, {"x", "", 30, 25}, {"2", "", 21, 40}, {"y", "", 35, 45},
                         {"z", "", 0, 3},  {"3", "", 41, 60}};
  testing::internal::CaptureStderr();
  c.DropBrokenChapters();
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(c.AllMapConfigItems.size(), 3u);
  EXPECT_EQ(c.AllMapConfigItems[1].chapterName, "2");
  EXPECT_EQ(c.AllMapConfigItems[2].chapterName, "3");
  EXPECT_EQ(c.ChapterIndexOf(40), 1);
  EXPECT_EQ(c.ChapterIndexOf(61), -1);
  EXPECT_EQ(c.TotalLevels(), 60);
}

// Numbers past the int range must not wrap into a plausible chapter, and a chapter reaching the
// largest int must not build buttons (or count stars) without end.
TEST(MapConfigTest, OutOfRangeAndHugeChaptersAreLeftOut) {
  auto j = nlohmann::json::parse(R"({"AllMapConfigItems": [
      {"chapterName": "1", "startLevel": 1, "endLevel": 20},
      {"chapterName": "wrapped", "startLevel": 4294967317, "endLevel": 4294967336},
      {"chapterName": "negative", "startLevel": -4294967296, "endLevel": 30},
      {"chapterName": "text", "startLevel": "21", "endLevel": 40},
      {"chapterName": "2", "startLevel": 21, "endLevel": 40},
      {"chapterName": "huge", "startLevel": 41, "endLevel": 2147483647}]})");
  MapConfig c;
  j.get_to(c);
  testing::internal::CaptureStderr();
  c.DropBrokenChapters();
  std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(c.AllMapConfigItems.size(), 2u);
  EXPECT_EQ(c.AllMapConfigItems[1].chapterName, "2");
  EXPECT_EQ(c.TotalLevels(), 40);
  EXPECT_NE(log.find("more than 1000 levels"), std::string::npos) << log;
}

}  // namespace
}  // namespace tf::test
