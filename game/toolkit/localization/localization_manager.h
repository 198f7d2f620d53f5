#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/core/singleton.h"
#include "game/toolkit/localization/localization_model.h"

namespace tf {

// Owns the current language table; picks the language when it wakes and switches on request.
class LocalizationManager : public MonoSingleton<LocalizationManager> {
 public:
  // The language list; the shipped asset unless the scene sets another.
  const LocalizationConfig* Config = nullptr;

  LocalizationModel& Model() { return *model_; }

  // Loads the language (English texts when its file is missing), stores the choice and tells
  // every listener. The requested code is kept even when its file was missing.
  void SetLanguage(const std::string& code);
  // Chinese or Japanese texts are shown.
  bool IsAsianCharactor() const;

  // Shortcuts on the running manager's model.
  static std::string GetTextByTag(const std::string& tag, const std::vector<std::string>& args = {});
  template <class... A>
    requires(sizeof...(A) > 0 && !(sizeof...(A) == 1 && (std::is_same_v<std::remove_cvref_t<A>, std::vector<std::string>> && ...)))
  static std::string GetTextByTag(const std::string& tag, const A&... args) {
    return GetTextByTag(tag, std::vector<std::string>{LocalizationModel::ToArg(args)...});
  }

 protected:
  void HandleWake() override;

 private:
  std::unique_ptr<LocalizationModel> model_;
};

}  // namespace tf
