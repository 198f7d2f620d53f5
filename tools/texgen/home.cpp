// The home screen and the level map: background, tab bar and its icons, chapter panels and the
// level buttons.
#include <cmath>
#include <string>

#include "draw.h"
#include "texgen.h"

namespace texgen {

namespace {

// Ends in a slash because picture names are appended directly.
const std::string kDir = "Home/";

// Draws a raised button filling an s x s picture. A dark copy 5 pixels lower forms the rim; for s
// = 160 the radius is 74, so that copy ends at 159, just inside the edge.
void Disc(cairo_t* cr, double s, RGB base) {
  double c = s / 2;
  cairo_arc(cr, c, c + 5, c - 6, 0, 2 * M_PI);
  Set(cr, Darker(base, 0.45));
  cairo_fill(cr);
  cairo_arc(cr, c, c, c - 6, 0, 2 * M_PI);
  FillVertical(cr, 6, s - 6, Lighter(base, 0.3), base, true);
  Set(cr, Darker(base, 0.3));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  // A pale arc across the upper part as a shine, from 198 to 342 degrees. It leaves its own colour
  // and line width set, so callers drawing on top must choose theirs afterwards.
  cairo_arc(cr, c, c * 0.72, c * 0.55, M_PI * 1.1, M_PI * 1.9);
  Set(cr, Hex(0xffffff, 0.3));
  cairo_set_line_width(cr, s * 0.06);
  cairo_stroke(cr);
}

void Icon(const std::string& root, const std::string& name, const std::function<void(cairo_t*)>& body) {
  // Capturing by reference works because Picture runs the callback before it returns. The round
  // joins and caps hold for everything the body draws, unless it changes them.
  Picture(root, kDir + name, 128, 128, [&](cairo_t* cr) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    body(cr);
  });
}

// Fills and strokes the current path and uses it up, so the next shape starts fresh. The brown
// colour and width of 5 remain set.
void Outline(cairo_t* cr, RGB fill) {
  Set(cr, fill);
  cairo_fill_preserve(cr);
  Set(cr, Hex(0x3b2a1a));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
}

}  // namespace

void DrawHome(const std::string& root) {
  Picture(root, kDir + "bg", 270, 480, [](cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 270, 480);
    FillVertical(cr, 0, 480, Hex(0x8fd3f4), Hex(0xf6e7c1));
    // Hills far and near.
    for (int layer = 0; layer < 2; ++layer) {
      // The far layer comes first and the near one covers its foot. Ridges swing 30 around the
      // base, so the far one stays between 310 and 370, the near one between 370 and 430.
      double base = layer ? 400 : 340;
      cairo_move_to(cr, 0, 480);
      // 270 is a multiple of 6, so the last point falls exactly on the right edge.
      for (int x = 0; x <= 270; x += 6) cairo_line_to(cr, x, base - 30 * std::sin(x / (layer ? 40.0 : 60.0) + layer));
      cairo_line_to(cr, 270, 480);
      cairo_close_path(cr);
      Set(cr, layer ? Hex(0x7cb342) : Hex(0xa5d6a7));
      cairo_fill(cr);
    }
    for (auto [x, y, r] : {std::tuple{50.0, 70.0, 18.0}, {190.0, 120.0, 14.0}, {120.0, 40.0, 10.0}}) {
      // The three circles form one path with a single fill, which keeps the translucent white even
      // where they overlap.
      cairo_arc(cr, x, y, r, 0, 2 * M_PI);
      cairo_arc(cr, x + r, y + 4, r * 0.8, 0, 2 * M_PI);
      cairo_arc(cr, x - r, y + 5, r * 0.7, 0, 2 * M_PI);
      Set(cr, Hex(0xffffff, 0.8));
      cairo_fill(cr);
    }
  });
  Picture(root, kDir + "tab_bar", 240, 160, [](cairo_t* cr) {
    // The box is taller than the picture and ends at 204, so the lower corners and border are cut
    // off and just the top looks rounded. The gradient therefore stops at 160, the visible edge.
    RoundRect(cr, 4, 4, 232, 200, 48);
    FillVertical(cr, 4, 160, Hex(0x6d4c33), Hex(0x4a3222), true);
    Set(cr, Hex(0xe0b77a));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
  });
  Picture(root, kDir + "tab_active", 160, 160, [](cairo_t* cr) { Disc(cr, 160, Hex(0xf5a623)); });
  Picture(root, kDir + "tab_normal", 160, 160, [](cairo_t* cr) { Disc(cr, 160, Hex(0x8d6e53)); });
  Icon(root, "icon_shop", [](cairo_t* cr) {
    RoundRect(cr, 24, 46, 80, 66, 10);
    Outline(cr, Hex(0xff8a65));
    // The handle is the upper half of a circle centred on the bag's top edge, so both of its ends
    // meet the bag.
    cairo_arc(cr, 64, 46, 20, M_PI, 2 * M_PI);
    Set(cr, Hex(0x3b2a1a));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
  });
  Icon(root, "icon_tasks", [](cairo_t* cr) {
    RoundRect(cr, 28, 18, 72, 94, 10);
    Outline(cr, Hex(0xfff3d6));
    cairo_set_line_width(cr, 6);
    for (int i = 0; i < 3; ++i) {
      // Three rows at 44, 68 and 92, each a tick and a line, stroked separately since their
      // colours differ.
      double y = 44 + i * 24;
      cairo_move_to(cr, 40, y);
      cairo_line_to(cr, 47, y + 7);
      cairo_line_to(cr, 58, y - 6);
      Set(cr, Hex(0x43a047));
      cairo_stroke(cr);
      cairo_move_to(cr, 66, y);
      cairo_line_to(cr, 88, y);
      Set(cr, Hex(0x8d6e53));
      cairo_stroke(cr);
    }
  });
  Icon(root, "icon_home", [](cairo_t* cr) {
    // Roof and walls are one outline, with eaves reaching 12 pixels beyond the walls on each side.
    // The door below ends at 108 too, level with the floor.
    cairo_move_to(cr, 64, 18);
    cairo_line_to(cr, 112, 60);
    cairo_line_to(cr, 100, 60);
    cairo_line_to(cr, 100, 108);
    cairo_line_to(cr, 28, 108);
    cairo_line_to(cr, 28, 60);
    cairo_line_to(cr, 16, 60);
    cairo_close_path(cr);
    Outline(cr, Hex(0xffd54f));
    RoundRect(cr, 52, 72, 24, 36, 6);
    Outline(cr, Hex(0xd84315));
  });
  Icon(root, "icon_cats", [](cairo_t* cr) {
    cairo_move_to(cr, 26, 52);
    cairo_line_to(cr, 34, 16);
    cairo_line_to(cr, 56, 38);
    cairo_line_to(cr, 72, 38);
    cairo_line_to(cr, 94, 16);
    cairo_line_to(cr, 102, 52);
    // The chin: both control points are at y = 100, but the curve itself dips only to 88.
    cairo_curve_to(cr, 112, 100, 16, 100, 26, 52);
    cairo_close_path(cr);
    Outline(cr, Hex(0xffb74d));
    Set(cr, Hex(0x3b2a1a));
    cairo_arc(cr, 48, 62, 6, 0, 2 * M_PI);
    // Filling each eye before the next arc begins keeps cairo from joining the two with a line.
    cairo_fill(cr);
    cairo_arc(cr, 80, 62, 6, 0, 2 * M_PI);
    cairo_fill(cr);
  });
  Icon(root, "icon_ranking", [](cairo_t* cr) {
    cairo_move_to(cr, 36, 22);
    cairo_line_to(cr, 92, 22);
    cairo_curve_to(cr, 92, 70, 76, 80, 64, 80);
    cairo_curve_to(cr, 52, 80, 36, 70, 36, 22);
    cairo_close_path(cr);
    Outline(cr, Hex(0xffca28));
    RoundRect(cr, 44, 90, 40, 18, 4);
    Outline(cr, Hex(0xa1887f));
    // The stem goes last to cover the seam: it starts at 78, just inside the cup's bottom at 80,
    // and ends on the foot at 90.
    cairo_rectangle(cr, 58, 78, 12, 12);
    Outline(cr, Hex(0xffca28));
  });
  Icon(root, "icon_map", [](cairo_t* cr) {
    cairo_move_to(cr, 18, 30);
    cairo_line_to(cr, 46, 20);
    cairo_line_to(cr, 82, 32);
    cairo_line_to(cr, 110, 22);
    cairo_line_to(cr, 110, 98);
    cairo_line_to(cr, 82, 108);
    cairo_line_to(cr, 46, 96);
    cairo_line_to(cr, 18, 106);
    cairo_close_path(cr);
    Outline(cr, Hex(0xc5e1a5));
    cairo_set_line_width(cr, 5);
    // Set after Outline so that the sheet's border stays solid. The round caps add 2.5 to each
    // end, so dashes of 8 look 13 long with gaps of 3.
    cairo_set_dash(cr, (const double[]){8, 8}, 2, 0);
    cairo_move_to(cr, 30, 88);
    cairo_curve_to(cr, 50, 50, 80, 90, 96, 42);
    Set(cr, Hex(0xd84315));
    cairo_stroke(cr);
  });
  Icon(root, "icon_back", [](cairo_t* cr) {
    Disc(cr, 128, Hex(0x5c7ea8));
    // Has to follow Disc, which leaves the width and colour of its shine behind.
    cairo_set_line_width(cr, 14);
    Set(cr, Hex(0xffffff));
    cairo_move_to(cr, 74, 34);
    cairo_line_to(cr, 46, 64);
    cairo_line_to(cr, 74, 94);
    cairo_stroke(cr);
  });
  // Chapter headers: open and locked.
  auto chapter = [&](const std::string& name, RGB top, RGB bottom, RGB edge) {
    // The colours are copied into the callback. The shadow is 2 narrower on each side than the
    // panel and 8 lower, so it shows mainly along the bottom.
    Picture(root, kDir + name, 240, 160, [=](cairo_t* cr) {
      RoundRect(cr, 6, 12, 228, 142, 36);
      Set(cr, Hex(0x000000, 0.25));
      cairo_fill(cr);
      RoundRect(cr, 4, 4, 232, 142, 36);
      FillVertical(cr, 4, 146, top, bottom, true);
      Set(cr, edge);
      cairo_set_line_width(cr, 6);
      cairo_stroke(cr);
    });
  };
  chapter("chapter_open", Hex(0xfff3d6), Hex(0xf0c987), Hex(0x8a5a2b));
  chapter("chapter_locked", Hex(0xd7dde2), Hex(0xa9b4bd), Hex(0x5f6b75));
  Picture(root, kDir + "chapter_body", 240, 240, [](cairo_t* cr) {
    RoundRect(cr, 4, 4, 232, 232, 36);
    Set(cr, Hex(0xfffaf0, 0.92));
    cairo_fill_preserve(cr);
    Set(cr, Hex(0xc9a46b));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
  });
  Picture(root, kDir + "level_open", 160, 160, [](cairo_t* cr) { Disc(cr, 160, Hex(0xf39c12)); });
  // A locked level: the grey disc with its padlock at the foot.
  Picture(root, kDir + "level_locked", 160, 160, [](cairo_t* cr) {
    Disc(cr, 160, Hex(0x9aa5ae));
    // Centred under the disc's middle at x = 80. The shackle's top is at 128 - 14 - 3 = 111, and
    // the body with its outline ends at 157.25, inside the picture.
    Padlock(cr, 60, 128, 40, 28, 6, 14, 6, 2.5);
  });
  // Three empty stars in a row, under the stars a level has won.
  Picture(root, kDir + "stars_empty", 156, 52, [](cairo_t* cr) {
    for (int i = 0; i < 3; ++i) {
      // One star per 52 pixel cell, centred at 26, 78 and 130. A five-pointed star reaches 23 up
      // but only about 18.6 down, so the centre sits slightly below the middle.
      Star(cr, 26 + i * 52, 27, 23, 10, 5);
      Set(cr, Hex(0xb8a99a));
      cairo_fill_preserve(cr);
      Set(cr, Hex(0x6d5a48));
      cairo_set_line_width(cr, 2.5);
      cairo_stroke(cr);
    }
  });
  Picture(root, kDir + "arrow_down", 64, 64, [](cairo_t* cr) {
    cairo_move_to(cr, 12, 22);
    cairo_line_to(cr, 32, 46);
    cairo_line_to(cr, 52, 22);
    Set(cr, Hex(0x8a5a2b));
    cairo_set_line_width(cr, 9);
    // This picture doesn't go through Icon, so it sets the round cap and join itself. With a width
    // of 9 the arrow spans 7.5 to 56.5 across.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  });
}

}  // namespace texgen
