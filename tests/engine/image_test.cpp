/*
 * Tests PNG saving and loading and the textures and sprites built from images. Helpers make
 * repeatable noise, encode it through a temporary file and patch the bytes, so that damaged files
 * can be derived from a good one. A failed decode is expected to give an image with neither size
 * nor pixels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/render/image.h"
#include "engine/test_dirs.h"

using eng::Image;

namespace {

// Fills the image from a fixed seed, so each run gets the same bytes. Noise hardly compresses,
// which keeps the file long and puts its middle inside the pixel data.
Image Noise(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize((size_t)w * h * 4);
  uint32_t s = 12345;
  for (auto& b : img.rgba) {
    s = s * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so a higher byte is taken.
    b = (uint8_t)(s >> 16);
  }
  return img;
}

// CRC-32 as PNG uses it, one bit at a time. 0u - (c & 1) is all ones for an odd c and 0 otherwise,
// so the polynomial is mixed in without a branch.
uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
  }
  return ~c;
}

// PNG stores numbers with the highest byte first. The string must already hold four bytes from at
// onwards.
void PutBigEndian(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = (char)(v >> (24 - 8 * i));
}

std::string Encoded(const Image& img, const tftest::TempDir& dir) {
  EXPECT_TRUE(img.SavePng(dir / "enc.png"));
  return tftest::ReadFileBytes(dir / "enc.png");
}

Image Decode(const std::string& bytes) { return Image::DecodePng((const uint8_t*)bytes.data(), bytes.size()); }

}  // namespace

TEST(Image, PngRoundTripKeepsEveryPixelAndLeavesNoTemporaryFile) {
  tftest::TempDir dir;
  Image img;
  img.width = 3;
  img.height = 2;
  // The pixel with blue 255 and alpha 0 would lose its colour if the saver multiplied by alpha or
  // dropped hidden pixels.
  img.rgba = {255, 0,   0,   255, 0,  255, 0,  128, 0,   0,   255, 0,  // top row
              10,  20,  30,  40,  1,  2,   3,  4,   250, 251, 252, 253};
  const std::string path = dir / "shot.png";
  dir.Write("shot.png", "an older file that is replaced");
  ASSERT_TRUE(img.SavePng(path));

  Image back = Image::LoadPng(path);
  ASSERT_EQ(back.width, 3);
  ASSERT_EQ(back.height, 2);
  EXPECT_EQ(back.rgba, img.rgba);
  // Column 2 of row 1 is pixel 1 * 3 + 2 = 5, the last one.
  EXPECT_EQ(back.at(2, 1)[3], 253);

  std::set<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir.path)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"shot.png"});
}

TEST(Image, BrokenPngDataGivesAnEmptyImage) {
  tftest::TempDir dir;
  const std::string good = Encoded(Noise(64, 64), dir);
  ASSERT_FALSE(Decode(good).empty());

  std::string hugeHeader = Encoded(Noise(1, 1), dir);
  PutBigEndian(hugeHeader, 16, 200000);  // IHDR width and height, CRC fixed up
  PutBigEndian(hugeHeader, 20, 200000);
  // The CRC covers the four type bytes and 13 data bytes from 12 to 28, so it is stored at 29.
  // With it right, the header does not look damaged, though it asks for 200000 * 200000 * 4 = 160
  // billion bytes.
  PutBigEndian(hugeHeader, 29, Crc32((const uint8_t*)hugeHeader.data() + 12, 17));

  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x5a;

  // The closing chunk takes 12 bytes and the CRC before it 4, so cutting 40 goes past both.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"signature only", good.substr(0, 8)},
      {"cut in the header", good.substr(0, 20)},
      {"cut in the pixel data", good.substr(0, good.size() / 2)},
      {"last pixel bytes missing", good.substr(0, good.size() - 40)},
      {"not a png", "GIF89a this is something else entirely"},
      {"corrupted pixel data", flipped},
      {"absurd size in the header", hugeHeader},
  };
  for (auto& [name, bytes] : cases) {
    Image img = Decode(bytes);
    EXPECT_TRUE(img.empty()) << name;
    EXPECT_TRUE(img.rgba.empty()) << name;
  }

  tftest::LogCapture log;
  dir.Write("cut.png", good.substr(0, good.size() / 2));
  EXPECT_TRUE(Image::LoadPng(dir / "cut.png").empty());
  EXPECT_TRUE(Image::LoadPng(dir / "missing.png").empty());
  EXPECT_TRUE(log.Contains("cut.png"));
  EXPECT_TRUE(log.Contains("missing.png"));
}

TEST(Image, SaveRefusesAnImageWhosePixelsDoNotMatchItsSize) {
  tftest::TempDir dir;
  Image img;
  img.width = 4;
  img.height = 4;
  // A 4 by 4 image needs 4 * 4 * 4 = 64 bytes, so 10 must be refused before anything is written.
  img.rgba.resize(10);
  tftest::LogCapture log;
  EXPECT_FALSE(img.SavePng(dir / "bad.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.png"));
  EXPECT_FALSE(img.SavePng(dir / "no-such-folder/x.png"));
}

TEST(Texture, IdsAreUniqueAndSpritesCoverTheWholeTexture) {
  auto a = eng::Texture::FromImage(Noise(8, 4), "Textures/Mahjong/theme_1/wan_3");
  auto b = eng::Texture::FromImage(Noise(8, 4));
  EXPECT_NE(a->id, 0u);
  EXPECT_NE(a->id, b->id);

  auto s = eng::Sprite::FromTexture(a, 0.5f, 0.f, 4.f);
  EXPECT_EQ(s->texture, a);
  EXPECT_EQ(s->region.w, 8);
  EXPECT_EQ(s->region.h, 4);
  EXPECT_EQ(s->pivotY, 0.f);
  // 8 pixels at 4 pixels per unit make 2 units. The name is the last part of the texture's path.
  EXPECT_FLOAT_EQ(s->widthUnits(), 2.f);
  EXPECT_EQ(s->name, "wan_3");
}
