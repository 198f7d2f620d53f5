#pragma once
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/image.h"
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
  // The view's size in the background's units, once known: its picture is then cut to what
  // the view can show, with a margin, instead of being held whole (it is drawn far larger
  // than the screen).
  void FitToView(eng::Vec2 view);
  // The theme drawn: the player's `themeBGIndex` unless pinned (tests, the gallery).
  static int CurrentTheme();
  static void Override(int theme) { override_ = theme; }  // 0 follows the player again
  static std::string Folder(int theme) { return "Textures/GameBG/Theme_" + std::to_string(theme) + "/"; }
  // A frame corner: its child under Leaf, its picture, and the point of the picture it hangs from.
  struct Corner {
    const char* child;
    const char* picture;
    float pivotX, pivotY;
  };
  static constexpr Corner kCorners[] = {{"LeftTop", "left_top", 0, 1},
                                        {"LeftBottom", "left_bottom", 0, 0},
                                        {"RightTop", "right_top", 1, 1},
                                        {"RightBottom", "right_bottom", 1, 0}};
  // A corner's picture in the theme folder `dir`: its own, or else the top-left one mirrored
  // (a theme whose corners are mirror images ships that one alone); null when neither exists.
  // The sprite hangs from the corner's point either way.
  static eng::SpritePtr CornerSprite(const std::string& dir, const Corner& c, bool& flipX, bool& flipY);

  void OnBgThemeChanged(EventParam) { UpdateTheme(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override { UpdateTheme(); }

 private:
  // Shows the theme's picture from `dir`; false when the theme has none.
  bool ShowBackground(const std::string& dir);
  EventSubscriptions bus_;
  eng::Vec2 view_{0, 0};
  std::optional<eng::Vec2> pictureSize_;  // the whole picture's drawn size
  static inline int override_ = 0;
};

}  // namespace tf
