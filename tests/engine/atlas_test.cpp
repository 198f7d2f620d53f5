/*
 * Checks how sprites are served from atlases: cut from a packed picture, read from their own files
 * when the atlas is unusable, or gathered on a page that grows as pictures are asked for. The
 * fixtures write small pictures and an index into a temporary directory and load them through
 * eng::Resources. Separate tests feed the index parser broken input, compare the shipped atlases
 * pixel by pixel with their source pictures, and draw a page through a software renderer.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/log.h"
#include "engine/render/sdl_renderer.h"
#include "engine/resources/atlas.h"
#include "engine/resources/resources.h"
#include "engine/test_dirs.h"

namespace {

using eng::AtlasIndex;

// A small asset root with two pictures, packed by hand into an atlas with a one-pixel frame.
struct AtlasTest : ::testing::Test {
  // Has to stay first: root is built from dir and res from root, in order of declaration.
  tftest::TempDir dir;
  std::string root = dir / "assets";
  eng::Resources res{root};

  static eng::Image Solid(int w, int h, uint8_t r) {
    eng::Image img;
    img.width = w;
    img.height = h;
    // Everything starts at 255 and only each fourth byte, the red one, is replaced, so the picture
    // is opaque.
    img.rgba.assign((size_t)w * h * 4, 255);
    for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = r;
    return img;
  }
  void Save(const std::string& rel, const eng::Image& img) {
    std::filesystem::create_directories(std::filesystem::path(root + "/" + rel).parent_path());
    // A failed ASSERT here leaves Save alone; the calling test still goes on.
    ASSERT_TRUE(img.SavePng(root + "/" + rel + ".png"));
  }
  // The index gives rectangles as x, y, width, height. The packed picture is one flat colour,
  // since the tests using it look at regions and paths, not at pixels.
  void SetUp() override {
    Save("Textures/A/one", Solid(4, 3, 10));
    Save("Textures/A/two", Solid(2, 5, 20));
    Save("Textures/Atlases/a", Solid(16, 8, 30));
    dir.Write("assets/Textures/Atlases/index.json",
              R"({"atlases": [{"texture": "Textures/Atlases/a", "width": 16, "height": 8,
                  "sprites": {"Textures/A/one": [1, 1, 4, 3], "Textures/A/two": [8, 1, 2, 5]}}]})");
  }
};

}  // namespace

TEST_F(AtlasTest, SpritesAreCutFromTheirAtlasAndSayWhichPictureTheyAre) {
  auto one = res.LoadSprite("Textures/A/one", 0.5f, 0.f);
  auto two = res.LoadSprite("Textures/A/two");
  ASSERT_TRUE(one && two);
  // The same pointer, so both sprites share one loaded texture.
  EXPECT_EQ(one->texture, two->texture);
  EXPECT_EQ(one->texture->path, "Textures/Atlases/a");
  EXPECT_EQ(one->path, "Textures/A/one");
  EXPECT_EQ(one->name, "one");
  EXPECT_EQ(two->region.x, 8);
  EXPECT_EQ(two->region.h, 5);
  EXPECT_FLOAT_EQ(one->pivotY, 0.f);
  // 4 pixels come to 0.04 units, 100 pixels to a unit; the atlas's 16 would give 0.16.
  EXPECT_FLOAT_EQ(one->widthUnits(), 0.04f);  // the picture's size, not the atlas's
  // The texture of a single picture is still its own.
  EXPECT_EQ(res.LoadTexture("Textures/A/one")->width(), 4);

  // The sprite cut from the atlas is still held here, so this also shows that it is not handed out
  // again once atlases are off.
  res.SetAtlasesEnabled(false);
  auto alone = res.LoadSprite("Textures/A/one");
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->texture->path, "Textures/A/one");
  EXPECT_EQ(alone->region.w, 4);
  EXPECT_EQ(alone->path, "Textures/A/one");
}

TEST_F(AtlasTest, AnAtlasThatIsMissingOrOfAnotherSizeLeavesThePicturesTheirOwnFiles) {
  for (const char* atlas : {"missing", "wrong size"}) {
    SCOPED_TRACE(atlas);
    // A new loader for each round, so neither a cached texture nor an error already reported
    // carries over.
    eng::Resources fresh{root};
    std::filesystem::remove(root + "/Textures/Atlases/a.png");
    // The index says 16 by 8, and this picture is 8 by 8.
    if (std::string(atlas) == "wrong size") Save("Textures/Atlases/a", Solid(8, 8, 30));
    tftest::LogCapture log(eng::LogLevel::Error);
    // Asked three times, because the count below has to show that repeated loads do not repeat the
    // error.
    for (int i = 0; i < 3; ++i) {
      auto s = fresh.LoadSprite("Textures/A/two");
      ASSERT_TRUE(s);
      EXPECT_EQ(s->texture->path, "Textures/A/two");
      EXPECT_EQ(s->region.w, 2);
    }
    // Said once, with the atlas named.
    ASSERT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.find("Textures/Atlases/a") != std::string::npos; }),
              1)
        << (log.lines.empty() ? "" : log.lines[0]);
  }
}

TEST(AtlasIndexTest, BrokenEntriesAreNamedAndLeftOutTheRestServes) {
  struct Case {
    const char* json;
    size_t usable;
    const char* error;  // part of the first error, or "" for none
  };
  // In the fourth case only P/in is usable: P/out ends at 4 + 5 = 9 in an atlas 8 wide, and the
  // others have a negative corner, text, no width or a missing number. In the last case 6 + 2 = 8
  // just touches the edge and is accepted without an error.
  const Case cases[] = {
      {R"([1, 2])", 0, "no list of atlases"},
      {R"({"atlases": [{"texture": "T/a", "width": 8}]})", 0, "without texture"},
      {R"({"atlases": [{"texture": "T/a", "width": 0, "height": 8, "sprites": {}}]})", 0, "no size"},
      {R"({"atlases": [{"texture": "T/a", "width": 8, "height": 8,
           "sprites": {"P/in": [0, 0, 8, 8], "P/out": [4, 4, 5, 1], "P/neg": [-1, 0, 2, 2], "P/text": "0 0 1 1",
                       "P/empty": [0, 0, 0, 3], "P/short": [0, 0, 1]}}]})",
       1, "not a rectangle inside"},
      {R"({"atlases": [{"texture": "T/a", "width": 8, "height": 8, "sprites": {"P/x": [0, 0, 2, 2]}},
                       {"texture": "T/b", "width": 8, "height": 8, "sprites": {"P/x": [2, 2, 2, 2]}}]})",
       1, "two atlases"},
      {R"({"atlases": [{"texture": "T/a", "width": 8, "height": 8, "sprites": {"P/x": [6, 6, 2, 2]}}]})", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::vector<std::string> errors;
    AtlasIndex index = AtlasIndex::Parse(nlohmann::json::parse(c.json), errors);
    // The size counts usable sprite names and not atlases: the fifth case has two atlases but one
    // name, so it gives 1.
    EXPECT_EQ(index.size(), c.usable);
    if (*c.error) {
      ASSERT_FALSE(errors.empty());
      EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    } else {
      EXPECT_TRUE(errors.empty());
    }
  }
  std::vector<std::string> errors;
  // Picks the case with two atlases by position, so a case inserted before it shifts this index.
  // The atlas listed first keeps the sprite.
  AtlasIndex twice = AtlasIndex::Parse(nlohmann::json::parse(cases[4].json), errors);
  ASSERT_NE(twice.Find("P/x"), nullptr);
  EXPECT_EQ(*twice.Find("P/x")->texture, "T/a");
  EXPECT_EQ(twice.Find("P/y"), nullptr);
}

// The shipped atlases hold each picture as its file has it, framed by its own edge pixels, so
// that filtering at a sprite's edge never reads a neighbour; and every tile theme has its own.
TEST(ShippedAtlases, EveryPackedPictureIsItsFileWithItsEdgesRepeated) {
  const std::string root = TILEFALL_TEST_ASSET_DIR;
  auto doc = eng::Resources(root).LoadJson(AtlasIndex::kIndexPath);
  ASSERT_NE(doc, nullptr) << "no atlas index in " << root;
  const int pad = (*doc)["padding"].get<int>();
  // Two pixels of frame still leave one in a copy of half the size.
  ASSERT_GE(pad, 2);
  std::vector<std::string> errors;
  AtlasIndex index = AtlasIndex::Parse(*doc, errors);
  // The message is evaluated only on failure, when there is a first error to read.
  EXPECT_TRUE(errors.empty()) << errors[0];
  // A set drops repeats, so four entries at the end mean that no two themes share an atlas.
  std::set<std::string> themeAtlases;
  for (int theme = 1; theme <= 4; ++theme) {
    const auto* p = index.Find("Textures/Mahjong/theme_" + std::to_string(theme) + "/wan_1");
    ASSERT_NE(p, nullptr) << "theme " << theme << " is not packed";
    themeAtlases.insert(*p->texture);
  }
  EXPECT_EQ(themeAtlases.size(), 4u) << "a theme out of use would hold the memory of the one in use";

  for (const auto& atlas : (*doc)["atlases"]) {
    const std::string texture = atlas["texture"].get<std::string>();
    SCOPED_TRACE(texture);
    // Such an atlas has no packed picture to compare, so only the source files and their sizes are
    // checked.
    if (atlas.value("pages", false)) {
      // Put together in the game from the pictures themselves: they must be there, at the
      // size the index gives.
      EXPECT_FALSE(std::filesystem::exists(root + "/" + texture + ".png")) << "a stale atlas picture";
      for (const auto& [path, r] : atlas["sprites"].items()) {
        int w = 0, h = 0;
        // Only the size is asked for, into w and h, which stay 0 if nothing is read and then fail
        // the comparisons too.
        EXPECT_TRUE(eng::Image::ReadPngSize(root + "/" + path + ".png", w, h)) << path;
        EXPECT_EQ(w, r[2].get<int>()) << path;
        EXPECT_EQ(h, r[3].get<int>()) << path;
      }
      continue;
    }
    eng::Image packed = eng::Image::LoadPng(root + "/" + texture + ".png");
    ASSERT_EQ(packed.width, atlas["width"].get<int>());
    ASSERT_EQ(packed.height, atlas["height"].get<int>());
    for (const auto& [path, r] : atlas["sprites"].items()) {
      SCOPED_TRACE(path);
      eng::Image alone = eng::Image::LoadPng(root + "/" + path + ".png");
      const int x0 = r[0], y0 = r[1], w = r[2], h = r[3];
      // The sizes must agree before the pixel loop, which clamps to the index's width and height
      // when reading the source picture.
      ASSERT_EQ(alone.width, w);
      ASSERT_EQ(alone.height, h);
      // The remainders are joined by a bitwise or, so the result is 0 only when both coordinates
      // are multiples of 4: 8 and 6 give 2.
      EXPECT_EQ(x0 % 4 | y0 % 4, 0) << "halved copies would mix it with its frame";
      // Mismatches are counted, so a bad sprite gives one failure instead of one for each pixel.
      int wrong = 0;
      // Starts before the picture and ends after it, so the frame is compared along with the
      // inside.
      for (int y = -pad; y < h + pad; ++y)
        for (int x = -pad; x < w + pad; ++x) {
          // Clamping repeats the edge: for a width of 5 and a frame of 2, x = -2 reads column 0
          // and x = 6 reads column 4.
          const uint8_t* want = alone.at(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
          wrong += !std::equal(want, want + 4, packed.at(x0 + x, y0 + y));
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

namespace {

// Every texel different, so a picture put in the wrong place, or framed with the wrong edge,
// shows.
eng::Image Pattern(int w, int h, uint8_t seed) {
  eng::Image img{w, h, std::vector<uint8_t>((size_t)w * h * 4)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      // Red tells the column and green the row. Steps of 16 stay distinct in a byte for up to 16
      // columns or rows, and the small seeds keep the pictures apart.
      p[0] = (uint8_t)(seed + 16 * x);
      p[1] = (uint8_t)(seed + 16 * y);
      p[2] = seed;
      // Never zero at these sizes, so a texel left clear cannot pass for part of a picture.
      p[3] = (uint8_t)(128 + x + y);
    }
  return img;
}

// Texels of `page` around `r` that differ from the picture, with its edge pixels repeated.
int WrongTexels(const eng::Image& page, eng::RectI r, const eng::Image& alone) {
  // The frame width comes from the engine's constant, so the check follows a change to it.
  const int pad = eng::Texture::kPiecePad;
  int wrong = 0;
  for (int y = -pad; y < r.h + pad; ++y)
    for (int x = -pad; x < r.w + pad; ++x) {
      // Clamps to the region's size, so the picture passed in has to be at least that large.
      const uint8_t* want = alone.at(std::clamp(x, 0, r.w - 1), std::clamp(y, 0, r.h - 1));
      wrong += !std::equal(want, want + 4, page.at(r.x + x, r.y + y));
    }
  return wrong;
}

// Pictures of an atlas made of pages: the game puts those in use together.
struct PageTest : AtlasTest {
  // Kept in memory as the expected result, since the tests compare pages with these and not with
  // the files.
  std::map<std::string, eng::Image> pictures;
  // Replaces the base fixture's set-up, so its pictures and its index are not written here.
  // Textures/P/gone is listed in the index but gets no file, for the test of a missing picture.
  void SetUp() override {
    pictures = {{"Textures/P/one", Pattern(5, 3, 1)}, {"Textures/P/two", Pattern(3, 6, 2)},
                {"Textures/P/three", Pattern(7, 2, 3)}};
    for (const auto& [path, img] : pictures) Save(path, img);
    dir.Write("assets/Textures/Atlases/index.json",
              R"({"atlases": [{"texture": "Textures/Atlases/p", "width": 64, "height": 64, "pages": true,
                  "sprites": {"Textures/P/one": [8, 8, 5, 3], "Textures/P/two": [24, 8, 3, 6],
                              "Textures/P/three": [8, 24, 7, 2], "Textures/P/gone": [40, 8, 4, 4]}}]})");
  }
  // Every sprite's picture where its region says, framed, on its page as it is now.
  void ExpectShown(const std::vector<eng::SpritePtr>& sprites) {
    for (const auto& s : sprites) {
      SCOPED_TRACE(s->path);
      // Pixels may have been let go after an upload, so they are brought back before the
      // comparison.
      ASSERT_TRUE(s->texture->EnsurePixels());
      // Zero only when both coordinates are multiples of 8.
      EXPECT_EQ(s->region.x % 8 | s->region.y % 8, 0) << "halved copies would mix it with its frame";
      // Sprites passed in need an entry in pictures under their path; the map would otherwise
      // create an empty image.
      EXPECT_EQ(WrongTexels(s->texture->image, s->region, pictures[s->path]), 0);
    }
  }
};

}  // namespace

TEST_F(PageTest, APageHoldsThePicturesAskedForAndGrowsWithoutMovingThem) {
  // The second round drops the pixels before the page grows, so the pieces already on it have to
  // be restored as well as the new one added.
  for (bool released : {false, true}) {
    SCOPED_TRACE(released ? "pixels let go once drawn, as a window does" : "pixels kept");
    eng::Resources fresh{root};
    auto one = fresh.LoadSprite("Textures/P/one", 0.5f, 0.f);
    auto two = fresh.LoadSprite("Textures/P/two");
    ASSERT_TRUE(one && two);
    eng::TexturePtr page = one->texture;
    EXPECT_EQ(two->texture, page);
    EXPECT_EQ(page->path, "Textures/Atlases/p");
    EXPECT_EQ(one->path, "Textures/P/one");
    EXPECT_EQ(one->name, "one");
    EXPECT_EQ(one->region.w, 5);
    EXPECT_FLOAT_EQ(one->pivotY, 0.f);
    // One piece for each picture asked for, though the index lists four.
    EXPECT_EQ(page->pieces.size(), 2u);
    EXPECT_EQ(fresh.LoadSprite("Textures/P/one")->region.x, one->region.x);  // asked again: the same place
    EXPECT_EQ(page->pieces.size(), 2u);
    ExpectShown({one, two});
    if (released) {
      EXPECT_TRUE(page->ReleasePixels());
    }

    // One more: the same texture, renewed so that renderers upload it again, the others where
    // they were.
    const uint64_t id = page->id, freed = eng::Texture::FreedCount();
    // A weak pointer watches the old flag without keeping it alive; its expiry marks the earlier
    // upload as out of date.
    std::weak_ptr<const bool> alive = page->alive;
    // A copy of the rectangle, so a change made through the sprite would show.
    const eng::RectI before = two->region;
    auto three = fresh.LoadSprite("Textures/P/three");
    ASSERT_TRUE(three);
    EXPECT_EQ(three->texture, page);
    EXPECT_NE(page->id, id);
    EXPECT_TRUE(alive.expired());
    EXPECT_GT(eng::Texture::FreedCount(), freed);
    EXPECT_EQ(two->region.x, before.x);
    EXPECT_EQ(two->region.y, before.y);
    ExpectShown({one, two, three});
  }
}

TEST_F(PageTest, APageNothingDrawsFromStartsOverAndMissingPicturesAreMissing) {
  auto one = res.LoadSprite("Textures/P/one");
  ASSERT_TRUE(one);
  // Weak, so that the test itself does not keep the page in use.
  std::weak_ptr<eng::Texture> first = one->texture;
  // The only sprite held from the first page goes here.
  one.reset();
  // Still cached for a while, but what comes now goes on a page of its own.
  auto two = res.LoadSprite("Textures/P/two");
  ASSERT_TRUE(two);
  // One piece means that the first picture was not carried over to this page.
  EXPECT_EQ(two->texture->pieces.size(), 1u);
  EXPECT_TRUE(first.expired());
  ExpectShown({two});

  {
    tftest::LogCapture log(eng::LogLevel::Warning);
    // Listed in the index without a file: the result is null and something is logged.
    EXPECT_EQ(res.LoadSprite("Textures/P/gone"), nullptr);
    EXPECT_FALSE(log.lines.empty());
  }
  // A picture no longer the size the index gives stays clear, with a word, and the rest shows.
  Save("Textures/P/three", Pattern(2, 2, 9));
  // The index still says 7 by 2 for this picture, while the file is now 2 by 2.
  tftest::LogCapture log(eng::LogLevel::Warning);
  auto three = res.LoadSprite("Textures/P/three");
  ASSERT_TRUE(three);
  ASSERT_TRUE(three->texture->EnsurePixels());
  // The pattern's alpha is at least 128, so a zero here shows that nothing was copied in.
  EXPECT_EQ(three->texture->image.at(three->region.x, three->region.y)[3], 0);
  EXPECT_FALSE(log.lines.empty());
  // The page's other picture has to be intact after the failed piece.
  ExpectShown({two});
}

// Drawn by a window's canvas: growing the page replaces its upload; the old one goes.
TEST_F(PageTest, ACanvasUploadsAGrownPageAgainAndDropsTheOldUpload) {
  // A software renderer draws into this surface's memory, so the result can be read without a
  // window.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
  ASSERT_NE(r, nullptr) << SDL_GetError();
  {
    // The inner scope destroys the canvas, with what it uploaded, before the renderer it draws
    // with.
    eng::SdlCanvas canvas(r);
    // Makes the canvas let go of a texture's pixels after uploading them, which is checked after
    // the first draw.
    canvas.SetReleaseSources(true);
    auto one = res.LoadSprite("Textures/P/one");
    ASSERT_TRUE(one);
    auto draw = [&](const eng::Sprite& sp) {
      const eng::Texture& t = *sp.texture;
      // Texture coordinates are fractions of the page's present size, worked out anew at each draw
      // because the page grows: x = 8 on a page 64 wide is 0.125.
      const float u0 = (float)sp.region.x / t.width(), u1 = (float)(sp.region.x + sp.region.w) / t.width();
      const float v0 = (float)sp.region.y / t.height(), v1 = (float)(sp.region.y + sp.region.h) / t.height();
      const eng::Vertex v[4] = {{0, 0, eng::Color::White(), u0, v0},
                                {(float)sp.region.w, 0, eng::Color::White(), u1, v0},
                                {(float)sp.region.w, (float)sp.region.h, eng::Color::White(), u1, v1},
                                {0, (float)sp.region.h, eng::Color::White(), u0, v1}};
      // Two triangles sharing the diagonal from corner 0 to corner 2.
      const int idx[6] = {0, 1, 2, 0, 2, 3};
      eng::DrawList list;
      list.Add(0, &t, v, 4, idx, 6, nullptr);
      canvas.Draw(list, eng::Color::Black());
      return canvas.uploadedBytes();
    };
    const size_t small = draw(*one);
    EXPECT_EQ(canvas.cachedTextures(), 1);
    EXPECT_TRUE(one->texture->image.rgba.empty()) << "the canvas holds the page now";
    auto two = res.LoadSprite("Textures/P/two");  // taller: the page grows
    auto three = res.LoadSprite("Textures/P/three");
    ASSERT_TRUE(two && three);
    const size_t grown = draw(*three);
    // Still one texture, so the upload of the smaller page was dropped and not kept beside the new
    // one.
    EXPECT_EQ(canvas.cachedTextures(), 1);
    EXPECT_GT(grown, small);
    // What the canvas drew is the new piece, read again with the old one from the files.
    const uint8_t* want = pictures["Textures/P/three"].at(0, 0);
    // In ARGB8888 red sits in bits 16 to 23; this is the top left pixel, where the quad starts.
    const uint32_t got = ((uint32_t*)s->pixels)[0];
    // Blending over black scales red by alpha: 3 * 128 / 255 gives 1, with 2 either way allowed
    // for rounding.
    EXPECT_NEAR((int)((got >> 16) & 0xFF), want[0] * want[3] / 255, 2) << std::hex << got;
  }
  // The renderer goes before the surface it draws into.
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(s);
}
