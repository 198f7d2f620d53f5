// metaart ASSET_DIR
// Draws the meta-game pictures under ASSET_DIR/Textures: the currency and life icons and the
// counter backgrounds (Meta/), and one icon per reward kind (Chest/, named after the kind).
// No words on them, so they serve every language.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <exception>
#include <string>

#include "draw.h"

using namespace texgen;

namespace {

// The ellipse is a circle squashed around its own centre: points are scaled first and moved
// afterwards, so the translate has to stay above the scale. Half-width is 0.8r and half-height
// 0.22 * 0.8r = 0.176r. The callers draw it first, so that their shape covers its upper part. The
// save and restore keep the squash away from whatever they draw next.
void Shadow(cairo_t* cr, double cx, double cy, double r) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy + r * 0.92);
  cairo_scale(cr, 1, 0.22);
  cairo_arc(cr, 0, 0, r * 0.8, 0, 2 * M_PI);
  Set(cr, Hex(0x000000, 0.22));
  cairo_fill(cr);
  cairo_restore(cr);
}

// A round coin: rim, face and an emblem drawn by `emblem` in the middle.
void Coin(cairo_t* cr, double s, RGB light, RGB deep, RGB rim, const std::function<void(double, double, double)>& emblem) {
  // The disc sits 0.03s above the middle to leave room for the shadow. Its top edge, rim included,
  // is at 0.5 - 0.03 - 0.42 - 0.025 = 0.025 of s, which is 2.4 pixels in a 96-pixel picture, so a
  // bigger radius or a thicker rim soon gets cut off.
  double c = s / 2, r = s * 0.42;
  Shadow(cr, c, c - s * 0.02, r);
  cairo_arc(cr, c, c - s * 0.03, r, 0, 2 * M_PI);
  // The final true keeps the outline alive after the fill. The rim's stroke below reuses it and
  // would have nothing to draw otherwise.
  FillVertical(cr, c - r, c + r, light, deep, true);
  cairo_set_line_width(cr, s * 0.05);
  Set(cr, rim);
  cairo_stroke(cr);
  cairo_arc(cr, c, c - s * 0.03, r * 0.74, 0, 2 * M_PI);
  cairo_set_line_width(cr, s * 0.025);
  Set(cr, Hex(0xffffff, 0.5));
  cairo_stroke(cr);
  // The emblem has to come after the inner ring and before the glint. The cat's ear tips reach
  // about 1.2 times the radius passed here, 0.745r on the coin, and so lie over the ring at 0.74r,
  // while the glint must shine over everything.
  emblem(c, c - s * 0.03, r * 0.62);
  // a glint at the top left
  cairo_save(cr);
  cairo_translate(cr, c - r * 0.45, c - r * 0.55);
  cairo_rotate(cr, -0.7);
  cairo_scale(cr, 1, 0.45);
  cairo_arc(cr, 0, 0, r * 0.28, 0, 2 * M_PI);
  Set(cr, Hex(0xffffff, 0.55));
  cairo_fill(cr);
  cairo_restore(cr);
}

// Coin calls the lambda before it returns, handing over the emblem's centre and radius, so the
// star needs no knowledge of the coin's layout. Capturing the context pointer by value is enough
// for that.
void GoldCoin(cairo_t* cr, double s) {
  Coin(cr, s, Hex(0xffe98a), Hex(0xe89a10), Hex(0xa8600a), [cr](double x, double y, double r) {
    Star(cr, x, y, r, r * 0.45, 5);
    FillVertical(cr, y - r, y + r, Hex(0xfff6c0), Hex(0xf0b030), true);
    cairo_set_line_width(cr, r * 0.1);
    // Round joins keep the stroke from growing long spikes at the star's sharp tips.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Set(cr, Hex(0xb86e0c));
    cairo_stroke(cr);
  });
}

void CatCoin(cairo_t* cr, double s) {
  Coin(cr, s, Hex(0xffc6d6), Hex(0xf06a92), Hex(0xa8325a), [cr](double x, double y, double r) {
    // a cat's head: ears, face, eyes and nose
    Set(cr, Hex(0xfff3f6));
    // Taking side as -1 and then 1 mirrors one set of coordinates about x. With r = 10 the right
    // ear runs through (2.5, -4.5), (8.5, -8.5) and (8, -1) from the centre, and the left ear has
    // the same points with x negated.
    for (int side = -1; side <= 1; side += 2) {
      cairo_move_to(cr, x + side * r * 0.25, y - r * 0.45);
      cairo_line_to(cr, x + side * r * 0.85, y - r * 0.85);
      cairo_line_to(cr, x + side * r * 0.8, y - r * 0.1);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    // Head and ears share one colour, so the circle swallows the ears' inner corners and the three
    // shapes read as a single outline.
    cairo_arc(cr, x, y + r * 0.05, r * 0.72, 0, 2 * M_PI);
    cairo_fill(cr);
    Set(cr, Hex(0x6b2a40));
    for (int side = -1; side <= 1; side += 2) {
      cairo_arc(cr, x + side * r * 0.3, y - r * 0.05, r * 0.11, 0, 2 * M_PI);
      // Each eye is filled inside the loop because cairo_arc draws a line from the current point
      // if there is one. With a single fill after the loop, the two eyes would be joined.
      cairo_fill(cr);
    }
    cairo_move_to(cr, x - r * 0.12, y + r * 0.2);
    cairo_line_to(cr, x + r * 0.12, y + r * 0.2);
    cairo_line_to(cr, x, y + r * 0.34);
    cairo_close_path(cr);
    Set(cr, Hex(0xe0507a));
    cairo_fill(cr);
  });
}

void Gem(cairo_t* cr, double s) {
  double c = s / 2;
  // With this radius the shadow's centre falls at 0.5s + 0.92 * 0.38s, about 0.85s, level with the
  // stone's point at 0.86s.
  Shadow(cr, c, c, s * 0.38);
  // a cut stone: a flat top, a wide girdle and a point below
  double top = s * 0.18, girdle = s * 0.4, bottom = s * 0.86, wTop = s * 0.24, wMid = s * 0.42;
  cairo_move_to(cr, c - wTop, top);
  cairo_line_to(cr, c + wTop, top);
  cairo_line_to(cr, c + wMid, girdle);
  cairo_line_to(cr, c, bottom);
  cairo_line_to(cr, c - wMid, girdle);
  cairo_close_path(cr);
  FillVertical(cr, top, bottom, Hex(0xb8f0ff), Hex(0x1c7fd6), true);
  cairo_set_line_width(cr, s * 0.035);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  Set(cr, Hex(0x0d4f94));
  cairo_stroke(cr);
  // facets
  cairo_set_line_width(cr, s * 0.02);
  Set(cr, Hex(0xffffff, 0.6));
  // All facet lines go into one path with one stroke. The white is translucent, so separate
  // strokes would show brighter spots where the lines meet.
  cairo_move_to(cr, c - wMid, girdle);
  cairo_line_to(cr, c + wMid, girdle);
  cairo_move_to(cr, c - wTop * 0.4, top);
  cairo_line_to(cr, c - wMid * 0.4, girdle);
  cairo_line_to(cr, c, bottom);
  cairo_line_to(cr, c + wMid * 0.4, girdle);
  cairo_line_to(cr, c + wTop * 0.4, top);
  cairo_stroke(cr);
  // The left facet gets a translucent wash on top of the gradient, which makes the stone look lit
  // from that side. Its corners must match the outline and the facet lines above.
  cairo_move_to(cr, c - wTop, top);
  cairo_line_to(cr, c - wTop * 0.4, top);
  cairo_line_to(cr, c - wMid * 0.4, girdle);
  cairo_line_to(cr, c - wMid, girdle);
  cairo_close_path(cr);
  Set(cr, Hex(0xffffff, 0.35));
  cairo_fill(cr);
}

void HeartPath(cairo_t* cr, double cx, double cy, double r) {
  cairo_move_to(cr, cx, cy + r * 0.9);
  cairo_curve_to(cr, cx - r * 1.5, cy - r * 0.1, cx - r * 0.8, cy - r * 1.2, cx, cy - r * 0.45);
  cairo_curve_to(cr, cx + r * 0.8, cy - r * 1.2, cx + r * 1.5, cy - r * 0.1, cx, cy + r * 0.9);
  cairo_close_path(cr);
}

void Heart(cairo_t* cr, double s) {
  double c = s / 2, r = s * 0.42;
  Shadow(cr, c, c - s * 0.04, r);
  HeartPath(cr, c, c, r);
  FillVertical(cr, c - r, c + r, Hex(0xff8a9a), Hex(0xd81b3c), true);
  cairo_set_line_width(cr, s * 0.045);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  Set(cr, Hex(0x8e0c22));
  cairo_stroke(cr);
  cairo_save(cr);
  // Move, tilt, squash, in that order: the circle is flattened along its own axis and then turned
  // as a whole. Scaling before rotating would skew it.
  cairo_translate(cr, c - r * 0.42, c - r * 0.42);
  cairo_rotate(cr, -0.6);
  cairo_scale(cr, 1, 0.55);
  cairo_arc(cr, 0, 0, r * 0.22, 0, 2 * M_PI);
  Set(cr, Hex(0xffffff, 0.6));
  cairo_fill(cr);
  cairo_restore(cr);
}

void Bomb(cairo_t* cr, double s) {
  double c = s / 2, r = s * 0.3;
  Shadow(cr, c, c + s * 0.06, r);
  cairo_arc(cr, c, c + s * 0.08, r, 0, 2 * M_PI);
  // The gradient's centre lies left of and above the body's centre, at c + 0.08s, so the ball
  // looks lit from the upper left.
  FillRadial(cr, c - r * 0.35, c - r * 0.2, r * 1.4, Hex(0x6a7488), Hex(0x141820), true);
  cairo_set_line_width(cr, s * 0.03);
  Set(cr, Hex(0x05070a));
  cairo_stroke(cr);
  // The cap runs from 0.18s to 0.28s, and the ball's top is at 0.5s + 0.08s - 0.3s = 0.28s, so the
  // two just touch. Changing the ball's radius or offset means checking this again.
  RoundRect(cr, c - s * 0.08, c - r - s * 0.02, s * 0.16, s * 0.1, s * 0.02);
  Set(cr, Hex(0x9aa3b5));
  cairo_fill(cr);
  cairo_move_to(cr, c, c - r - s * 0.02);
  cairo_curve_to(cr, c + s * 0.04, c - r - s * 0.16, c + s * 0.16, c - r - s * 0.1, c + s * 0.2, c - r - s * 0.2);
  cairo_set_line_width(cr, s * 0.035);
  Set(cr, Hex(0xc89a5a));
  cairo_stroke(cr);
  Star(cr, c + s * 0.21, c - r - s * 0.21, s * 0.09, s * 0.04, 6);
  Set(cr, Hex(0xffd34e));
  cairo_fill(cr);
}

// A rocket pointing right, turned by `angle`; the double-headed arrow behind says "a whole line".
void Missile(cairo_t* cr, double s, double angle) {
  double c = s / 2;
  cairo_save(cr);
  cairo_translate(cr, c, c);
  // From here the origin is the picture's centre and the rocket is described pointing along +x.
  // Cairo's y grows downwards, so a negative angle turns it anticlockwise: -M_PI / 2 points it up.
  cairo_rotate(cr, angle);
  cairo_set_line_width(cr, s * 0.05);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  Set(cr, Hex(0xffffff, 0.55));
  cairo_move_to(cr, -s * 0.42, 0);
  cairo_line_to(cr, s * 0.42, 0);
  cairo_stroke(cr);
  for (int side = -1; side <= 1; side += 2) {
    cairo_move_to(cr, side * s * 0.42, 0);
    cairo_line_to(cr, side * s * 0.34, -s * 0.07);
    cairo_move_to(cr, side * s * 0.42, 0);
    cairo_line_to(cr, side * s * 0.34, s * 0.07);
    cairo_stroke(cr);
  }
  // body
  cairo_move_to(cr, -s * 0.26, -s * 0.1);
  cairo_line_to(cr, s * 0.14, -s * 0.1);
  cairo_curve_to(cr, s * 0.26, -s * 0.1, s * 0.32, -s * 0.03, s * 0.34, 0);
  cairo_curve_to(cr, s * 0.32, s * 0.03, s * 0.26, s * 0.1, s * 0.14, s * 0.1);
  cairo_line_to(cr, -s * 0.26, s * 0.1);
  cairo_close_path(cr);
  // The gradient is set in the turned coordinates, so the shading rotates with the rocket. The
  // light side is on top at angle 0 and on the left at -M_PI / 2.
  FillVertical(cr, -s * 0.1, s * 0.1, Hex(0xffffff), Hex(0xb8c4d8), true);
  cairo_set_line_width(cr, s * 0.025);
  Set(cr, Hex(0x394a66));
  cairo_stroke(cr);
  // nose and fins
  cairo_move_to(cr, s * 0.16, -s * 0.095);
  cairo_curve_to(cr, s * 0.26, -s * 0.09, s * 0.32, -s * 0.03, s * 0.34, 0);
  cairo_curve_to(cr, s * 0.32, s * 0.03, s * 0.26, s * 0.09, s * 0.16, s * 0.095);
  cairo_close_path(cr);
  Set(cr, Hex(0xe8413c));
  cairo_fill(cr);
  for (int side = -1; side <= 1; side += 2) {
    cairo_move_to(cr, -s * 0.16, side * s * 0.1);
    cairo_line_to(cr, -s * 0.3, side * s * 0.2);
    cairo_line_to(cr, -s * 0.3, side * s * 0.1);
    cairo_close_path(cr);
    Set(cr, Hex(0xe8413c));
    cairo_fill(cr);
  }
  // flame
  cairo_move_to(cr, -s * 0.26, -s * 0.07);
  cairo_line_to(cr, -s * 0.4, 0);
  cairo_line_to(cr, -s * 0.26, s * 0.07);
  cairo_close_path(cr);
  Set(cr, Hex(0xffb13b));
  cairo_fill(cr);
  cairo_restore(cr);
}

void Hammer(cairo_t* cr, double s) {
  double c = s / 2;
  cairo_save(cr);
  cairo_translate(cr, c, c);
  // The hammer is drawn upright around the origin; the turn of -45 degrees then sends the head to
  // the upper left and the handle to the lower right.
  cairo_rotate(cr, -M_PI / 4);
  RoundRect(cr, -s * 0.05, -s * 0.12, s * 0.1, s * 0.5, s * 0.04);
  FillVertical(cr, -s * 0.12, s * 0.38, Hex(0xd9a266), Hex(0x8a5a2a), true);
  cairo_set_line_width(cr, s * 0.02);
  Set(cr, Hex(0x5a3614));
  cairo_stroke(cr);
  // The head comes after the handle and overlaps its top by 0.02s (-0.12s to -0.1s), which hides
  // the handle's end.
  RoundRect(cr, -s * 0.24, -s * 0.3, s * 0.48, s * 0.2, s * 0.04);
  FillVertical(cr, -s * 0.3, -s * 0.1, Hex(0xdfe6f0), Hex(0x6c7a90), true);
  cairo_set_line_width(cr, s * 0.025);
  Set(cr, Hex(0x2c3546));
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: metaart ASSET_DIR\n");
    return 2;
  }
  const std::string root = argv[1];
  // The first exception ends the run with status 1 and the remaining pictures are not drawn. A
  // wrong argument count gives 2 instead.
  try {
    // The drawing functions work in fractions of s, so the size given to them must equal the
    // picture's width and height. That lets the same coin serve here at 96 and for the chest at
    // 128.
    Picture(root, "Meta/coin", 96, 96, [](cairo_t* cr) { GoldCoin(cr, 96); });
    Picture(root, "Meta/cat_coin", 96, 96, [](cairo_t* cr) { CatCoin(cr, 96); });
    Picture(root, "Meta/gem", 96, 96, [](cairo_t* cr) { Gem(cr, 96); });
    Picture(root, "Meta/heart", 96, 96, [](cairo_t* cr) { Heart(cr, 96); });
    // The counters' pill, nine-sliced with a border of 38.
    Picture(root, "Meta/counter_bg", 120, 80, [](cairo_t* cr) {
      // The inset of 2 leaves room for the outer half of the 3-wide line. Inset plus corner radius
      // is 2 + 36 = 38, exactly the slicing border, so the round corners stay out of the stretched
      // parts.
      RoundRect(cr, 2, 2, 116, 76, 36);
      FillVertical(cr, 2, 78, Hex(0x22325a, 0.92), Hex(0x121c36, 0.92), true);
      cairo_set_line_width(cr, 3);
      Set(cr, Hex(0x8fa8dc, 0.9));
      cairo_stroke(cr);
    });
    Picture(root, "Meta/plus", 64, 64, [](cairo_t* cr) {
      cairo_arc(cr, 32, 32, 28, 0, 2 * M_PI);
      FillVertical(cr, 4, 60, Hex(0x8be46a), Hex(0x2c9a3c), true);
      cairo_set_line_width(cr, 3);
      Set(cr, Hex(0x17602a));
      cairo_stroke(cr);
      // Round caps add half the line width at each end, so the arms drawn from 19 to 45 show from
      // 15 to 49, well inside the disc.
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_width(cr, 8);
      Set(cr, Hex(0xffffff));
      cairo_move_to(cr, 32, 19);
      cairo_line_to(cr, 32, 45);
      cairo_move_to(cr, 19, 32);
      cairo_line_to(cr, 45, 32);
      cairo_stroke(cr);
    });
    // The "+ N" notice's backing, nine-sliced with a border of 44.
    Picture(root, "Meta/tip_bg", 120, 100, [](cairo_t* cr) {
      RoundRect(cr, 3, 3, 114, 94, 44);
      FillVertical(cr, 3, 97, Hex(0x3a2a60, 0.9), Hex(0x1e1638, 0.9), true);
      cairo_set_line_width(cr, 4);
      Set(cr, Hex(0xffd34e, 0.95));
      cairo_stroke(cr);
    });
    // The reward panel's light behind an icon.
    Picture(root, "Meta/glow", 200, 200, [](cairo_t* cr) {
      cairo_rectangle(cr, 0, 0, 200, 200);
      // Both stops have the same colour and differ only in alpha, so the light fades without
      // changing hue. It reaches zero at 100, the distance to the picture's sides, and no square
      // edge shows.
      FillRadial(cr, 100, 100, 100, Hex(0xfff2b0, 0.7), Hex(0xfff2b0, 0.0));
    });
    Picture(root, "Chest/Coin", 128, 128, [](cairo_t* cr) { GoldCoin(cr, 128); });
    Picture(root, "Chest/CatCoin", 128, 128, [](cairo_t* cr) { CatCoin(cr, 128); });
    Picture(root, "Chest/Life", 128, 128, [](cairo_t* cr) { Heart(cr, 128); });
    Picture(root, "Chest/Booster_Bomb", 128, 128, [](cairo_t* cr) { Bomb(cr, 128); });
    Picture(root, "Chest/Booster_MissileH", 128, 128, [](cairo_t* cr) { Missile(cr, 128, 0); });
    Picture(root, "Chest/Booster_MissileV", 128, 128, [](cairo_t* cr) { Missile(cr, 128, -M_PI / 2); });
    Picture(root, "Chest/Booster_Hammer", 128, 128, [](cairo_t* cr) { Hammer(cr, 128); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "metaart: %s\n", e.what());
    return 1;
  }
  std::printf("metaart: %d pictures\n", PicturesWritten());
  return 0;
}
