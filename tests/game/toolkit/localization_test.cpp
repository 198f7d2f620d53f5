/*
 * Covers the localization path from placeholder formatting, through choosing and loading a
 * language file, to the labels that show the text. The fixture writes small XML files into a
 * temporary asset folder, boots a harness with a chosen device language, and only then wakes a
 * LocalizationManager, because the language is picked at that moment. A log listener checks that
 * faults in the language data are reported. The final test reads the real source tree and assets
 * and compares the tags in use with the tags in each language file.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/device/device.h"
#include "engine/resources/resources.h"
#include "game/persistence/storage.h"
#include "engine/ui/text.h"
#include "game/toolkit/localization/localization_manager.h"
#include "game/toolkit/localization/localized_text.h"
#include "game/toolkit/localization/tag_replacer.h"
#include "game/toolkit/localization/text_format.h"
#include "support/harness.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

// Collects log lines while it lives.
struct LogCapture {
  LogCapture() {
    id = eng::Log::AddListener([this](eng::LogLevel level, const std::string& m) {
      // The listener and HasError both take the lock, so a line logged from another thread can't
      // change the list during a search.
      std::lock_guard l(mu);
      lines.push_back({level, m});
    });
  }
  // The listener holds a pointer to this object, so it must be removed before the object goes
  // away.
  ~LogCapture() { eng::Log::RemoveListener(id); }
  bool HasError(const std::string& part) {
    std::lock_guard l(mu);
    for (auto& [lv, m] : lines)
      if (lv == eng::LogLevel::Error && m.find(part) != std::string::npos) return true;
    return false;
  }
  int id;
  std::mutex mu;
  std::vector<std::pair<eng::LogLevel, std::string>> lines;
};

TEST(FormatTextTest, PlaceholdersBracesAndMismatches) {
  // Doubled braces come out as single ones without being filled: "{{0}} is {0}" with "v" gives
  // "{0} is v". An extra argument is no mismatch, but a placeholder with no argument, a
  // non-numeric one or a lone brace is, and that piece stays in the text as written.
  struct Case {
    const char* format;
    std::vector<std::string> args;
    const char* want;
    bool mismatch;
  } cases[] = {
      {"Level {0}", {"12"}, "Level 12", false},
      {"{1} of {0}", {"a", "b"}, "b of a", false},
      {"{0}{0}", {"x"}, "xx", false},
      {"{{0}} is {0}", {"v"}, "{0} is v", false},
      {"no args", {"extra"}, "no args", false},
      {"Pass {0} levels for {1}", {"3"}, "Pass 3 levels for {1}", true},
      {"{0} and {x}", {"a"}, "a and {x}", true},
      {"open {0", {"a"}, "open {0", true},
      {"stray } brace", {}, "stray } brace", true},
  };
  for (const auto& c : cases) {
    bool mismatch = false;
    EXPECT_EQ(FormatText(c.format, c.args, &mismatch), c.want) << c.format;
    EXPECT_EQ(mismatch, c.mismatch) << c.format;
  }
}

TEST(FormatTextTest, ReplacersRunInOrderOnEveryOccurrenceAndSeeEarlierOutput) {
  std::vector<SpecialTagReplacer> rs = {{"#a#", "[#b#]"}, {"#b#", "B"}};
  // The first pass gives "[#b#] and [#b#] and #b#", and the second then replaces all three
  // markers, including the two the first one brought in.
  EXPECT_EQ(ApplyReplacers("#a# and #a# and #b#", rs), "[B] and [B] and B");
  // Reversed, the first pass has nothing to see of the second's marker.
  std::vector<SpecialTagReplacer> reversed = {{"#b#", "B"}, {"#a#", "[#b#]"}};
  EXPECT_EQ(ApplyReplacers("#a#", reversed), "[#b#]");
}

// An asset folder with only the language files a test wants.
class LocalizationTest : public ::testing::Test {
 protected:
  // Unloading on both sides of a test keeps language data read from one temporary folder out of
  // the next test.
  void SetUp() override { LocalizationConfig::Unload(); }
  void TearDown() override { LocalizationConfig::Unload(); }

  void WriteLang(const std::string& code, const std::string& body) {
    std::ofstream(fs::path(assets.path()) / ("strings-" + code + ".xml")) << body;
  }
  // Names and texts go into the XML unescaped, so entries must not contain characters such as & or
  // a double quote.
  static std::string File(std::initializer_list<std::pair<const char*, const char*>> entries) {
    std::string s = "<?xml version=\"1.0\"?>\n<Resources>\n";
    for (auto& [n, t] : entries) s += std::string("  <string name=\"") + n + "\" text=\"" + t + "\"/>\n";
    return s + "</Resources>\n";
  }
  // Call this after writing the files and before Wake. The device language is overridden once the
  // engine exists, and the manager reads it when it wakes.
  void Boot(const std::string& deviceLanguage) {
    test::HarnessOptions o;
    o.assetDir = assets.path();
    o.dataDir = data.path();
    h = std::make_unique<test::Harness>(o);
    h->engine().Service<eng::Device>()->OverrideLanguage(deviceLanguage);
  }
  LocalizationManager* Wake() {
    auto* o = eng::Object::Create("Localization");
    return o->AddComponent<LocalizationManager>();
  }

  // Declared before the harness so that it is destroyed first and the folders outlive it.
  test::TempDir assets, data;
  std::unique_ptr<test::Harness> h;
};

TEST_F(LocalizationTest, TraditionalChineseDeviceStartsInItsLanguageWithoutStoringIt) {
  WriteLang("en", File({{"loading", "Loading"}}));
  WriteLang("zh-tw", File({{"loading", "載入中"}}));
  WriteLang("zh-cn", File({{"loading", "加载中"}}));
  Boot("zh-TW");
  auto* m = Wake();
  EXPECT_EQ(m->Model().CurrentLanguageCode, "zh-tw");
  EXPECT_TRUE(m->Model().IsReadSuccess);
  EXPECT_EQ(m->Model().GetTextByTag("loading"), "載入中");
  ASSERT_NE(m->Model().CurrentLanguage, nullptr);
  EXPECT_EQ(m->Model().CurrentLanguage->Font, "Noto Sans CJK TC");
  // A language taken from the device is not saved, so it isn't mistaken for a player's choice on
  // the next start.
  EXPECT_FALSE(Storage::Instance().HasKey(LocalizationModel::CurrentLangSaveKey));
  EXPECT_TRUE(m->IsAsianCharactor());
}

TEST_F(LocalizationTest, DeviceLocalesMapToTheShippedCodes) {
  // The code and the name are separate results: French keeps its own name but maps to "en", as
  // there is no French file. Hong Kong and Hant locales go to the traditional texts, a bare "zh"
  // to the simplified ones.
  struct Case {
    const char* locale;
    const char* code;
    const char* name;
  } cases[] = {
      {"zh_TW.UTF-8", "zh-tw", "ChineseTraditional"}, {"zh-Hant", "zh-tw", "ChineseTraditional"},
      {"zh_HK", "zh-tw", "ChineseTraditional"},       {"zh_CN.UTF-8", "zh-cn", "ChineseSimplified"},
      {"zh", "zh-cn", "Chinese"},                     {"fr_FR.UTF-8", "en", "French"},
      {"en", "en", "English"},                        {"C", "en", "Unknown"},
  };
  for (const auto& c : cases) {
    std::string name;
    EXPECT_EQ(LocalizationModel::CodeForDeviceLocale(c.locale, &name), c.code) << c.locale;
    EXPECT_EQ(name, c.name) << c.locale;
  }
}

TEST_F(LocalizationTest, MissingDeviceLanguageFileFallsBackToEnglishAndStoresIt) {
  WriteLang("en", File({{"loading", "Loading"}}));
  Boot("zh-CN");
  auto* m = Wake();
  EXPECT_EQ(m->Model().CurrentLanguageCode, "en");
  EXPECT_TRUE(m->Model().IsReadSuccess);
  EXPECT_EQ(m->Model().GetTextByTag("loading"), "Loading");
  // Unlike a device language that loads, the fallback is stored.
  EXPECT_EQ(Storage::Instance().GetString(LocalizationModel::CurrentLangSaveKey), "en");
}

TEST_F(LocalizationTest, StoredChoiceWinsOverTheDevice) {
  WriteLang("en", File({{"loading", "Loading"}}));
  WriteLang("zh-cn", File({{"loading", "加载中"}}));
  Boot("en");
  // The key must be stored before Wake, since the choice between it and the device is made there.
  Storage::Instance().SetString(LocalizationModel::CurrentLangSaveKey, "zh-cn");
  EXPECT_EQ(Wake()->Model().GetTextByTag("loading"), "加载中");
}

TEST_F(LocalizationTest, SwitchingToAMissingCodeKeepsTheCodeWithEnglishTexts) {
  WriteLang("en", File({{"loading", "Loading"}}));
  WriteLang("zh-cn", File({{"loading", "加载中"}}));
  Boot("zh");
  auto* m = Wake();
  ASSERT_EQ(m->Model().GetTextByTag("loading"), "加载中");
  std::vector<std::string> events;
  m->Model().OnLanguageChangedEvent.Add([&](const std::string& c) { events.push_back(c); });
  // Created after the first load, so it collects just what the switch logs.
  LogCapture log;
  m->SetLanguage("fr");
  // An explicit switch differs from the fallback at startup: "fr" stays current and is stored, and
  // listeners are told of it, although the texts come from English and IsReadSuccess is false.
  EXPECT_EQ(m->Model().CurrentLanguageCode, "fr");
  EXPECT_FALSE(m->Model().IsReadSuccess);
  EXPECT_EQ(m->Model().CurrentLanguage, nullptr);
  EXPECT_EQ(m->Model().GetTextByTag("loading"), "Loading");
  EXPECT_EQ(Storage::Instance().GetString(LocalizationModel::CurrentLangSaveKey), "fr");
  EXPECT_EQ(events, std::vector<std::string>{"fr"});
  EXPECT_TRUE(log.HasError("Load data file fr failed "));
  EXPECT_FALSE(m->IsAsianCharactor());
}

TEST_F(LocalizationTest, UnsetTagAndMismatchedPlaceholdersKeepTheTextAndLogTheDataError) {
  WriteLang("en", File({{"pass", "Pass {0} levels in {1} days"}, {"level_x", "Level {0}"}}));
  Boot("en");
  auto* m = Wake();
  EXPECT_EQ(m->Model().GetTextByTag("nope"), "(unset tag)");
  EXPECT_EQ(LocalizationManager::GetTextByTag("level_x", 7), "Level 7");
  LogCapture log;
  // One argument for two placeholders: {0} becomes 3, {1} stays visible, and the log line names
  // the tag so the data can be corrected.
  EXPECT_EQ(m->Model().GetTextByTag("pass", 3), "Pass 3 levels in {1} days");
  EXPECT_TRUE(log.HasError("\"pass\""));
}

TEST_F(LocalizationTest, BrokenLanguageFileIsReportedAndEnglishIsUsed) {
  WriteLang("en", File({{"loading", "Loading"}}));
  // The string element is never closed, so the XML does not parse. The outcome matches that of a
  // missing file, plus a logged error naming the file.
  WriteLang("zh-cn", "<Resources><string name=\"loading\" text=\"加载中\"></Resources>");
  Boot("zh-CN");
  // Capturing starts before Wake because the file is read and reported there.
  LogCapture log;
  auto* m = Wake();
  EXPECT_TRUE(log.HasError("strings-zh-cn"));
  EXPECT_EQ(m->Model().CurrentLanguageCode, "en");
  EXPECT_EQ(m->Model().GetTextByTag("loading"), "Loading");
}

TEST_F(LocalizationTest, GapsAndDamageInALanguageFileAreLogged) {
  WriteLang("en", File({{"loading", "Loading"}, {"play", "Play"}, {"quit", "Quit"}}));
  // Three kinds of damage: "quit" is absent, "play" has no text attribute, and "broken" holds
  // three bytes that are not valid UTF-8. The literal is split before b because b is a hex digit
  // and would otherwise be read as part of the \x80 escape.
  WriteLang("zh-cn", "<Resources><string name=\"loading\" text=\"加载中\"/><string name=\"play\"/>"
                     "<string name=\"broken\" text=\"a\xff\xc0\x80" "b\"/></Resources>");
  Boot("zh-CN");
  LogCapture log;
  auto* m = Wake();
  // Single bad entries don't reject the file; the language stays zh-cn and the rest of it is used.
  EXPECT_EQ(m->Model().CurrentLanguageCode, "zh-cn");
  // Just "quit" counts as missing, since "play" is present by name and gets its own message.
  EXPECT_TRUE(log.HasError("strings-zh-cn: 1 tag(s) of the English file are missing (quit)"));
  EXPECT_TRUE(log.HasError("tag \"play\" has no \"text\""));
  EXPECT_TRUE(log.HasError("tag \"broken\" is not valid UTF-8"));
  // Each bad byte became one U+FFFD replacement character, which is EF BF BD in UTF-8, and the
  // letters around them are kept.
  EXPECT_EQ(m->Model().GetTextByTag("broken"), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b");
}

TEST_F(LocalizationTest, NoLanguageFilesAtAllShowsUnsetTags) {
  Boot("en");
  auto* m = Wake();
  EXPECT_FALSE(m->Model().IsReadSuccess);
  EXPECT_EQ(m->Model().GetTextByTag("loading"), "(unset tag)");
}

TEST_F(LocalizationTest, LabelsFollowTheLanguage) {
  WriteLang("en", File({{"loading", "Loading"}, {"coins", "You have #n# coins, #n#!"}}));
  WriteLang("zh-cn", File({{"loading", "加载中"}}));
  Boot("en");
  auto* m = Wake();
  auto* o = eng::Object::Create("Label");
  auto* label = o->AddComponent<eng::ui::Text>();
  auto* lt = o->AddComponent<LocalizedText>("loading");
  auto* font = o->AddComponent<LocalizedFontText>();
  EXPECT_EQ(label->text(), "");  // applied a moment later
  h->StepSeconds(0.05);
  EXPECT_EQ(label->text(), "Loading");
  EXPECT_EQ(font->font(), "DejaVu Sans");
  m->SetLanguage("zh-cn");
  // A language change reaches the label and the font at once, with no step in between, unlike the
  // first text above.
  EXPECT_EQ(label->text(), "加载中");
  EXPECT_EQ(font->font(), "Noto Sans CJK SC");
  LabelText::SetTag(o, "missing");
  EXPECT_EQ(lt->tag(), "missing");
  EXPECT_EQ(label->text(), "(unset tag)");

  // Back to English because "coins" was written to that file alone.
  m->SetLanguage("en");
  auto* plain = eng::Object::Create("Plain");
  auto* pl = plain->AddComponent<eng::ui::Text>();
  LabelText::SetTag(pl, "loading");  // no LocalizedText: left alone
  EXPECT_EQ(pl->text(), "");
  // This call needs no LocalizedText component; it looks the tag up once and replaces both #n#
  // markers.
  LabelText::SetLocalizedTextByTag(plain, "coins", {{"#n#", "12"}});
  EXPECT_EQ(pl->text(), "You have 12 coins, 12!");
  LabelText::SetText(eng::Object::Create("NoLabel"), "ignored");  // nothing to set, no crash
}

// ------------------------------------------------------------------ the shipped files

// Tags the code asks for: the first string literal inside calls of the lookup operations.
std::set<std::string> TagsUsedInCode() {
  // The last pattern catches a tag passed when the component is added, as in
  // AddComponent<LocalizedText>("loading").
  const char* calls[] = {"GetTextByTag(", "SetLocalizedTextByTag(", "SetTag(", "LocalizedText>("};
  std::set<std::string> tags;
  for (const char* dir : {"game", "platform"}) {
    fs::path root = fs::path(TILEFALL_SOURCE_DIR) / dir;
    // A source folder that isn't there is skipped, as the directory iterator would throw on it.
    if (!fs::exists(root)) continue;
    for (auto& e : fs::recursive_directory_iterator(root)) {
      auto ext = e.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(e.path());
      std::stringstream ss;
      ss << in.rdbuf();
      const std::string src = ss.str();
      for (const char* call : calls) {
        for (size_t p = src.find(call); p != std::string::npos; p = src.find(call, p + 1)) {
          // Only literal arguments before the call's closing parenthesis count.
          size_t close = src.find_first_of(")\n", p);
          // For GetTextByTag("level_x", 3) the first two quotes lie before the parenthesis and
          // give level_x. For GetTextByTag(tag) the next quote lies beyond it, so the call is
          // passed over. A literal on a later line or after a nested closing parenthesis is not
          // collected either.
          size_t q = src.find('"', p);
          if (q == std::string::npos || q > close) continue;
          size_t end = src.find('"', q + 1);
          if (end == std::string::npos || end > close) continue;
          std::string tag = src.substr(q + 1, end - q - 1);
          if (!tag.empty()) tags.insert(tag);
        }
      }
    }
  }
  return tags;
}

// Tags the shipped levels' tutorial steps show.
std::set<std::string> TagsUsedInLevels() {
  std::set<std::string> tags;
  fs::path root = fs::path(TILEFALL_SOURCE_DIR) / "assets" / "Levels";
  for (auto& e : fs::directory_iterator(root)) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    // The last two arguments turn exceptions off and allow comments. Text that doesn't parse gives
    // a discarded value, which is not an object, so the check below skips it.
    auto j = nlohmann::json::parse(in, nullptr, false, true);
    if (!j.is_object() || !j.contains("guideContents") || !j["guideContents"].is_array()) continue;
    for (auto& g : j["guideContents"])
      if (g.is_object() && g.contains("description") && g["description"].is_string())
        tags.insert(g["description"].get<std::string>());
  }
  return tags;
}

std::set<std::string> TagsInFile(const std::string& code) {
  std::ifstream in(fs::path(TILEFALL_SOURCE_DIR) / "assets" / ("strings-" + code + ".xml"));
  std::stringstream ss;
  ss << in.rdbuf();
  std::string error;
  auto table = LocalizationModel::Parse(ss.str(), code, &error);
  // A file that fails to parse is recorded as a failure here, and the function still returns, with
  // an empty set.
  EXPECT_TRUE(table) << error;
  std::set<std::string> out;
  if (table)
    for (auto& [k, v] : table->texts) out.insert(k);
  return out;
}

TEST(LanguageFilesTest, EveryTagTheCodeUsesIsInEveryLanguageAndTheFilesAgree) {
  const std::set<std::string> en = TagsInFile("en");
  // Stops early when English has no tags, as otherwise every tag of the other languages would be
  // reported as missing from it.
  ASSERT_FALSE(en.empty());
  // English is in the list too, so that the tags from code and levels are checked against it as
  // well.
  for (const char* code : {"en", "zh-cn", "zh-tw"}) {
    const std::set<std::string> tags = TagsInFile(code);
    for (const auto& t : TagsUsedInCode()) EXPECT_TRUE(tags.count(t)) << "tag \"" << t << "\" missing from strings-" << code;
    for (const auto& t : TagsUsedInLevels())
      EXPECT_TRUE(tags.count(t)) << "tutorial tag \"" << t << "\" missing from strings-" << code;
    for (const auto& t : en) EXPECT_TRUE(tags.count(t)) << "tag \"" << t << "\" of English missing from strings-" << code;
    // Together with the check before it this runs the comparison both ways, so each language must
    // hold exactly the English set of tags.
    for (const auto& t : tags) EXPECT_TRUE(en.count(t)) << "tag \"" << t << "\" of strings-" << code << " missing in English";
  }
}

}  // namespace
}  // namespace tf
