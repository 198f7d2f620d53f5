// The level's dialogs and bars: panels, buttons, currency and switch icons, the booster slot,
// the win ribbon, fireworks and the theme previews (put together from the tile and background
// pictures drawn before).
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>

#include "draw.h"
#include "texgen.h"

namespace texgen {

namespace {

// Joined directly to a picture name, so the trailing slash has to stay. The shop pictures and the
// avatars pass other folders instead.
const std::string kDir = "Dialogs/";

// Painted from back to front: shadow, face with its edge, then a thin light line inside. At h =
// 240 the shadow ends at y = 236 and the face at 230, so a little shadow shows below the 8-pixel
// edge, whose outer half reaches down to 234.
void Panel(cairo_t* cr, int w, int h, RGB top, RGB bottom, RGB edge) {
  RoundRect(cr, 6, 10, w - 12, h - 14, 44);
  Set(cr, Hex(0x000000, 0.25));
  cairo_fill(cr);
  RoundRect(cr, 4, 4, w - 8, h - 14, 44);
  // The gradient ends at h - 10 because the face starts at 4 and is h - 14 high. The stroke that
  // follows outlines this same path, so the fill has to leave it in place.
  FillVertical(cr, 4, h - 10, top, bottom, true);
  Set(cr, edge);
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
  // Sits 12 pixels inside the face on all four sides: at 240 by 240 it spans x 16 to 224 within 4
  // to 236, and y 16 to 218 within 4 to 230.
  RoundRect(cr, 16, 16, w - 32, h - 38, 34);
  Set(cr, Hex(0xffffff, 0.35));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

// Gets its raised look from two shifted plates. At h = 120 the dark one covers y 10 to 118 and the
// face y 2 to 108, which leaves a dark lip along the bottom. All shades come from base, so a new
// button needs just one colour.
void Button(cairo_t* cr, int w, int h, RGB base) {
  RoundRect(cr, 4, 10, w - 8, h - 12, 34);
  Set(cr, Darker(base, 0.45));
  cairo_fill(cr);
  RoundRect(cr, 4, 2, w - 8, h - 14, 34);
  FillVertical(cr, 2, h - 12, Lighter(base, 0.25), base, true);
  Set(cr, Darker(base, 0.3));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  // The gloss covers the top 38 percent of the face height, about 40 pixels at h = 120. It comes
  // last so that it lightens the finished gradient.
  RoundRect(cr, 18, 10, w - 36, (h - 14) * 0.38, 18);
  Set(cr, Hex(0xffffff, 0.28));
  cairo_fill(cr);
}

// Draws into the square from 0,0 to s,s, so callers translate first to place a coin elsewhere.
// Line widths and text size are fractions of s, but the 3-pixel shadow offset and the 4-pixel
// margin are fixed and weigh more on small coins.
void Coin(cairo_t* cr, double s, RGB face, RGB rim, const std::string& mark) {
  double c = s / 2;
  cairo_arc(cr, c, c + 3, c - 4, 0, 2 * M_PI);
  Set(cr, Darker(rim, 0.3));
  cairo_fill(cr);
  cairo_arc(cr, c, c, c - 4, 0, 2 * M_PI);
  // The light centre lies up and left of the middle, which makes the disc look domed. The path
  // must survive this fill because the rim is stroked along it.
  FillRadial(cr, c * 0.8, c * 0.7, c, Lighter(face, 0.4), face, true);
  Set(cr, rim);
  cairo_set_line_width(cr, s * 0.06);
  cairo_stroke(cr);
  cairo_arc(cr, c, c, c * 0.68, 0, 2 * M_PI);
  Set(cr, Hex(0xffffff, 0.35));
  cairo_set_line_width(cr, s * 0.03);
  cairo_stroke(cr);
  TextStyle st;
  st.size = s * 0.5;
  st.fill = Darker(rim, 0.2);
  Text(cr, mark, c, c, st);
}

// Only builds the path; the caller fills and strokes it. Two mirrored curves run from the bottom
// tip at cy + 0.42 s to the notch at cy - 0.32 s. The control points lie 0.95 s to the side, but
// the curve itself reaches only about 0.54 s, or 25 pixels at s = 46.
void Heart(cairo_t* cr, double cx, double cy, double s) {
  cairo_move_to(cr, cx, cy + s * 0.42);
  cairo_curve_to(cr, cx - s * 0.95, cy - s * 0.2, cx - s * 0.45, cy - s * 0.85, cx, cy - s * 0.32);
  cairo_curve_to(cr, cx + s * 0.45, cy - s * 0.85, cx + s * 0.95, cy - s * 0.2, cx, cy + s * 0.42);
  cairo_close_path(cr);
}

// Builds a path without painting it. Sixteen arcs of 22.5 degrees alternate between r and 0.78 r,
// and cairo joins each arc to the one before with a straight line, which forms the sides of the
// teeth. At r = 34 the radii are 34 and about 26.5.
void Gear(cairo_t* cr, double cx, double cy, double r) {
  const int teeth = 8;
  cairo_new_path(cr);
  for (int i = 0; i < teeth * 2; ++i) {
    double a0 = i * M_PI / teeth, a1 = (i + 1) * M_PI / teeth;
    double rr = i % 2 ? r * 0.78 : r;
    cairo_arc(cr, cx, cy, rr, a0, a1);
  }
  cairo_close_path(cr);
  // Without a new sub-path cairo would draw a line from the rim to the hole. The hole runs against
  // the direction of the teeth, so it stays open under the winding rule as well as under even-odd.
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, cx, cy, r * 0.34, 2 * M_PI, 0);
}

// A round switch button: a coloured disc and a white symbol drawn by `symbol`.
void Round(const std::string& root, const std::string& name, RGB base, const std::function<void(cairo_t*)>& symbol) {
  // The face is centred on 64,62 and the darker disc lies 6 pixels lower, so symbols are laid out
  // around 64,62 and not around the middle of the picture.
  Picture(root, kDir + name, 128, 128, [&](cairo_t* cr) {
    cairo_arc(cr, 64, 68, 58, 0, 2 * M_PI);
    Set(cr, Darker(base, 0.45));
    cairo_fill(cr);
    cairo_arc(cr, 64, 62, 58, 0, 2 * M_PI);
    FillVertical(cr, 4, 120, Lighter(base, 0.25), base, true);
    Set(cr, Darker(base, 0.3));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // Set just before the symbol is drawn, so a symbol that picks no colour comes out white. Line
    // widths are different: the outline leaves 4 behind, and a symbol that strokes sets its own.
    Set(cr, Hex(0xffffff));
    symbol(cr);
  });
}

// One open line makes the left stem, the beam and the right stem. The stems end inside the two
// discs drawn afterwards, which hide the blunt line ends.
void NoteSymbol(cairo_t* cr) {
  cairo_set_line_width(cr, 8);
  cairo_move_to(cr, 52, 88);
  cairo_line_to(cr, 52, 36);
  cairo_line_to(cr, 86, 30);
  cairo_line_to(cr, 86, 80);
  cairo_stroke(cr);
  cairo_arc(cr, 44, 88, 11, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_arc(cr, 78, 82, 11, 0, 2 * M_PI);
  cairo_fill(cr);
}

// The body is symmetric about y = 62, the centre of the button face: its corners lie 12 and 30
// pixels above and below.
void SpeakerSymbol(cairo_t* cr) {
  cairo_move_to(cr, 32, 50);
  cairo_line_to(cr, 48, 50);
  cairo_line_to(cr, 68, 32);
  cairo_line_to(cr, 68, 92);
  cairo_line_to(cr, 48, 74);
  cairo_line_to(cr, 32, 74);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_line_width(cr, 6);
  // Angles from -0.9 to 0.9 pass through 0, which points right, so each wave opens away from the
  // body by about 52 degrees up and down. The path is empty after the fill, so no line joins the
  // wave to the body.
  cairo_arc(cr, 70, 62, 16, -0.9, 0.9);
  cairo_stroke(cr);
  cairo_arc(cr, 70, 62, 28, -0.9, 0.9);
  cairo_stroke(cr);
}

void HintSymbol(cairo_t* cr) {
  TextStyle st;
  st.size = 64;
  st.fill = Hex(0xffffff);
  Text(cr, "1", 64, 62, st);
  cairo_set_line_width(cr, 5);
  // The 60 by 72 card is centred on 64,62, the same point the digit is placed at; move both
  // together.
  RoundRect(cr, 34, 26, 60, 72, 12);
  cairo_stroke(cr);
}

void VibrateSymbol(cairo_t* cr) {
  cairo_set_line_width(cr, 6);
  RoundRect(cr, 46, 28, 36, 68, 8);
  cairo_stroke(cr);
  for (int side : {-1, 1}) {
    // The sign mirrors the zigzag: it starts at x = 34 on the left and 94 on the right, and its
    // points go 6 pixels further out, to 28 and 100.
    double x = 64 + side * 30;
    cairo_move_to(cr, x, 44);
    cairo_line_to(cr, x + side * 6, 52);
    cairo_line_to(cr, x, 60);
    cairo_line_to(cr, x + side * 6, 68);
    cairo_line_to(cr, x, 76);
    cairo_stroke(cr);
  }
}

// Composes a theme preview from pictures already written under Textures.
void Compose(const std::string& root, const std::string& out, int w, int h,
             const std::function<void(cairo_t*, const std::function<void(const std::string&, double, double, double)>&)>& body) {
  // The body receives the context and a helper that places one finished picture. A body may also
  // ignore the helper and draw on the context itself, as the background previews do.
  Picture(root, out, w, h, [&](cairo_t* cr) {
    auto put = [&](const std::string& rel, double x, double y, double scale) {
      std::string file = root + "/Textures/" + rel + ".png";
      // A picture that has not been written is left out silently, so a preview drawn too early
      // would lack parts without any error.
      if (!std::filesystem::exists(file)) return;
      cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
      // Save and restore keep the shift and scale of one picture from adding up with those of the
      // next.
      cairo_save(cr);
      // Shifting before scaling keeps x and y in preview pixels whatever the scale. The source is
      // set after both, because cairo fixes a source to the transformation in force at that
      // moment.
      cairo_translate(cr, x, y);
      cairo_scale(cr, scale, scale);
      cairo_set_source_surface(cr, s, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_surface_destroy(s);
    };
    body(cr, put);
  });
}

// The shop's item pictures and icons, the switch and the built-in avatars.
void DrawShop(const std::string& root) {
  const std::string dir = "Shop/";
  // A pile of coins.
  Picture(root, dir + "shop_coin", 256, 256, [](cairo_t* cr) {
    // Top-left corners, drawn in this order, so a later coin covers an earlier one where they
    // overlap. With a coin size of 96, the furthest one ends at 216,226, inside the 256 square.
    const std::pair<double, double> at[] = {{40, 120}, {120, 130}, {80, 60}, {150, 50}, {20, 40}};
    for (auto [x, y] : at) {
      cairo_save(cr);
      cairo_translate(cr, x, y);
      Coin(cr, 96, Hex(0xffc93c), Hex(0xc98a00), "$");
      cairo_restore(cr);
    }
  });
  Picture(root, dir + "shop_health", 256, 256, [](cairo_t* cr) {
    Heart(cr, 128, 150, 230);
    FillRadial(cr, 92, 90, 150, Hex(0xff8a80), Hex(0xe53935), true);
    Set(cr, Hex(0x8e1b1b));
    cairo_set_line_width(cr, 9);
    cairo_stroke(cr);
    cairo_arc(cr, 78, 88, 16, 0, 2 * M_PI);
    Set(cr, Hex(0xffffff, 0.6));
    cairo_fill(cr);
  });
  // A shop bag: the buy button's icon when it leads to the shop page.
  Picture(root, dir + "shop_icon", 96, 96, [](cairo_t* cr) {
    cairo_set_line_width(cr, 7);
    Set(cr, Hex(0x8a5a2b));
    // With y growing downwards, the angles from pi to 2 pi give the upper half circle. The handle
    // comes before the bag, whose top at y = 32 hides the handle's ends at y = 34.
    cairo_arc(cr, 48, 34, 16, M_PI, 2 * M_PI);
    cairo_stroke(cr);
    RoundRect(cr, 14, 32, 68, 56, 10);
    FillVertical(cr, 32, 88, Hex(0xffb74d), Hex(0xf57c00), true);
    Set(cr, Hex(0x8a4a00));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  });
  // A play triangle in a film frame: "watch a video".
  Picture(root, dir + "video", 96, 96, [](cairo_t* cr) {
    RoundRect(cr, 8, 18, 80, 60, 12);
    Set(cr, Hex(0xffffff));
    cairo_fill(cr);
    cairo_move_to(cr, 40, 32);
    cairo_line_to(cr, 62, 48);
    cairo_line_to(cr, 40, 64);
    cairo_close_path(cr);
    Set(cr, Hex(0xf39c12));
    cairo_fill(cr);
  });
  // Description pictures of the shop page's advert entries.
  Picture(root, dir + "ad_coins", 220, 160, [](cairo_t* cr) {
    for (int i = 0; i < 3; ++i) {
      cairo_save(cr);
      // Each coin goes 50 pixels right and 10 up: 20,50 then 70,40 then 120,30. The last ends at
      // 216,126, still inside 220 by 160.
      cairo_translate(cr, 20 + i * 50, 50 - i * 10);
      Coin(cr, 96, Hex(0xffc93c), Hex(0xc98a00), "$");
      cairo_restore(cr);
    }
  });
  Picture(root, dir + "ad_pack", 220, 160, [](cairo_t* cr) {
    RoundRect(cr, 30, 40, 160, 110, 16);
    FillVertical(cr, 40, 150, Hex(0x7e57c2), Hex(0x4527a0), true);
    Set(cr, Hex(0x311b92));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // This colour serves both the band and the star. The band spans x 100 to 120, centred on the
    // box, which runs from 30 to 190, and the star sits on the same centre line.
    Set(cr, Hex(0xffd54f));
    cairo_rectangle(cr, 100, 40, 20, 110);
    cairo_fill(cr);
    Star(cr, 110, 36, 30, 13, 5);
    cairo_fill(cr);
  });
  Picture(root, dir + "ad_lives", 220, 160, [](cairo_t* cr) {
    for (int i = 0; i < 2; ++i) {
      // The second heart lies 60 pixels right of the first and 14 higher, and overlaps it. Its
      // highlight moves along in x only.
      Heart(cr, 80 + i * 60, 90 - i * 14, 84);
      FillRadial(cr, 70 + i * 60, 70, 90, Hex(0xff8a80), Hex(0xe53935), true);
      Set(cr, Hex(0x8e1b1b));
      cairo_set_line_width(cr, 5);
      cairo_stroke(cr);
    }
  });
  Picture(root, dir + "discount", 120, 120, [](cairo_t* cr) {
    // Fourteen points with close radii, 58 and 46, give a shallow jagged edge instead of a pointed
    // star.
    Star(cr, 60, 60, 58, 46, 14);
    Set(cr, Hex(0xe0483e));
    cairo_fill(cr);
  });
  Picture(root, dir + "entry_bg", 240, 240, [](cairo_t* cr) {
    Panel(cr, 240, 240, Hex(0xfffdf5), Hex(0xf7e7c6), Hex(0xc99a5b));
  });
  // The sliding switch: a track and its knob.
  const std::tuple<const char*, unsigned, unsigned, unsigned> tracks[] = {
      {"switch_track", 0x6d5a4a, 0x8d7a6a, 0x3e2f24}, {"switch_on", 0x66bb6a, 0x388e3c, 0x1b5e20}};
  for (auto [name, top, bottom, edge] : tracks)
    Picture(root, kDir + name, 200, 100, [=](cairo_t* cr) {
      // The radius of 44 is half the height of 88, which makes both ends full half circles. The
      // knob's disc is 80 pixels across, so it fits inside the track with room above and below.
      RoundRect(cr, 4, 6, 192, 88, 44);
      FillVertical(cr, 6, 94, Hex(top), Hex(bottom), true);
      Set(cr, Hex(edge));
      cairo_set_line_width(cr, 4);
      cairo_stroke(cr);
    });
  Picture(root, kDir + "switch_knob", 96, 96, [](cairo_t* cr) {
    cairo_arc(cr, 48, 52, 40, 0, 2 * M_PI);
    Set(cr, Hex(0x000000, 0.3));
    cairo_fill(cr);
    cairo_arc(cr, 48, 48, 40, 0, 2 * M_PI);
    FillRadial(cr, 40, 36, 46, Hex(0xffffff), Hex(0xdfe3e8), true);
    Set(cr, Hex(0x9aa3ad));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  });
  // Built-in avatars: a face on a coloured disc, one colour each.
  const unsigned colours[] = {0x5c7ea8, 0xe0483e, 0x4caf50, 0xf39c12, 0x7e57c2, 0x26a69a, 0xd46a8c, 0x8d6e63};
  for (int i = 0; i < 8; ++i)
    Picture(root, "Avatar/" + std::to_string(i + 1), 160, 160, [c = colours[i], i](cairo_t* cr) {
      cairo_arc(cr, 80, 80, 76, 0, 2 * M_PI);
      FillRadial(cr, 60, 50, 100, Lighter(Hex(c), 0.3), Hex(c), true);
      Set(cr, Darker(Hex(c), 0.4));
      cairo_set_line_width(cr, 6);
      cairo_stroke(cr);
      Set(cr, Hex(0xffffff));
      cairo_arc(cr, 56, 70, 10, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_arc(cr, 104, 70, 10, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_set_line_width(cr, 8);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      // Angles between 0 and pi lie below the centre, which makes this a smile. The start angle
      // grows by 0.01 per avatar, so the right end of the mouth is slightly shorter on later ones:
      // 0.07 radians, about 4 degrees, on the eighth.
      cairo_arc(cr, 80, 92, 28, 0.15 * M_PI + i * 0.01, 0.85 * M_PI);
      cairo_stroke(cr);
    });
}

}  // namespace

// Has to run after the tile and background pictures are written, because the theme previews near
// the end read them back from disk. The other pictures here are drawn from scratch and do not
// depend on each other.
void DrawInterface(const std::string& root) {
  Picture(root, kDir + "panel", 240, 240, [](cairo_t* cr) {
    Panel(cr, 240, 240, Hex(0xfff7e6), Hex(0xf3dcb4), Hex(0x8a5a2b));
  });
  Picture(root, kDir + "panel_dark", 240, 240, [](cairo_t* cr) {
    Panel(cr, 240, 240, Hex(0x35506b, 0.96), Hex(0x243a50, 0.96), Hex(0x9cc3e6));
  });
  Picture(root, kDir + "title_ribbon", 600, 150, [](cairo_t* cr) {
    // Both tails form one path and are filled together. Their inner ends at x = 70 and 530 reach
    // under the ribbon body, which spans 40 to 560 and is drawn afterwards. The tails end at y =
    // 140, 20 pixels below the body, and so seem to hang behind it.
    cairo_move_to(cr, 0, 40);
    cairo_line_to(cr, 70, 40);
    cairo_line_to(cr, 70, 140);
    cairo_line_to(cr, 0, 140);
    cairo_line_to(cr, 30, 90);
    cairo_close_path(cr);
    cairo_move_to(cr, 600, 40);
    cairo_line_to(cr, 530, 40);
    cairo_line_to(cr, 530, 140);
    cairo_line_to(cr, 600, 140);
    cairo_line_to(cr, 570, 90);
    cairo_close_path(cr);
    Set(cr, Hex(0xa8322c));
    cairo_fill(cr);
    RoundRect(cr, 40, 8, 520, 112, 20);
    FillVertical(cr, 8, 120, Hex(0xf2635a), Hex(0xc93a32), true);
    Set(cr, Hex(0x7d1f1a));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
  });
  const std::pair<const char*, unsigned> buttons[] = {
      {"button_green", 0x4caf50}, {"button_blue", 0x2f8fdd}, {"button_orange", 0xf39c12}, {"button_red", 0xe0483e},
      {"button_grey", 0x8d99a6}};
  // The colour is copied into a variable of its own because lambdas could not capture structured
  // bindings before C++20.
  for (auto [name, colour] : buttons)
    Picture(root, kDir + name, 200, 120, [c = colour](cairo_t* cr) { Button(cr, 200, 120, Hex(c)); });
  Picture(root, kDir + "coin", 96, 96, [](cairo_t* cr) { Coin(cr, 96, Hex(0xffc93c), Hex(0xc98a00), "$"); });
  Picture(root, kDir + "cat_coin", 96, 96, [](cairo_t* cr) {
    Coin(cr, 96, Hex(0xffa4c8), Hex(0xc2557f), "");
    Set(cr, Hex(0x9c2f5a));
    // One large disc and four small ones in an arc above it, painted over the finished coin. The
    // coordinates are fixed for a coin of 96 pixels.
    cairo_arc(cr, 48, 56, 13, 0, 2 * M_PI);
    cairo_fill(cr);
    for (auto [x, y] : {std::pair{33.0, 38.0}, {44.0, 31.0}, {55.0, 31.0}, {64.0, 38.0}}) {
      cairo_arc(cr, x, y, 6, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  });
  Picture(root, kDir + "life", 96, 96, [](cairo_t* cr) {
    Heart(cr, 48, 54, 46);
    FillRadial(cr, 36, 36, 50, Hex(0xff8a80), Hex(0xe53935), true);
    Set(cr, Hex(0x8e1b1b));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  });
  Picture(root, kDir + "star_big", 160, 160, [](cairo_t* cr) {
    Star(cr, 80, 84, 74, 32, 5);
    FillRadial(cr, 70, 64, 80, Hex(0xfff59d), Hex(0xffb300), true);
    Set(cr, Hex(0xb26a00));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
  });
  Picture(root, kDir + "star_big_empty", 160, 160, [](cairo_t* cr) {
    // The same star as in star_big, with the same outline width, so the two pictures can replace
    // each other without a shift. Keep both sets of numbers equal.
    Star(cr, 80, 84, 74, 32, 5);
    Set(cr, Hex(0x6d5a4a, 0.55));
    cairo_fill_preserve(cr);
    Set(cr, Hex(0x4e3b2c, 0.8));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
  });
  Round(root, "settings", Hex(0x5c7ea8), [](cairo_t* cr) {
    Gear(cr, 64, 62, 34);
    // Counts the hole as outside the shape, so the button colour shows through the middle of the
    // gear.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
  });
  Round(root, "music", Hex(0x7e57c2), NoteSymbol);
  Round(root, "sound", Hex(0x26a69a), SpeakerSymbol);
  Round(root, "hint", Hex(0xef8f2f), HintSymbol);
  Round(root, "vibrate", Hex(0xd46a8c), VibrateSymbol);
  Round(root, "close", Hex(0xe0483e), [](cairo_t* cr) {
    cairo_set_line_width(cr, 12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Both strokes of the cross belong to one path and are painted in one go. They run from 44 to
    // 84 and from 42 to 82, centred on 64,62 like the other symbols.
    cairo_move_to(cr, 44, 42);
    cairo_line_to(cr, 84, 82);
    cairo_move_to(cr, 84, 42);
    cairo_line_to(cr, 44, 82);
    cairo_stroke(cr);
  });
  Picture(root, kDir + "booster_slot", 180, 180, [](cairo_t* cr) {
    cairo_arc(cr, 90, 96, 80, 0, 2 * M_PI);
    Set(cr, Hex(0x000000, 0.3));
    cairo_fill(cr);
    cairo_arc(cr, 90, 88, 80, 0, 2 * M_PI);
    FillRadial(cr, 70, 60, 100, Hex(0xfff3d6), Hex(0xe0b77a), true);
    Set(cr, Hex(0x8a5a2b));
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
  });
  Picture(root, kDir + "badge", 64, 64, [](cairo_t* cr) {
    cairo_arc(cr, 32, 32, 28, 0, 2 * M_PI);
    FillVertical(cr, 4, 60, Hex(0xff6b5e), Hex(0xd32f2f), true);
    Set(cr, Hex(0xffffff));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  });
  Picture(root, kDir + "bottom_bar", 240, 120, [](cairo_t* cr) {
    RoundRect(cr, 4, 4, 232, 112, 40);
    FillVertical(cr, 4, 116, Hex(0x2b4a66, 0.85), Hex(0x1b3045, 0.9), true);
    Set(cr, Hex(0x9cc3e6, 0.8));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  });
  Picture(root, kDir + "select", 96, 96, [](cairo_t* cr) {
    cairo_arc(cr, 48, 48, 40, 0, 2 * M_PI);
    Set(cr, Hex(0x43a047));
    // Keeps the circle so that the white outline can follow it. The tick below is then drawn with
    // the same white and a thicker line.
    cairo_fill_preserve(cr);
    Set(cr, Hex(0xffffff));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 10);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 28, 50);
    cairo_line_to(cr, 43, 64);
    cairo_line_to(cr, 69, 34);
    cairo_stroke(cr);
  });
  // This call takes nine arguments and is not the four-argument Padlock in pieces.cpp, which sits
  // in an unnamed namespace and cannot be reached from here.
  Picture(root, kDir + "lock", 96, 96, [](cairo_t* cr) { Padlock(cr, 18, 40, 60, 46, 10, 22, 10, 3); });
  Picture(root, kDir + "firework", 256, 256, [](cairo_t* cr) {
    const unsigned colours[] = {0xffeb3b, 0xff7043, 0x4fc3f7, 0xba68c8, 0x81c784};
    for (int i = 0; i < 24; ++i) {
      // Twenty-four rays, 15 degrees apart, start 30 pixels from the centre. Their ends cycle
      // through 110, 118 and 126 and their colours through five values, so the same pair of length
      // and colour returns only after 15 rays.
      double a = i * 2 * M_PI / 24, r0 = 30, r1 = 110 + (i % 3) * 8;
      Set(cr, Hex(colours[i % 5], 0.9));
      cairo_set_line_width(cr, 6);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_move_to(cr, 128 + r0 * std::cos(a), 128 + r0 * std::sin(a));
      cairo_line_to(cr, 128 + r1 * std::cos(a), 128 + r1 * std::sin(a));
      cairo_stroke(cr);
      cairo_arc(cr, 128 + (r1 + 10) * std::cos(a), 128 + (r1 + 10) * std::sin(a), 6, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    cairo_arc(cr, 128, 128, 26, 0, 2 * M_PI);
    // Fades to a fully transparent edge, so the disc shows no border. Its radius of 26 stays just
    // inside the start of the rays.
    FillRadial(cr, 128, 128, 26, Hex(0xffffff), Hex(0xffeb3b, 0));
  });
  Picture(root, kDir + "pointer", 120, 150, [](cairo_t* cr) {
    // A hand pointing up-left at its target.
    cairo_move_to(cr, 20, 8);
    cairo_line_to(cr, 44, 70);
    cairo_line_to(cr, 36, 76);
    cairo_line_to(cr, 64, 142);
    cairo_line_to(cr, 108, 124);
    cairo_line_to(cr, 86, 62);
    cairo_line_to(cr, 54, 62);
    cairo_close_path(cr);
    FillVertical(cr, 8, 142, Hex(0xffe0c2), Hex(0xf5b98c), true);
    Set(cr, Hex(0x6d4c41));
    cairo_set_line_width(cr, 5);
    // The two edges at the fingertip meet at only about 11 degrees; a round join gives this narrow
    // corner a smooth outline.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  });
  Picture(root, kDir + "highlight", 128, 168, [](cairo_t* cr) {
    // The picture has the same 128 by 168 size as the lock pictures, with a 6-pixel margin. The
    // outer half of the 8-pixel line takes 4 of these.
    RoundRect(cr, 6, 6, 116, 156, 18);
    Set(cr, Hex(0xffeb3b, 0.22));
    cairo_fill_preserve(cr);
    Set(cr, Hex(0xffeb3b));
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
  });
  // Theme previews: a back with a face for each tile theme, the backdrop for each background.
  for (int t = 1; t <= 4; ++t) {
    std::string dir = "Mahjong/theme_" + std::to_string(t) + "/";
    Compose(root, kDir + "face_theme_" + std::to_string(t), 300, 220, [&](cairo_t*, auto put) {
      const char* suits[] = {"wan", "tiao", "tong"};
      for (int i = 0; i < 3; ++i) {
        std::string back = dir + "bg_" + suits[i];
        // A theme may have one back per suit or a single shared one. The suit's own back is tried
        // first, for example bg_wan, then plain bg.
        if (!std::filesystem::exists(root + "/Textures/" + back + ".png")) back = dir + "bg";
        // The tiles stand 94 pixels apart, at x = 12, 106 and 200, and the middle one is raised by
        // 12. The back goes first so that the face lands on top.
        put(back, 12 + i * 94.0, 26 + (i == 1 ? -12 : 0), 0.72);
        // The number in the name is 3 + 2i, which gives wan_3, tiao_5 and tong_7. The smaller
        // scale and the 8-pixel inset place the face within its back, so a change of the back's
        // position must be repeated here.
        put(dir + suits[i] + "_" + std::to_string(3 + i * 2), 12 + i * 94.0 + 8, 26 + (i == 1 ? -12 : 0) + 8, 0.6);
      }
    });
    Compose(root, kDir + "bg_theme_" + std::to_string(t), 220, 300, [&](cairo_t* cr, auto put) {
      RoundRect(cr, 0, 0, 220, 300, 24);
      // Cuts the corners of whatever is painted afterwards, so the clip must be in place before
      // the picture is drawn.
      cairo_clip(cr);
      std::string file = root + "/Textures/GameBG/Theme_" + std::to_string(t) + "/BG.png";
      if (!std::filesystem::exists(file)) return;
      cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
      // The larger of the two factors is used for both axes, so the picture covers the preview
      // without distortion and the surplus is cut off at the right or bottom. A 1080 by 1920
      // picture gives 0.204 and 0.156; at 0.204 it is about 391 high, of which 300 show.
      double sx = 220.0 / cairo_image_surface_get_width(s), sy = 300.0 / cairo_image_surface_get_height(s);
      cairo_scale(cr, std::max(sx, sy), std::max(sx, sy));
      cairo_set_source_surface(cr, s, 0, 0);
      cairo_paint(cr);
      cairo_surface_destroy(s);
      (void)put;
    });
  }
  DrawShop(root);
}

}  // namespace texgen
