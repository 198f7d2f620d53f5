/*
 * Builds the yes/no dialog in code and registers that builder under a template path.
 * BuildYesNoDialog creates the tree from the root down, with a dimming layer first and the panel
 * after it, and uses MakeButton and Label for the two buttons. The root stays inactive until the
 * message text, both buttons and the OK label are stored in the dialog's fields, and activating it
 * is the last step.
 */
#include "game/scenes/toolkit_templates.h"

#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "game/toolkit/dialog/yes_no_dialog.h"
#include "game/toolkit/localization/localization_manager.h"
#include "game/toolkit/localization/localized_text.h"

namespace tf {
namespace {

using namespace eng;
using namespace eng::ui;

Text* Label(Object* parent, const char* name, int size, Color color) {
  Object* o = Object::Create(name, parent);
  RectOf(o)->Stretch(20, 10, 20, 10);
  auto* t = o->AddComponent<Text>();
  t->fontSize = size;
  t->alignment = TextAnchor::MiddleCenter;
  t->SetColor(color);
  return t;
}

// Places the button at the parent's bottom centre, from 50 to 180 units above the edge, so two
// buttons on one panel coincide until the caller moves one. `label` may be null; otherwise it
// receives the text object for later changes.
Button* MakeButton(Object* parent, const char* name, Color color, const char* text, Text** label) {
  Object* o = Object::Create(name, parent);
  auto* rt = RectOf(o);
  rt->anchorMin = rt->anchorMax = {0.5f, 0.f};
  rt->pivot = {0.5f, 0.f};
  rt->sizeDelta = {340, 130};
  rt->anchoredPosition = {0, 50};
  o->AddComponent<ui::Image>()->SetColor(color);
  auto* b = o->AddComponent<Button>();
  b->pressedScale = 0.95f;
  Text* t = Label(o, "Text", 52, Color::White());
  t->SetText(text);
  if (label) *label = t;
  return b;
}

Object* BuildYesNoDialog(Object* parent) {
  Object* root = Object::Create("YesNoDialog", parent);
  // Fields are set before the dialog first wakes, as a loaded template's would be.
  root->SetActive(false);
  root->AddComponent<Canvas>();
  RectOf(root);
  Object* dim = Object::Create("Dim", root);
  RectOf(dim)->Stretch();
  dim->AddComponent<ui::Image>()->SetColor(Color::FromRGBA8(0, 0, 0, 150));  // takes presses meant for what is under it

  Object* panel = Object::Create("Panel", root);
  auto* prt = RectOf(panel);
  prt->sizeDelta = {900, 620};
  panel->AddComponent<ui::Image>()->SetColor(Color::FromRGBA8(250, 244, 230));
  Object* msg = Object::Create("Message", panel);
  RectOf(msg)->Stretch(50, 200, 50, 50);
  auto* text = msg->AddComponent<Text>();
  text->fontSize = 50;
  text->alignment = TextAnchor::MiddleCenter;
  text->SetColor(Color::FromRGBA8(70, 50, 40));

  auto* d = root->AddComponent<YesNoDialog>();
  d->_text = text;
  // OK's label may be replaced per question, so it is only filled once here; Cancel follows the language.
  const std::string ok = LocalizationManager::GetTextByTag("ok");
  d->_btnOk = MakeButton(panel, "Ok", Color::FromRGBA8(90, 170, 90), ok.c_str(), &d->_okText);
  Text* cancel = nullptr;
  d->_btnCancel = MakeButton(panel, "Cancel", Color::FromRGBA8(200, 110, 90), "", &cancel);
  cancel->gameObject()->AddComponent<tf::LocalizedText>("cancel");
  // Cancel moves left while OK stays at x 0, and the dialog gets 200 as the OK position to use
  // beside Cancel. At -200 and 200 the 340-wide buttons span -370 to -30 and 30 to 370, inside the
  // 900-wide panel.
  RectOf(d->_btnCancel->gameObject())->anchoredPosition.x = -200;
  d->_existCancelOkX = 200;
  root->SetActive(true);
  return root;
}

}  // namespace

void RegisterToolkitTemplates(Resources& resources) {
  resources.RegisterTemplate("Dialogs/YesNoDialog", BuildYesNoDialog);
}

}  // namespace tf
