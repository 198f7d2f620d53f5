/*
 * Exercises a single tile piece, its pool and the search for connected tiles on a live engine. The
 * fixture builds tiles with a chosen theme and content and reads back which pictures were picked.
 * Timed behaviour, such as falling, melting ice and destruction, is started as a sequence or a
 * call, and the harness then steps the engine until it is done or a set time has passed. Theme and
 * hint settings are global, so the fixture resets them around each test.
 */
#include "game/board/mahjong.h"

#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/seq/seq.h"
#include "support/harness.h"

namespace tf {
namespace {

// Tiles over the build's generated pictures.
class MahjongTest : public ::testing::Test {
 protected:
  // Runs after the harness member has been built, so an engine is in place when the templates are
  // registered. They must be registered before BuildPiece is used.
  void SetUp() override {
    TileTheme::Override(0);
    TileTheme::OverrideHints(-1);
    RegisterBoardTemplates();
  }
  void TearDown() override {
    TileTheme::Override(0);
    TileTheme::OverrideHints(-1);
  }
  // The theme is set before the content, because SetMahjong is what picks the pictures and it has
  // to see the theme by then.
  Mahjong* Tile(MahjongContent c, int theme) {
    Mahjong* m = BuildPiece<Mahjong>(nullptr, "tile");
    m->themeOverride = theme;
    m->SetMahjong(c);
    return m;
  }
  // Gives an empty string for an absent renderer or sprite, so a tile without its picture shows up
  // as a failed comparison and not as a crash.
  static std::string PathOf(const eng::SpriteRenderer* r) {
    return r && r->sprite ? r->sprite->path : "";
  }
  test::Harness h;
};

TEST_F(MahjongTest, GoldIsTheBackOnClassicThemesAndACoverOnOthers) {
  // The last flag makes the tile gold. On theme 1 the gold picture replaces the back and the cover
  // stays hidden; on theme 2 the back keeps its suit picture and the cover is laid over it.
  MahjongContent gold{MahjongTypes::wan, 3, false, false, true};
  Mahjong* t1 = Tile(gold, 1);
  EXPECT_EQ(PathOf(t1->back), "Textures/Mahjong/golden_bg");
  EXPECT_FALSE(t1->goldCover->object()->activeSelf());
  EXPECT_EQ(PathOf(t1->face), "Textures/Mahjong/theme_1/wan_3");
  EXPECT_EQ(t1->face->drawnSize(), Mahjong::kFaceSize);

  Mahjong* t2 = Tile(gold, 2);
  EXPECT_EQ(PathOf(t2->back), "Textures/Mahjong/theme_2/bg_wan");
  EXPECT_TRUE(t2->goldCover->object()->activeSelf());
  EXPECT_EQ(PathOf(t2->goldCover), "Textures/Mahjong/golden_bg_1");
  EXPECT_FALSE(t2->face->size.has_value());  // its own size on the modern themes

  Mahjong* plain = Tile({MahjongTypes::tong, 8}, 2);
  EXPECT_FALSE(plain->goldCover->object()->activeSelf());
  EXPECT_EQ(PathOf(plain->back), "Textures/Mahjong/theme_2/bg_tong");
}

TEST_F(MahjongTest, NumberHintOnlyOnThemeOneSuitsWithHintsOn) {
  struct Case { MahjongTypes kind; int theme; int hints; bool shown; };
  // Each row without a hint differs from the first in what should suppress it: feng in place of a
  // numbered suit, a theme other than 1, or hints switched off.
  const Case cases[] = {{MahjongTypes::tiao, 1, 1, true},  {MahjongTypes::feng, 1, 1, false},
                        {MahjongTypes::tiao, 2, 1, false}, {MahjongTypes::tiao, 4, 1, false},
                        {MahjongTypes::wan, 1, 0, false}};
  for (const Case& c : cases) {
    TileTheme::OverrideHints(c.hints);
    Mahjong* m = Tile({c.kind, 6}, c.theme);
    EXPECT_EQ(m->numberLabel->object()->activeSelf(), c.shown) << KindName(c.kind) << " theme " << c.theme;
    if (c.shown) {
      EXPECT_EQ(PathOf(m->numberLabel), "Textures/Mahjong/Number/6");
    }
  }
}

TEST_F(MahjongTest, MissingPictureLeavesTheTileAsItWas) {
  Mahjong* m = Tile({MahjongTypes::wan, 2, false, false, false, 1}, 1);
  // The new content asks for lock 2, but the face cannot be found, so the redraw stops before
  // touching anything: the old face and the overlay of lock 1 both remain.
  m->SetMahjong({MahjongTypes::balloon, 1, false, false, true, 2});  // no balloon face on theme 1
  EXPECT_EQ(PathOf(m->face), "Textures/Mahjong/theme_1/wan_2");
  EXPECT_TRUE(m->lock1->activeSelf());  // overlays not redrawn either
  EXPECT_FALSE(m->lock2->activeSelf());
}

TEST_F(MahjongTest, FallTakesItsClampedTimePlusTheSquash) {
  // 40 units hit the upper limit of 0.3 s and half a unit the lower one of 0.1 s. 2.4 units lie
  // between the limits and take 0.2 s; the sign makes no difference.
  EXPECT_FLOAT_EQ(Mahjong::FallDuration(40), 0.3f);
  EXPECT_FLOAT_EQ(Mahjong::FallDuration(0.5f), 0.1f);
  EXPECT_FLOAT_EQ(Mahjong::FallDuration(-2.4f), 0.2f);

  Mahjong* m = Tile({MahjongTypes::wan, 1}, 1);
  m->col = 4;
  m->object()->localPosition = {1.71f, 10.f, 0};  // 16.66 units above row 0: the 0.3 s clamp
  bool done = false;
  double start = h.engine().time().time;
  // The lambda captures nothing and gets pointers as parameters. Parameters are copied into the
  // coroutine, whereas captures would live in the temporary lambda, which is gone once this
  // statement ends.
  eng::StartSeq(m, [](Mahjong* t, bool* d) -> eng::Seq<> {
    co_await t->FallToRow(0, 10);
    *d = true;
  }(m, &done));
  auto* trail = m->back->object()->GetComponent<eng::TrailRenderer>();
  h.Step(2);
  EXPECT_TRUE(trail->enabled());
  ASSERT_TRUE(h.StepUntil([&] { return done; }, 2.0));
  double took = h.engine().time().time - start;
  // Four squash steps follow the 0.3 s fall. The tolerance is two and a half sixtieths of a
  // second, because the end is noticed only between engine steps.
  EXPECT_NEAR(took, 0.3 + 4 * Mahjong::kSquashStep, 2.5 / 60);
  EXPECT_NEAR(m->object()->localPosition.y, -6.66f, 1e-4);
  EXPECT_NEAR(m->destFallPosY, -6.66f, 1e-4);
  EXPECT_EQ(m->object()->localScale, eng::Vec3::One());
  EXPECT_FALSE(trail->enabled());
}

TEST_F(MahjongTest, UnlockBreaksIceWhichFadesAndGoes) {
  Mahjong* m = Tile({MahjongTypes::tong, 2, false, false, false, 2}, 1);
  EXPECT_TRUE(m->lock2->activeSelf());
  // Going from lock 2 to lock 1 swaps the overlay at once, while the broken ice lives on as a
  // child object with its own timing.
  m->Unlock();
  EXPECT_EQ(m->lockedLevel, 1);
  EXPECT_TRUE(m->lock1->activeSelf());
  EXPECT_FALSE(m->lock2->activeSelf());
  eng::Object* ice = m->object()->Find("IceBreak");
  ASSERT_NE(ice, nullptr);
  // A handle and not a plain pointer, because the ice deletes itself during the test and the
  // handle can then still be asked whether it exists.
  eng::Handle<eng::Object> iceHandle(ice);
  auto* piece = ice->GetChild(0)->GetComponent<eng::SpriteRenderer>();
  h.StepSeconds(0.9);
  EXPECT_FLOAT_EQ(piece->alpha(), 1.f);  // the fade waits a second
  h.StepSeconds(1.6);
  // About 2.5 s have passed since the unlock, so the fade is under way but not finished. After 4.2
  // s in total the object must be gone.
  EXPECT_LT(piece->alpha(), 0.8f);
  EXPECT_GT(piece->alpha(), 0.2f);
  h.StepSeconds(1.7);
  EXPECT_FALSE(iceHandle);
  m->Unlock();
  m->Unlock();  // already free: stays at 0
  EXPECT_EQ(m->lockedLevel, 0);
  EXPECT_FALSE(m->lock1->activeSelf());
}

TEST_F(MahjongTest, DestroyedTileReturnsToThePoolAndComesBackClean) {
  Mahjong* m = MahjongPool::GetMahjong();
  eng::Object* parent = eng::Object::Create("Board");
  m->object()->SetParent(parent);
  // The tile gets a lock, a grid position, a flag and a callback, so that anything the pool fails
  // to reset shows up when it is handed out again.
  m->SetMahjong({MahjongTypes::wan, 4, true, false, false, 1});
  m->row = 3;
  m->col = 2;
  m->disableDestroy = true;
  m->fallFinishCallback = [] {};
  bool done = false;
  // Started on the parent and not on the tile, because the tile itself ends up inactive in the
  // pool before the test is over.
  eng::StartSeq(parent, [](Mahjong* t, bool* d) -> eng::Seq<> {
    co_await t->DestroyIt();
    *d = true;
  }(m, &done));
  h.Step();
  EXPECT_NE(parent->Find("MahjongDestroy"), nullptr);  // the effect is made beside the tile
  EXPECT_GT(m->object()->localScale.x, 1.f);
  ASSERT_TRUE(h.StepUntil([&] { return done; }, 1.0));
  MahjongPool* pool = MahjongPool::Find();
  EXPECT_EQ(m->object()->parent(), pool->object());
  EXPECT_FALSE(m->object()->activeSelf());
  MahjongPool::ReturnMahjong(m);  // twice: kept once
  EXPECT_EQ(pool->pool.size(), 1u);

  // The pool holds one tile, so the same piece must come back, and taking it leaves the pool
  // empty.
  Mahjong* again = MahjongPool::GetMahjong();
  EXPECT_EQ(again, m);
  EXPECT_TRUE(again->object()->activeSelf());
  EXPECT_EQ(again->object()->localScale, eng::Vec3::One());
  EXPECT_EQ(again->row, -1);
  EXPECT_EQ(again->col, -1);
  EXPECT_EQ(again->lockedLevel, 0);
  EXPECT_FALSE(again->disableDestroy);
  EXPECT_FALSE(again->fallFinishCallback);
  EXPECT_TRUE(pool->pool.empty());
}

TEST_F(MahjongTest, HideMovesFaceAndBackBelowOnce) {
  Mahjong* m = Tile({MahjongTypes::wan, 1}, 1);
  int face = m->face->sortingOrder, back = m->back->sortingOrder;
  m->SetHide(true);
  // The second call must change nothing; if it lowered the order by another 3, showing the tile
  // again would not restore the original value.
  m->SetHide(true);
  EXPECT_EQ(m->face->sortingOrder, face - 3);
  EXPECT_EQ(m->back->sortingOrder, back - 3);
  m->SetHide(false);
  EXPECT_EQ(m->face->sortingOrder, face);
}

TEST_F(MahjongTest, AutoFallStopsOnThePieceBelowOrTheBottom) {
  Mahjong* m = Tile({MahjongTypes::wan, 1}, 1);
  m->object()->localPosition = {1.0f, 3.f, 0};
  int landed = 0;
  m->SetActiveMahjong(true, [&] { ++landed; });
  ASSERT_NE(m->body(), nullptr);
  EXPECT_FLOAT_EQ(m->body()->gravityScale, 0.02f);
  EXPECT_TRUE(m->body()->freezeRotation);

  // The collider sits at height 0, under the tile at height 3, so the horizontal distance is what
  // tells a piece in the same column from a neighbour.
  auto other = [](const char* name, float x) {
    eng::Object* o = eng::Object::Create(name);
    o->localPosition = {x, 0, 0};
    return o->AddComponent<eng::Collider2D>();
  };
  m->OnContact(other("Side", 2.2f));  // a neighbour in another column does not stop it
  EXPECT_EQ(landed, 0);
  EXPECT_TRUE(m->isActived);
  // An offset of 0.005 still counts as the same column, while 1.2 did not. Landing calls the
  // callback once, ends the active state and removes the body.
  m->OnContact(other("Below", 1.005f));
  EXPECT_EQ(landed, 1);
  EXPECT_FALSE(m->isActived);
  EXPECT_EQ(m->body(), nullptr);
  m->OnContact(other("Below", 1.0f));  // no longer active: ignored
  EXPECT_EQ(landed, 1);

  m->SetActiveMahjong(true, [&] { landed += 10; });
  // The bottom stops the tile although its x is 5 units away, so the column check does not apply
  // to it. The callback adds 10, which makes 11.
  m->OnContact(other("BottomCollider", -4.f));
  EXPECT_EQ(landed, 11);
  m->SetActiveMahjong(true, [&] { landed += 100; });
  // Switching the fall off by hand also drops the stored callback, so it cannot fire on a later
  // contact.
  m->SetActiveMahjong(false);
  EXPECT_FALSE(m->isActived);
  EXPECT_FALSE(m->fallFinishCallback);
}

TEST(CompareUtil, FindsTheConnectedGroupOfEqualSuitTiles) {
  test::Harness h;
  // 3 x 4 grid, row 0 at the bottom; letters are kinds, digits numbers.
  const char* layout[3][4] = {{"w1", "w1", "t1", "w1"}, {"w2", "w1", "w1", "w1"}, {"b0", "w1", "-", "w1"}};
  // Empty cells stay null, and the search has to step over them.
  CompareUtil::Grid grid(3, std::vector<Mahjong*>(4, nullptr));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      std::string s = layout[r][c];
      if (s == "-") continue;
      Mahjong* m = BuildPiece<Mahjong>(nullptr, s);
      m->mahjongTypes = s[0] == 'w' ? MahjongTypes::wan : s[0] == 't' ? MahjongTypes::tong : MahjongTypes::balloon;
      m->number = s[1] - '0';
      m->row = r;
      m->col = c;
      // The gold tile at (1, 3) and the locked one at (2, 3) are both part of the expected group;
      // (1, 3) is also the link to the tiles above and below it.
      m->isSpecial = (r == 1 && c == 3);  // gold and locked tiles match plain ones
      m->lockedLevel = (r == 2 && c == 3) ? 2 : 0;
      grid[r][c] = m;
    }
  CompareUtil cu(grid);
  cu.FindSame(grid[0][0]);
  // All eight wan 1 tiles connect through shared edges. The one at (0, 3) is cut off along row 0
  // by a tong tile and is reached through row 1 instead.
  EXPECT_EQ(cu.GetResult().size(), 8u);
  EXPECT_EQ(cu.GetResult().front(), grid[0][0]);
  // Items never match, not even each other.
  CompareUtil items(grid);
  // A new searcher is used so that the first group is not in its result. The starting piece always
  // counts itself, so 1 means that nothing matched.
  items.FindSame(grid[2][0]);
  EXPECT_EQ(items.GetResult().size(), 1u);
}

}  // namespace
}  // namespace tf
