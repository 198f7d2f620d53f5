#pragma once
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

typedef struct _TTF_Font TTF_Font;

namespace eng::ui {

// A piece of text with one look, as rich-text markup splits it.
struct TextRun {
  std::string text;
  Color color;
  int size = 0;
  bool bold = false;
  bool operator==(const TextRun&) const = default;
};

// Splits markup into runs. Understands <color=#RRGGBB>, <color=#RRGGBBAA> (the '#' may be left
// out), <color=name> for a few plain names, <b> and <size=N>, each closed by its </tag>.
// Anything else, including a tag that does not parse or is never closed, stays as literal text.
std::vector<TextRun> ParseRichText(const std::string& markup, Color baseColor, int baseSize, bool baseBold = false);
// The text without any markup that ParseRichText understands.
std::string StripRichText(const std::string& markup);

// TrueType fonts found through fontconfig: a Latin sans face with a CJK fallback for glyphs
// the first one lacks. Opened lazily, one TTF_Font per face and weight, set to the pixel size
// asked for each time: a font's tables and shaping data are its file's, so a size of its own
// would only copy them (the glyph cache is per size either way).
class FontLibrary {
 public:
  // Starts looking the fonts up on a worker thread (once; no thread in the browser), so that the
  // first Get() only waits for what is left of it.
  static void Prepare();
  static FontLibrary& Get();
  bool ok() const { return !primaryPath_.empty(); }
  // face 0 = primary, 1 = fallback. The font is at `pixelSize` until the next call: use it
  // before asking for another.
  TTF_Font* Font(int face, int pixelSize, bool bold);
  // The face that draws a code point (the primary one when neither does).
  int FaceFor(uint32_t codepoint, int pixelSize);
  const std::string& primaryPath() const { return primaryPath_; }
  const std::string& fallbackPath() const { return fallbackPath_; }
  // Fonts open now: each face and weight is one, with its tables and glyph cache.
  size_t openFonts() const { return fonts_.size(); }
  ~FontLibrary();

 private:
  FontLibrary();
  struct Entry {
    int face, size;
    bool bold;
    TTF_Font* font;
  };
  std::string primaryPath_, boldPath_, fallbackPath_;
  int primaryIndex_ = 0, boldIndex_ = 0, fallbackIndex_ = 0;
  TTF_Font* Open(const std::string& path, int pixelSize, int index);
  std::vector<Entry> fonts_;
  std::vector<std::pair<void*, size_t>> mapped_;  // font files, unmapped once their fonts are closed
  bool ttfReady_ = false, fontconfigStarted_ = false;
};

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// A text label. The text is laid out in output pixels and drawn from a texture that is made
// again only when what it shows changes (content, size, colour, width, alignment, spacing);
// fading the label changes no pixels.
class Text : public Graphic {
 public:
  static void Describe(ClassBuilder<Text>& b);
  const std::string& text() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); }
  int fontSize = 40;
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  // Truncate drops the lines that do not fit the rectangle's height.
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
  float lineSpacing = 1.f;
  bool richText = true;
  // Best fit shrinks (or grows) the size to fit the rectangle, between the two sizes.
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10, resizeTextMaxSize = 40;

  Text() { raycastTarget = false; }
  ~Text() override;

  void Populate(UiMesh& mesh) override;
  const Texture* texture() const override { return texture_.get(); }

  // Size the text needs in canvas units: width unwrapped, height wrapped at the current width.
  float preferredWidth();
  float preferredHeight();
  // The font size used last (best fit may pick a smaller one).
  int appliedFontSize() const { return appliedSize_; }
  // Width in canvas units of the first `codepoints` characters of the plain text, on one line
  // (the input field puts its caret there).
  float PrefixWidth(size_t codepoints);
  // Lines of the last layout (for tests and the input field).
  int lineCount() const { return lineCount_; }

 private:
  struct Layout;
  float PixelScale() const;
  bool Rasterize(float widthUnits, float heightUnits);
  void MeasurePreferred();
  std::string text_;
  std::shared_ptr<Texture> texture_;
  // What a cached layout or picture was made from; compared every frame without building anything.
  struct CacheKey {
    std::string text;
    std::array<float, 12> values{};
    bool valid = false;
    // True, remembering the new inputs, when they differ from the last ones.
    bool Update(const std::string& t, const std::array<float, 12>& v) {
      if (valid && v == values && t == text) return false;
      text = t;
      values = v;
      valid = true;
      return true;
    }
  };
  CacheKey key_, fitKey_, prefKey_;
  float prefW_ = 0, prefH_ = 0;
  float texW_ = 0, texH_ = 0;  // canvas units
  int appliedSize_ = 0;
  int lineCount_ = 0;
};

}  // namespace eng::ui
