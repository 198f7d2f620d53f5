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
  const std::string file = res ? res->FindFile(path, {".png"}) : std::string();
  if (file.empty()) return false;
  auto* own = GetComponent<eng::SpriteRenderer>();
  if (!own) own = object()->AddComponent<eng::SpriteRenderer>();
  if (!pictureSize_ && own->size) pictureSize_ = own->size;
  if (!pictureSize_ || view_.x <= 0 || view_.y <= 0 || pictureSize_->x == 0 || pictureSize_->y == 0) {
    eng::TexturePtr whole = res->LoadTexture(path);
    if (!whole) return false;
    own->sprite = eng::Sprite::FromTexture(std::move(whole), 0.5f, 0.5f);
    return true;
  }
  // The size from the header alone: only the part is drawn, so no texture of the whole is made.
  int w = 0, h = 0;
  if (!eng::Image::ReadPngSize(file, w, h)) return false;
  // The middle part the view sees, a twentieth of the view wider on every side, in whole
  // texels; drawn at the same scale and place, it looks just as the whole picture did.
  constexpr float kMargin = 1.1f;
  auto span = [](float seen, float drawn, int texels) {
    return std::min(texels, (int)std::ceil(texels * seen * kMargin / std::fabs(drawn)) + 2);
  };
  const int cw = span(view_.x, pictureSize_->x, w), ch = span(view_.y, pictureSize_->y, h);
  const int x0 = (w - cw) / 2, y0 = (h - ch) / 2;
  eng::TexturePtr part = res->LoadTexturePart(path, eng::RectI{x0, y0, cw, ch});
  if (!part) return false;
  // The pivot stays on the whole picture's middle (rows run top to bottom, the pivot from the
  // bottom).
  // The whole picture shown until now (the scene's first) is not drawn again: its pixels would
  // only wait in the cache.
  if (own->sprite && own->sprite->texture && own->sprite->texture->file == file && own->sprite->texture->part.w == 0)
    own->sprite->texture->ReleasePixels();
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
  for (const Corner& c : kCorners) {
    eng::Object* part = Leaf->Find(c.child);
    bool flipX = false, flipY = false;
    Show(part, CornerSprite(dir, c, flipX, flipY));
    if (auto* sr = part ? part->GetComponent<eng::SpriteRenderer>() : nullptr) {
      sr->flipX = flipX;
      sr->flipY = flipY;
    }
  }
}

eng::SpritePtr BackGroundTheme::CornerSprite(const std::string& dir, const Corner& c, bool& flipX, bool& flipY) {
  flipX = flipY = false;
  if (eng::SpritePtr own = Load(dir + c.picture, c.pivotX, c.pivotY)) return own;
  // Mirrored about the corner's point, the top-left picture hangs from its own top-left.
  flipX = c.pivotX > 0.5f;
  flipY = c.pivotY < 0.5f;
  return Load(dir + "left_top", 0, 1);
}

}  // namespace tf
