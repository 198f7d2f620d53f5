#include "engine/layout/layout_check.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "engine/layout/layout.h"
#include "engine/resources/resources.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/widgets.h"

namespace eng::layout {
namespace {

std::string Where(const std::string& file, Object* root, Object* o) {
  std::string p = PathFrom(root, o);
  return file + ": " + (p.empty() ? "(root)" : p) + ": ";
}

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

// How far inside a framed panel its controls keep, in canvas units: the rim and a little air.
constexpr float kPanelRim = 12;

struct Piece {
  Object* object;
  ui::Rect screen;
};

// Texts with something to show and controls, in the subtree of `o` (active parts only).
void Pieces(Object* o, std::vector<Piece>& out) {
  if (!o->activeInHierarchy()) return;
  auto* text = o->GetComponent<ui::Text>();
  bool counts = (text && text->enabled() && !ui::StripRichText(text->text()).empty()) || o->GetComponent<ui::Selectable>();
  if (counts) out.push_back({o, ui::RectOf(o)->ScreenRect()});
  for (auto& ch : o->children()) Pieces(ch.get(), out);
}

float OverlapArea(const ui::Rect& a, const ui::Rect& b) {
  float w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
  float h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
  return w > 0 && h > 0 ? w * h : 0;
}

void CheckTexts(Object* root, Object* o, const std::string& file, std::vector<std::string>& out) {
  if (!o->activeInHierarchy()) return;
  if (auto* t = o->GetComponent<ui::Text>(); t && t->enabled() && !t->resizeTextForBestFit) {
    const std::string plain = ui::StripRichText(t->text());
    const ui::Rect r = ui::RectOf(o)->rect();
    if (!plain.empty()) {
      // One canvas unit of slack: rounding of glyph metrics is not an overflow.
      const float w = t->preferredWidth(), h = t->preferredHeight();
      if (t->horizontalOverflow == ui::HorizontalWrapMode::Overflow && w > r.width + 1)
        out.push_back(Where(file, root, o) + "text \"" + plain + "\" is " + Num(w) + " wide in a rectangle " +
                      Num(r.width) + " wide");
      if (h > r.height + 1)
        out.push_back(Where(file, root, o) + "text \"" + plain + "\" is " + Num(h) + " high in a rectangle " +
                      Num(r.height) + " high" +
                      (t->verticalOverflow == ui::VerticalWrapMode::Truncate ? " (lines are cut)" : ""));
    }
  }
  for (auto& ch : o->children()) CheckTexts(root, ch.get(), file, out);
}

void CheckSiblings(Object* root, Object* o, const std::string& file, const std::set<std::string>& mayOverlap,
                   std::vector<std::string>& out) {
  if (!o->activeInHierarchy()) return;
  std::vector<std::pair<Object*, std::vector<Piece>>> kids;
  for (auto& ch : o->children()) {
    if (!ch->activeInHierarchy() || mayOverlap.count(PathFrom(root, ch.get()))) continue;
    std::vector<Piece> p;
    Pieces(ch.get(), p);
    if (!p.empty()) kids.emplace_back(ch.get(), std::move(p));
  }
  // One finding per pair of siblings is enough to point at the place.
  auto report = [&](const std::vector<Piece>& as, const std::vector<Piece>& bs) {
    for (const Piece& a : as)
      for (const Piece& b : bs)
        if (OverlapArea(a.screen, b.screen) > 1) {
          out.push_back(Where(file, root, a.object) + "covers " + PathFrom(root, b.object) +
                        " (siblings' texts and controls must not overlap; mark one \"mayOverlap\" if meant)");
          return;
        }
  };
  for (size_t i = 0; i < kids.size(); ++i)
    for (size_t j = i + 1; j < kids.size(); ++j) report(kids[i].second, kids[j].second);
  for (auto& ch : o->children()) CheckSiblings(root, ch.get(), file, mayOverlap, out);
}

// The framed panel a control is drawn on: its nearest ancestor with a nine-sliced picture.
Object* PanelOf(Object* o) {
  for (Object* p = o->parent(); p; p = p->parent())
    if (auto* img = p->GetComponent<ui::Image>(); img && img->enabled() && img->type == ui::ImageType::Sliced)
      return p;
  return nullptr;
}

// A control on a panel stays clear of the panel's rim: one that only just reaches it, or
// hangs over it, reads as falling off the panel. A control wholly outside is the layout's
// choice (a ribbon, a tab); "mayOverlap" on the control or a node between it and the panel
// marks a corner button that is meant to sit on the edge.
void CheckPanelEdges(Object* root, Object* o, const std::string& file, const std::set<std::string>& mayOverlap,
                     std::vector<std::string>& out) {
  if (!o->activeInHierarchy()) return;
  if (o->GetComponent<ui::Selectable>())
    if (Object* panel = PanelOf(o)) {
      bool allowed = false;
      for (Object* p = o; p && p != panel && !allowed; p = p->parent()) allowed = mayOverlap.count(PathFrom(root, p)) > 0;
      const ui::Rect c = ui::RectOf(o)->ScreenRect(), r = ui::RectOf(panel)->ScreenRect();
      const float units = ui::RectOf(panel)->rect().width;
      const float rim = units > 0 ? kPanelRim * r.width / units : 0;
      const bool inside = c.xMin() >= r.xMin() + rim && c.xMax() <= r.xMax() - rim && c.yMin() >= r.yMin() + rim &&
                          c.yMax() <= r.yMax() - rim;
      if (!allowed && !inside && OverlapArea(c, r) > 0)
        out.push_back(Where(file, root, o) + "sits on the edge of " + PathFrom(root, panel) + " (keep it " +
                      Num(kPanelRim) + " units inside, or wholly outside)");
    }
  for (auto& ch : o->children()) CheckPanelEdges(root, ch.get(), file, mayOverlap, out);
}

}  // namespace

std::vector<std::string> CheckGeometry(Object* root, const std::string& file, const std::set<std::string>& mayOverlap) {
  std::vector<std::string> out;
  CheckTexts(root, root, file, out);
  CheckSiblings(root, root, file, mayOverlap, out);
  CheckPanelEdges(root, root, file, mayOverlap, out);
  return out;
}

std::string FindNestedCycle(Resources& res, const std::string& path) {
  std::vector<std::string> stack;
  std::function<std::string(const std::string&)> visit = [&](const std::string& p) -> std::string {
    if (std::find(stack.begin(), stack.end(), p) != stack.end()) {
      std::string chain;
      for (auto it = std::find(stack.begin(), stack.end(), p); it != stack.end(); ++it) chain += *it + " -> ";
      return chain + p;
    }
    auto t = res.HasTemplate(p) ? res.LoadLayout(p) : nullptr;
    if (!t) return "";
    stack.push_back(p);
    for (const auto& n : t->nested)
      if (std::string c = visit(n); !c.empty()) return c;
    stack.pop_back();
    return "";
  };
  return visit(path);
}

}  // namespace eng::layout
