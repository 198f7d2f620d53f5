#include "engine/ui/text.h"

#include "engine/ui/input_field.h"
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

  tf::test::Harness h(Window(540, 960));
  Canvas* canvas = MakeCanvas();
  auto* rt = MakeRect(canvas->gameObject(), "Label", {800, 200});
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->SetText("Tilefall");
  t->fontSize = 60;
  h.Step();
  ASSERT_NE(t->texture(), nullptr);
  int latinW = t->texture()->width();
  const Texture* first = t->texture();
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
  tf::test::Harness h(Window(1080, 1920));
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
  tf::test::Harness h(Window(540, 960));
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
