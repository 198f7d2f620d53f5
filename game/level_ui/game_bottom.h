#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/image.h"
#include "game/board/board_events.h"
#include "game/level_ui/level_ui_events.h"
#include "game/level_ui/shop_item_wrap.h"
#include "game/persistence/game_data.h"

namespace eng::ui {
class Button;
class Image;
class Text;
}  // namespace eng::ui

namespace tf {

class Board;

// The bar under the board: four boosters and the settings button.
class GameBottom : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<GameBottom>& b);
  Board* board = nullptr;
  // Each button has a child "Image" (grows while armed) and a count text under "Image/NumberBG".
  std::array<eng::ui::Button*, 4> boosterButtons{};
  std::vector<BoosterData>* boosterData = nullptr;  // the game data's list, shared
  static constexpr std::array<BoostType, 4> types{BoostType::Bomb, BoostType::MissileH, BoostType::MissileV,
                                                  BoostType::Hammer};
  // Picture names under "Textures/Boost/", in button order.
  static constexpr std::array<const char*, 4> pictureNames{"3", "1", "2", "6"};
  bool boostReady = true;
  eng::ui::Button* currentSelectBoosterButton = nullptr;

  // Bound to the booster buttons with their index 0 to 3 (and to the keys 1 to 4).
  void UseBooster(int index);
  // Takes an armed booster back unspent; false when none was armed.
  bool CancelBooster();
  // Bound to the settings button.
  void ShowSetting();
  void UseBooster0() { UseBooster(0); }
  void UseBooster1() { UseBooster(1); }
  void UseBooster2() { UseBooster(2); }
  void UseBooster3() { UseBooster(3); }
  void ShowCounts();
  // The count shown on button i ("" when it has no count text).
  std::string CountText(int index) const;
  static const char* PictureName(BoostType t);
  static const char* BoostName(BoostType t);

  void OnAddShopItem(EventParam);

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  BoosterData* Record(BoostType t) const;
  void Grow(eng::ui::Button* b, float to);
  void Applied(BoostType kind);
};

}  // namespace tf
