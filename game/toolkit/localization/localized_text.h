#pragma once
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/toolkit/localization/tag_replacer.h"

namespace eng::ui {
class Text;
}

namespace tf {

// Keeps its label showing the text of a tag in the current language.
class LocalizedText : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<LocalizedText>& b);
  explicit LocalizedText(std::string tag = {}) : _txtTag(std::move(tag)) {}
  void SetTag(const std::string& tag);
  const std::string& tag() const { return _txtTag; }
  // Puts the tag's text on the label now (an empty tag leaves the label alone).
  void Apply();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string _txtTag;
  eng::ui::Text* _thisText = nullptr;
  int listenerId_ = 0;
};

// Keeps its label on the current language's font.
class LocalizedFontText : public eng::Component {
 public:
  void Apply();
  // The font family asked for last (the language list's entry for the language).
  const std::string& font() const { return font_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  eng::ui::Text* _thisText = nullptr;
  std::string font_;
  int listenerId_ = 0;
};

// Setting localized text on labels, or on the label of an object (nothing without one).
class LabelText {
 public:
  // Only for a label with a LocalizedText: sets its tag and applies it.
  static void SetTag(eng::ui::Text* label, const std::string& tag);
  static void SetLocalizedTextByTag(eng::ui::Text* label, const std::string& tag);
  static void SetLocalizedTextByTag(eng::ui::Text* label, const std::string& tag,
                                    const std::vector<SpecialTagReplacer>& replacers);
  static void SetText(eng::ui::Text* label, const std::string& text);

  static void SetTag(eng::Object* o, const std::string& tag);
  static void SetLocalizedTextByTag(eng::Object* o, const std::string& tag);
  static void SetLocalizedTextByTag(eng::Object* o, const std::string& tag,
                                    const std::vector<SpecialTagReplacer>& replacers);
  static void SetText(eng::Object* o, const std::string& text);
};

}  // namespace tf
