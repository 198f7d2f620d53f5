/*
 * Chooses the start language, reads string files into tag tables and answers lookups from the
 * loaded one. The constructor settles only the code and its list entry; the texts arrive later,
 * when a table from ReadLanguageFile is passed to Load. Parse keeps the usable entries of a flawed
 * file and logs the others, failing only when the XML or its root element is unusable.
 */
#include "game/toolkit/localization/localization_model.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

#include <pugixml.hpp>

#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "engine/resources/resources.h"
#include "game/core/ldebug.h"
#include "game/persistence/storage.h"
#include "game/toolkit/localization/text_format.h"

namespace tf {
namespace {

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, and char may be signed, hence the
  // cast.
  for (char& c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

struct LocaleName {
  const char* code;
  const char* name;
};
// These names serve only the log: for "fr" CodeForDeviceLocale reports "French" but still returns
// the code "en".
constexpr LocaleName kLanguageNames[] = {
    {"en", "English"}, {"fr", "French"},   {"de", "German"},     {"es", "Spanish"}, {"it", "Italian"},
    {"pt", "Portuguese"}, {"ru", "Russian"}, {"ja", "Japanese"}, {"ko", "Korean"},  {"ar", "Arabic"},
    {"nl", "Dutch"},   {"tr", "Turkish"},  {"th", "Thai"},       {"vi", "Vietnamese"}, {"id", "Indonesian"},
};

// Replaces each byte that is not part of a well-formed UTF-8 sequence with U+FFFD, so that a
// damaged file shows a mark instead of breaking the text renderer. True when it had to.
bool RepairUtf8(std::string& s) {
  std::string out;
  bool bad = false;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = (unsigned char)s[i];
    // The high bits of the lead byte give the sequence length: 0x41 gives 1, 0xC3 gives 2, 0xE4
    // gives 3 and 0xF0 gives 4. A stray continuation byte such as 0x80 fits none and gets 0.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = len > 0 && i + len <= s.size();
    // Each following byte must have the form 10xxxxxx. The length test above keeps s[i + k] inside
    // the string.
    for (size_t k = 1; ok && k < len; ++k) ok = ((unsigned char)s[i + k] >> 6) == 0x2;
    if (ok && len > 1) {
      // No overlong forms, no surrogates, nothing past U+10FFFF.
      unsigned char d = (unsigned char)s[i + 1];
      // Two bytes are enough to decide: E0 80 would be overlong, ED A0 starts a surrogate and F4
      // 90 lies past the last code point.
      ok = !(c == 0xC0 || c == 0xC1) && !(c == 0xE0 && d < 0xA0) && !(c == 0xED && d >= 0xA0) &&
           !(c == 0xF0 && d < 0x90) && !(c == 0xF4 && d >= 0x90) && c <= 0xF4;
    }
    if (!ok) {
      out += "\xEF\xBF\xBD";
      bad = true;
      // Steps over one byte only, so a good character behind a broken lead byte survives: C3 41
      // becomes U+FFFD and "A".
      ++i;
      continue;
    }
    out.append(s, i, len);
    i += len;
  }
  if (bad) s = std::move(out);
  return bad;
}

}  // namespace

LocalizationModel::LocalizationModel(const LocalizationConfig* config) {
  Storage& store = Storage::Instance();
  // The launch language wins over the stored code, which wins over the device's. It is read only
  // here, so SetLaunchLanguage has to run before the model is built.
  if (!launchLanguage_.empty()) {
    LDebug::Log("Localization", "language from the command line: " + launchLanguage_);
    CurrentLanguageCode = launchLanguage_;
  } else if (store.HasKey(CurrentLangSaveKey)) {
    LDebug::Log("Localization", "has lang key");
    CurrentLanguageCode = store.GetString(CurrentLangSaveKey, "en");
  } else {
    LDebug::Log("Localization", "has no lang key");
    std::string name;
    CurrentLanguageCode = CodeForDeviceLocale(DeviceLocale(), &name);
    LDebug::Log("Localization", "Current systemlanguageName : " + name);
  }
  // Stays null for a code the list does not contain, so users of CurrentLanguage must test it.
  if (config) CurrentLanguage = config->GetLanguage(CurrentLanguageCode);
}

std::string LocalizationModel::GetTextByTag(const std::string& tag, const std::vector<std::string>& args) const {
  auto it = _tagToText.find(tag);
  if (it == _tagToText.end()) return kUnsetTag;
  // A mismatch is remembered under language and tag, such as "en/title", so the same tag is
  // reported again for another language.
  bool mismatch = false;
  std::string out = FormatText(it->second, args, &mismatch);
  // Once per tag: a label refreshed every frame must not flood the log.
  if (mismatch && reportedMismatch_.insert(CurrentLanguageCode + "/" + tag).second)
    LDebug::LogError("Localization", "text of tag \"" + tag + "\" in \"" + CurrentLanguageCode + "\" does not match its " +
                                         std::to_string(args.size()) + " argument(s): " + it->second);
  return out;
}

std::optional<LanguageTable> LocalizationModel::Parse(const std::string& xml, const std::string& fileName,
                                                      std::string* error) {
  pugi::xml_document doc;
  pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size());
  if (!r) {
    if (error) *error = fileName + ": " + r.description() + " at byte " + std::to_string(r.offset);
    return std::nullopt;
  }
  pugi::xml_node root = doc.child("Resources");
  if (!root) {
    if (error) *error = fileName + ": no root element \"Resources\"";
    return std::nullopt;
  }
  LanguageTable t;
  for (pugi::xml_node e : root.children()) {
    // Element names are not checked: any child element counts as an entry, and other kinds of node
    // are passed over.
    if (e.type() != pugi::node_element) continue;
    pugi::xml_attribute name = e.attribute("name");
    // The second test catches name="", which is present but empty. Such an entry is dropped
    // without giving up the file.
    if (!name || !*name.value()) {
      LDebug::LogError("Localization", fileName + ": an entry without \"name\" at byte " + std::to_string(e.offset_debug()));
      continue;
    }
    pugi::xml_attribute textAttr = e.attribute("text");
    if (!textAttr)
      LDebug::LogError("Localization", fileName + ": tag \"" + name.value() + "\" has no \"text\"; it shows empty");
    // value() yields an empty string for a missing attribute, so the tag still enters the table
    // and HasTag is true for it.
    std::string text = textAttr.value();
    if (RepairUtf8(text))
      LDebug::LogError("Localization", fileName + ": the text of tag \"" + name.value() +
                                           "\" is not valid UTF-8; the broken bytes show as \xEF\xBF\xBD");
    // A repeated tag keeps its first text, so a stray copy lower down cannot change what shows.
    if (!t.texts.emplace(name.value(), std::move(text)).second)
      LDebug::LogError("Localization", fileName + ": tag \"" + name.value() + "\" occurs more than once");
  }
  return t;
}

LanguageTable LocalizationModel::ReadLanguageFile(const std::string& code, bool& found) {
  found = false;
  eng::Engine* e = eng::Engine::TryGet();
  // Without an engine or a resource service res is null, every read below fails and the caller
  // gets an empty table.
  eng::Resources* res = e ? e->Service<eng::Resources>() : nullptr;
  auto read = [&](const std::string& c, std::string* error) -> std::optional<LanguageTable> {
    const std::string file = "strings-" + Lower(c);
    std::optional<std::string> text = res ? res->LoadText(file) : std::nullopt;
    // A missing file leaves *error untouched; only a failed Parse fills it, which is why the log
    // call comes after that step.
    if (!text) return std::nullopt;
    auto t = Parse(*text, file, error);
    if (!t) LDebug::LogError("Localization", "Language file " + *error);
    return t;
  };
  std::string error;
  if (auto t = read(code, &error)) {
    LDebug::Log("Localization", "Load data file " + code + " success ");
    // Stays false when the English fallback is returned, so a caller can tell a substitute table
    // from the requested one.
    found = true;
    // The English file is the reference: a tag it has and this one lacks shows as unset.
    if (Lower(code) != "en")
      if (auto en = read("en", &error)) {
        // English serves only for comparison here; its texts are not merged into the returned
        // table.
        std::vector<std::string> missing;
        for (auto& [tag, text] : en->texts)
          if (!t->texts.count(tag)) missing.push_back(tag);
        if (!missing.empty()) {
          // An unordered_map has no fixed order, so sorting keeps the logged tags in a stable
          // sequence. With seven missing, the first five are named, followed by "...".
          std::sort(missing.begin(), missing.end());
          std::string list;
          for (size_t i = 0; i < missing.size() && i < 5; ++i) list += (i ? ", " : "") + missing[i];
          if (missing.size() > 5) list += ", ...";
          LDebug::LogError("Localization", "strings-" + Lower(code) + ": " + std::to_string(missing.size()) +
                                               " tag(s) of the English file are missing (" + list + "); they show as " +
                                               kUnsetTag);
        }
      }
    // *t is an lvalue inside the optional, so without std::move the whole table would be copied.
    return std::move(*t);
  }
  LDebug::LogError("Localization", "Load data file " + code + " failed ");
  // When "en" itself was asked for, its file has just failed and is not tried again.
  if (Lower(code) != "en")
    if (auto t = read("en", &error)) return std::move(*t);
  LDebug::LogError("Localization", "no English language file either; every text shows as " + std::string(kUnsetTag));
  return {};
}

std::string LocalizationModel::CodeForDeviceLocale(const std::string& locale, std::string* languageName) {
  std::string l = Lower(locale);
  // Cuts at the first separator: "zh_tw.utf-8" gives "zh". Without one, npos is clamped to the
  // length and "en" stays whole.
  std::string lang = l.substr(0, std::min(l.find_first_of("_-.@"), l.size()));
  std::string name;
  std::string code = "en";
  if (lang == "zh") {
    // Traditional: Taiwan, Hong Kong, Macau or the Hant script; otherwise simplified.
    std::string rest = l.substr(lang.size());
    // rest still begins with its separator, "_tw.utf-8" for "zh_tw.utf-8". rfind(x, 0) == 0 is a
    // starts-with test, so a region counts only directly after the language, while "hant" counts
    // anywhere.
    bool traditional = rest.find("hant") != std::string::npos || rest.rfind("_tw", 0) == 0 || rest.rfind("-tw", 0) == 0 ||
                       rest.rfind("_hk", 0) == 0 || rest.rfind("-hk", 0) == 0 || rest.rfind("_mo", 0) == 0 ||
                       rest.rfind("-mo", 0) == 0;
    bool simplified = rest.find("hans") != std::string::npos || rest.rfind("_cn", 0) == 0 ||
                      rest.rfind("-cn", 0) == 0 || rest.rfind("_sg", 0) == 0 || rest.rfind("-sg", 0) == 0;
    // simplified affects only the logged name: a bare "zh" is called "Chinese" and still maps to
    // "zh-cn".
    name = traditional ? "ChineseTraditional" : simplified ? "ChineseSimplified" : "Chinese";
    code = traditional ? "zh-tw" : "zh-cn";
  } else {
    name = "Unknown";
    for (const auto& n : kLanguageNames)
      if (lang == n.code) name = n.name;
  }
  if (languageName) *languageName = name;
  return code;
}

std::string LocalizationModel::DeviceLocale() {
  eng::Engine* e = eng::Engine::TryGet();
  eng::Device* d = e ? e->Service<eng::Device>() : nullptr;
  std::string lang = d ? d->language() : "en";
  // The device reports the language alone; Chinese needs the region to tell the scripts apart.
  if (lang == "zh") {
    // The first variable that is not empty decides. With LC_ALL "en_US" and LANG "zh_TW" the
    // search ends at LC_ALL, and the plain "zh" is returned.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(var);
      if (v && *v) {
        std::string s = v;
        if (Lower(s).rfind("zh", 0) == 0) return s;
        break;
      }
    }
  }
  return lang;
}

}  // namespace tf
