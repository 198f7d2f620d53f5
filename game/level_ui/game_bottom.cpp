#include "game/level_ui/game_bottom.h"

#include "engine/core/engine.h"
#include "engine/core/keys.h"
#include "engine/layout/properties.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/widgets.h"
#include "game/board/board.h"
#include "game/level_ui/level_services.h"
#include "game/persistence/game_data_manager.h"

namespace tf {

using eng::Object;

const char* GameBottom::PictureName(BoostType t) {
  for (size_t i = 0; i < types.size(); ++i)
    if (types[i] == t) return pictureNames[i];
  return nullptr;
}

const char* GameBottom::BoostName(BoostType t) {
  switch (t) {
    case BoostType::Bomb: return "Bomb";
    case BoostType::MissileH: return "MissileH";
    case BoostType::MissileV: return "MissileV";
    case BoostType::Hammer: return "Hammer";
    default: return "None";
  }
}

void GameBottom::Start() {
  if (!board) board = Object::FindObjectOfType<Board>();
  GameDataManager* g = GameDataManager::Instance();
  if (!g) return;
  // A save without boosters (a new player, or a file written before the list was made, which
  // reads back empty) gets the four at 0, and is saved.
  g->EnsureBoosterData();
  boosterData = &g->gameData.boosterData;
  ShowCounts();
}

void GameBottom::OnEnable() { EventManager::On(events::kAddShopItem, this, &GameBottom::OnAddShopItem); }
void GameBottom::OnDisable() { EventManager::Off(events::kAddShopItem, this, &GameBottom::OnAddShopItem); }
void GameBottom::OnAddShopItem(EventParam) { ShowCounts(); }

BoosterData* GameBottom::Record(BoostType t) const {
  if (!boosterData) return nullptr;
  for (BoosterData& b : *boosterData)
    if (b.type == t) return &b;
  return nullptr;
}

static eng::ui::Text* CountLabel(eng::ui::Button* b) {
  if (!b) return nullptr;
  Object* n = b->gameObject()->Find("Image/NumberBG");
  if (!n) return nullptr;
  if (auto* t = n->GetComponentInChildren<eng::ui::Text>()) return t;
  return nullptr;
}

void GameBottom::ShowCounts() {
  for (size_t i = 0; i < types.size(); ++i)
    if (const BoosterData* r = Record(types[i]))
      if (eng::ui::Text* t = CountLabel(boosterButtons[i])) t->SetText(std::to_string(r->count));
}

std::string GameBottom::CountText(int index) const {
  if (index < 0 || index >= (int)boosterButtons.size()) return "";
  eng::ui::Text* t = CountLabel(boosterButtons[index]);
  return t ? t->text() : "";
}

void GameBottom::Grow(eng::ui::Button* b, float to) {
  if (!b) return;
  if (Object* img = b->gameObject()->Find("Image")) {
    eng::KillTarget(img);
    eng::DoScale(img, {to, to, 1}, 0.4f).SetEase(eng::Ease::OutBounce);
  }
}

void GameBottom::UseBooster(int index) {
  if (index < 0 || index >= (int)types.size()) return;
  const BoostType kind = types[index];
  if (!boostReady) {
    // Armed: a tap on any booster only takes the armed one back, and nothing is spent.
    if (board && board->IsBoosterMode()) {
      board->SetBoosterMode(false, BoostType::None);
      Grow(currentSelectBoosterButton, 1.f);
      currentSelectBoosterButton = nullptr;
      boostReady = true;
    }
    return;
  }
  boostReady = false;
  BoosterData* r = Record(kind);
  if (!r || r->count <= 0) {
    boostReady = true;
    ShopItemWrap w{ShopItemType::Booster, kind, 1};
    EventManager::Emit(events::kBuyBooster, &w);
    return;
  }
  currentSelectBoosterButton = boosterButtons[index];
  Grow(currentSelectBoosterButton, 1.3f);
  if (!board) {
    boostReady = true;
    return;
  }
  eng::Handle<GameBottom> self(this);
  board->SetBoosterMode(true, kind, [self, kind] {
    if (self) self->Applied(kind);
  });
}

void GameBottom::Applied(BoostType kind) {
  if (BoosterData* r = Record(kind)) r->count -= 1;
  ShowCounts();
  if (GameDataManager* g = GameDataManager::Instance()) g->SaveData();
  Grow(currentSelectBoosterButton, 1.f);
  currentSelectBoosterButton = nullptr;
  boostReady = true;
  EventManager::Emit(events::kUseBooster);
  level_services::PowerupUse(BoostName(kind));
}

void GameBottom::ShowSetting() { EventManager::Emit(events::kSettingMenu); }

void GameBottom::Update() {
  auto& in = eng::Engine::Get().input();
  namespace k = eng::keys;
  const int keys[4][2] = {{k::Num1, k::KeypadNum1}, {k::Num2, k::KeypadNum1 + 1}, {k::Num3, k::KeypadNum1 + 2},
                          {k::Num4, k::KeypadNum1 + 3}};
  for (int i = 0; i < 4; ++i)
    if (in.GetKeyDown(keys[i][0]) || in.GetKeyDown(keys[i][1])) {
      // Keys act only where a tap on the button could: not under a dialog.
      if (eng::ui::Button* b = boosterButtons[i]; b && !b->gameObject()->activeInHierarchy()) continue;
      if (board && !board->ready && boostReady) continue;
      UseBooster(i);
    }
}

void GameBottom::Describe(eng::ClassBuilder<GameBottom>& b) {
  b.Field("boosterButtons", &GameBottom::boosterButtons)
      .Handler("UseBooster0", &GameBottom::UseBooster0)
      .Handler("UseBooster1", &GameBottom::UseBooster1)
      .Handler("UseBooster2", &GameBottom::UseBooster2)
      .Handler("UseBooster3", &GameBottom::UseBooster3)
      .Handler("ShowSetting", &GameBottom::ShowSetting);
}

// ---------------------------------------------------------------- AddItemTips

void AddItemTips::Describe(eng::ClassBuilder<AddItemTips>& b) {
  b.Field("image", &AddItemTips::image)
      .Field("label", &AddItemTips::label)
      .Field("CoinImage", &AddItemTips::CoinImage)
      .Field("CatCoinImage", &AddItemTips::CatCoinImage)
      .Field("LifeImage", &AddItemTips::LifeImage);
}

void AddItemTips::SetContent(const ShopItemWrap& item) {
  content = item;
  eng::SpritePtr picture;
  switch (item.shopItemType) {
    case ShopItemType::Booster: {
      const char* name = GameBottom::PictureName(item.boosterType);
      eng::Resources* res = eng::TryRes();
      if (name && res && !res->FindFile(std::string("Textures/Boost/") + name, {".png"}).empty())
        picture = res->LoadSprite(std::string("Textures/Boost/") + name);
      if (!picture) return;  // no picture: the template's picture and text stay
      break;
    }
    case ShopItemType::Coin: picture = CoinImage; break;
    case ShopItemType::Health: picture = LifeImage; break;
    case ShopItemType::CatCoin: picture = CatCoinImage; break;
  }
  if (image && picture) image->sprite = picture;
  if (label) label->SetText("+ " + std::to_string(item.count));
}

void AddItemTips::Start() {
  auto s = eng::NewTweenSequence(object());
  s.Append(eng::DoLocalMoveY(object(), 300, 2.f));
  if (image) s.Append(eng::DoFade(image, 0.f, 1.f));
  if (label) {
    if (image) s.Join(eng::DoFade(label, 0.f, 1.f));
    else s.Append(eng::DoFade(label, 0.f, 1.f));
  }
  eng::Handle<Object> self(object());
  s.AppendCallback([self] {
    if (self) Object::Destroy(self.get());
  });
}

}  // namespace tf
