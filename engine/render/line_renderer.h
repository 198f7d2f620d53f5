#pragma once
#include <deque>
#include <vector>

#include "engine/render/fadable.h"
#include "engine/render/world.h"

namespace eng {

// A polyline of a given width, its colour and width running from the first point to the last.
class LineRenderer : public WorldRenderer, public Fadable {
 public:
  bool useWorldSpace = true;  // else points are in the object's local space
  bool loop = false;          // joins the last point back to the first
  float startWidth = 0.1f, endWidth = 0.1f;  // world units
  Color startColor = Color::White(), endColor = Color::White();
  Color tint = Color::White();  // multiplies both; what fades and tints act on
  TexturePtr texture;  // optional: stretched along the line, its height across the width

  int positionCount() const { return (int)points_.size(); }
  void SetPositionCount(int n) { points_.resize(n < 0 ? 0 : n); }
  void SetPosition(int i, Vec3 p) {
    if (i >= 0 && i < (int)points_.size()) points_[i] = p;
  }
  Vec3 GetPosition(int i) const { return i >= 0 && i < (int)points_.size() ? points_[i] : Vec3{}; }
  void SetPositions(std::vector<Vec3> pts) { points_ = std::move(pts); }
  const std::vector<Vec3>& positions() const { return points_; }

  Color color() const override { return tint; }
  void SetColor(Color c) override { tint = c; }

  void Render(const RenderView& view) override;

 private:
  std::vector<Vec3> points_;
};

// A ribbon left behind a moving object: points older than `time` seconds (game time) fade
// out; the newest end is the start (startWidth, startColor).
class TrailRenderer : public WorldRenderer, public Fadable {
 public:
  float time = 0.3f;
  float startWidth = 0.2f, endWidth = 0.f;
  Color startColor = Color::White(), endColor = {1, 1, 1, 0};
  Color tint = Color::White();
  TexturePtr texture;  // optional, stretched from the head to the tail
  float minVertexDistance = 0.05f;
  bool emitting = true;  // off: no new points, the old ones still fade

  void Clear() { points_.clear(); }
  int positionCount() const { return (int)points_.size(); }
  Vec3 GetPosition(int i) const { return i >= 0 && i < (int)points_.size() ? points_[i].pos : Vec3{}; }

  Color color() const override { return tint; }
  void SetColor(Color c) override { tint = c; }

  void Render(const RenderView& view) override;

 protected:
  // A trail switched back on starts afresh rather than streaking from where it was.
  void OnEnable() override { Clear(); }
  void LateUpdate() override;

 private:
  struct Point {
    Vec3 pos;
    double time;
  };
  std::deque<Point> points_;
};

// A strip along screen points: half-widths in pixels and colours per point, mitred joins.
void BuildStrip(const std::vector<Vec2>& pts, const std::vector<float>& halfWidths, const std::vector<Color>& colors,
                bool loop, std::vector<Vertex>& verts, std::vector<int>& idx);

}  // namespace eng
