#include "game/board/background_theme.h"

#include "engine/core/engine.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "game/persistence/game_data_manager.h"

namespace tf {

namespace {

eng::SpritePtr Load(const std::string& path, float px, float py) { return eng::OptionalSprite(path, px, py); }

// Shows the part with the picture, or hides it when there is none.
void Show(eng::Object* part, eng::SpritePtr sprite) {
  if (!part) return;
  if (!sprite) {
    part->SetActive(false);
    return;
  }
  auto* sr = part->GetComponent<eng::SpriteRenderer>();
  if (!sr) sr = part->AddComponent<eng::SpriteRenderer>();
  sr->sprite = std::move(sprite);
  part->SetActive(true);
}

}  // namespace

int BackGroundTheme::CurrentTheme() {
  if (override_ > 0) return override_;
  if (!eng::Engine::TryGet()) return 1;
  if (!GameDataManager::IsInited() && !eng::Object::FindObjectOfType<GameDataManager>()) return 1;
  GameDataManager* g = GameDataManager::Instance();
  return g && g->gameData.themeBGIndex > 0 ? g->gameData.themeBGIndex : 1;
}

void BackGroundTheme::OnEnable() { bus_.Subscribe(this, {{events::kBgThemeChanged, &BackGroundTheme::OnBgThemeChanged}}); }
void BackGroundTheme::OnDisable() { bus_.Unsubscribe(); }

void BackGroundTheme::UpdateTheme() {
  const std::string dir = Folder(CurrentTheme());
  eng::SpritePtr bg = Load(dir + "BG", 0.5f, 0.5f);
  if (!bg) return;
  auto* own = GetComponent<eng::SpriteRenderer>();
  if (!own) own = object()->AddComponent<eng::SpriteRenderer>();
  own->sprite = std::move(bg);
  Show(Cover, Load(dir + "Cover", 0.5f, 0.5f));
  Show(Center, Load(dir + "Center", 0.5f, 1.f));
  if (!Leaf) return;
  struct Corner { const char* child; const char* picture; float px, py; };
  const Corner corners[] = {{"LeftTop", "left_top", 0, 1},
                            {"LeftBottom", "left_bottom", 0, 0},
                            {"RightTop", "right_top", 1, 1},
                            {"RightBottom", "right_bottom", 1, 0}};
  for (const Corner& c : corners) Show(Leaf->Find(c.child), Load(dir + c.picture, c.px, c.py));
}

}  // namespace tf
