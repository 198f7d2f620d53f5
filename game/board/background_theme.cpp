#include "game/board/background_theme.h"

#include <algorithm>
#include <cmath>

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

void BackGroundTheme::FitToView(eng::Vec2 view) {
  view_ = view;
  ShowBackground(Folder(CurrentTheme()));
}

bool BackGroundTheme::ShowBackground(const std::string& dir) {
  const std::string path = dir + "BG";
  eng::Resources* res = eng::TryRes();
  if (!res || res->FindFile(path, {".png"}).empty()) return false;
  auto* own = GetComponent<eng::SpriteRenderer>();
  if (!own) own = object()->AddComponent<eng::SpriteRenderer>();
  if (!pictureSize_ && own->size) pictureSize_ = own->size;
  eng::TexturePtr whole = res->LoadTexture(path);  // its size; decoded only if drawn
  if (!whole) return false;
  if (!pictureSize_ || view_.x <= 0 || view_.y <= 0 || pictureSize_->x == 0 || pictureSize_->y == 0) {
    own->sprite = eng::Sprite::FromTexture(std::move(whole), 0.5f, 0.5f);
    return true;
  }
  // The middle part the view sees, a fifth of the view wider on every side, in whole texels;
  // drawn at the same scale and place, it looks just as the whole picture did.
  constexpr float kMargin = 1.4f;
  const int w = whole->width(), h = whole->height();
  auto span = [](float seen, float drawn, int texels) {
    return std::min(texels, (int)std::ceil(texels * seen * kMargin / std::fabs(drawn)) + 2);
  };
  const int cw = span(view_.x, pictureSize_->x, w), ch = span(view_.y, pictureSize_->y, h);
  const int x0 = (w - cw) / 2, y0 = (h - ch) / 2;
  eng::TexturePtr part = res->LoadTexturePart(path, eng::RectI{x0, y0, cw, ch});
  if (!part) return false;
  // The pivot stays on the whole picture's middle (rows run top to bottom, the pivot from the
  // bottom).
  own->sprite = eng::Sprite::FromTexture(std::move(part), (w * 0.5f - x0) / cw, ((y0 + ch) - h * 0.5f) / ch);
  own->size = eng::Vec2{pictureSize_->x * cw / w, pictureSize_->y * ch / h};
  return true;
}

void BackGroundTheme::UpdateTheme() {
  const std::string dir = Folder(CurrentTheme());
  if (!ShowBackground(dir)) return;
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
