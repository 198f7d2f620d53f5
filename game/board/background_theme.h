#pragma once
#include <string>

#include "engine/core/object.h"
#include "game/board/board_events.h"

namespace eng {
class SpriteRenderer;
}

namespace tf {

// The level background in the player's background theme: its own picture, the cover, the
// strip along the top and the four frame corners. A part whose picture the theme lacks is
// hidden; a theme without "BG" changes nothing at all.
class BackGroundTheme : public eng::Component {
 public:
  eng::Object* Leaf = nullptr;    // children "LeftTop", "LeftBottom", "RightTop", "RightBottom"
  eng::Object* Cover = nullptr;
  eng::Object* Center = nullptr;

  void UpdateTheme();
  // The theme drawn: the player's `themeBGIndex` unless pinned (tests, the gallery).
  static int CurrentTheme();
  static void Override(int theme) { override_ = theme; }  // 0 follows the player again
  static std::string Folder(int theme) { return "Textures/GameBG/Theme_" + std::to_string(theme) + "/"; }

  void OnBgThemeChanged(EventParam) { UpdateTheme(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override { UpdateTheme(); }

 private:
  EventSubscriptions bus_;
  static inline int override_ = 0;
};

}  // namespace tf
