#pragma once
#include <cairo.h>

#include <functional>
#include <string>

namespace texgen {

struct RGB {
  double r, g, b, a = 1;
};
constexpr RGB Hex(unsigned v, double a = 1) {
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, a};
}
RGB Mix(RGB a, RGB b, double t);
RGB Lighter(RGB c, double t);  // towards white
RGB Darker(RGB c, double t);   // towards black

void Set(cairo_t* cr, RGB c);
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Star(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points, double rotDeg = -90);
void Polygon(cairo_t* cr, double cx, double cy, double r, int sides, double rotDeg = -90);
// Vertical gradient fill of the current path.
void FillVertical(cairo_t* cr, double y0, double y1, RGB top, RGB bottom, bool preserve = false);
void FillRadial(cairo_t* cr, double cx, double cy, double r, RGB inner, RGB outer, bool preserve = false);

// A padlock: the body at (x, y, w, h) with corner radius r, its shackle a half ring of radius
// `shackleR` and width `shackleW` standing on the body's top edge; `edge` is the body's outline.
void Padlock(cairo_t* cr, double x, double y, double w, double h, double r, double shackleR, double shackleW,
             double edge);

// Text centred on (cx, cy) by its ink box. family e.g. "Noto Serif CJK TC", weight "Bold".
struct TextStyle {
  std::string family = "DejaVu Sans";
  std::string weight = "Bold";
  double size = 40;  // pixels
  RGB fill{0, 0, 0};
  double outline = 0;  // stroke width in pixels, 0 for none
  RGB outlineColor{1, 1, 1};
};
void Text(cairo_t* cr, const std::string& utf8, double cx, double cy, const TextStyle& st);
// Ink size of a text in pixels.
void TextSize(const std::string& utf8, const TextStyle& st, double& w, double& h);

// Makes a w x h transparent picture, lets `paint` draw it, writes <root>/Textures/<path>.png.
void Picture(const std::string& root, const std::string& path, int w, int h,
             const std::function<void(cairo_t*)>& paint);
int PicturesWritten();

}  // namespace texgen
