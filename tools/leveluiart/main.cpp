// leveluiart ASSET_DIR
// Draws the level screen's top bar pictures under ASSET_DIR/Textures/LevelUI. The pictures
// carry no words, so they serve every language.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "draw.h"

using namespace texgen;

namespace {

const RGB kNavy = Hex(0x1c2c4e), kNavyLight = Hex(0x2f4a7c), kGold = Hex(0xffd34e), kGoldDeep = Hex(0xe59a12);

// A rounded panel with a soft top light and a thin rim, for nine-slicing.
void Panel(cairo_t* cr, int w, int h, double r, RGB top, RGB bottom, RGB rim, double alpha = 1) {
  RoundRect(cr, 3, 3, w - 6, h - 6, r);
  // The alpha applies to both ends of the fill but not to the rim, which brings its own. The last
  // argument keeps the path for the stroke below.
  FillVertical(cr, 3, h - 3, {top.r, top.g, top.b, alpha}, {bottom.r, bottom.g, bottom.b, alpha}, true);
  cairo_set_line_width(cr, 4);
  Set(cr, rim);
  cairo_stroke(cr);
}

// Every measure is a share of the radius, so the same star serves the large picture and the
// smaller ones on the banners. The dark copy comes first and sits 6 % of the radius lower, showing
// as a shadow under the star.
void GoldStar(cairo_t* cr, double cx, double cy, double r) {
  Star(cr, cx, cy + r * 0.06, r, r * 0.48, 5);
  Set(cr, Hex(0x000000, 0.25));
  cairo_fill(cr);
  // Filling used up the shadow's path, so the star is traced again.
  Star(cr, cx, cy, r, r * 0.48, 5);
  FillVertical(cr, cy - r, cy + r, Hex(0xfff3a0), kGoldDeep, true);
  cairo_set_line_width(cr, r * 0.09);
  // Round joins keep the outline from shooting out in long spikes at the star's points.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  Set(cr, Hex(0xa8600a));
  cairo_stroke(cr);
  // a glint
  Star(cr, cx - r * 0.22, cy - r * 0.22, r * 0.16, r * 0.06, 4, 0);
  Set(cr, Hex(0xffffff, 0.9));
  cairo_fill(cr);
}

// All sizes are shares of the side: at 80 the disc has radius 35.2 and its ring reaches 37.6,
// inside the half side of 40.
void Tick(cairo_t* cr, double s) {
  cairo_arc(cr, s / 2, s / 2, s * 0.44, 0, 2 * M_PI);
  FillVertical(cr, 0, s, Hex(0x7be07a), Hex(0x25a244), true);
  cairo_set_line_width(cr, s * 0.06);
  Set(cr, Hex(0xffffff));
  cairo_stroke(cr);
  // The path is empty after the ring's stroke, so the mark starts clean. It is drawn in the ring's
  // white, which is still the current colour.
  cairo_move_to(cr, s * 0.28, s * 0.52);
  cairo_line_to(cr, s * 0.44, s * 0.68);
  cairo_line_to(cr, s * 0.74, s * 0.34);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, s * 0.11);
  cairo_stroke(cr);
}

// A ribbon banner; a bigger combo gets warmer colours and more stars.
void ComboBanner(cairo_t* cr, int w, int h, RGB a, RGB b, int stars) {
  double ribbonY = h * 0.3, ribbonH = h * 0.5;
  // folded tails
  for (int side = 0; side < 2; ++side) {
    // One outline serves both tails: dir flips it, so the left one grows rightwards from 8 and the
    // right one leftwards from the far edge.
    double x0 = side == 0 ? 8 : w - 8, dir = side == 0 ? 1 : -1;
    cairo_move_to(cr, x0, ribbonY + 16);
    cairo_line_to(cr, x0 + dir * 70, ribbonY + 16);
    cairo_line_to(cr, x0 + dir * 70, ribbonY + ribbonH + 16);
    cairo_line_to(cr, x0, ribbonY + ribbonH + 16);
    // Pulls the middle of the outer edge 26 inwards, which cuts the notch of a ribbon's end.
    cairo_line_to(cr, x0 + dir * 26, ribbonY + ribbonH / 2 + 16);
    cairo_close_path(cr);
    Set(cr, Darker(b, 0.35));
    cairo_fill(cr);
  }
  // Has to come after the tails, since it hides their inner ends: at width 460 the left tail runs
  // from 8 to 78 and the ribbon starts at 50.
  RoundRect(cr, 50, ribbonY, w - 100, ribbonH, 18);
  FillVertical(cr, ribbonY, ribbonY + ribbonH, Lighter(a, 0.25), b, true);
  cairo_set_line_width(cr, 5);
  Set(cr, Hex(0xffffff, 0.85));
  cairo_stroke(cr);
  // sparkle dots along the ribbon
  for (int i = 0; i < 7; ++i) {
    // Seven dots make six gaps between 90 and the same distance from the right edge. Dividing by
    // 6.0 keeps the fractions that whole-number division would drop.
    cairo_arc(cr, 90 + i * (w - 180) / 6.0, ribbonY + ribbonH * 0.5, 5, 0, 2 * M_PI);
    Set(cr, Hex(0xffffff, 0.55));
    cairo_fill(cr);
  }
  double r = stars > 3 ? 30 : 34;
  // The distance between the first and last star centres, 0 for a single star. Four stars of
  // radius 30 span 189, so on a banner 460 wide they run from 135.5 to 324.5.
  double span = (stars - 1) * r * 2.1;
  for (int i = 0; i < stars; ++i) GoldStar(cr, w / 2.0 - span / 2 + i * r * 2.1, ribbonY - r * 0.35 + (i % 2) * 6, r);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: leveluiart ASSET_DIR\n");
    return 2;
  }
  const std::string root = argv[1];
  try {
    Picture(root, "LevelUI/top_bar", 160, 160, [](cairo_t* cr) {
      Panel(cr, 160, 160, 44, kNavyLight, kNavy, Hex(0x9fc2ff, 0.7), 0.94);
    });
    Picture(root, "LevelUI/goal_panel", 96, 96, [](cairo_t* cr) {
      Panel(cr, 96, 96, 30, Hex(0xffffff), Hex(0xdfe8f7), Hex(0xffffff, 0.9), 0.18);
    });
    Picture(root, "LevelUI/step_badge", 200, 200, [](cairo_t* cr) {
      // The shadow is the same disc 4 lower, and it ends at 196, just where the rim of the badge
      // ends.
      cairo_arc(cr, 100, 104, 92, 0, 2 * M_PI);
      Set(cr, Hex(0x000000, 0.3));
      cairo_fill(cr);
      cairo_arc(cr, 100, 100, 92, 0, 2 * M_PI);
      FillVertical(cr, 8, 192, Hex(0x5b8de0), Hex(0x2a4f96), true);
      cairo_set_line_width(cr, 8);
      Set(cr, Hex(0xbcd6ff));
      cairo_stroke(cr);
    });
    Picture(root, "LevelUI/avatar", 150, 150, [](cairo_t* cr) {
      cairo_arc(cr, 75, 75, 70, 0, 2 * M_PI);
      FillVertical(cr, 5, 145, Hex(0xffe0b0), Hex(0xf0a860), true);
      cairo_set_line_width(cr, 6);
      Set(cr, Hex(0xffffff));
      cairo_stroke(cr);
      // a cat's face: ears, eyes and a small nose
      Set(cr, Hex(0x6b4226));
      // The two passes mirror an ear and an eye about the middle at x 75.
      for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, 75 + s * 22, 44);
        cairo_line_to(cr, 75 + s * 46, 30);
        cairo_line_to(cr, 75 + s * 44, 62);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_arc(cr, 75 + s * 22, 78, 8, 0, 2 * M_PI);
        cairo_fill(cr);
      }
      cairo_move_to(cr, 69, 94);
      cairo_line_to(cr, 81, 94);
      cairo_line_to(cr, 75, 102);
      cairo_close_path(cr);
      Set(cr, Hex(0xd9506a));
      cairo_fill(cr);
    });
    Picture(root, "LevelUI/bar_bg", 64, 40, [](cairo_t* cr) {
      RoundRect(cr, 1, 1, 62, 38, 18);
      Set(cr, Hex(0x0c1428, 0.9));
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, 2);
      Set(cr, Hex(0x7f9cd0, 0.8));
      cairo_stroke(cr);
    });
    Picture(root, "LevelUI/bar_fill", 256, 40, [](cairo_t* cr) {
      RoundRect(cr, 4, 5, 248, 30, 14);
      FillVertical(cr, 5, 35, Hex(0xfff08a), kGoldDeep, true);
      // Drops the bar's outline, which the fill above kept. Otherwise the pale highlight would be
      // painted over the whole bar too.
      cairo_new_path(cr);
      RoundRect(cr, 12, 8, 232, 8, 4);
      Set(cr, Hex(0xffffff, 0.45));
      cairo_fill(cr);
    });
    Picture(root, "LevelUI/star", 96, 96, [](cairo_t* cr) { GoldStar(cr, 48, 48, 44); });
    Picture(root, "LevelUI/star_empty", 96, 96, [](cairo_t* cr) {
      Star(cr, 48, 48, 42, 20, 5);
      Set(cr, Hex(0x2a3550, 0.95));
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, 5);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      Set(cr, Hex(0x8a9cc4));
      cairo_stroke(cr);
    });
    Picture(root, "LevelUI/tick", 80, 80, [](cairo_t* cr) { Tick(cr, 80); });
    struct Look {
      unsigned a, b;
    };
    const Look looks[4] = {{0x4fc3f7, 0x1f6fc0}, {0x81e06a, 0x2f9a3a}, {0xffb74d, 0xe0661c}, {0xff6f91, 0xb5179e}};
    // Pictures are numbered from 2 and stars from 1: combo_2 has one star and combo_5 has four.
    for (int i = 0; i < 4; ++i)
      Picture(root, "LevelUI/combo_" + std::to_string(i + 2), 460, 170,
              [&](cairo_t* cr) { ComboBanner(cr, 460, 170, Hex(looks[i].a), Hex(looks[i].b), i + 1); });
    Picture(root, "LevelUI/combo_glow", 280, 150, [](cairo_t* cr) {
      cairo_save(cr);
      // Squeezes a square of 280 to a height of 150, so the round glow becomes an ellipse that
      // fills the picture. Its alpha reaches 0 at the rim, which leaves no hard edge.
      cairo_scale(cr, 1.0, 150.0 / 280.0);
      cairo_rectangle(cr, 0, 0, 280, 280);
      FillRadial(cr, 140, 140, 140, Hex(0xfff2b0, 0.55), Hex(0xfff2b0, 0.0));
      cairo_restore(cr);
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "leveluiart: %s\n", e.what());
    return 1;
  }
  std::printf("leveluiart: %d pictures\n", PicturesWritten());
  return 0;
}
