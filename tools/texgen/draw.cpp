/*
 * Helpers over cairo and Pango that build paths, fill them with colours or gradients, set centred
 * text and save the result as PNG. The shape builders leave a path on the context, which the
 * caller's fill or stroke then uses up; a fill asked to preserve it leaves it for an outline.
 * Picture creates the surface, passes its context to the callback, then writes and counts the
 * file. Colour and line width stay on a context until changed, so order matters within a callback,
 * but nothing carries over to the next picture.
 */
#include "draw.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace texgen {

namespace {
// Goes up once a file is in its final place. It is a plain int, so pictures have to be made one at
// a time.
int g_written = 0;
}

// Blends alpha too. t = 0 gives a and t = 1 gives b; t isn't clamped.
RGB Mix(RGB a, RGB b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// The target borrows c's alpha, so only the colour moves: a channel of 0.5 with t = 0.3 becomes
// 0.65.
RGB Lighter(RGB c, double t) { return Mix(c, {1, 1, 1, c.a}, t); }
RGB Darker(RGB c, double t) { return Mix(c, {0, 0, 0, c.a}, t); }

void Set(cairo_t* cr, RGB c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // A radius above half the shorter side would make the corner arcs cross; a 24 x 10 box asked for
  // 8 gets 5.
  r = std::min(r, std::min(w, h) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
  cairo_close_path(cr);
}

void Star(cairo_t* cr, double cx, double cy, double ro, double ri, int points, double rotDeg) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    // Outer and inner points alternate, 180 / points degrees apart: 36 for a five-pointed star.
    // Since y points down, a rotation of -90 puts the first tip at the top.
    double a = (rotDeg + i * 180.0 / points) * M_PI / 180;
    double r = i % 2 ? ri : ro;
    double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

void Polygon(cairo_t* cr, double cx, double cy, double r, int sides, double rotDeg) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < sides; ++i) {
    double a = (rotDeg + i * 360.0 / sides) * M_PI / 180;
    double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

// Beyond y0 and y1 the end colours carry on. The gradient stays as the source, so set a colour
// before stroking a preserved path.
void FillVertical(cairo_t* cr, double y0, double y1, RGB top, RGB bottom, bool preserve) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, p);
  if (preserve) cairo_fill_preserve(cr); else cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void FillRadial(cairo_t* cr, double cx, double cy, double r, RGB inner, RGB outer, bool preserve) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
  cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
  cairo_set_source(cr, p);
  if (preserve) cairo_fill_preserve(cr); else cairo_fill(cr);
  cairo_pattern_destroy(p);
}

static PangoLayout* MakeLayout(cairo_t* cr, const std::string& utf8, const TextStyle& st) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* fd = pango_font_description_from_string((st.family + " " + st.weight).c_str());
  // An absolute size is in device units, so the text doesn't depend on a screen resolution. The
  // caller must unref the returned layout.
  pango_font_description_set_absolute_size(fd, st.size * PANGO_SCALE);
  pango_layout_set_font_description(layout, fd);
  pango_font_description_free(fd);
  pango_layout_set_text(layout, utf8.c_str(), -1);
  return layout;
}

void TextSize(const std::string& utf8, const TextStyle& st, double& w, double& h) {
  // The one-pixel surface exists just to give Pango a context to measure with. The outline isn't
  // counted in the size.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  PangoLayout* layout = MakeLayout(cr, utf8, st);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  w = ink.width;
  h = ink.height;
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

void Text(cairo_t* cr, const std::string& utf8, double cx, double cy, const TextStyle& st) {
  cairo_save(cr);
  PangoLayout* layout = MakeLayout(cr, utf8, st);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  double ix = ink.x / (double)PANGO_SCALE, iy = ink.y / (double)PANGO_SCALE;
  double iw = ink.width / (double)PANGO_SCALE, ih = ink.height / (double)PANGO_SCALE;
  // Takes off the ink's own offset as well as half its size. With cx = 100, ix = 3 and iw = 50 the
  // origin is 72, and the ink runs from 75 to 125.
  cairo_move_to(cr, cx - ix - iw / 2, cy - iy - ih / 2);
  pango_cairo_layout_path(cr, layout);
  if (st.outline > 0) {
    Set(cr, st.outlineColor);
    // A stroke straddles the glyph edge and the fill then covers its inner half, so the width is
    // doubled to leave `outline` pixels showing outside.
    cairo_set_line_width(cr, st.outline * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  Set(cr, st.fill);
  cairo_fill(cr);
  g_object_unref(layout);
  cairo_restore(cr);
}

void Picture(const std::string& root, const std::string& path, int w, int h,
             const std::function<void(cairo_t*)>& paint) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
  paint(cr);
  cairo_destroy(cr);
  std::filesystem::path file = std::filesystem::path(root) / "Textures" / (path + ".png");
  std::filesystem::create_directories(file.parent_path());
  // Written beside the target and renamed when complete, so a failed write leaves an earlier
  // picture untouched.
  std::string tmp = file.string() + ".tmp";
  cairo_status_t st = cairo_surface_write_to_png(s, tmp.c_str());
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + tmp + ": " + cairo_status_to_string(st));
  std::filesystem::rename(tmp, file);
  ++g_written;
}

int PicturesWritten() { return g_written; }

void Padlock(cairo_t* cr, double x, double y, double w, double h, double r, double shackleR, double shackleW,
             double edge) {
  // The shackle comes first so that the body covers its lower ends. No path may be pending here,
  // or cairo would join it to the arc.
  cairo_arc(cr, x + w / 2, y, shackleR, M_PI, 2 * M_PI);
  Set(cr, Hex(0xcfd8dc));
  cairo_set_line_width(cr, shackleW);
  cairo_stroke(cr);
  RoundRect(cr, x, y, w, h, r);
  FillVertical(cr, y, y + h, Hex(0xffd54f), Hex(0xe09b12), true);
  Set(cr, Hex(0x8d5a00));
  cairo_set_line_width(cr, edge);
  cairo_stroke(cr);
}

}  // namespace texgen
