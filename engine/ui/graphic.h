#pragma once
#include <vector>

#include "engine/render/fadable.h"
#include "engine/render/graphics.h"
#include "engine/ui/rect_transform.h"

namespace eng::ui {

// Triangles of one graphic in its rectangle's local units (y up).
struct UiMesh {
  std::vector<Vertex> vertices;
  std::vector<int> indices;
  void Clear() { vertices.clear(); indices.clear(); }
  // A quad from two corners with uvs (u0, v0) at the lower-left and (u1, v1) at the upper-right.
  void AddQuad(Vec2 min, Vec2 max, Color c, Vec2 uvMin = {0, 1}, Vec2 uvMax = {1, 0});
  void AddTriangle(Vertex a, Vertex b, Vertex c);
  // Covered area (for tests and checks).
  float Area() const;
};

// Something an interface rectangle draws: a colour, optional texture and a hit area.
class Graphic : public Component, public Fadable {
 public:
  static void Describe(ClassBuilder<Graphic>& b);
  Color color() const override { return color_; }
  void SetColor(Color c) override { color_ = c; }
  float alpha() const override { return color_.a; }
  void SetAlpha(float a) override { color_.a = a; }
  // Multiplies the colour when drawn; controls show their pressed or disabled look with it.
  Color tint() const { return tint_; }
  void SetTint(Color c) { tint_ = c; }
  // Takes pointer presses (and hides whatever is under it from the pointer).
  bool raycastTarget = true;

  RectTransform* rectTransform() const { return RectOf(gameObject()); }
  // Builds the triangles; the texture may be null (solid colour).
  virtual void Populate(UiMesh& mesh) = 0;
  virtual const Texture* texture() const { return nullptr; }
  // A hit inside the rectangle (local units).
  virtual bool HitTest(Vec2 local) const { return rectTransform()->rect().Contains(local); }

 protected:
  Color color_ = Color::White();
  Color tint_ = Color::White();
};

}  // namespace eng::ui
