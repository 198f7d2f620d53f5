#pragma once
#include "engine/core/math.h"
#include "engine/render/image.h"

namespace eng {

// Something drawn with a colour that tweens and animation clips can fade or tint: sprites,
// lines, interface images and labels. Found on an object with GetComponent<Fadable>().
class Fadable {
 public:
  virtual ~Fadable() = default;
  virtual Color color() const = 0;
  virtual void SetColor(Color c) = 0;
  virtual float alpha() const { return color().a; }
  virtual void SetAlpha(float a) {
    Color c = color();
    c.a = a;
    SetColor(c);
  }
};

// Something that shows one sprite and lets sprite-frame animation swap it.
class SpriteFrameTarget {
 public:
  virtual ~SpriteFrameTarget() = default;
  virtual void SetFrameSprite(SpritePtr s) = 0;
};

}  // namespace eng
