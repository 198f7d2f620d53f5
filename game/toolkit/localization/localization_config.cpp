/*
 * Finds a language entry by code through a map from code to list index, built on the first lookup.
 */
#include "game/toolkit/localization/localization_config.h"

namespace tf {

const Language* LocalizationConfig::GetLanguage(const std::string& code) const {
  if (!mapBuilt_ || _codeToLanguage.size() > LanguageList.size()) {
    _codeToLanguage.clear();
    // emplace keeps the first entry when a code occurs twice.
    for (size_t i = 0; i < LanguageList.size(); ++i) _codeToLanguage.emplace(LanguageList[i].LangaugeCode, i);
    mapBuilt_ = true;
  }
  auto it = _codeToLanguage.find(code);
  if (it == _codeToLanguage.end() || it->second >= LanguageList.size()) return nullptr;
  return &LanguageList[it->second];
}

}  // namespace tf
