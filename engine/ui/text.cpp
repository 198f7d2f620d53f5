/*
 * Turns a label's string into a texture and the quad that shows it. Markup is parsed into runs of
 * one colour, size and weight, the runs are split into words, the words are broken into lines, and
 * each piece is drawn into an image with SDL_ttf fonts from FontLibrary. Layout works in pixels
 * and results are divided by the canvas scale to return to canvas units. Drawing, best fit and
 * preferred size each keep a key of their inputs and skip the work while it is unchanged, so an
 * input added to one of them must join its key.
 */
#include "engine/ui/text.h"
#include "engine/layout/properties.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef TILEFALL_NO_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#ifndef __EMSCRIPTEN__
#include <future>
#endif

#include "engine/ui/canvas.h"

namespace eng::ui {

// ---- rich text

namespace {

// Accepts six or eight hex digits with an optional leading #; "#FF8000" gives 255, 128, 0 and full
// alpha. On failure out is left as it was.
bool ParseHexColor(std::string_view v, Color& out) {
  if (!v.empty() && v[0] == '#') v.remove_prefix(1);
  if (v.size() != 6 && v.size() != 8) return false;
  uint8_t b[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < v.size(); i += 2) {
    int hi = std::isxdigit((unsigned char)v[i]) ? std::stoi(std::string(1, v[i]), nullptr, 16) : -1;
    int lo = std::isxdigit((unsigned char)v[i + 1]) ? std::stoi(std::string(1, v[i + 1]), nullptr, 16) : -1;
    if (hi < 0 || lo < 0) return false;
    b[i / 2] = (uint8_t)(hi * 16 + lo);
  }
  out = Color::FromRGBA8(b[0], b[1], b[2], b[3]);
  return true;
}

// Strips one pair of matching quotes, tries the names (case matters), then hex digits.
bool ParseColorValue(std::string_view v, Color& out) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  static const std::pair<const char*, Color> names[] = {
      {"red", {1, 0, 0, 1}},      {"green", {0, 0.5f, 0, 1}}, {"blue", {0, 0, 1, 1}},
      {"white", {1, 1, 1, 1}},    {"black", {0, 0, 0, 1}},    {"yellow", {1, 0.92f, 0.016f, 1}},
      {"orange", {1, 0.65f, 0, 1}}, {"cyan", {0, 1, 1, 1}},   {"magenta", {1, 0, 1, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}};
  for (auto& [n, c] : names)
    if (v == n) {
      out = c;
      return true;
    }
  return ParseHexColor(v, out);
}

constexpr int kMaxFontSize = 400;  // canvas units; larger sizes are refused as markup

struct Style {
  Color color;
  int size;
  bool bold;
};

}  // namespace

// Walks the string with a stack of open tags, each holding the style to return to. A closing tag
// counts if it matches the innermost open one; tags that are unknown, malformed or not closed
// later stay in the text as written. "a<b>c</b>" gives a plain run "a" and a bold run "c". Empty
// text gives no runs.
std::vector<TextRun> ParseRichText(const std::string& s, Color baseColor, int baseSize, bool baseBold) {
  std::vector<TextRun> runs;
  std::vector<std::pair<std::string, Style>> stack;  // tag name, style before it
  Style cur{baseColor, baseSize, baseBold};
  std::string pending;
  // Must run before cur changes, since the pending text belongs to the old style. Neighbours of
  // equal style are merged, and empty runs are not made.
  auto flush = [&] {
    if (pending.empty()) return;
    if (!runs.empty() && runs.back().color == cur.color && runs.back().size == cur.size && runs.back().bold == cur.bold)
      runs.back().text += pending;
    else
      runs.push_back({pending, cur.color, cur.size, cur.bold});
    pending.clear();
  };
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '<') {
      size_t close = s.find('>', i + 1);
      if (close != std::string::npos) {
        std::string_view tag(s.data() + i + 1, close - i - 1);
        bool handled = false;
        if (!tag.empty() && tag[0] == '/') {
          std::string_view name = tag.substr(1);
          if (!stack.empty() && stack.back().first == name) {
            flush();
            cur = stack.back().second;
            stack.pop_back();
            handled = true;
          }
        } else {
          size_t eq = tag.find('=');
          std::string name(tag.substr(0, eq));
          std::string_view value = eq == std::string_view::npos ? std::string_view{} : tag.substr(eq + 1);
          Style next = cur;
          bool ok = false;
          if (name == "color" && eq != std::string_view::npos) ok = ParseColorValue(value, next.color);
          else if (name == "b" && eq == std::string_view::npos) ok = (next.bold = true);
          else if (name == "size" && !value.empty() && value.size() < 5 &&
                   std::all_of(value.begin(), value.end(), [](char c) { return std::isdigit((unsigned char)c); })) {
            // At most four digits get here, so stoi cannot throw or overflow. Zero and sizes above
            // the limit leave the tag as text.
            next.size = std::stoi(std::string(value));
            ok = next.size > 0 && next.size <= kMaxFontSize;
          }
          // Only a tag that is closed later counts as markup.
          if (ok && s.find("</" + name + ">", close + 1) != std::string::npos) {
            flush();
            stack.push_back({name, cur});
            cur = next;
            handled = true;
          }
        }
        if (handled) {
          i = close + 1;
          continue;
        }
      }
    }
    // A refused tag gives up just its '<' and scanning resumes at the next character, so in "a <
    // <b>x</b>" the real tag is still found.
    pending += s[i++];
  }
  flush();
  return runs;
}

std::string StripRichText(const std::string& markup) {
  std::string out;
  for (auto& r : ParseRichText(markup, Color::White(), 1)) out += r.text;
  return out;
}

// ---- fonts

namespace {

#ifndef TILEFALL_NO_FONTCONFIG
// Asks fontconfig for the closest font, which need not have everything the pattern asked for. The
// file name belongs to the matched pattern and is copied before that is destroyed; index selects a
// face within a font collection file. On failure path is left alone.
bool Match(const char* pattern, std::string& path, int& index) {
  FcPattern* pat = FcNameParse((const FcChar8*)pattern);
  if (!pat) return false;
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* m = FcFontMatch(nullptr, pat, &res);
  bool ok = false;
  if (m) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file) {
      path = (const char*)file;
      index = 0;
      FcPatternGetInteger(m, FC_INDEX, 0, &index);
      ok = true;
    }
    FcPatternDestroy(m);
  }
  FcPatternDestroy(pat);
  return ok;
}
#else
// Without fontconfig the fonts are files shipped in TILEFALL_FONT_DIR.
bool FontFile(const char* name, std::string& path) {
  std::string p = std::string(TILEFALL_FONT_DIR) + "/" + name;
  if (FILE* f = std::fopen(p.c_str(), "rb")) {
    std::fclose(f);
    path = p;
    return true;
  }
  return false;
}
#endif

// Reads one code point and moves i past it. Needs i below the size, and moves by at least one
// byte, so loops over broken text still end. A bad lead byte or a missing continuation gives
// U+FFFD, and the byte that broke the sequence is left for the next call. The bytes E4 B8 AD give
// U+4E2D.
uint32_t DecodeUtf8(const std::string& s, size_t& i) {
  unsigned char c = s[i];
  uint32_t cp;
  int n;
  if (c < 0x80) { cp = c; n = 0; }
  else if ((c >> 5) == 6) { cp = c & 0x1f; n = 1; }
  else if ((c >> 4) == 14) { cp = c & 0x0f; n = 2; }
  else if ((c >> 3) == 30) { cp = c & 0x07; n = 3; }
  else { ++i; return 0xFFFD; }
  ++i;
  for (int k = 0; k < n; ++k) {
    if (i >= s.size() || (s[i] & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (s[i++] & 0x3f);
  }
  return cp;
}

// Characters between which a line may break without a space. The ideographic space U+3000 falls in
// the first range too, but SplitWords sorts it out as a space.
bool IsCjk(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}

}  // namespace

// The first call builds the library, and so waits for the font lookup if one is running.
FontLibrary& FontLibrary::Get() {
  static FontLibrary lib;
  return lib;
}

namespace {

// Which files draw text, and what the lookup had to say (logged on the main thread).
struct FontChoice {
  // An empty path means that no such font was found.
  std::string primary, bold, fallback;
  int primaryIndex = 0, boldIndex = 0, fallbackIndex = 0;
  std::vector<std::string> errors, warnings;
  bool fontconfigStarted = false;
};

// Can run on a worker thread, so it touches no shared state of the library and hands its messages
// back. Without a primary font it gives up; a missing bold or fallback font is tolerated.
FontChoice FindFonts() {
  FontChoice c;
#ifndef TILEFALL_NO_FONTCONFIG
  if (!FcInit()) {
    c.errors.push_back("fontconfig could not start; text will not be drawn");
    return c;
  }
  c.fontconfigStarted = true;
  if (!Match("sans-serif:lang=en", c.primary, c.primaryIndex)) {
    c.primary.clear();
    c.errors.push_back("no sans-serif font found; text will not be drawn");
    return c;
  }
  // No warning here: Font makes bold from the regular file instead.
  if (!Match("sans-serif:bold:lang=en", c.bold, c.boldIndex)) c.bold.clear();
  std::string cjk;
  int cjkIndex = 0;
  // The same file as the primary font would add no glyphs, so it counts as not found.
  if (Match("sans-serif:lang=zh-cn", cjk, cjkIndex) && cjk != c.primary) {
    c.fallback = cjk;
    c.fallbackIndex = cjkIndex;
  } else {
    c.warnings.push_back("no CJK font found; Chinese text shows missing glyphs");
  }
#else
  if (!FontFile("DejaVuSans.ttf", c.primary)) {
    c.errors.push_back(std::string("no font in ") + TILEFALL_FONT_DIR + "; text will not be drawn");
    return c;
  }
  FontFile("DejaVuSans-Bold.ttf", c.bold);
  if (!FontFile("NotoSansCJK-subset.otf", c.fallback))
    c.warnings.push_back("no CJK font found; Chinese text shows missing glyphs");
#endif
  return c;
}

// fontconfig reads and caches its whole configuration on first use (tens of milliseconds), so a
// window start looks the fonts up on a worker while the window opens; the first label waits for it.
struct PendingFonts {
#ifndef __EMSCRIPTEN__
  std::future<FontChoice> lookup;
#endif
  // Set once the library has its fonts. Taking the result empties the future, so without this flag
  // a later Prepare would start a second lookup.
  bool taken = false;
  ~PendingFonts() {
#if !defined(__EMSCRIPTEN__) && !defined(TILEFALL_NO_FONTCONFIG)
    // Looked up but never used: fontconfig's caches still go at exit.
    if (lookup.valid() && lookup.get().fontconfigStarted) FcFini();
#endif
  }
};

PendingFonts& Pending() {
  static PendingFonts pending;
  return pending;
}

}  // namespace

// Useful before the first FontLibrary::Get; later or repeated calls do nothing.
void FontLibrary::Prepare() {
#ifndef __EMSCRIPTEN__
  PendingFonts& p = Pending();
  if (p.taken || p.lookup.valid()) return;
  p.lookup = std::async(std::launch::async, FindFonts);
#endif
}

FontLibrary::FontLibrary() {
  PendingFonts& p = Pending();
  p.taken = true;
  FontChoice c;
#ifndef __EMSCRIPTEN__
  // Blocks until the worker is done. It also empties the future, which leaves the FcFini call at
  // exit to this class rather than to PendingFonts.
  if (p.lookup.valid()) c = p.lookup.get();
  else c = FindFonts();
#else
  c = FindFonts();
#endif
  fontconfigStarted_ = c.fontconfigStarted;
  for (const auto& e : c.errors) Log::Error(e);
  for (const auto& w : c.warnings) Log::Warning(w);
  // Without a primary font SDL_ttf is not started and the paths stay empty.
  if (c.primary.empty()) return;
  primaryPath_ = std::move(c.primary);
  boldPath_ = std::move(c.bold);
  fallbackPath_ = std::move(c.fallback);
  primaryIndex_ = c.primaryIndex;
  boldIndex_ = c.boldIndex;
  fallbackIndex_ = c.fallbackIndex;
  if (TTF_WasInit() || TTF_Init() == 0) ttfReady_ = true;
  else Log::Error(std::string("SDL_ttf could not start: ") + TTF_GetError());
}

// Fonts go before the mappings, because an open font still reads from its mapped file, and before
// SDL_ttf itself shuts down.
FontLibrary::~FontLibrary() {
  for (auto& e : fonts_) TTF_CloseFont(e.font);
  fonts_.clear();
  for (auto& m : mapped_) ::munmap(m.first, m.second);
  if (ttfReady_) TTF_Quit();
#ifndef TILEFALL_NO_FONTCONFIG
  // At exit: fontconfig's caches go too (leak checkers report them otherwise).
  if (fontconfigStarted_) FcFini();
#endif
}

// Tries a memory mapping of the file first and falls back to opening it by path if any step of
// that fails.
TTF_Font* FontLibrary::Open(const std::string& path, int px, int index) {
#ifndef __EMSCRIPTEN__
  // Glyphs are read again at every change of size: from a mapping of the file that costs no
  // system call, and its pages are the page cache's, not copies of our own.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0) {
    void* p = ::mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    // The mapping outlives the descriptor; -1 keeps the close further down from closing it twice.
    fd = -1;
    if (p != MAP_FAILED) {
      // SDL_ttf is told to free the stream but does not own the memory behind it. The mapping is
      // therefore kept in mapped_ for as long as the font lives, or released at once when opening
      // fails.
      SDL_RWops* rw = SDL_RWFromConstMem(p, (int)std::min<off_t>(st.st_size, INT32_MAX));
      if (TTF_Font* f = rw ? TTF_OpenFontIndexRW(rw, 1, px, index) : nullptr) {
        mapped_.push_back({p, (size_t)st.st_size});
        return f;
      }
      ::munmap(p, (size_t)st.st_size);
    }
  }
  if (fd >= 0) ::close(fd);
#endif
  return TTF_OpenFontIndex(path.c_str(), px, index);
}

// Keeps one open font per face and weight and resizes it on demand. The returned pointer is
// shared: a later call with another px changes the size of the same font, so ask again right
// before each use instead of holding on to it. Returns null when the font cannot be had.
TTF_Font* FontLibrary::Font(int face, int px, bool bold) {
  if (!ttfReady_ || px <= 0) return nullptr;
  // Without a fallback file face 1 means the primary font, so both share one entry.
  if (face == 1 && fallbackPath_.empty()) face = 0;
  for (auto& e : fonts_) {
    if (e.face != face || e.bold != bold) continue;
    if (e.size != px) {
      // Resizing drops the glyphs cached at the old size.
      if (TTF_SetFontSize(e.font, px) != 0) {
        Log::Error(std::string("font could not be set to ") + std::to_string(px) + " pixels: " + TTF_GetError());
        return nullptr;
      }
      e.size = px;
    }
    return e.font;
  }
  TTF_Font* f = nullptr;
  // SDL_ttf thickens the regular glyphs when there is no bold file, and for the fallback face,
  // which has no bold file of its own.
  bool fakeBold = bold;
  if (face == 0 && bold && !boldPath_.empty()) {
    f = Open(boldPath_, px, boldIndex_);
    fakeBold = false;
  }
  if (!f) {
    const std::string& path = face == 1 ? fallbackPath_ : primaryPath_;
    f = Open(path, px, face == 1 ? fallbackIndex_ : primaryIndex_);
  }
  if (!f) {
    Log::Error(std::string("font could not be opened: ") + TTF_GetError());
    return nullptr;
  }
  if (fakeBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  fonts_.push_back({face, px, bold, f});
  return f;
}

// Face 0 is the primary font and 1 the fallback. The regular weight is asked even for bold text. A
// character that neither font has stays with face 0, which draws its missing glyph.
int FontLibrary::FaceFor(uint32_t cp, int px) {
  // Every face has ASCII: asking the regular one would open it at this size for nothing when
  // the text is bold.
  if (cp < 0x80) return 0;
  TTF_Font* p = Font(0, px, false);
  if (!p || TTF_GlyphIsProvided32(p, cp)) return 0;
  if (fallbackPath_.empty()) return 0;
  TTF_Font* f = Font(1, px, false);
  return f && TTF_GlyphIsProvided32(f, cp) ? 1 : 0;
}

// ---- layout

namespace {

// A stretch of text with one run and one face, so a single SDL_ttf call can measure or draw it. w
// is in pixels.
struct Seg {
  int run;
  int face;
  std::string utf8;
  float w = 0;
};
// height includes the line spacing, while ascent is the plain distance from the top of the line to
// its baseline.
struct Line {
  std::vector<Seg> segs;
  float w = 0;
  float ascent = 0, height = 0;
};
struct Laid {
  std::vector<Line> lines;
  float width = 0, height = 0;
};

TTF_Font* FontOf(const std::vector<TextRun>& runs, const Seg& s) {
  return FontLibrary::Get().Font(s.face, runs[s.run].size, runs[s.run].bold);
}

// Measures the whole piece at once, which may differ from the sum of its characters because of
// kerning. A missing font counts as zero width.
float Measure(const std::vector<TextRun>& runs, const Seg& s) {
  TTF_Font* f = FontOf(runs, s);
  int w = 0, h = 0;
  if (f && !s.utf8.empty()) TTF_SizeUTF8(f, s.utf8.c_str(), &w, &h);
  return (float)w;
}

// Words are what a line may not break inside: a run of letters, one CJK character, spaces, or a
// line break. A word may change run (colour) or font face part-way.
struct Word {
  enum Kind { Letters, Space, Break } kind;
  std::vector<Seg> segs;
  float w = 0;
};

// Cuts the runs into words and picks a face for each character. "ab cd" gives letters, a space and
// letters; a colour change inside "ab" leaves it one word with two segments, so a line cannot
// break there. Widths are measured at the end, when the segments are complete.
std::vector<Word> SplitWords(const std::vector<TextRun>& runs) {
  std::vector<Word> words;
  auto& lib = FontLibrary::Get();
  // False after a CJK character or a line break, so letters that follow start a new word.
  bool prevJoinable = false;
  for (int r = 0; r < (int)runs.size(); ++r) {
    const std::string& t = runs[r].text;
    size_t i = 0;
    while (i < t.size()) {
      size_t start = i;
      uint32_t cp = DecodeUtf8(t, i);
      std::string ch = t.substr(start, i - start);
      // Dropped so that a Windows line ending counts as one break.
      if (cp == '\r') continue;
      if (cp == '\n') {
        words.push_back({Word::Break, {}, 0});
        prevJoinable = false;
        continue;
      }
      Word::Kind kind = (cp == ' ' || cp == '\t' || cp == 0x3000) ? Word::Space : Word::Letters;
      if (cp == '\t') ch = "    ";
      bool cjk = IsCjk(cp);
      int face = lib.FaceFor(cp, runs[r].size);
      // Spaces join any preceding spaces; letters join letters unless either neighbour is CJK.
      bool join = !words.empty() && words.back().kind == kind && (kind == Word::Space || (prevJoinable && !cjk));
      if (!join) words.push_back({kind, {}, 0});
      Word& w = words.back();
      if (!w.segs.empty() && w.segs.back().run == r && w.segs.back().face == face) w.segs.back().utf8 += ch;
      else w.segs.push_back({r, face, ch});
      prevJoinable = kind == Word::Letters && !cjk;
    }
  }
  for (auto& w : words) {
    w.w = 0;
    for (auto& s : w.segs) w.w += (s.w = Measure(runs, s));
  }
  return words;
}

// Trims the line's end and settles its height. Trailing spaces may be spread over several
// segments, so whole segments are removed until one with other characters is found, and that one
// is measured again.
void Finish(const std::vector<TextRun>& runs, Line& line, float spacing, int baseSize, bool baseBold) {
  // Trailing spaces take no room at a wrap.
  while (!line.segs.empty()) {
    Seg& s = line.segs.back();
    size_t n = s.utf8.find_last_not_of(' ');
    if (n == std::string::npos) {
      line.w -= s.w;
      line.segs.pop_back();
      continue;
    }
    if (n + 1 < s.utf8.size()) {
      line.w -= s.w;
      s.utf8.resize(n + 1);
      s.w = Measure(runs, s);
      line.w += s.w;
    }
    break;
  }
  // The tallest font decides for the whole line. SDL_ttf reports the descent as a negative number,
  // hence the minus. Ascent 30, descent 8, line skip 40 and spacing 1.2 give a height of 48.
  float asc = 0, desc = 0, skip = 0;
  auto take = [&](TTF_Font* f) {
    if (!f) return;
    asc = std::max(asc, (float)TTF_FontAscent(f));
    desc = std::max(desc, (float)-TTF_FontDescent(f));
    skip = std::max(skip, (float)TTF_FontLineSkip(f));
  };
  for (auto& s : line.segs) take(FontOf(runs, s));
  // A blank line has no segment to measure and takes the height of the label's own font.
  if (line.segs.empty()) take(FontLibrary::Get().Font(0, baseSize, baseBold));
  line.ascent = asc;
  line.height = std::max(skip, asc + desc) * spacing;
}

// Fills lines greedily; a maxWidth of 0 or less turns wrapping off. At 100 wide, a word of 60, a
// space of 5 and a word of 50 need 115, so the second word moves down and the space is trimmed.
// There is at least one line in the result, even for empty text.
Laid LayOut(const std::vector<TextRun>& runs, float maxWidth, float spacing, int baseSize, bool baseBold) {
  Laid out;
  std::vector<Word> words = SplitWords(runs);
  Line line;
  // True once the line holds letters. It keeps spaces off the start of a wrapped line and stops a
  // break before anything was placed, so a character wider than maxWidth gets a line to itself
  // instead of an empty one above it.
  bool lineHasInk = false;
  auto push = [&] {
    Finish(runs, line, spacing, baseSize, baseBold);
    out.lines.push_back(std::move(line));
    line = Line{};
    lineHasInk = false;
  };
  // Grows the last segment when run and face agree. The joined text is measured anew, so its old
  // width is taken off the line first.
  auto append = [&](const Seg& s) {
    if (!line.segs.empty() && line.segs.back().run == s.run && line.segs.back().face == s.face) {
      line.segs.back().utf8 += s.utf8;
      line.w -= line.segs.back().w;
      line.segs.back().w = Measure(runs, line.segs.back());
      line.w += line.segs.back().w;
    } else {
      line.segs.push_back(s);
      line.w += s.w;
    }
  };
  for (auto& w : words) {
    if (w.kind == Word::Break) {
      push();
      continue;
    }
    if (w.kind == Word::Space) {
      if (lineHasInk || maxWidth <= 0) for (auto& s : w.segs) append(s);
      continue;
    }
    if (maxWidth > 0 && lineHasInk && line.w + w.w > maxWidth) push();
    if (maxWidth > 0 && w.w > maxWidth) {
      // A word wider than the line breaks between characters.
      for (auto& s : w.segs) {
        size_t i = 0;
        while (i < s.utf8.size()) {
          size_t st = i;
          // Called for its effect on i, so that a multi-byte character is not cut apart.
          DecodeUtf8(s.utf8, i);
          Seg c{s.run, s.face, s.utf8.substr(st, i - st)};
          c.w = Measure(runs, c);
          if (lineHasInk && line.w + c.w > maxWidth) push();
          append(c);
          lineHasInk = true;
        }
      }
      continue;
    }
    for (auto& s : w.segs) append(s);
    lineHasInk = true;
  }
  // The last line has no break after it and is pushed here.
  push();
  for (auto& l : out.lines) {
    out.width = std::max(out.width, l.w);
    out.height += l.height;
  }
  return out;
}

// Limits the size after scaling to the screen, whereas kMaxFontSize limits what markup may ask for
// in canvas units.
constexpr int kMaxPixelSize = 512;
constexpr int kMaxTextureSide = 4096;

// Gives runs whose sizes are in pixels. At scale 1.5 a <size=20> run becomes 30, and a run without
// a size tag takes px, which the caller has already scaled.
std::vector<TextRun> RunsFor(const std::string& text, bool rich, Color color, int px, bool bold, float scale) {
  color.a = 1;  // the label's own alpha is the vertex colour's
  px = std::clamp(px, 1, kMaxPixelSize);
  if (!rich) return {{text, color, px, bold}};
  // <size=N> is in canvas units like fontSize; runs without one (size 0 here) take the pixel size.
  std::vector<TextRun> runs = ParseRichText(text, color, 0, bold);
  for (auto& r : runs) r.size = r.size == 0 ? px : std::clamp((int)std::lround(r.size * scale), 1, kMaxPixelSize);
  return runs;
}

}  // namespace

struct Text::Layout : Laid {};

Text::~Text() = default;

// Pixels per canvas unit. Anything not above zero is replaced by 1, because callers divide by it.
float Text::PixelScale() const {
  Canvas* c = const_cast<Text*>(this)->GetComponentInParent<Canvas>();
  float s = c ? c->scaleFactor() : 1.f;
  return s > 0 ? s : 1.f;
}

// Brings texture_ up to date for a rectangle in canvas units and tells whether there is something
// to draw. It first settles the font size, then compares the key, and lays out and draws only if
// that changed.
bool Text::Rasterize(float widthUnits, float heightUnits) {
  auto& lib = FontLibrary::Get();
  float scale = PixelScale();
  bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  float maxW = wrap ? widthUnits * scale : 0;

  int size = fontSize;
  if (resizeTextForBestFit) {
    // The search lays the text out several times: only when something it depends on changed.
    if (!fitKey_.Update(text_, {widthUnits, heightUnits, scale, (float)resizeTextMinSize, (float)resizeTextMaxSize,
                                (float)bold, (float)wrap, (float)richText, lineSpacing})) {
      // Nothing the search depends on has changed, so its last result still holds.
      size = appliedSize_;
    } else {
      // Largest size whose layout fits the rectangle.
      int lo = std::max(1, resizeTextMinSize), hi = std::max(lo, resizeTextMaxSize);
      // Stands if even the smallest size does not fit.
      size = lo;
      // Binary search, relying on larger text not taking less room. Between 10 and 40 it tries 25
      // first, then 33 if that fits or 17 if not.
      while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int px = std::clamp((int)std::lround(mid * scale), 1, kMaxPixelSize);
        Laid l = LayOut(RunsFor(text_, richText, color_, px, bold, scale), maxW, lineSpacing, px, bold);
        // Half a pixel of tolerance absorbs rounding. Width is checked just for unwrapped text, as
        // wrapping already holds lines to maxW.
        bool fits = l.height <= heightUnits * scale + 0.5f && (wrap || l.width <= widthUnits * scale + 0.5f);
        if (fits) {
          size = mid;
          lo = mid + 1;
        } else {
          hi = mid - 1;
        }
      }
    }
  }
  appliedSize_ = size;
  int px = std::clamp((int)std::lround(size * scale), 1, kMaxPixelSize);
  // Part of the key so that a new height redraws text that is cut to it; -1 makes overflowing text
  // ignore the height.
  float truncate = verticalOverflow == VerticalWrapMode::Truncate ? (float)std::lround(heightUnits * scale) : -1.f;
  if (!key_.Update(text_, {(float)px, (float)bold, color_.r, color_.g, color_.b, std::round(maxW), (float)alignment,
                           (float)richText, (float)wrap, lineSpacing, truncate}))
    return texture_ != nullptr;
  // Cleared before the early returns, so that empty or failed text does not keep showing the old
  // image. The key is already stored, so the same input is not tried again on the next call.
  texture_.reset();
  texW_ = texH_ = 0;
  lineCount_ = 0;
  if (!lib.ok() || text_.empty()) return false;

  std::vector<TextRun> runs = RunsFor(text_, richText, color_, px, bold, scale);
  Laid l = LayOut(runs, maxW, lineSpacing, px, bold);
  // Counts the lines before any are cut off below.
  lineCount_ = (int)l.lines.size();
  if (verticalOverflow == VerticalWrapMode::Truncate && heightUnits > 0) {
    // Only whole lines that fit the rectangle.
    float room = heightUnits * scale + 0.5f, used = 0;
    // With room for 100 pixels, lines of 40 leave two. The width is then taken again from the kept
    // lines, so a long hidden line does not widen the texture. If no line fits, the height is 0
    // and nothing is drawn.
    size_t keep = 0;
    while (keep < l.lines.size() && used + l.lines[keep].height <= room) used += l.lines[keep++].height;
    l.lines.resize(keep);
    l.width = 0;
    for (auto& ln : l.lines) l.width = std::max(l.width, ln.w);
    l.height = used;
  }
  int W = (int)std::ceil(l.width), H = (int)std::ceil(l.height);
  if (W <= 0 || H <= 0) return false;
  if (W > kMaxTextureSide || H > kMaxTextureSide) {
    // An absurdly long label is cut, not allowed to take all memory.
    Log::Warning("text label '" + gameObject()->name() + "' is too large to draw whole; cut to 4096 pixels");
    W = std::min(W, kMaxTextureSide);
    H = std::min(H, kMaxTextureSide);
  }
  eng::Image img;
  img.width = W;
  img.height = H;
  img.rgba.assign((size_t)W * H * 4, 0);
  float ax = AnchorX(alignment), y = 0;
  for (auto& line : l.lines) {
    // Aligns each line within the widest one, on a whole pixel to keep glyphs sharp: a line of 120
    // in 200, centred, starts at 40.
    float x = std::round((W - line.w) * ax);
    for (auto& s : line.segs) {
      // Asked for anew per segment, since another segment may have resized the shared font.
      TTF_Font* f = FontOf(runs, s);
      if (!f || s.utf8.empty()) continue;
      const Color& c = runs[s.run].color;
      SDL_Color sc{(Uint8)std::lround(c.r * 255), (Uint8)std::lround(c.g * 255), (Uint8)std::lround(c.b * 255), 255};
      SDL_Surface* g = TTF_RenderUTF8_Blended(f, s.utf8.c_str(), sc);
      if (!g) {
        // A piece that could not be drawn still takes its width, so the rest of the line stays in
        // place.
        x += s.w;
        continue;
      }
      // RGBA32 means bytes in the order red, green, blue, alpha on every platform, which the loop
      // below relies on.
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(g, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(g);
      if (!rgba) continue;
      float runAlpha = c.a;
      // Puts all fonts of a line on one baseline: with a line ascent of 30, a font with ascent 20
      // starts 10 pixels lower.
      int oy = (int)std::lround(y + line.ascent - TTF_FontAscent(f)), ox = (int)std::lround(x);
      SDL_LockSurface(rgba);
      for (int yy = 0; yy < rgba->h; ++yy) {
        int ty = oy + yy;
        // Glyphs can reach outside the image, above all when it was cut to the size limit, so rows
        // and columns are clipped.
        if (ty < 0 || ty >= H) continue;
        const uint8_t* src = (const uint8_t*)rgba->pixels + (size_t)yy * rgba->pitch;
        for (int xx = 0; xx < rgba->w; ++xx) {
          int tx = ox + xx;
          if (tx < 0 || tx >= W) continue;
          const uint8_t* p = src + xx * 4;
          float a = p[3] / 255.f * runAlpha;
          if (a <= 0) continue;
          uint8_t* d = img.at(tx, ty);
          // Blends over what is already there, as neighbouring segments may overlap. Colours are
          // not premultiplied, hence the division by oa, which is above zero because a is. Half
          // alpha over half alpha gives 0.75.
          float da = d[3] / 255.f, oa = a + da * (1 - a);
          for (int k = 0; k < 3; ++k) d[k] = (uint8_t)std::lround((p[k] * a + d[k] * da * (1 - a)) / oa);
          d[3] = (uint8_t)std::lround(oa * 255);
        }
      }
      SDL_UnlockSurface(rgba);
      SDL_FreeSurface(rgba);
      x += s.w;
    }
    y += line.height;
  }
  texture_ = Texture::FromImage(std::move(img), "text");
  // Back to canvas units, in which Populate positions the quad.
  texW_ = W / scale;
  texH_ = H / scale;
  return true;
}

// Aligns the texture inside the rectangle: 40 units of text in a height of 100, aligned to the
// middle, start 30 below the top. Text larger than the rectangle makes the difference negative and
// sticks out on the sides away from its anchor. Alpha is applied here and is not in the drawing
// key, so fading a label does not draw it again.
void Text::Populate(UiMesh& m) {
  Rect r = rectTransform()->rect();
  if (!Rasterize(r.width, r.height)) return;
  float ax = AnchorX(alignment), ay = AnchorYFromTop(alignment);
  float x = r.x + (r.width - texW_) * ax;
  float top = r.yMax() - (r.height - texH_) * ay;
  // The texture carries the colours; the vertex colour only fades.
  m.AddQuad({x, top - texH_}, {x + texW_, top}, Color{1, 1, 1, color_.a});
}

// The width is that of unwrapped text, while the height follows the rectangle's current width, so
// a layout should settle the width before asking for the height. It uses fontSize, not the size
// best fit has chosen.
void Text::MeasurePreferred() {
  // Layout groups ask every frame; measure again only when the text or its box changed.
  float scale = PixelScale();
  int px = std::clamp((int)std::lround(fontSize * scale), 1, kMaxPixelSize);
  float maxW = horizontalOverflow == HorizontalWrapMode::Wrap ? rectTransform()->rect().width * scale : 0;
  if (!prefKey_.Update(text_, {(float)px, std::round(maxW), (float)bold, (float)richText, lineSpacing})) return;
  auto runs = RunsFor(text_, richText, color_, px, bold, scale);
  prefW_ = LayOut(runs, 0, lineSpacing, px, bold).width / scale;
  prefH_ = LayOut(runs, maxW, lineSpacing, px, bold).height / scale;
}

float Text::preferredWidth() {
  MeasurePreferred();
  return prefW_;
}

float Text::preferredHeight() {
  MeasurePreferred();
  return prefH_;
}

// Width in canvas units of the first codepoints characters as displayed, with markup removed. They
// are measured as one plain run in the label's own size and weight, and the first line of the
// result is what counts. A count past the end means the whole text.
float Text::PrefixWidth(size_t codepoints) {
  std::string plain = richText ? StripRichText(text_) : text_;
  size_t i = 0;
  for (size_t n = 0; n < codepoints && i < plain.size(); ++n) DecodeUtf8(plain, i);
  float scale = PixelScale();
  // Follows the size last drawn, which best fit may have changed; before any drawing, fontSize
  // serves.
  int px = std::clamp((int)std::lround((appliedSize_ > 0 ? appliedSize_ : fontSize) * scale), 1, kMaxPixelSize);
  Laid l = LayOut({{plain.substr(0, i), color_, px, bold}}, 0, 1, px, bold);
  if (l.lines.empty()) return 0;
  // Trailing spaces matter for a caret.
  float w = l.lines[0].w;
  size_t trailing = 0;
  // LayOut has trimmed these spaces, so they are counted and their width added back: for "ab  "
  // the two spaces are measured separately.
  for (size_t k = i; k > 0 && plain[k - 1] == ' '; --k) ++trailing;
  if (trailing) {
    int sw = 0, sh = 0;
    if (TTF_Font* f = FontLibrary::Get().Font(0, px, bold)) TTF_SizeUTF8(f, std::string(trailing, ' ').c_str(), &sw, &sh);
    w += sw;
  }
  return w / scale;
}


void Text::Describe(ClassBuilder<Text>& b) {
  // In the order of TextAnchor's values, from which AnchorX and AnchorYFromTop compute the row and
  // column.
  static const std::vector<std::string> kAnchors = {"UpperLeft",  "UpperCenter", "UpperRight",
                                                    "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                    "LowerLeft",  "LowerCenter", "LowerRight"};
  b.Base<Graphic>()
      .Accessor<std::string>("text", PropKind::String, [](Text& t, const std::string& s) { t.SetText(s); },
                             [](const Text& t) { return t.text(); })
      .Field("fontSize", &Text::fontSize)
      .Field("bold", &Text::bold)
      .Enum("alignment", &Text::alignment, kAnchors)
      .Enum("horizontalOverflow", &Text::horizontalOverflow, {"Wrap", "Overflow"})
      .Enum("verticalOverflow", &Text::verticalOverflow, {"Truncate", "Overflow"})
      .Field("lineSpacing", &Text::lineSpacing)
      .Field("richText", &Text::richText)
      .Field("resizeTextForBestFit", &Text::resizeTextForBestFit)
      .Field("resizeTextMinSize", &Text::resizeTextMinSize)
      .Field("resizeTextMaxSize", &Text::resizeTextMaxSize);
  // A localization tag: "tag" keeps the label on the tag's text in the current language;
  // "initialTag" only gives the label its first text (for labels the code rewrites).
  for (bool live : {true, false}) {
    Property tag;
    tag.name = live ? "tag" : "initialTag";
    tag.kind = PropKind::Tag;
    tag.compile = [](const nlohmann::json& j, PropCompileContext& c) -> PropValue {
      // An unknown tag gives a warning and not an error, and it is looked for only if a tagExists
      // hook is installed.
      PropValue v = props::CompileString(j, c);
      if (c.error.empty() && LayoutHooks::Get().tagExists && !LayoutHooks::Get().tagExists(std::get<std::string>(v)))
        c.warnings.push_back("no localization tag '" + std::get<std::string>(v) + "'");
      return v;
    };
    // live is captured by value because the property outlives this loop. Without an applyTag hook
    // the label shows the tag's name itself.
    tag.apply = [live](Component& c, const PropValue& v, Binder&) {
      const auto& t = std::get<std::string>(v);
      if (LayoutHooks::Get().applyTag) LayoutHooks::Get().applyTag(c, t, live);
      else static_cast<Text&>(c).SetText(t);
    };
    tag.get = [](const Component&) { return nlohmann::json(); };
    b.Custom(std::move(tag));
  }
}

}  // namespace eng::ui
