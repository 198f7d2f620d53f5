/*
 * Runs the booster bar: a tap or number key arms a booster, and the board reports back once it has
 * been used. Only that report, handled in Applied, lowers the count and saves; cancelling costs
 * nothing. boostReady is false while a booster is armed, and currentSelectBoosterButton is the
 * button enlarged for it. Counts live in the shared game data, which Start hooks up and ShowCounts
 * copies to the labels.
 */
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
  // `types` and pictureNames run in parallel, so their order must match: Hammer is entry 3 and
  // gives "6". A type outside the bar gives null.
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
  // Points at the list itself, not at its entries, so it stays good when the list grows. Record
  // searches afresh on each call for the same reason.
  boosterData = &g->gameData.boosterData;
  ShowCounts();
}

void GameBottom::OnEnable() { EventManager::On(events::kAddShopItem, this, &GameBottom::OnAddShopItem); }
void GameBottom::OnDisable() { EventManager::Off(events::kAddShopItem, this, &GameBottom::OnAddShopItem); }
void GameBottom::OnAddShopItem(EventParam) { ShowCounts(); }

// Null before Start has found the game data, or when the list has no entry of this type.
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
    // Stops a scaling still under way, so that growing and shrinking do not both write the scale
    // after a quick arm and cancel.
    eng::KillTarget(img);
    eng::DoScale(img, {to, to, 1}, 0.4f).SetEase(eng::Ease::OutBounce);
  }
}

void GameBottom::UseBooster(int index) {
  if (index < 0 || index >= (int)types.size()) return;
  const BoostType kind = types[index];
  if (!boostReady) {
    // Armed: a tap on any booster only takes the armed one back, and nothing is spent.
    CancelBooster();
    return;
  }
  boostReady = false;
  BoosterData* r = Record(kind);
  if (!r || r->count <= 0) {
    // Nothing was armed, so the bar is ready again before the purchase is requested. The event
    // carries a pointer to the local `w`, which is valid only until this method returns.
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
  // The board may hold the callback longer than this bar lives; the handle then reads as null and
  // the report is dropped.
  eng::Handle<GameBottom> self(this);
  board->SetBoosterMode(true, kind, [self, kind] {
    if (self) self->Applied(kind);
  });
}

bool GameBottom::CancelBooster() {
  // Once the board has left booster mode there is nothing to take back, and the bar stays as it is
  // until Applied makes it ready.
  if (boostReady || !board || !board->IsBoosterMode()) return false;
  board->SetBoosterMode(false, BoostType::None);
  Grow(currentSelectBoosterButton, 1.f);
  currentSelectBoosterButton = nullptr;
  boostReady = true;
  return true;
}

// The one place in this class where a booster is spent: a count of 3 becomes 2, is shown, then
// saved. The bar is ready again before the event goes out, so a listener can already arm the next
// one.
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
  // The keypad entries count up from KeypadNum1, which relies on the keypad digits having
  // consecutive codes.
  const int keys[4][2] = {{k::Num1, k::KeypadNum1}, {k::Num2, k::KeypadNum1 + 1}, {k::Num3, k::KeypadNum1 + 2},
                          {k::Num4, k::KeypadNum1 + 3}};
  for (int i = 0; i < 4; ++i)
    if (in.GetKeyDown(keys[i][0]) || in.GetKeyDown(keys[i][1])) {
      // Keys act only where a tap on the button could: not under a dialog.
      if (eng::ui::Button* b = boosterButtons[i]; b && !b->gameObject()->activeInHierarchy()) continue;
      // A board that is not ready blocks arming only; with a booster armed, the key still gets
      // through to cancel it.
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

}  // namespace tf
