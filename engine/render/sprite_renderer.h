#pragma once
#include <optional>

#include "engine/render/fadable.h"
#include "engine/render/image.h"
#include "engine/render/world.h"

namespace eng {

enum class SpriteDrawMode { Simple, Sliced };

// A sprite in the world, placed by its pivot at its object's position.
class SpriteRenderer : public WorldRenderer, public Fadable, public SpriteFrameTarget {
 public:
  SpriteRenderer() = default;
  explicit SpriteRenderer(SpritePtr s) : sprite(std::move(s)) {}

  SpritePtr sprite;
  Color tint = Color::White();
  bool flipX = false, flipY = false;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
  // Drawn size in world units instead of the sprite's own (Sliced keeps its borders unscaled).
  std::optional<Vec2> size;

  Color color() const override { return tint; }
  void SetColor(Color c) override { tint = c; }
  float alpha() const override { return tint.a; }
  void SetAlpha(float a) override { tint.a = a; }
  void SetFrameSprite(SpritePtr s) override { sprite = std::move(s); }
  // The size it is drawn at, in local units.
  Vec2 drawnSize() const;
  // Local-space rectangle (min corner and size) it covers, pivot included.
  void LocalBounds(Vec2& min, Vec2& sz) const;

  void Render(const RenderView& view) override;
};

// Appends the quad (or nine quads) of a sprite to vertex and index lists, in screen pixels.
// Shared by sprites, particles and anything else that draws sprite pictures in the world.
void BuildSpriteMesh(const Sprite* sprite, const Affine& world, const RenderView& view, Vec2 min, Vec2 size,
                     Color color, bool flipX, bool flipY, bool sliced, std::vector<Vertex>& verts,
                     std::vector<int>& idx);

}  // namespace eng
