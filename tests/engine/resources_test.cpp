#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "engine/test_dirs.h"

using eng::Resources;

namespace {

// An asset root inside a scratch folder, so that a file beside the root shows whether a
// path could escape it.
struct ResourcesTest : ::testing::Test {
  tftest::TempDir dir;
  std::string root = dir / "assets";
  Resources res{root};
  void Asset(const std::string& rel, const std::string& bytes) { dir.Write("assets/" + rel, bytes); }
  void Png(const std::string& rel, int w, int h) {
    eng::Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign((size_t)w * h * 4, 200);
    std::filesystem::create_directories(std::filesystem::path(root + "/" + rel).parent_path());
    ASSERT_TRUE(img.SavePng(root + "/" + rel + ".png"));
  }
};

}  // namespace

TEST_F(ResourcesTest, MissingResourcesAreEmpty) {
  EXPECT_EQ(res.LoadJson("Levels/999"), nullptr);
  EXPECT_FALSE(res.LoadText("Lang/xx").has_value());
  EXPECT_EQ(res.LoadTexture("Textures/none"), nullptr);
  EXPECT_EQ(res.LoadSprite("Textures/none"), nullptr);
  EXPECT_EQ(res.FindAudioFile("Sounds/none"), "");
  EXPECT_FALSE(res.HasTemplate("Dialogs/None"));
  EXPECT_EQ(res.Instantiate("Dialogs/None"), nullptr);
  // A folder of that name is not a file.
  Asset("Levels/sub/x.json", "{}");
  EXPECT_FALSE(res.LoadText("Levels/sub").has_value());
}

TEST_F(ResourcesTest, JsonIsParsedCachedAndBadJsonIsLoggedAndEmpty) {
  Asset("GameConfig.json", "{ // tuning\n \"lives\": 5, \"names\": [\"a\", \"b\"] }");
  Asset("Levels/3.json", "{ \"rows\": 4, ");
  auto cfg = res.LoadJson("GameConfig");
  ASSERT_NE(cfg, nullptr);
  EXPECT_EQ((*cfg)["lives"], 5);
  EXPECT_EQ(res.LoadJson("GameConfig"), cfg);  // same object from the cache

  tftest::LogCapture log(eng::LogLevel::Error);
  EXPECT_EQ(res.LoadJson("Levels/3"), nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("Levels/3.json"), std::string::npos) << log.lines[0];
}

TEST_F(ResourcesTest, PathsThatCouldLeaveTheRootAreRefused) {
  dir.Write("secret.json", "{\"pin\": 1234}");
  dir.Write("secret.txt", "1234");
  Asset("Levels/12.json", "{\"ok\": true}");
  Asset("odd..name.txt", "dots inside a name are fine");

  const std::vector<std::string> refused = {"../secret", "Levels/../../secret", "..", "Levels/..",
                                            "/etc/hostname", std::string("Levels/12\0x", 10)};
  for (const std::string& path : refused) {
    tftest::LogCapture log(eng::LogLevel::Error);
    EXPECT_EQ(res.LoadJson(path), nullptr) << path;
    EXPECT_FALSE(res.LoadText(path).has_value()) << path;
    EXPECT_EQ(res.FindFile(path, {"", ".txt"}), "") << path;
    EXPECT_FALSE(log.lines.empty()) << "refusal of '" << path << "' must be logged";
  }
  EXPECT_NE(res.LoadJson("Levels/12"), nullptr);
  EXPECT_NE(res.LoadJson("./Levels/12"), nullptr);
  EXPECT_EQ(res.LoadText("odd..name"), "dots inside a name are fine");
}

TEST_F(ResourcesTest, TextAndAudioLookupByExtension) {
  Asset("Lang/en.xml", "<en/>");
  Asset("Lang/en.xml.txt", "shadowed");
  Asset("Notes", "exact");
  Asset("Notes.txt", "txt");
  Asset("Config/Only.json", "{}");
  Asset("Sounds/click.ogg", "o");
  Asset("Sounds/drop.wav", "w");
  Asset("Sounds/drop.ogg", "o");

  EXPECT_EQ(res.LoadText("Lang/en.xml"), "<en/>");  // a full file name wins
  EXPECT_EQ(res.LoadText("Lang/en"), "<en/>");
  EXPECT_EQ(res.LoadText("Notes"), "exact");
  EXPECT_EQ(res.LoadText("Config/Only"), "{}");
  EXPECT_EQ(res.FindAudioFile("Sounds/click"), root + "/Sounds/click.ogg");
  EXPECT_EQ(res.FindAudioFile("Sounds/drop"), root + "/Sounds/drop.wav");
}

TEST_F(ResourcesTest, TexturesAreCachedUntilCleared) {
  Png("Textures/Mahjong/theme_1/wan_3", 6, 9);
  auto t = res.LoadTexture("Textures/Mahjong/theme_1/wan_3");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 6);
  EXPECT_EQ(t->height(), 9);
  EXPECT_EQ(t->path, "Textures/Mahjong/theme_1/wan_3");
  EXPECT_EQ(res.LoadTexture("Textures/Mahjong/theme_1/wan_3"), t);

  auto s = res.LoadSprite("Textures/Mahjong/theme_1/wan_3", 0.5f, 0.f);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->texture, t);
  EXPECT_EQ(s->region.h, 9);

  res.ClearCache();
  auto reloaded = res.LoadTexture("Textures/Mahjong/theme_1/wan_3");
  ASSERT_NE(reloaded, nullptr);
  EXPECT_NE(reloaded->id, t->id);

  // A broken or missing texture warns once, not on every frame that asks for it.
  Asset("Textures/broken.png", "\x89PNG\r\n\x1a\n garbage");
  tftest::LogCapture log;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(res.LoadTexture("Textures/broken"), nullptr);
    EXPECT_EQ(res.LoadTexture("Textures/missing"), nullptr);
  }
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(ResourcesTest, PicturesAreDecodedWhenFirstNeededAndPartsHoldTheirTexelsAlone) {
  // 8 x 6, each texel telling its place: red = x, green = y.
  eng::Image img{8, 6, std::vector<uint8_t>(8 * 6 * 4, 255)};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      img.at(x, y)[0] = (uint8_t)x;
      img.at(x, y)[1] = (uint8_t)y;
    }
  std::filesystem::create_directories(root + "/Textures");
  ASSERT_TRUE(img.SavePng(root + "/Textures/bg.png"));

  auto whole = res.LoadTexture("Textures/bg");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->width(), 8);
  EXPECT_TRUE(whole->image.rgba.empty()) << "only the header is read on loading";
  ASSERT_TRUE(whole->EnsurePixels());
  EXPECT_EQ(whole->image.at(5, 4)[0], 5);

  auto part = res.LoadTexturePart("Textures/bg", eng::RectI{2, 1, 4, 3});
  ASSERT_NE(part, nullptr);
  EXPECT_NE(part, whole);
  EXPECT_EQ(res.LoadTexturePart("Textures/bg", eng::RectI{2, 1, 4, 3}), part);
  EXPECT_EQ(part->width(), 4);
  EXPECT_EQ(part->height(), 3);
  ASSERT_TRUE(part->EnsurePixels());
  ASSERT_EQ(part->image.rgba.size(), 4u * 3 * 4);
  EXPECT_EQ(part->image.at(0, 0)[0], 2);
  EXPECT_EQ(part->image.at(3, 2)[0], 5);
  EXPECT_EQ(part->image.at(3, 2)[1], 3);
  // Let go of, the part is read again from the file, still cut.
  ASSERT_TRUE(part->ReleasePixels());
  ASSERT_TRUE(part->EnsurePixels());
  EXPECT_EQ(part->image.at(3, 2)[0], 5);

  // A part reaching outside is clamped; one wholly outside, or the whole, is no part.
  auto edge = res.LoadTexturePart("Textures/bg", eng::RectI{6, -2, 10, 4});
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->width(), 2);
  EXPECT_EQ(edge->height(), 2);
  EXPECT_EQ(res.LoadTexturePart("Textures/bg", eng::RectI{9, 0, 3, 3}), nullptr);
  auto all = res.LoadTexturePart("Textures/bg", eng::RectI{0, 0, 8, 6});
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->part.w, 0);

  // A file that turns unreadable before its first drawing: not drawn, warned about once.
  auto late = res.LoadTexture("Textures/bg");
  ASSERT_TRUE(late->ReleasePixels());
  Asset("Textures/bg.png", "\x89PNG\r\n\x1a\n garbage");
  tftest::LogCapture log;
  EXPECT_FALSE(late->EnsurePixels());
  EXPECT_FALSE(late->EnsurePixels());
  EXPECT_EQ(log.lines.size(), 2u) << "the decoder's warning and the texture's, once";
}

TEST_F(ResourcesTest, TexturesNothingHoldsAreKeptOnlyUpToTheBudget) {
  // Each picture is 10 x 10: 400 bytes. The budget keeps two idle ones.
  for (const char* n : {"a", "b", "c", "d", "e"}) Png(std::string("Textures/Theme/") + n, 10, 10);
  res.SetIdleTextureBudget(800);
  auto a = res.LoadTexture("Textures/Theme/a");
  auto b = res.LoadTexture("Textures/Theme/b");
  auto c = res.LoadTexture("Textures/Theme/c");
  const uint64_t aId = a->id, bId = b->id, cId = c->id;
  EXPECT_EQ(res.CachedTextureCount(), 3u);
  // In use, nothing goes, however far over the budget.
  b.reset();
  a.reset();  // a used after b: b is the oldest idle one
  EXPECT_EQ(res.LoadTexture("Textures/Theme/a")->id, aId);
  auto d = res.LoadTexture("Textures/Theme/d");
  EXPECT_EQ(res.CachedTextureCount(), 4u) << "two idle ones fit the budget";
  c.reset();
  d.reset();
  auto held = res.LoadTexture("Textures/Theme/c");  // a cache hit, decodes nothing
  EXPECT_EQ(held->id, cId);
  // The next decode trims the idle ones (a, b, d), oldest use first, down to the budget.
  res.SetIdleTextureBudget(400);
  auto e = res.LoadTexture("Textures/Theme/e");
  EXPECT_EQ(res.CachedTextureCount(), 3u) << "c and e in use, d the newest idle one";
  EXPECT_EQ(res.LoadTexture("Textures/Theme/c"), held) << "a texture in use is never dropped";
  auto b2 = res.LoadTexture("Textures/Theme/b");
  ASSERT_NE(b2, nullptr);
  EXPECT_NE(b2->id, bId) << "b had gone and is decoded again";
  EXPECT_EQ(b2->width(), 10);
  EXPECT_NE(res.LoadTexture("Textures/Theme/a")->id, aId);
}

TEST_F(ResourcesTest, TemplatesBuildUnderTheGivenParentOrTheActiveScene) {
  eng::Engine engine({});
  res.RegisterTemplate("Dialogs/CatDialog", [](eng::Object* parent) {
    auto* o = eng::Object::Create("CatDialog", parent);
    eng::Object::Create("Title", o);
    return o;
  });
  res.RegisterTemplate("Dialogs/Broken", [](eng::Object*) -> eng::Object* { throw std::runtime_error("no art"); });
  EXPECT_TRUE(res.HasTemplate("Dialogs/CatDialog"));

  eng::Object* canvas = eng::Object::Create("Canvas");
  eng::Object* a = res.Instantiate("Dialogs/CatDialog", canvas);
  eng::Object* b = res.Instantiate("Dialogs/CatDialog");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->parent(), canvas);
  EXPECT_NE(a->Find("Title"), nullptr);
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(b->scene(), engine.scenes().active());

  tftest::LogCapture log(eng::LogLevel::Error);
  EXPECT_EQ(res.Instantiate("Dialogs/Broken", canvas), nullptr);
  EXPECT_TRUE(log.Contains("Dialogs/Broken"));
}

namespace {
// An 8 x 6 picture whose texels all hold `shade`.
void ShadedPng(const std::string& file, uint8_t shade) {
  eng::Image img{8, 6, std::vector<uint8_t>(8 * 6 * 4, shade)};
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  ASSERT_TRUE(img.SavePng(file));
}
}  // namespace

TEST_F(ResourcesTest, PrefetchedPicturesAreDecodedOnceAndServeTheTexturesOfTheirFile) {
  ShadedPng(root + "/Textures/bg.png", 10);
  ShadedPng(root + "/Textures/cover.png", 20);
  res.Prefetch({"Textures/bg", "Textures/cover", "Textures/missing"});
  EXPECT_EQ(res.UntakenPrefetches(), 2u) << "a missing picture is not prefetched";
  res.Prefetch({"Textures/bg"});
  EXPECT_EQ(res.UntakenPrefetches(), 2u) << "nor one asked for already";
  res.WaitForPrefetches();
  // Changed on disk after the decode: what is drawn shows whether it was decoded again.
  ShadedPng(root + "/Textures/bg.png", 99);
  ShadedPng(root + "/Textures/cover.png", 99);

  auto bg = res.LoadTexture("Textures/bg");
  ASSERT_NE(bg, nullptr);
  ASSERT_TRUE(bg->EnsurePixels());
  EXPECT_EQ(bg->image.at(3, 3)[0], 10) << "the prefetched pixels, not a second decode";
  // A part takes the whole file's decode and cuts it.
  auto cover = res.LoadTexturePart("Textures/cover", eng::RectI{1, 1, 4, 3});
  ASSERT_NE(cover, nullptr);
  ASSERT_TRUE(cover->EnsurePixels());
  EXPECT_EQ(cover->image.rgba.size(), 4u * 3 * 4);
  EXPECT_EQ(cover->image.at(0, 0)[0], 20);
  EXPECT_EQ(res.UntakenPrefetches(), 0u);
  // The first texture to need a decode takes it, so no copy of the whole picture waits for
  // another one: textures of the file made or drawn later decode for themselves, whole or part.
  auto coverWhole = res.LoadTexture("Textures/cover");
  ASSERT_TRUE(coverWhole->EnsurePixels());
  EXPECT_EQ(coverWhole->image.at(0, 0)[0], 99);
  auto bgPart = res.LoadTexturePart("Textures/bg", eng::RectI{0, 0, 2, 2});
  ASSERT_TRUE(bgPart->EnsurePixels());
  EXPECT_EQ(bgPart->image.at(1, 1)[0], 99);
  // Pixels let go of once uploaded are read again when the texture is needed again.
  ASSERT_TRUE(bg->ReleasePixels());
  EXPECT_TRUE(bg->image.rgba.empty());
  ASSERT_TRUE(bg->EnsurePixels());
  EXPECT_EQ(bg->image.at(3, 3)[0], 99);
  EXPECT_EQ(bg->width(), 8);
  res.DropPrefetches();
  // Pictures in the cache already are not decoded again ahead.
  res.Prefetch({"Textures/bg"});
  EXPECT_EQ(res.UntakenPrefetches(), 0u);
}

TEST_F(ResourcesTest, APrefetchThatFailsWarnsAsADrawnPictureDoesAndNothingWaitsForever) {
  // A header that reads, with its pixel data broken: the texture is made, its pixels are not.
  Png("Textures/good", 8, 6);
  std::string bytes = tftest::ReadFileBytes(root + "/Textures/good.png");
  size_t data = bytes.find("IDAT");
  ASSERT_NE(data, std::string::npos);
  for (size_t i = data + 4; i < data + 12 && i < bytes.size(); ++i) bytes[i] = 'x';
  Asset("Textures/torn.png", bytes);
  Asset("Textures/garbage.png", "\x89PNG\r\n\x1a\n garbage");
  res.Prefetch({"Textures/torn", "Textures/garbage"});
  {
    tftest::LogCapture log;
    auto torn = res.LoadTexture("Textures/torn");
    ASSERT_NE(torn, nullptr) << "the header is whole";
    EXPECT_FALSE(torn->EnsurePixels());
    EXPECT_FALSE(torn->EnsurePixels());
    ASSERT_EQ(log.lines.size(), 2u) << "the decoder's warning and the texture's, once, as without a prefetch";
    EXPECT_NE(log.lines[0].find("torn.png' is not a readable PNG"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find("could not be read"), std::string::npos) << log.lines[1];
  }
  {
    tftest::LogCapture log;
    EXPECT_EQ(res.LoadTexture("Textures/garbage"), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("is not a readable PNG"), std::string::npos) << log.lines[0];
  }
  EXPECT_EQ(res.UntakenPrefetches(), 0u);
  // What nobody loads is let go of.
  Png("Textures/unused", 4, 4);
  res.Prefetch({"Textures/unused"});
  EXPECT_EQ(res.UntakenPrefetches(), 1u);
  res.DropPrefetches();
  EXPECT_EQ(res.UntakenPrefetches(), 0u);
  res.Prefetch({"Textures/unused"});
  EXPECT_EQ(res.UntakenPrefetches(), 1u);
  res.ClearCache();
  EXPECT_EQ(res.UntakenPrefetches(), 0u);
}
