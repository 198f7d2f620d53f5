/*
 * Keeps labels in step with the current language. Both components find their label in Awake,
 * listen to the model's language event while enabled and apply once through a short delayed job;
 * disabling stops the job and drops the listener. LocalizedText writes the tag's text, while
 * LocalizedFontText only records the font family. LabelText makes single changes, its object
 * overloads forwarding to the label ones.
 */
#include "game/toolkit/localization/localized_text.h"

#include "engine/layout/properties.h"

#include <cctype>

#include "engine/ui/text.h"
#include "game/app/jobs/job_manager.h"
#include "game/toolkit/localization/localization_manager.h"

namespace tf {
namespace {

// An empty string counts as blank too, since the loop then finds nothing to reject.
bool Blank(const std::string& s) {
  for (char c : s)
    if (!std::isspace((unsigned char)c)) return false;
  return true;
}

LocalizationModel* Model() {
  LocalizationManager* m = LocalizationManager::Instance();
  // Null when there is no manager; the callers here then skip their work.
  return m ? &m->Model() : nullptr;
}

eng::ui::Text* LabelOf(eng::Object* o) { return o ? o->GetComponent<eng::ui::Text>() : nullptr; }

}  // namespace

// ------------------------------------------------------------------ LocalizedText

void LocalizedText::Awake() { _thisText = GetComponent<eng::ui::Text>(); }

void LocalizedText::OnEnable() {
  if (LocalizationModel* m = Model())
    listenerId_ = m->OnLanguageChangedEvent.Add(this, [this](const std::string&) { Apply(); });
  // A moment later, so the manager has its table even when both wake in the same frame.
  eng::Handle<LocalizedText> self(this);
  // The job captures a handle and tests it, because the component may be gone when the delay ends.
  JobUtils::Delay(0.01f, [self] {
    if (self) self->Apply();
  }, this);
}

void LocalizedText::OnDisable() {
  // While quitting, neither the job manager nor the model is reached.
  if (MonoSingleton<LocalizationManager>::IsQuiting()) return;
  JobManager::Stop(this);
  if (listenerId_)
    if (LocalizationModel* m = Model()) m->OnLanguageChangedEvent.Remove(listenerId_);
  // 0 means no listener, so a further disable does not remove the same id again.
  listenerId_ = 0;
}

void LocalizedText::SetTag(const std::string& tag) {
  // Stored even if the label cannot be updated now, so a later language change applies the new
  // tag.
  _txtTag = tag;
  Apply();
}

void LocalizedText::Apply() {
  if (!_thisText || Blank(_txtTag)) return;
  // No arguments are passed, so a text containing "{0}" shows it as written and is logged as a
  // mismatch.
  if (LocalizationModel* m = Model()) _thisText->SetText(m->GetTextByTag(_txtTag));
}

// ------------------------------------------------------------------ LocalizedFontText

void LocalizedFontText::Awake() { _thisText = GetComponent<eng::ui::Text>(); }

void LocalizedFontText::OnEnable() {
  if (LocalizationModel* m = Model())
    listenerId_ = m->OnLanguageChangedEvent.Add(this, [this](const std::string&) { Apply(); });
  eng::Handle<LocalizedFontText> self(this);
  JobUtils::Delay(0.01f, [self] {
    if (self) self->Apply();
  }, this);
}

void LocalizedFontText::OnDisable() {
  if (MonoSingleton<LocalizationManager>::IsQuiting()) return;
  JobManager::Stop(this);
  if (listenerId_)
    if (LocalizationModel* m = Model()) m->OnLanguageChangedEvent.Remove(listenerId_);
  listenerId_ = 0;
}

void LocalizedFontText::Apply() {
  LocalizationModel* m = Model();
  // For a language outside the list font_ keeps its former value.
  if (!_thisText || !m || !m->CurrentLanguage) return;
  // The label's text engine picks a CJK face for glyphs its Latin face lacks; the family is
  // kept here for a text engine that can take it.
  font_ = m->CurrentLanguage->Font;
}

// ------------------------------------------------------------------ label operations

void LabelText::SetTag(eng::ui::Text* label, const std::string& tag) {
  if (!label) return;
  if (auto* lt = label->GetComponent<LocalizedText>()) lt->SetTag(tag);
}

void LabelText::SetLocalizedTextByTag(eng::ui::Text* label, const std::string& tag) {
  // Writes once and stores no tag: a language change does not refresh this text, and a
  // LocalizedText on the same label replaces it at its next Apply with a tag.
  if (label) label->SetText(LocalizationManager::GetTextByTag(tag));
}

void LabelText::SetLocalizedTextByTag(eng::ui::Text* label, const std::string& tag,
                                      const std::vector<SpecialTagReplacer>& replacers) {
  // Markers are replaced after the lookup, so for an unknown tag the replacers work on "(unset
  // tag)".
  if (label) label->SetText(ApplyReplacers(LocalizationManager::GetTextByTag(tag), replacers));
}

void LabelText::SetText(eng::ui::Text* label, const std::string& text) {
  if (label) label->SetText(text);
}

// LabelOf passes on null for a null object, which the label overload ignores.
void LabelText::SetTag(eng::Object* o, const std::string& tag) { SetTag(LabelOf(o), tag); }
void LabelText::SetLocalizedTextByTag(eng::Object* o, const std::string& tag) { SetLocalizedTextByTag(LabelOf(o), tag); }
void LabelText::SetLocalizedTextByTag(eng::Object* o, const std::string& tag,
                                      const std::vector<SpecialTagReplacer>& replacers) {
  SetLocalizedTextByTag(LabelOf(o), tag, replacers);
}
void LabelText::SetText(eng::Object* o, const std::string& text) { SetText(LabelOf(o), text); }


void LocalizedText::Describe(eng::ClassBuilder<LocalizedText>& b) {
  b.Field("_txtTag", &LocalizedText::_txtTag);
}

}  // namespace tf
