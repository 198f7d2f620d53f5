/*
 * Fills the scene with a main camera and the home layout, or, when the layout cannot be made, with
 * a plain canvas that shows the error text.
 */
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/app/app_starter.h"
#include "game/core/ldebug.h"
#include "game/home/home.h"

namespace tf::home {

void BuildHomeScene(eng::Scene& scene) {
  // True means the scene has been dealt with there, and neither camera nor layout is added.
  if (AppStarter::StartIn(scene)) return;
  eng::Object* camObj = eng::Object::CreateIn(&scene, "Main Camera");
  auto* cam = camObj->AddComponent<eng::Camera>();
  cam->isMain = true;
  cam->backgroundColor = eng::Color::FromRGBA8(28, 44, 52);
  camObj->localPosition = {0, 0, -10};
  eng::Resources* res = eng::TryRes();
  std::string error;
  // No resource system counts as a failed layout: `canvas` stays null and the branch below runs,
  // with `error` still empty.
  eng::Object* canvas = res ? res->Instantiate(kHomeLayout, nullptr, &error) : nullptr;
  if (!canvas) {
    LDebug::LogError("Home", std::string("the home screen \"") + kHomeLayout + "\" could not be made: " + error);
    // Said on the screen too, rather than an empty window.
    eng::Object* o = eng::Object::CreateIn(&scene, kMainCanvasName);
    o->AddComponent<eng::ui::Canvas>();
    eng::Object* label = eng::Object::Create("Error", o);
    eng::ui::RectOf(label)->Stretch(60, 60, 60, 60);
    auto* text = label->AddComponent<eng::ui::Text>();
    text->SetText("The home screen could not be loaded (" + error + "). Reinstalling the game should mend it.");
    text->fontSize = 40;
    text->alignment = eng::ui::TextAnchor::MiddleCenter;
    return;
  }
  // Same root name as in the error branch, so a lookup by kMainCanvasName finds either one.
  canvas->SetName(kMainCanvasName);
}

}  // namespace tf::home
