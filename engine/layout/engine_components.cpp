/*
 * Fills the component registry that layout files are checked against, pairing each class with the
 * name a layout writes under "class". It has to run before layouts are parsed, since the parser
 * looks types up by these names.
 */
#include "engine/layout/properties.h"
#include "engine/render/animator.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace eng {

// The list of the engine's layout components; each declares its properties next to its class.
// Bases come before the classes that inherit their properties.
void RegisterEngineComponents() {
  using namespace ui;
  // The parser fetches this entry for a node's "rect" key and throws if it is missing; listing it
  // as a component is refused.
  RegisterComponent<RectTransform>("RectTransform");
  RegisterComponent<Graphic>("Graphic");
  // Qualified because the engine has its own eng::Image for pixel data, which a bare name could
  // clash with.
  RegisterComponent<ui::Image>("Image");
  RegisterComponent<Text>("Text");
  RegisterComponent<Selectable>("Selectable");
  RegisterComponent<Button>("Button");
  RegisterComponent<ToggleGroup>("ToggleGroup");
  RegisterComponent<Toggle>("Toggle");
  RegisterComponent<InputField>("InputField");
  RegisterComponent<ScrollRect>("ScrollRect");
  RegisterComponent<LayoutElement>("LayoutElement");
  RegisterComponent<LayoutGroup>("LayoutGroup");
  RegisterComponent<LinearLayoutGroup>("LinearLayoutGroup");
  RegisterComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  RegisterComponent<VerticalLayoutGroup>("VerticalLayoutGroup");
  RegisterComponent<GridLayoutGroup>("GridLayoutGroup");
  RegisterComponent<ContentSizeFitter>("ContentSizeFitter");
  RegisterComponent<Canvas>("Canvas");
  RegisterComponent<CanvasGroup>("CanvasGroup");
  RegisterComponent<RectMask2D>("RectMask2D");
  RegisterComponent<SafeArea>("SafeArea");
  RegisterComponent<Animator>("Animator");
}

}  // namespace eng
