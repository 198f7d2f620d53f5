// A board of many different tiles draws from a few textures in long runs, so that the window's
// renderer merges them into a handful of draw calls, on every tile theme; and the atlases that
// make this so change nothing of the picture.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <set>

#include "board_fixture.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "support/picture_compare.h"

namespace tf::test {
namespace {

// Seven full rows in which no three alike touch, of all four kinds and every number, with a
// locked tile, a gold one, a balloon and a boost among them.
std::shared_ptr<Level> BusyBoard() {
  const char kinds[] = {'w', 't', 'i', 'f'};
  std::vector<std::string> rows;
  for (int r = 0; r < 7; ++r) {
    std::string line;
    for (int c = 0; c < 10; ++c) {
      std::string cell = std::string(1, kinds[(r + 2 * c) % 4]) + std::to_string(1 + (r * 4 + c * 7) % 9);
      if (r == 2 && c == 3) cell = "W5";  // locked
      if (r == 4 && c == 6) cell = "l";
      if (r == 5 && c == 1) cell = "b";
      line += (c ? " " : "") + cell;
    }
    rows.push_back(line);
  }
  auto level = MakeLevel(rows);
  level->mahjongs[10 * 3 + 8].isSpecial = true;  // gold
  level->wan = level->tong = level->tiao = level->feng = true;
  return level;
}

struct Frame {
  int worldCommands = 0;
  int tilePictures = 0;     // different tile pictures among them
  int worldSwitches = 0;    // changes of texture or clip between consecutive world commands
  std::string runs;         // the world's runs, "texture x commands", to show on failure
  int windowCalls = 0;      // draw calls the window's canvas makes for the whole frame
  eng::Image picture;
};

// The last frame: its world commands in drawing order, and what a window would make of it. SDL's
// software renderer on a plain surface batches exactly as a window's renderer does.
Frame Look(Harness& h) {
  auto* null = dynamic_cast<eng::NullRenderer*>(h.engine().Service<eng::Renderer>());
  EXPECT_NE(null, nullptr);
  Frame f;
  if (!null) return f;
  const eng::DrawList& list = null->lastFrame();
  // Which tile picture a command draws: the board's sprites carry their picture's path.
  std::set<std::string> pictures;
  for (auto* m : eng::Object::FindObjectsOfType<Mahjong>())
    for (eng::SpriteRenderer* r : {m->back, m->face})
      if (r && r->sprite && r->object()->activeInHierarchy()) pictures.insert(r->sprite->path);
  f.tilePictures = (int)pictures.size();
  const eng::DrawList::Cmd* prev = nullptr;
  for (int i : list.SortedOrder()) {
    const auto& c = list.cmds()[i];
    if (c.layer >= eng::layers::kInterfaceBase) break;
    ++f.worldCommands;
    const bool switched = prev && (prev->textureId != c.textureId || prev->clipped != c.clipped);
    if (switched) ++f.worldSwitches;
    if (!prev || switched) f.runs += std::string("\n  ") + (c.texture ? c.texture->path : "(colour)") + " x";
    f.runs += "1";  // a mark per command
    prev = &c;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
  EXPECT_NE(r, nullptr) << SDL_GetError();
  if (r) {
    eng::SdlCanvas canvas(r);
    canvas.Draw(list, eng::Color::Black());
    f.windowCalls = canvas.stats().geometryCalls;
  }
  if (r) SDL_DestroyRenderer(r);
  if (s) SDL_FreeSurface(s);
  f.picture = null->Capture();
  return f;
}

class BoardBatching : public BoardScene {
 protected:
  Frame Draw(int theme, bool atlases, std::shared_ptr<Level> level = BusyBoard()) {
    TileTheme::Override(theme);
    LevelSceneOptions opt;
    opt.withStarter = false;
    opt.autoStart = false;
    opt.withStandInRules = false;
    EventManager::Reset();
    harness.reset();
    Boot(opt);
    eng::Res().SetAtlasesEnabled(atlases);
    Rebuild(std::move(level));
    harness->Step(2);
    return Look(*harness);
  }
  void TearDown() override {
    TileTheme::Override(0);
    BoardScene::TearDown();
  }
};

TEST_F(BoardBatching, TilesDrawInFewRunsOnEveryThemeAndLookAsTheyDidAlone) {
  for (int theme = 1; theme <= 4; ++theme) {
    SCOPED_TRACE("theme " + std::to_string(theme));
    Frame alone = Draw(theme, false);
    Frame packed = Draw(theme, true);
    // The fixture is what it claims: a full board of many different pictures.
    ASSERT_GE(alone.worldCommands, 130);
    ASSERT_GE(alone.tilePictures, 20);
    EXPECT_EQ(packed.worldCommands, alone.worldCommands);
    // Drawn alone, the pictures take turns and nearly every tile starts a new run.
    EXPECT_GE(alone.worldSwitches, alone.tilePictures);
    // From atlases: the background's pictures, then a run per layer of the tiles (backs, gold,
    // faces, numbers, locks) and what stands on them, however many tiles there are.
    EXPECT_LE(packed.worldSwitches, 16) << "alone: " << alone.worldSwitches << packed.runs;
    EXPECT_LE(packed.windowCalls, alone.windowCalls - alone.tilePictures);
    // TILEFALL_BATCHING_SHOTS=DIR keeps both pictures, to look at them.
    if (const char* dir = std::getenv("TILEFALL_BATCHING_SHOTS")) {
      alone.picture.SavePng(std::string(dir) + "/theme_" + std::to_string(theme) + "_alone.png");
      packed.picture.SavePng(std::string(dir) + "/theme_" + std::to_string(theme) + "_atlas.png");
    }
    // The same picture, pixel for pixel but for rounding at the tiles' edges.
    EXPECT_LE(DifferingShare(packed.picture, alone.picture, 8), 0.0005);
  }
}

}  // namespace
}  // namespace tf::test

namespace tf::test {
namespace {

// The texture a tile's face is drawn from.
std::set<const eng::Texture*> FaceTextures() {
  std::set<const eng::Texture*> out;
  for (auto* m : eng::Object::FindObjectsOfType<Mahjong>())
    if (m->face && m->face->sprite && m->face->object()->activeInHierarchy()) out.insert(m->face->sprite->texture.get());
  return out;
}

// A theme's faces come to the texture as they are first asked for. Cases that ask late: a kind
// the board did not have (as a boost that makes one does), and a theme changed in the level.
TEST_F(BoardBatching, FacesAskedForLateOrOfAnotherThemeShowAsTheyDoAlone) {
  eng::Image aloneLate, aloneThemed;
  for (bool atlases : {false, true}) {
    SCOPED_TRACE(atlases ? "pages" : "alone");
    Draw(1, atlases, MakeLevel({"w1 w2 t3 w1", "t3 w2 w1 t3"}));
    ASSERT_FALSE(FaceTextures().empty());
    Mahjong* m = eng::Object::FindObjectsOfType<Mahjong>().front();
    std::weak_ptr<eng::Texture> theme1Page = m->face->sprite->texture;
    // A kind no tile had until now.
    m->mahjongTypes = MahjongTypes::feng;
    m->number = 2;
    m->UpdateImage();
    harness->Step();
    Frame late = Look(*harness);
    TileTheme::Override(2);
    EventManager::Emit(events::kThemeChanged);
    harness->Step(2);
    Frame themed = Look(*harness);
    for (auto* t : FaceTextures()) EXPECT_NE(t->path.find(atlases ? "mahjong_theme_2" : "theme_2"), std::string::npos) << t->path;
    if (atlases) {
      EXPECT_EQ(FaceTextures().size(), 1u);
      // Nothing draws from theme 1's page any more: only the cache may still hold it.
      EXPECT_LE(theme1Page.use_count(), 1);
    }
    if (!atlases) {
      aloneLate = std::move(late.picture);
      aloneThemed = std::move(themed.picture);
    } else {
      EXPECT_LE(DifferingShare(late.picture, aloneLate, 8), 0.0005);
      EXPECT_LE(DifferingShare(themed.picture, aloneThemed, 8), 0.0005);
    }
  }
}

}  // namespace
}  // namespace tf::test
