#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/core/log.h"
#include "engine/resources/atlas.h"
#include "engine/resources/resources.h"
#include "engine/test_dirs.h"

namespace {

using eng::AtlasIndex;

// A small asset root with two pictures, packed by hand into an atlas with a one-pixel frame.
struct AtlasTest : ::testing::Test {
  tftest::TempDir dir;
  std::string root = dir / "assets";
  eng::Resources res{root};

  static eng::Image Solid(int w, int h, uint8_t r) {
    eng::Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign((size_t)w * h * 4, 255);
    for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = r;
    return img;
  }
  void Save(const std::string& rel, const eng::Image& img) {
    std::filesystem::create_directories(std::filesystem::path(root + "/" + rel).parent_path());
    ASSERT_TRUE(img.SavePng(root + "/" + rel + ".png"));
  }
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
  EXPECT_EQ(one->texture, two->texture);
  EXPECT_EQ(one->texture->path, "Textures/Atlases/a");
  EXPECT_EQ(one->path, "Textures/A/one");
  EXPECT_EQ(one->name, "one");
  EXPECT_EQ(two->region.x, 8);
  EXPECT_EQ(two->region.h, 5);
  EXPECT_FLOAT_EQ(one->pivotY, 0.f);
  EXPECT_FLOAT_EQ(one->widthUnits(), 0.04f);  // the picture's size, not the atlas's
  // The texture of a single picture is still its own.
  EXPECT_EQ(res.LoadTexture("Textures/A/one")->width(), 4);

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
    eng::Resources fresh{root};
    std::filesystem::remove(root + "/Textures/Atlases/a.png");
    if (std::string(atlas) == "wrong size") Save("Textures/Atlases/a", Solid(8, 8, 30));
    tftest::LogCapture log(eng::LogLevel::Error);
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
    EXPECT_EQ(index.size(), c.usable);
    if (*c.error) {
      ASSERT_FALSE(errors.empty());
      EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    } else {
      EXPECT_TRUE(errors.empty());
    }
  }
  std::vector<std::string> errors;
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
  ASSERT_GE(pad, 2);
  std::vector<std::string> errors;
  AtlasIndex index = AtlasIndex::Parse(*doc, errors);
  EXPECT_TRUE(errors.empty()) << errors[0];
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
    eng::Image packed = eng::Image::LoadPng(root + "/" + texture + ".png");
    ASSERT_EQ(packed.width, atlas["width"].get<int>());
    ASSERT_EQ(packed.height, atlas["height"].get<int>());
    for (const auto& [path, r] : atlas["sprites"].items()) {
      SCOPED_TRACE(path);
      eng::Image alone = eng::Image::LoadPng(root + "/" + path + ".png");
      const int x0 = r[0], y0 = r[1], w = r[2], h = r[3];
      ASSERT_EQ(alone.width, w);
      ASSERT_EQ(alone.height, h);
      EXPECT_EQ(x0 % 4 | y0 % 4, 0) << "halved copies would mix it with its frame";
      int wrong = 0;
      for (int y = -pad; y < h + pad; ++y)
        for (int x = -pad; x < w + pad; ++x) {
          const uint8_t* want = alone.at(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
          wrong += !std::equal(want, want + 4, packed.at(x0 + x, y0 + y));
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}
