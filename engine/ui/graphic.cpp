/*
 * Builds and measures the indexed triangle meshes that graphics fill, and registers the properties
 * shared by graphics.
 */
#include "engine/ui/graphic.h"
#include "engine/layout/properties.h"

#include <cmath>

namespace eng::ui {

void UiMesh::AddQuad(Vec2 mn, Vec2 mx, Color c, Vec2 uvMin, Vec2 uvMax) {
  int base = (int)vertices.size();
  vertices.push_back({mn.x, mn.y, c, uvMin.x, uvMin.y});
  vertices.push_back({mn.x, mx.y, c, uvMin.x, uvMax.y});
  vertices.push_back({mx.x, mx.y, c, uvMax.x, uvMax.y});
  vertices.push_back({mx.x, mn.y, c, uvMax.x, uvMin.y});
  // Two triangles share the diagonal from corner 0 to corner 2. Adding base lets several quads
  // live in one mesh.
  for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
}

void UiMesh::AddTriangle(Vertex a, Vertex b, Vertex c) {
  int base = (int)vertices.size();
  vertices.push_back(a);
  vertices.push_back(b);
  vertices.push_back(c);
  for (int i : {0, 1, 2}) indices.push_back(base + i);
}

float UiMesh::Area() const {
  float sum = 0;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Vertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]], &c = vertices[indices[i + 2]];
    // Half the absolute cross product, so winding does not matter. Overlapping triangles are
    // counted more than once.
    sum += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return sum;
}


void Graphic::Describe(ClassBuilder<Graphic>& b) {
  // Goes through SetColor, so an override of it also sees property changes.
  b.Accessor<Color>("color", PropKind::Color, [](Graphic& g, Color c) { g.SetColor(c); },
                    [](const Graphic& g) { return g.color(); })
      .Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace eng::ui
