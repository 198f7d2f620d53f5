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
#include "game/meta/sample_player.h"
#include "game/scenes/game_entry.h"

namespace tf {

namespace {

// Makes the template once the basic scene's managers (language, jobs, dialogs) are up, then
// puts the sample data on it after every part of it has started, so what the parts do when
// they wake does not overwrite it.
class GalleryView : public eng::Component {
 public:
  GalleryView(std::string path, bool samplePlayer) : path_(std::move(path)), samplePlayer_(samplePlayer) {}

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
  bool samplePlayer_;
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

void BuildGallery(eng::Scene&, const std::string& path, bool samplePlayer) {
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

  root->AddComponent<GalleryView>(path, samplePlayer);
}

void GalleryView::Make() {
  eng::Resources& res = eng::Res();
  const std::string file = path_ + eng::layout::kSampleExt;
  if (!res.FindFile(path_, {eng::layout::kSampleExt}).empty()) {
    try {
      sample_ = nlohmann::json::parse(res.LoadText(file).value_or("{}"), nullptr, true, true);
    } catch (const nlohmann::json::exception& ex) {
      eng::Log::Error("gallery: " + file + " is not valid JSON: " + ex.what());
      sampled_ = true;
    }
  }
  // The sample's player first, so the template's parts show its balances when they wake. A
  // sample made for its own player does not belong over the player's real values at all.
  if (sample_.is_object()) {
    std::vector<std::string> errors;
    for (auto& [key, value] : sample_.items())
      if (eng::layout::IsSampleSetting(key) && key != "@player")
        errors.push_back(file + ": unknown setting '" + key + "' (there is @player)");
    if (sample_.contains("@player")) {
      if (samplePlayer_) ApplySamplePlayer(sample_["@player"], file, errors);
      else sampled_ = true;
    }
    for (const auto& e : errors) eng::Log::Error("gallery: " + e);
  }
  std::string error;
  eng::Object* instance = res.Instantiate(path_, gameObject(), &error);
  if (!instance) {
    ShowError(gameObject(), "'" + path_ + "' cannot be shown:\n" + error);
    return;
  }
  instance_ = instance;
}

}  // namespace

void RegisterScreenGallery(eng::Engine& engine, const std::string& path, bool samplePlayer) {
  engine.scenes().Register(kScreenGalleryScene,
                           [path, samplePlayer](eng::Scene& s) { BuildGallery(s, path, samplePlayer); });
}

std::vector<std::string> ListScreens(const eng::Resources& res) { return res.ListLayouts(); }

}  // namespace tf
