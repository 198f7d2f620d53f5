/*
 * Ties the language model to the stored choice and to its listeners. Waking builds the model and
 * loads the table for the code it chose; SetLanguage later swaps table, code and list entry
 * together. The static GetTextByTag goes through the running instance.
 */
#include "game/toolkit/localization/localization_manager.h"

#include "game/persistence/storage.h"

namespace tf {

void LocalizationManager::HandleWake() {
  if (!Config) Config = &LocalizationConfig::Instance();
  model_ = std::make_unique<LocalizationModel>(Config);
  bool found = false;
  LanguageTable table = LocalizationModel::ReadLanguageFile(model_->CurrentLanguageCode, found);
  if (found) {
    // The model's constructor has already set the code and the entry, so only the table is added;
    // nothing is stored and no event is sent.
    model_->IsReadSuccess = true;
    model_->Load(std::move(table));
  } else {
    SetLanguage("en");
  }
}

void LocalizationManager::SetLanguage(const std::string& code) {
  if (!model_) {
    eng::Log::Error("LocalizationManager: SetLanguage before the manager woke");
    return;
  }
  bool found = false;
  LanguageTable table = LocalizationModel::ReadLanguageFile(code, found);
  LocalizationModel& m = *model_;
  m.IsReadSuccess = found;
  m.CurrentLanguageCode = code;
  m.CurrentLanguage = Config ? Config->GetLanguage(code) : nullptr;
  Storage::Instance().SetString(LocalizationModel::CurrentLangSaveKey, code);
  // The table must be in before the event, because listeners read their texts from the model at
  // once.
  m.Load(std::move(table));
  m.OnLanguageChangedEvent.Invoke(code);
}

bool LocalizationManager::IsAsianCharactor() const {
  if (!model_) return false;
  // "zh-cn" and "zh-tw" count: the language part decides, not the region.
  const std::string& c = model_->CurrentLanguageCode;
  std::string lang = c.substr(0, c.find('-'));
  return lang == "zh" || lang == "jp";
}

std::string LocalizationManager::GetTextByTag(const std::string& tag, const std::vector<std::string>& args) {
  LocalizationManager* m = Instance();
  if (!m || !m->model_) return LocalizationModel::kUnsetTag;
  return m->model_->GetTextByTag(tag, args);
}

}  // namespace tf
