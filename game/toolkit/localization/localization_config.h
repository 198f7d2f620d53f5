#pragma once
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/singleton.h"

namespace tf {

// One entry of the language list: what the language picker shows and the font its texts
// need (a fontconfig family; the CJK ones have the glyphs Chinese needs).
struct Language {
  std::string LanguageName;
  std::string LangaugeCode;
  std::string Font;
  NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(Language, LanguageName, LangaugeCode, Font)
};

// The languages the game ships, read from the asset "LocalizationConfig" when it exists.
struct LocalizationConfig : ScriptableSingleton<LocalizationConfig> {
  std::vector<Language> LanguageList = {
      {"English", "en", "DejaVu Sans"},
      {"简体中文", "zh-cn", "Noto Sans CJK SC"},
      {"繁體中文", "zh-tw", "Noto Sans CJK TC"},
  };

  // The entry for `code`, or null.
  const Language* GetLanguage(const std::string& code) const;

  NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(LocalizationConfig, LanguageList)

 private:
  mutable std::map<std::string, size_t> _codeToLanguage;
  mutable bool mapBuilt_ = false;
};

}  // namespace tf
