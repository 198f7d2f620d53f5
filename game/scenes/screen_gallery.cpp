#include "game/scenes/screen_gallery.h"

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/layout/layout.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/app/scene_manager.h"
#include "game/scenes/game_entry.h"

namespace tf {

namespace {

// Makes the template once the basic scene's managers (language, jobs, dialogs) are up, then
// puts the sample data on it after every part of it has started, so what the parts do when
// they wake does not overwrite it.
class GalleryView : public eng::Component {
 public:
  explicit GalleryView(std::string path) : path_(std::move(path)) {}

 protected:
  void Update() override {
    if (made_ || (!BasicSceneUp() && ++waited_ < 10)) return;
    made_ = true;
    Make();
  }
  void LateUpdate() override {
    // The frame the template is made in its parts have not started yet; they start the next.
    if (!instance_ || sampled_ || ++framesSinceMade_ < 2) return;
    sampled_ = true;
    std::vector<std::string> errors;
    eng::layout::ApplySample(instance_.get(), sample_, path_ + eng::layout::kSampleExt, eng::Res(), errors);
    for (const auto& e : errors) eng::Log::Error("gallery: " + e);
  }

 private:
  static bool BasicSceneUp() {
    for (eng::Scene* s : eng::Engine::Get().scenes().loaded())
      if (s->name() == SceneManager::BasicSceneName) return true;
    return false;
  }
  void Make();
  std::string path_;
  eng::Handle<eng::Object> instance_;
  nlohmann::json sample_ = nlohmann::json::object();
  bool made_ = false, sampled_ = false;
  int waited_ = 0, framesSinceMade_ = 0;
};

void ShowError(eng::Object* parent, const std::string& message) {
  eng::Object* o = eng::Object::Create("Error", parent);
  eng::ui::RectOf(o)->Stretch(60, 60, 60, 60);
  auto* t = o->AddComponent<eng::ui::Text>();
  t->fontSize = 40;
  t->alignment = eng::ui::TextAnchor::MiddleCenter;
  t->SetColor(eng::Color::FromRGBA8(255, 120, 110));
  t->SetText(message);
}

void BuildGallery(eng::Scene&, const std::string& path) {
  // The normal start underneath: the basic scene's managers (language, dialogs, jobs) are there.
  AddAppStarter();
  eng::Object* root = eng::Object::Create("Gallery");
  root->AddComponent<eng::ui::Canvas>();
  eng::ui::RectOf(root);
  eng::Object* back = eng::Object::Create("Background", root);
  eng::ui::RectOf(back)->Stretch();
  auto* plain = back->AddComponent<eng::ui::Image>();
  plain->SetColor(eng::Color::FromRGBA8(70, 82, 100));
  plain->raycastTarget = false;

  root->AddComponent<GalleryView>(path);
}

void GalleryView::Make() {
  eng::Resources& res = eng::Res();
  std::string error;
  eng::Object* instance = res.Instantiate(path_, gameObject(), &error);
  if (!instance) {
    ShowError(gameObject(), "'" + path_ + "' cannot be shown:\n" + error);
    return;
  }
  instance_ = instance;
  const std::string file = path_ + eng::layout::kSampleExt;
  if (res.FindFile(path_, {eng::layout::kSampleExt}).empty()) return;
  try {
    sample_ = nlohmann::json::parse(res.LoadText(file).value_or("{}"), nullptr, true, true);
  } catch (const nlohmann::json::exception& ex) {
    eng::Log::Error("gallery: " + file + " is not valid JSON: " + ex.what());
    sampled_ = true;
  }
}

}  // namespace

void RegisterScreenGallery(eng::Engine& engine, const std::string& path) {
  engine.scenes().Register(kScreenGalleryScene, [path](eng::Scene& s) { BuildGallery(s, path); });
}

std::vector<std::string> ListScreens(const eng::Resources& res) { return res.ListLayouts(); }

}  // namespace tf
