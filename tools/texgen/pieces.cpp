// Locks, effects, item pictures, the board's item pieces and the boost pictures.
#include <cmath>
#include <string>

#include "draw.h"
#include "texgen.h"

namespace texgen {

namespace {

void Ice(cairo_t* cr, double alpha, double border) {
  const double W = 128, H = 168;
  RoundRect(cr, 2, 2, W - 6, H - 16, 16);
  FillVertical(cr, 0, H, Hex(0xe3f6ff, alpha), Hex(0x8fd3f4, alpha + 0.1), true);
  Set(cr, Hex(0xffffff, 0.95));
  cairo_set_line_width(cr, border);
  cairo_stroke(cr);
  // frost in the corners and glints across
  for (auto [x, y] : {std::pair{10.0, 10.0}, {W - 14, 10.0}, {10.0, H - 24}, {W - 14, H - 24}}) {
    cairo_arc(cr, x, y, 14, 0, 2 * M_PI);
    // Each spot fades to zero alpha at its own radius, so the frost blends into the ice without a
    // visible circle.
    FillRadial(cr, x, y, 14, Hex(0xffffff, 0.85), Hex(0xffffff, 0));
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  Set(cr, Hex(0xffffff, 0.7));
  cairo_set_line_width(cr, 5);
  // Two parallel glints at the top left and one at the bottom right, all at the same 45-degree
  // slant. The first is the thickest; the width of 3 set after it serves the other two.
  cairo_move_to(cr, 18, 52); cairo_line_to(cr, 44, 26);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, 22, 66); cairo_line_to(cr, 58, 30);
  cairo_stroke(cr);
  cairo_move_to(cr, 84, 138); cairo_line_to(cr, 108, 114);
  cairo_stroke(cr);
}

// Everything scales with s except the 2-pixel outline. The shackle comes first, since the body
// starts at cy - 0.38 s and so covers the shackle's ends at cy - 0.35 s. At s = 20 the body is 24
// by 19.
void Padlock(cairo_t* cr, double cx, double cy, double s) {
  cairo_arc(cr, cx, cy - s * 0.35, s * 0.42, M_PI, 2 * M_PI);
  Set(cr, Hex(0x546e7a));
  cairo_set_line_width(cr, s * 0.16);
  cairo_stroke(cr);
  RoundRect(cr, cx - s * 0.6, cy - s * 0.38, s * 1.2, s * 0.95, s * 0.18);
  FillVertical(cr, cy - s * 0.38, cy + s * 0.6, Hex(0xffd54f), Hex(0xe09b12), true);
  Set(cr, Hex(0x8d5a00));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy + s * 0.02, s * 0.13, 0, 2 * M_PI);
  Set(cr, Hex(0x5d3a00));
  cairo_fill(cr);
  cairo_rectangle(cr, cx - s * 0.05, cy + s * 0.05, s * 0.1, s * 0.25);
  cairo_fill(cr);
}

// Works along a straight x axis after moving to the start and turning towards the end, so any
// direction will do, including right to left. A distance under 16 pixels gives no links.
void Chain(cairo_t* cr, double x0, double y0, double x1, double y1) {
  double len = std::hypot(x1 - x0, y1 - y0), ang = std::atan2(y1 - y0, x1 - x0);
  // Rounds down, and the links are then spread over the full length. From 8,12 to 118,144 is about
  // 171.8 pixels, which gives 10 links 17.2 apart; being 18 wide, they just overlap.
  int links = (int)(len / 16);
  cairo_save(cr);
  cairo_translate(cr, x0, y0);
  cairo_rotate(cr, ang);
  for (int i = 0; i < links; ++i) {
    double x = i * len / links + 8;
    cairo_save(cr);
    cairo_translate(cr, x, 0);
    // Alternate links are flatter, as if seen from the side. The scale is undone before stroking;
    // otherwise the line would be squeezed too and its thickness would vary around the link.
    cairo_scale(cr, 1, i % 2 ? 0.45 : 0.8);
    cairo_arc(cr, 0, 0, 9, 0, 2 * M_PI);
    cairo_restore(cr);
    Set(cr, Hex(0x37474f));
    cairo_set_line_width(cr, 6);
    // Keeps the path for a second, thinner stroke: 3 light pixels over 6 dark ones leave a dark
    // border of 1.5 on each side.
    cairo_stroke_preserve(cr);
    Set(cr, Hex(0xb0bec5));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// The outline starts and ends in the dip at the top, and its three curves mirror each other about
// cx. Apart from the curves' position all sizes follow r, so the same shape serves the large item
// picture and the small fruit on the tree.
void Apple(cairo_t* cr, double cx, double cy, double r) {
  cairo_move_to(cr, cx, cy - r * 0.7);
  cairo_curve_to(cr, cx + r * 1.3, cy - r * 1.35, cx + r * 1.25, cy + r * 0.9, cx + r * 0.25, cy + r * 0.95);
  cairo_curve_to(cr, cx + r * 0.1, cy + r * 0.85, cx - r * 0.1, cy + r * 0.85, cx - r * 0.25, cy + r * 0.95);
  cairo_curve_to(cr, cx - r * 1.25, cy + r * 0.9, cx - r * 1.3, cy - r * 1.35, cx, cy - r * 0.7);
  FillRadial(cr, cx - r * 0.4, cy - r * 0.3, r * 1.5, Hex(0xff6b5e), Hex(0xb71c1c));
  cairo_move_to(cr, cx, cy - r * 0.65);
  cairo_curve_to(cr, cx, cy - r, cx + r * 0.1, cy - r * 1.1, cx + r * 0.2, cy - r * 1.25);
  Set(cr, Hex(0x5d4037));
  cairo_set_line_width(cr, r * 0.14);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  cairo_save(cr);
  // The leaf is a unit circle centred on 1,0 and then squashed, so its left end stays at the stem
  // while the rest points right. The turn of -0.4 tilts it upwards.
  cairo_translate(cr, cx + r * 0.2, cy - r * 0.95);
  cairo_rotate(cr, -0.4);
  cairo_scale(cr, r * 0.45, r * 0.2);
  cairo_arc(cr, 1, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  Set(cr, Hex(0x43a047));
  cairo_fill(cr);
  cairo_arc(cr, cx - r * 0.45, cy - r * 0.25, r * 0.18, 0, 2 * M_PI);
  Set(cr, {1, 1, 1, 0.55});
  cairo_fill(cr);
}

// The string is drawn before the body, and the knot after it covers the place where they meet. The
// string hangs down to cy + 2.2 r, so leave room below: at cy = 58 and r = 46 it ends near y =
// 159.
void Balloon(cairo_t* cr, double cx, double cy, double r, RGB c) {
  cairo_move_to(cr, cx, cy + r * 1.15);
  cairo_curve_to(cr, cx - r * 0.25, cy + r * 1.5, cx + r * 0.25, cy + r * 1.8, cx - r * 0.05, cy + r * 2.2);
  Set(cr, Hex(0x6d6d6d));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, r * 0.9, r * 1.1);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // Once the path is built the scale is dropped, so the gradient below is given in picture pixels
  // and is not squashed along with the ellipse.
  cairo_restore(cr);
  FillRadial(cr, cx - r * 0.35, cy - r * 0.45, r * 1.5, Lighter(c, 0.45), Darker(c, 0.2));
  Polygon(cr, cx, cy + r * 1.16, r * 0.16, 3, -90);
  Set(cr, Darker(c, 0.2));
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, cx - r * 0.38, cy - r * 0.45);
  cairo_rotate(cr, 0.5);
  cairo_scale(cr, r * 0.14, r * 0.28);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  Set(cr, {1, 1, 1, 0.7});
  cairo_fill(cr);
}

// Centred on cx, cy, with the height derived as 0.78 of the width. At w = 118 that is about 92, so
// with cy = 92 the chest spans y 46 to 138. The lid takes the upper 42 percent.
void Chest(cairo_t* cr, double cx, double cy, double w) {
  double h = w * 0.78, x = cx - w / 2, y = cy - h / 2;
  // lid
  cairo_move_to(cr, x, y + h * 0.42);
  cairo_line_to(cr, x, y + h * 0.2);
  // The control points lie above y, but the curve rises only to about 0.01 h above it, so the
  // crown of the lid practically marks the chest's top.
  cairo_curve_to(cr, x, y - h * 0.08, x + w, y - h * 0.08, x + w, y + h * 0.2);
  cairo_line_to(cr, x + w, y + h * 0.42);
  cairo_close_path(cr);
  FillVertical(cr, y, y + h * 0.42, Hex(0xb9733a), Hex(0x8a4b1f), true);
  Set(cr, Hex(0x4e2a10));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // body
  cairo_rectangle(cr, x, y + h * 0.42, w, h * 0.58);
  FillVertical(cr, y + h * 0.42, y + h, Hex(0xa8612d), Hex(0x6e3914), true);
  Set(cr, Hex(0x4e2a10));
  // Uses the 3-pixel width set for the lid, so both outlines match.
  cairo_stroke(cr);
  // gold bands and clasp
  for (double u : {0.14, 0.86}) {
    // Drawn after lid and body so that each band runs unbroken over both.
    cairo_rectangle(cr, x + w * u - w * 0.06, y + h * 0.02, w * 0.12, h * 0.98);
    FillVertical(cr, y, y + h, Hex(0xffe082), Hex(0xd49a10));
  }
  // Covers the seam between lid and body at 0.42 h. The clasp follows and lies over this band.
  cairo_rectangle(cr, x, y + h * 0.39, w, h * 0.07);
  FillVertical(cr, y + h * 0.39, y + h * 0.46, Hex(0xffe082), Hex(0xd49a10));
  RoundRect(cr, cx - w * 0.1, y + h * 0.33, w * 0.2, h * 0.26, 4);
  FillVertical(cr, y + h * 0.33, y + h * 0.59, Hex(0xfff3c4), Hex(0xe0a516), true);
  Set(cr, Hex(0x7a5200));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_arc(cr, cx, y + h * 0.45, w * 0.03, 0, 2 * M_PI);
  Set(cr, Hex(0x4e2a10));
  cairo_fill(cr);
}

// A rubber duck: one clear silhouette.
void Duck(cairo_t* cr, double cx, double cy, double s) {
  // body
  cairo_move_to(cr, cx - s * 0.9, cy + s * 0.05);
  // Three curves make a closed body: the belly from tail to breast, then the back up to the neck,
  // then on to the tail. The head is painted next and hides the neck area.
  cairo_curve_to(cr, cx - s * 0.9, cy + s * 0.75, cx + s * 0.75, cy + s * 0.8, cx + s * 0.85, cy + s * 0.1);
  cairo_curve_to(cr, cx + s * 0.6, cy + s * 0.2, cx + s * 0.2, cy + s * 0.1, cx, cy - s * 0.05);
  cairo_curve_to(cr, cx - s * 0.4, cy - s * 0.15, cx - s * 0.75, cy - s * 0.35, cx - s * 0.9, cy + s * 0.05);
  FillRadial(cr, cx - s * 0.2, cy, s * 1.1, Hex(0xfff176), Hex(0xf9a825));
  // head
  cairo_arc(cr, cx + s * 0.28, cy - s * 0.38, s * 0.42, 0, 2 * M_PI);
  // Its own gradient, lighter than the body's, sets the head off without an outline.
  FillRadial(cr, cx + s * 0.15, cy - s * 0.55, s * 0.6, Hex(0xfff59d), Hex(0xfbc02d));
  // beak
  cairo_move_to(cr, cx + s * 0.6, cy - s * 0.42);
  cairo_curve_to(cr, cx + s * 0.95, cy - s * 0.5, cx + s * 1.0, cy - s * 0.3, cx + s * 0.62, cy - s * 0.25);
  cairo_close_path(cr);
  Set(cr, Hex(0xff7043));
  cairo_fill(cr);
  cairo_arc(cr, cx + s * 0.36, cy - s * 0.5, s * 0.08, 0, 2 * M_PI);
  Set(cr, Hex(0x212121));
  cairo_fill(cr);
  // wing
  cairo_move_to(cr, cx - s * 0.45, cy + s * 0.2);
  cairo_curve_to(cr, cx - s * 0.2, cy + s * 0.55, cx + s * 0.25, cy + s * 0.45, cx + s * 0.3, cy + s * 0.25);
  // The same orange the body's gradient ends in, so the wing reads as a fold in the body.
  Set(cr, Hex(0xf9a825));
  cairo_set_line_width(cr, s * 0.08);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

// The middle is almost clear, at alpha 0.15, and the rim denser, at 0.65, so whatever lies behind
// stays visible.
void Bubble(cairo_t* cr, double cx, double cy, double r) {
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  FillRadial(cr, cx, cy, r, Hex(0xb3e5fc, 0.15), Hex(0x4fc3f7, 0.65), true);
  Set(cr, Hex(0xe1f5fe, 0.95));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // From 1.1 pi to 1.45 pi is the upper left part of the circle, as y grows downwards. The small
  // dot drawn last sits opposite, at the lower right.
  cairo_arc(cr, cx, cy, r * 0.78, M_PI * 1.1, M_PI * 1.45);
  Set(cr, {1, 1, 1, 0.9});
  cairo_set_line_width(cr, r * 0.1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  cairo_arc(cr, cx + r * 0.45, cy + r * 0.45, r * 0.08, 0, 2 * M_PI);
  Set(cr, {1, 1, 1, 0.8});
  cairo_fill(cr);
}

// Trunk, crown, then apples, each covering part of what came before. With cy = 84 and s = 74 the
// crown starts near y = 21 and the trunk ends near 151.
void Tree(cairo_t* cr, double cx, double cy, double s) {
  cairo_rectangle(cr, cx - s * 0.12, cy + s * 0.1, s * 0.24, s * 0.8);
  FillVertical(cr, cy, cy + s, Hex(0x8d6e63), Hex(0x5d4037));
  // Offsets and radii are fractions of s. Each ball has its own highlight, shifted 0.3 of its
  // radius up and left, so the balls stay distinguishable where they overlap.
  for (auto [dx, dy, r] : {std::tuple{0.0, -0.35, 0.5}, {-0.38, -0.05, 0.38}, {0.38, -0.05, 0.38}, {0.0, 0.05, 0.4}}) {
    cairo_arc(cr, cx + dx * s, cy + dy * s, r * s, 0, 2 * M_PI);
    FillRadial(cr, cx + dx * s - r * s * 0.3, cy + dy * s - r * s * 0.3, r * s * 1.4, Hex(0x81c784), Hex(0x2e7d32));
  }
  for (auto [dx, dy] : {std::pair{-0.35, -0.1}, {0.3, -0.35}, {0.05, 0.1}, {-0.1, -0.5}, {0.42, 0.05}})
    Apple(cr, cx + dx * s, cy + dy * s, s * 0.13);
}

// A round glossy boost base with a coloured ring.
void BoostBase(cairo_t* cr, RGB c) {
  // Fills most of the 128 by 128 picture, so it has to be drawn before the symbol. Symbols are set
  // around the face's centre at 64,62, not the shadow's at 64,66.
  cairo_arc(cr, 64, 66, 58, 0, 2 * M_PI);
  Set(cr, {0, 0, 0, 0.25});
  cairo_fill(cr);
  cairo_arc(cr, 64, 62, 58, 0, 2 * M_PI);
  FillRadial(cr, 48, 40, 80, Lighter(c, 0.5), Darker(c, 0.25), true);
  Set(cr, Hex(0xffffff, 0.9));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

// Drawn pointing right around its own origin and then turned, so angle 0 flies right and -pi / 2
// flies up. The body runs from -0.5 to 0.55 of len, and the flame reaches back to -0.78, further
// than len suggests.
void Rocket(cairo_t* cr, double cx, double cy, double len, double angle) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  double w = len * 0.28;
  // flame
  cairo_move_to(cr, -len * 0.5, -w * 0.35);
  cairo_line_to(cr, -len * 0.78, 0);
  cairo_line_to(cr, -len * 0.5, w * 0.35);
  cairo_close_path(cr);
  Set(cr, Hex(0xffb300));
  cairo_fill(cr);
  // body
  cairo_move_to(cr, -len * 0.5, -w / 2);
  cairo_line_to(cr, len * 0.25, -w / 2);
  cairo_curve_to(cr, len * 0.42, -w / 2, len * 0.5, -w * 0.1, len * 0.55, 0);
  cairo_curve_to(cr, len * 0.5, w * 0.1, len * 0.42, w / 2, len * 0.25, w / 2);
  cairo_line_to(cr, -len * 0.5, w / 2);
  cairo_close_path(cr);
  FillVertical(cr, -w / 2, w / 2, Hex(0xffffff), Hex(0xb0bec5), true);
  Set(cr, Hex(0x37474f));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  // fins and window
  for (double sgn : {-1.0, 1.0}) {
    // The sign mirrors the fin across the rocket's axis. Both come after the body and lie over its
    // outline at the tail.
    cairo_move_to(cr, -len * 0.45, sgn * w / 2);
    cairo_line_to(cr, -len * 0.58, sgn * w);
    cairo_line_to(cr, -len * 0.25, sgn * w / 2);
    cairo_close_path(cr);
    Set(cr, Hex(0xe53935));
    cairo_fill(cr);
  }
  cairo_arc(cr, len * 0.12, 0, w * 0.24, 0, 2 * M_PI);
  Set(cr, Hex(0x29b6f6));
  cairo_fill(cr);
  cairo_restore(cr);
}

// The radius covers the ball only. Cap, fuse and spark rise to the upper right, with the spark
// centred at 1.05 r, -1.5 r: for 58,70 and r = 30 that is 89.5,25.
void Bomb(cairo_t* cr, double cx, double cy, double r, RGB body) {
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  FillRadial(cr, cx - r * 0.4, cy - r * 0.4, r * 1.6, Lighter(body, 0.35), Darker(body, 0.6));
  RoundRect(cr, cx + r * 0.35, cy - r * 1.05, r * 0.45, r * 0.4, 3);
  Set(cr, Hex(0x607d8b));
  cairo_fill(cr);
  cairo_move_to(cr, cx + r * 0.6, cy - r * 1.0);
  cairo_curve_to(cr, cx + r * 0.8, cy - r * 1.4, cx + r * 1.1, cy - r * 1.2, cx + r * 1.05, cy - r * 1.45);
  Set(cr, Hex(0x8d6e63));
  cairo_set_line_width(cr, r * 0.1);
  cairo_stroke(cr);
  // Centred just above the fuse's end at -1.45 r, so the spark covers the tip.
  Star(cr, cx + r * 1.05, cy - r * 1.5, r * 0.35, r * 0.14, 6);
  Set(cr, Hex(0xffca28));
  cairo_fill(cr);
  cairo_arc(cr, cx - r * 0.4, cy - r * 0.4, r * 0.2, 0, 2 * M_PI);
  Set(cr, {1, 1, 1, 0.6});
  cairo_fill(cr);
}

// The handle starts at y = -18 and the head ends at -12, so the head, drawn second, hides the
// joint. The turn of -0.6 radians leans the hammer about 34 degrees to the left.
void Hammer(cairo_t* cr) {
  cairo_save(cr);
  cairo_translate(cr, 64, 62);
  cairo_rotate(cr, -0.6);
  RoundRect(cr, -7, -18, 14, 62, 6);
  FillVertical(cr, -18, 44, Hex(0xd7a86e), Hex(0x8d5a2b));
  RoundRect(cr, -34, -40, 68, 28, 6);
  FillVertical(cr, -40, -12, Hex(0xeceff1), Hex(0x78909c), true);
  Set(cr, Hex(0x37474f));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void MagicBall(cairo_t* cr) {
  const unsigned rainbow[] = {0xff5252, 0xffab40, 0xffee58, 0x69f0ae, 0x40c4ff, 0x7c4dff};
  for (int i = 0; i < 6; ++i) {
    // Starting at the centre makes cairo join it to the arc, so each path is a slice of 60
    // degrees. Six slices for six colours close the circle; a different number of colours needs a
    // new angle as well.
    cairo_move_to(cr, 64, 62);
    cairo_arc(cr, 64, 62, 50, i * M_PI / 3, (i + 1) * M_PI / 3);
    cairo_close_path(cr);
    Set(cr, Hex(rainbow[i]));
    cairo_fill(cr);
  }
  cairo_arc(cr, 64, 62, 50, 0, 2 * M_PI);
  // A white sheen that fades to nothing, laid over the slices but under the star, which stays
  // crisp.
  FillRadial(cr, 46, 42, 60, Hex(0xffffff, 0.75), Hex(0xffffff, 0.0));
  Star(cr, 64, 62, 24, 10, 5);
  Set(cr, {1, 1, 1, 0.95});
  cairo_fill(cr);
}

}  // namespace

// Each picture is drawn by its own lambda in pixels of the given size, mostly by the shape helpers
// above. No picture here reads another one back.
void DrawPieces(const std::string& root) {
  // Locks: thin ice for level 1; thick ice, chains and a padlock for level 2.
  Picture(root, "Mahjong/lock_1", 128, 168, [](cairo_t* cr) { Ice(cr, 0.28, 4); });
  Picture(root, "Mahjong/lock_2", 128, 168, [](cairo_t* cr) {
    Ice(cr, 0.42, 6);
    // the face must stay readable under the chains
    cairo_push_group(cr);
    // Both chains go into one group at full strength and are then painted once at 0.7. Were each
    // drawn at 0.7 by itself, the links would show through each other at the crossing.
    Chain(cr, 8, 12, 118, 144);
    Chain(cr, 118, 12, 8, 144);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.7);
    // Outside the group, so the padlock stays opaque and covers the lower middle.
    Padlock(cr, 63, 128, 20);
  });

  // Effects.
  Picture(root, "Effects/trail", 48, 160, [](cairo_t* cr) {
    RoundRect(cr, 6, 0, 36, 160, 18);
    // Fades in from a transparent top to a nearly solid bottom, so the bright end of the trail is
    // the lower one.
    FillVertical(cr, 0, 160, Hex(0xffffff, 0.0), Hex(0xfff8e1, 0.85));
  });
  Picture(root, "Effects/spark", 64, 64, [](cairo_t* cr) {
    cairo_arc(cr, 32, 32, 30, 0, 2 * M_PI);
    // A soft glow first, then a thin four-pointed star over it, with radii 31 and 5.
    FillRadial(cr, 32, 32, 30, Hex(0xffffff, 1), Hex(0xfff176, 0));
    Star(cr, 32, 32, 31, 5, 4);
    Set(cr, Hex(0xffffff, 0.95));
    cairo_fill(cr);
  });
  Picture(root, "Effects/star", 64, 64, [](cairo_t* cr) {
    Star(cr, 32, 34, 30, 13, 5);
    FillRadial(cr, 28, 26, 36, Hex(0xfff59d), Hex(0xffb300), true);
    Set(cr, Hex(0xffffff));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  });
  Picture(root, "Effects/ring", 128, 128, [](cairo_t* cr) {
    cairo_arc(cr, 64, 64, 54, 0, 2 * M_PI);
    Set(cr, Hex(0xffffff, 0.9));
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
    cairo_arc(cr, 64, 64, 54, 0, 2 * M_PI);
    Set(cr, Hex(0xffe082, 0.5));
    // A wider, half-clear stroke on the same circle: it tints the white band and adds a halo of 4
    // pixels on either side. Its outer edge at 54 + 9 = 63 just fits the half size of 64.
    cairo_set_line_width(cr, 18);
    cairo_stroke(cr);
  });
  Picture(root, "Effects/dot", 24, 24, [](cairo_t* cr) {
    cairo_arc(cr, 12, 12, 11, 0, 2 * M_PI);
    FillRadial(cr, 12, 12, 11, Hex(0xffffff), Hex(0xffffff, 0));
  });
  // Each row holds four corners as x, y pairs, so the loop below steps by 2. All values stay
  // within the 48-pixel picture.
  const double shards[3][8] = {{6, 30, 20, 4, 44, 12, 30, 44}, {4, 10, 40, 6, 34, 42, 12, 38}, {24, 2, 44, 26, 20, 46, 4, 20}};
  for (int i = 0; i < 3; ++i)
    Picture(root, "Effects/ice_" + std::to_string(i + 1), 48, 48, [&](cairo_t* cr) {
      cairo_move_to(cr, shards[i][0], shards[i][1]);
      for (int k = 2; k < 8; k += 2) cairo_line_to(cr, shards[i][k], shards[i][k + 1]);
      cairo_close_path(cr);
      FillVertical(cr, 0, 48, Hex(0xf1fbff, 0.95), Hex(0x81d4fa, 0.85), true);
      Set(cr, Hex(0xffffff));
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    });
  for (int i = 0; i < 2; ++i)
    Picture(root, "Effects/plank_" + std::to_string(i + 1), 64, 32, [i](cairo_t* cr) {
      cairo_move_to(cr, 4, 8);
      // The second plank is more tapered: its upper right corner drops from y = 4 to 10 and its
      // lower left rises from 28 to 22.
      cairo_line_to(cr, 60, 4 + i * 6);
      cairo_line_to(cr, 54, 26);
      cairo_line_to(cr, 8, 28 - i * 6);
      cairo_close_path(cr);
      FillVertical(cr, 0, 32, Hex(0xc17d44), Hex(0x7a4015), true);
      Set(cr, Hex(0x4e2a10));
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    });

  // Item pictures for the goals, and the board pieces that carry them.
  Picture(root, "Items/bubble", 128, 128, [](cairo_t* cr) { Bubble(cr, 64, 64, 56); });
  Picture(root, "Items/balloon", 128, 128, [](cairo_t* cr) { Balloon(cr, 64, 46, 38, Hex(0xe53935)); });
  Picture(root, "Items/apple", 128, 128, [](cairo_t* cr) { Apple(cr, 64, 70, 48); });
  Picture(root, "Items/chest", 128, 128, [](cairo_t* cr) { Chest(cr, 64, 66, 112); });
  Picture(root, "Items/toy", 128, 128, [](cairo_t* cr) { Duck(cr, 60, 74, 54); });

  // A square of 136 instead of 128 by 168. With radius 64 plus half the outline, it leaves 2.5
  // pixels free on each side.
  Picture(root, "Pieces/bubble", 136, 136, [](cairo_t* cr) { Bubble(cr, 68, 68, 64); });
  Picture(root, "Pieces/apple_tree", 128, 168, [](cairo_t* cr) { Tree(cr, 64, 84, 74); });
  Picture(root, "Pieces/balloon", 128, 168, [](cairo_t* cr) { Balloon(cr, 64, 58, 46, Hex(0xe53935)); });
  Picture(root, "Pieces/chest", 128, 168, [](cairo_t* cr) { Chest(cr, 64, 92, 118); });
  Picture(root, "Pieces/toy", 128, 168, [](cairo_t* cr) { Duck(cr, 58, 96, 62); });

  // Boosts, numbered as the boost pictures are looked up.
  Picture(root, "Boost/1", 128, 128, [](cairo_t* cr) { BoostBase(cr, Hex(0x42a5f5)); Rocket(cr, 64, 62, 84, 0); });
  // The same rocket as in picture 1, turned upwards; only the angle and the base colour differ.
  Picture(root, "Boost/2", 128, 128, [](cairo_t* cr) { BoostBase(cr, Hex(0x66bb6a)); Rocket(cr, 64, 62, 84, -M_PI / 2); });
  Picture(root, "Boost/3", 128, 128, [](cairo_t* cr) { BoostBase(cr, Hex(0xffa726)); Bomb(cr, 58, 70, 30, Hex(0x455a64)); });
  Picture(root, "Boost/4", 128, 128, [](cairo_t* cr) {
    BoostBase(cr, Hex(0xef5350));
    // A shallow twelve-pointed burst behind the bomb, which is larger than the one in picture 3.
    Star(cr, 64, 64, 56, 40, 12);
    Set(cr, Hex(0xffeb3b, 0.85));
    cairo_fill(cr);
    Bomb(cr, 58, 70, 36, Hex(0x263238));
  });
  Picture(root, "Boost/5", 128, 128, [](cairo_t* cr) { BoostBase(cr, Hex(0xab47bc)); MagicBall(cr); });
  Picture(root, "Boost/6", 128, 128, [](cairo_t* cr) { BoostBase(cr, Hex(0x8d6e63)); Hammer(cr); });
  Picture(root, "Boost/7", 128, 128, [](cairo_t* cr) {
    BoostBase(cr, Hex(0xff7043));
    // The bomb goes first, so both rockets lie over it where they meet: one flies right above it,
    // the other up beside it.
    Bomb(cr, 54, 74, 26, Hex(0x455a64));
    Rocket(cr, 70, 36, 54, 0);
    Rocket(cr, 100, 72, 54, -M_PI / 2);
  });
  Picture(root, "Boost/8", 128, 128, [](cairo_t* cr) {
    BoostBase(cr, Hex(0x26c6da));
    Rocket(cr, 64, 62, 80, 0);
    // Crosses the first rocket at the same centre and, being drawn second, lies on top.
    Rocket(cr, 64, 62, 80, -M_PI / 2);
  });
}

}  // namespace texgen
