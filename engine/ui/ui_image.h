#pragma once
#include "engine/ui/graphic.h"

namespace eng::ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// Fill origins per method.
enum class OriginHorizontal { Left = 0, Right = 1 };
enum class OriginVertical { Bottom = 0, Top = 1 };
enum class Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
enum class Origin180 { Bottom = 0, Left = 1, Top = 2, Right = 3 };
enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

// A sprite (or a solid colour without one) stretched over its rectangle, nine-sliced by the
// sprite's borders, or partly filled (progress bars, timers).
class Image : public Graphic, public SpriteFrameTarget {
 public:
  static void Describe(ClassBuilder<Image>& b);
  SpritePtr sprite;
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;
  bool fillCenter = true;  // sliced: draw the middle part
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;      // one of the Origin* values of the method
  bool fillClockwise = true;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float f) { fillAmount_ = f < 0 ? 0 : f > 1 ? 1 : f; }
  void SetSprite(SpritePtr s) { sprite = std::move(s); }
  void SetFrameSprite(SpritePtr s) override { sprite = std::move(s); }
  // Sizes the rectangle to the sprite's pixels (one canvas unit per pixel at 100 per unit).
  void SetNativeSize();

  void Populate(UiMesh& mesh) override;
  const Texture* texture() const override { return sprite ? sprite->texture.get() : nullptr; }

 private:
  float fillAmount_ = 1;
};

// The triangles of a filled image over `r` (uvs from uvRect: min at the lower-left), for any
// method; exposed for tests and other graphics.
void BuildFilled(UiMesh& mesh, const Rect& r, const Rect& uvRect, Color c, FillMethod method, int origin,
                 bool clockwise, float amount);

}  // namespace eng::ui
