#pragma once
#include <concepts>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/event.h"
#include "game/toolkit/localization/localization_config.h"

namespace tf {

// A language file read into memory: tag to text.
struct LanguageTable {
  std::unordered_map<std::string, std::string> texts;
};

// The language in use and its table. The start language is the stored choice, else the
// device's language; nothing is stored until a language is set.
class LocalizationModel {
 public:
  static constexpr const char* CurrentLangSaveKey = "CurrentLangSaveKey";
  static constexpr const char* kUnsetTag = "(unset tag)";

  explicit LocalizationModel(const LocalizationConfig* config);

  std::string CurrentLanguageCode;
  const Language* CurrentLanguage = nullptr;
  bool IsReadSuccess = false;
  eng::Event<const std::string&> OnLanguageChangedEvent;

  bool IsUsingEnglish() const { return CurrentLanguageCode == "en"; }

  // The tag's text with "{0}", "{1}", ... filled from `args`; "(unset tag)" for an unknown tag.
  // A text whose placeholders lack arguments is shown with them left in and logged.
  std::string GetTextByTag(const std::string& tag, const std::vector<std::string>& args) const;
  std::string GetTextByTag(const std::string& tag) const { return GetTextByTag(tag, std::vector<std::string>{}); }
  template <class... A>
    requires(sizeof...(A) > 0 && !(sizeof...(A) == 1 && (std::is_same_v<std::remove_cvref_t<A>, std::vector<std::string>> && ...)))
  std::string GetTextByTag(const std::string& tag, const A&... args) const {
    return GetTextByTag(tag, std::vector<std::string>{ToArg(args)...});
  }
  bool HasTag(const std::string& tag) const { return _tagToText.count(tag) > 0; }
  size_t TagCount() const { return _tagToText.size(); }

  // Replaces the table whole.
  void Load(LanguageTable table) { _tagToText = std::move(table.texts); }

  // Parses a language file: root element "Resources", one child per entry with the attributes
  // "name" (tag) and "text". Nullopt, with `error` set, when the text is not such a document.
  static std::optional<LanguageTable> Parse(const std::string& xml, const std::string& fileName, std::string* error);
  // Reads "strings-<code>" from the resources, falling back to "strings-en" when it is missing
  // or unreadable. `found` tells whether the code's own file was used.
  static LanguageTable ReadLanguageFile(const std::string& code, bool& found);
  // The code the device's language maps to, and the name the log shows for it.
  static std::string CodeForDeviceLocale(const std::string& locale, std::string* languageName = nullptr);
  // The device's locale as precisely as it is known ("zh_TW.UTF-8", "zh-Hant", "en").
  static std::string DeviceLocale();

  // A language for this run that wins over the stored choice and is not stored (--lang).
  static void SetLaunchLanguage(std::string code) { launchLanguage_ = std::move(code); }

  template <class T> static std::string ToArg(const T& v) {
    if constexpr (std::is_convertible_v<const T&, std::string>) {
      return std::string(v);
    } else if constexpr (std::is_same_v<T, bool>) {
      return v ? "True" : "False";
    } else if constexpr (std::is_integral_v<T>) {
      return std::to_string(v);
    } else {
      std::ostringstream s;
      s << v;
      return s.str();
    }
  }

 private:
  std::unordered_map<std::string, std::string> _tagToText;
  mutable std::set<std::string> reportedMismatch_;
  static inline std::string launchLanguage_;
};

}  // namespace tf
