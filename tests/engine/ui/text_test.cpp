#include "engine/ui/text.h"

#include "engine/ui/input_field.h"
#include "engine/window/window.h"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_ttf.h>
#include "ui_fixture.h"

using namespace uitest;

namespace {
const Color kBase{0.1f, 0.2f, 0.3f, 1};
const Color kRed{1, 0, 0, 1};
TextRun R(const char* t, Color c = kBase, int size = 30, bool bold = false) { return {t, c, size, bold}; }
}  // namespace

TEST(RichText, ParsesTheSupportedTags) {
  struct Case {
    const char* markup;
    std::vector<TextRun> runs;
  };
  const Case cases[] = {
      {"plain", {R("plain")}},
      {"a<color=#FF0000>b</color>c", {R("a"), R("b", kRed), R("c")}},
      {"<color=FF0000>no hash</color>", {R("no hash", kRed)}},
      {"<color=#00FF0080>half</color>", {R("half", Color::FromRGBA8(0, 255, 0, 128))}},
      {"<color=red>named</color>", {R("named", kRed)}},
      {"<color=#FF0000>r<b>rb</b></color>!", {R("r", kRed), R("rb", kRed, 30, true), R("!")}},
      {"<size=50>big</size> small", {R("big", kBase, 50), R(" small")}},
      {"<b>方块</b>消除", {R("方块", kBase, 30, true), R("消除")}},
      // What does not parse stays as written.
      {"<color=#12345>five digits</color>", {R("<color=#12345>five digits</color>")}},
      {"<color=#00FF2FF>seven</color>", {R("<color=#00FF2FF>seven</color>")}},
      {"<color=#FF0000>never closed", {R("<color=#FF0000>never closed")}},
      {"</color>stray", {R("</color>stray")}},
      {"a < b > c", {R("a < b > c")}},
      {"<i>unknown</i>", {R("<i>unknown</i>")}},
      {"<size=x>bad</size>", {R("<size=x>bad</size>")}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    auto got = ParseRichText(c.markup, kBase, 30);
    ASSERT_EQ(got.size(), c.runs.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.runs[i].text);
      EXPECT_NEAR(got[i].color.r, c.runs[i].color.r, 1e-3);
      EXPECT_NEAR(got[i].color.g, c.runs[i].color.g, 1e-3);
      EXPECT_NEAR(got[i].color.b, c.runs[i].color.b, 1e-3);
      EXPECT_NEAR(got[i].color.a, c.runs[i].color.a, 1e-3);
      EXPECT_EQ(got[i].size, c.runs[i].size);
      EXPECT_EQ(got[i].bold, c.runs[i].bold);
    }
  }
  EXPECT_EQ(StripRichText("Score: <color=#FFD700>1200</color> pts"), "Score: 1200 pts");
}

TEST(TextLabel, DrawsLatinAndCjkWithTheFallbackFont) {
  auto& fonts = FontLibrary::Get();
  ASSERT_TRUE(fonts.ok());
  ASSERT_FALSE(fonts.fallbackPath().empty()) << "a CJK font (fonts-noto-cjk) is needed";
  EXPECT_EQ(fonts.FaceFor('T', 20), 0);
  EXPECT_EQ(fonts.FaceFor(0x65B9 /* 方 */, 20), 1);
  // One font per face and weight: another size opens nothing and measures at that size, and
  // plain ASCII needs no look at the faces.
  TTF_Font* bold = fonts.Font(0, 20, true);
  ASSERT_NE(bold, nullptr);
  const int smallHeight = TTF_FontHeight(bold);
  const size_t open = fonts.openFonts();
  EXPECT_EQ(fonts.FaceFor('W', 97), 0);
  EXPECT_EQ(fonts.Font(0, 97, true), bold);
  EXPECT_GT(TTF_FontHeight(bold), 4 * smallHeight);
  EXPECT_EQ(fonts.Font(0, 20, true), bold);
  EXPECT_EQ(TTF_FontHeight(bold), smallHeight);
  EXPECT_EQ(fonts.openFonts(), open);

  tf::test::Harness h(WindowOf(540, 960));
  Canvas* canvas = MakeCanvas();
  auto* rt = MakeRect(canvas->gameObject(), "Label", {800, 200});
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->SetText("Tilefall");
  t->fontSize = 60;
  h.Step();
  ASSERT_NE(t->texture(), nullptr);
  int latinW = t->texture()->width();
  const Texture* first = t->texture();
  // Labels of other sizes drawn between leave the font as it measured and drew at this size.
  auto label = [&](int size) {
    auto* other = MakeRect(canvas->gameObject(), "Other", {800, 200})->gameObject()->AddComponent<Text>();
    other->SetText("Tilefall");
    other->fontSize = size;
    h.Step();
    return other->texture() ? other->texture()->image : eng::Image{};
  };
  EXPECT_LT(label(30).width, latinW * 2 / 3);
  const eng::Image again = label(60);
  EXPECT_EQ(again.width, latinW);
  EXPECT_EQ(again.height, t->texture()->height());
  EXPECT_EQ(again.rgba, t->texture()->image.rgba);
  // The same look is not drawn again; fading changes no pixels.
  t->SetAlpha(0.5f);
  h.Step();
  EXPECT_EQ(t->texture(), first);

  t->SetText("Tilefall 方块消除");
  h.Step();
  ASSERT_NE(t->texture(), nullptr);
  const eng::Image& img = t->texture()->image;
  EXPECT_GT(img.width, latinW + 4 * 25);  // four CJK glyphs of about 30 pixels each
  // Ink in the part where the CJK glyphs are.
  int ink = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = latinW + 20; x < img.width; ++x) ink += img.at(x, y)[3] > 128;
  EXPECT_GT(ink, 200);
}

TEST(TextLabel, WrapsBestFitsAndColours) {
  tf::test::Harness h(WindowOf(1080, 1920));
  Canvas* canvas = MakeCanvas();
  auto* rt = MakeRect(canvas->gameObject(), "Label", {300, 400});
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->fontSize = 40;
  t->SetText("the quick brown fox jumps over the lazy dog");
  h.Step();
  EXPECT_GE(t->lineCount(), 3);
  ASSERT_NE(t->texture(), nullptr);
  EXPECT_LE(t->texture()->width(), 300);
  // Chinese has no spaces and still wraps.
  t->SetText("方块消除方块消除方块消除方块消除");
  h.Step();
  EXPECT_GE(t->lineCount(), 2);
  EXPECT_LE(t->texture()->width(), 300);
  // A newline always breaks.
  t->SetText("a\nb");
  h.Step();
  EXPECT_EQ(t->lineCount(), 2);

  // Best fit: one long line in a short box takes a smaller size, never below the minimum.
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  t->resizeTextForBestFit = true;
  t->resizeTextMinSize = 10;
  t->resizeTextMaxSize = 80;
  t->SetText("a rather long single line of text");
  h.Step();
  EXPECT_LT(t->appliedFontSize(), 40);
  EXPECT_GE(t->appliedFontSize(), 10);
  EXPECT_LE(t->texture()->width(), 300);
  EXPECT_GT(t->texture()->width(), 200);  // as large as fits

  // Rich colour reaches the pixels: only red ink.
  t->resizeTextForBestFit = false;
  t->SetText("<color=#FF0000>XX</color>");
  h.Step();
  const eng::Image& img = t->texture()->image;
  int red = 0, other = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.at(x, y);
      if (p[3] < 200) continue;
      (p[0] > 200 && p[1] < 40 && p[2] < 40 ? red : other)++;
    }
  EXPECT_GT(red, 50);
  EXPECT_EQ(other, 0);
}

TEST(InputFieldTyping, LimitCaretAndEvents) {
  tf::test::Harness h(WindowOf(540, 960));
  Canvas* canvas = MakeCanvas();
  auto* rt = MakeRect(canvas->gameObject(), "Name", {600, 100});
  rt->gameObject()->AddComponent<ui::Image>();
  auto* field = rt->gameObject()->AddComponent<InputField>();
  auto* label = MakeRect(rt->gameObject(), "Text", {});
  label->Stretch(10, 0, 10, 0);
  field->textComponent = label->gameObject()->AddComponent<Text>();
  field->characterLimit = 6;
  std::vector<std::string> changed, ended;
  field->onValueChanged.Add([&](const std::string& s) { changed.push_back(s); });
  field->onEndEdit.Add([&](const std::string& s) { ended.push_back(s); });
  h.Step();

  h.Tap({270, 480});
  EXPECT_TRUE(field->isFocused());
  field->SetComposition("fang", 4);  // an input method composing
  EXPECT_EQ(field->textComponent->text(), "fang");
  field->InsertText("方块");
  field->InsertText("ab\ncdef");  // one line only; cut at the limit
  EXPECT_EQ(field->text(), "方块abcd");
  EXPECT_EQ(field->caretPosition(), 6);
  field->MoveCaret(-4);
  field->Backspace();
  EXPECT_EQ(field->text(), "方abcd");
  field->InsertText("\xE6\x96");  // a cut-off character is dropped
  EXPECT_EQ(field->text(), "方abcd");
  EXPECT_EQ(changed, (std::vector<std::string>{"方块", "方块abcd", "方abcd"}));
  h.Step(2);

  // A press elsewhere ends the edit.
  h.Tap({20, 20});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"方abcd"}));
}

namespace {
// The window's text hook as an input method would drive it.
class FakeWindow : public eng::Window {
 public:
  bool active = false;
  int x = 0, y = 0;
  void StartTextInput(int x_, int y_, int, int) override { active = true; x = x_; y = y_; }
  void StopTextInput() override { active = false; }
  bool textInputActive() const override { return active; }
  void SetFullscreen(bool) override {}
  bool fullscreen() const override { return false; }
  int pixelWidth() const override { return 540; }
  int pixelHeight() const override { return 960; }
};
}  // namespace

TEST(InputFieldTyping, TextArrivesThroughTheWindowHook) {
  tf::test::Harness h(WindowOf(540, 960));
  FakeWindow win;
  h.engine().AliasService<eng::Window>(win);
  Canvas* canvas = MakeCanvas();
  auto* rt = MakeRect(canvas->gameObject(), "Name", {600, 100});
  rt->gameObject()->AddComponent<ui::Image>();
  auto* field = rt->gameObject()->AddComponent<InputField>();
  field->textComponent = MakeRect(rt->gameObject(), "Text", {600, 100})->gameObject()->AddComponent<Text>();
  auto* ph = MakeRect(rt->gameObject(), "Placeholder", {600, 100})->gameObject()->AddComponent<Text>();
  ph->SetText("Your name");
  field->placeholder = ph;
  h.Step();
  EXPECT_FALSE(win.active);
  win.textInput.Invoke("ignored");  // not focused: nothing typed
  EXPECT_EQ(field->text(), "");

  h.Tap({270, 480});
  ASSERT_TRUE(win.active);
  // The input method's window goes next to the field.
  EXPECT_EQ(win.x, 120);
  EXPECT_EQ(win.y, 455);
  win.textEditing.Invoke("mao", 3);
  EXPECT_FALSE(ph->gameObject()->activeSelf());
  win.textInput.Invoke("猫");
  EXPECT_EQ(field->text(), "猫");
  EXPECT_EQ(field->composition(), "");
  h.engine().input().QueueKey(SDLK_RETURN, true);
  h.Step();
  h.engine().input().QueueKey(SDLK_RETURN, false);
  h.Step();
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(win.active);
  win.textInput.Invoke("x");
  EXPECT_EQ(field->text(), "猫");
  // The caret stops with the edit.
  EXPECT_FALSE(field->textComponent->gameObject()->Find("Caret")->activeSelf());
}

TEST(TextLabel, SizeMarkupScalesTruncatesAndStaysBounded) {
  tf::test::Harness h(WindowOf(540, 960));  // half scale
  Canvas* canvas = MakeCanvas();
  auto* rt = MakeRect(canvas->gameObject(), "Label", {1000, 130});
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->fontSize = 40;
  t->SetText("<size=40>A</size>");
  h.Step();
  int same = t->texture()->height();
  t->SetText("<size=80>A</size>");
  h.Step();
  // Twice the canvas size, twice the pixels (20 -> 40 pixels at this scale).
  EXPECT_NEAR(t->texture()->height(), 2 * same, 3);

  // Three lines in a box for about two: truncation keeps whole lines only.
  t->SetText("one\ntwo\nthree");
  h.Step();
  EXPECT_EQ(t->lineCount(), 3);
  int three = t->texture()->height();
  t->verticalOverflow = VerticalWrapMode::Truncate;
  h.Step();
  EXPECT_LT(t->texture()->height(), three);
  EXPECT_LE(t->texture()->height(), 65);

  // Absurd sizes and lengths are held to sane bounds instead of eating memory.
  t->verticalOverflow = VerticalWrapMode::Overflow;
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  t->SetText(std::string(20000, 'W'));
  h.Step();
  ASSERT_NE(t->texture(), nullptr);
  EXPECT_LE(t->texture()->width(), 4096);
  EXPECT_EQ(ParseRichText("<size=100000>x</size>", Color::White(), 10).size(), 1u);
  t->fontSize = 100000;
  t->SetText("big");
  h.Step();
  ASSERT_NE(t->texture(), nullptr);
  EXPECT_LE(t->texture()->height(), 1024);
}
