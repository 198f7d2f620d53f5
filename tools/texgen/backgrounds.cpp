// The four background themes behind the board.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "draw.h"
#include "texgen.h"

namespace texgen {

namespace {

// The full-screen pictures are painted in these 720 x 1280 coordinates. Both sides divide by
// kSmoothScale without remainder (180 x 320), so a reduced picture keeps the same proportions.
constexpr int kW = 720, kH = 1280;
constexpr int kSmoothScale = 4;  // smooth full-screen pictures are made this many times smaller

// Same pictures on every build.
struct Lcg {
  // The whole generator state. Unsigned arithmetic wraps at 2^32, which serves as the generator's
  // modulus.
  uint32_t s;
  // The low 8 bits are dropped because they repeat soonest in a generator of this kind; the other
  // 24 give a value from 0 up to but not including 1. From seed 7 the state becomes 1025555898,
  // shifted 4006077, so the result is about 0.2388.
  double Next() { s = s * 1664525u + 1013904223u; return (s >> 8) / double(1 << 24); }
  double Range(double a, double b) { return a + (b - a) * Next(); }
};

// Covers the whole canvas with opaque colours in the themes here, so it has to come before the
// other layers of a picture.
void Paint(cairo_t* cr, RGB top, RGB bottom) {
  cairo_rectangle(cr, 0, 0, kW, kH);
  FillVertical(cr, 0, kH, top, bottom);
}

// The gap between joints depends on x, so neighbouring stalks don't line up: x = 156.7 gives 150 +
// 36.7 = 186.7 pixels. A negative x makes fmod negative and the gap a little under 150, still well
// above zero, so the loop ends.
void BambooStalk(cairo_t* cr, double x, double w, RGB c) {
  cairo_rectangle(cr, x, 0, w, kH);
  Set(cr, c);
  cairo_fill(cr);
  for (double y = 60; y < kH; y += 150 + std::fmod(x, 40)) {
    cairo_rectangle(cr, x - 2, y, w + 4, 6);
    Set(cr, Darker(c, 0.15));
    cairo_fill(cr);
  }
}

// The leaf's base is at (x, y) and it grows along `ang`, clockwise since y points down. The two
// mirrored curves bulge to about 0.15 * len on each side, so a leaf of 190 is some 57 wide.
void Leaf(cairo_t* cr, double x, double y, double ang, double len, RGB c) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, ang);
  cairo_move_to(cr, 0, 0);
  cairo_curve_to(cr, len * 0.3, -len * 0.22, len * 0.75, -len * 0.18, len, 0);
  cairo_curve_to(cr, len * 0.75, len * 0.18, len * 0.3, len * 0.22, 0, 0);
  Set(cr, c);
  cairo_fill(cr);
  cairo_restore(cr);
}

void Vignette(cairo_t* cr, RGB edge) {
  cairo_rectangle(cr, 0, 0, kW, kH);
  // Clear up to radius 324, then rising towards radius 960, which lies outside the canvas. A
  // corner is about 734 from the centre, so it gets roughly 0.65 of edge.a: 0.35 for an alpha of
  // 0.55.
  cairo_pattern_t* p = cairo_pattern_create_radial(kW / 2.0, kH / 2.0, kW * 0.45, kW / 2.0, kH / 2.0, kH * 0.75);
  cairo_pattern_add_color_stop_rgba(p, 0, edge.r, edge.g, edge.b, 0);
  cairo_pattern_add_color_stop_rgba(p, 1, edge.r, edge.g, edge.b, edge.a);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  // The context holds its own reference to the pattern; this releases the one from the create
  // call.
  cairo_pattern_destroy(p);
}

void LeafCluster(cairo_t* cr) {  // drawn for the top-left corner; mirrored for the others
  RGB dark = Hex(0x1b5e20), mid = Hex(0x388e3c), light = Hex(0x66bb6a);
  // The bases sit at or just beyond the corner, so the leaves seem to grow in from outside. Later
  // leaves cover earlier ones, which puts the lightest in front. The tips stay inside the 220
  // pixel picture.
  Leaf(cr, -10, 20, 0.35, 190, dark);
  Leaf(cr, -10, 10, 0.8, 170, mid);
  Leaf(cr, 10, -10, 1.25, 150, light);
  Leaf(cr, 0, 40, 0.1, 140, light);
}

void Lantern(cairo_t* cr, double cx, double top) {
  cairo_move_to(cr, cx, 0);
  cairo_line_to(cr, cx, top);
  Set(cr, Hex(0x3e2723));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // The glow goes down before the body so that the lantern stays crisp on top of it.
  cairo_arc(cr, cx, top + 70, 130, 0, 2 * M_PI);
  FillRadial(cr, cx, top + 70, 130, Hex(0xffca28, 0.35), Hex(0xffca28, 0));
  cairo_save(cr);
  cairo_translate(cr, cx, top + 70);
  // Cairo stores path points already transformed, so the circle stays a 56 x 62 ellipse after the
  // restore, while the gradient below is laid out in unscaled pixels.
  cairo_scale(cr, 56, 62);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  FillRadial(cr, cx - 10, top + 55, 80, Hex(0xff8a65), Hex(0xc62828));
  // The ribs follow the round body: with dx = 30 the ends are 18 from the middle and the curve
  // swells to 36 halfway down. With dx = 0 it is a straight line.
  for (double dx : {-30.0, 0.0, 30.0}) {
    cairo_move_to(cr, cx + dx * 0.6, top + 10);
    cairo_curve_to(cr, cx + dx * 1.4, top + 50, cx + dx * 1.4, top + 90, cx + dx * 0.6, top + 130);
    Set(cr, Hex(0x8e0000, 0.7));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  }
  // Drawn after the ribs to hide their ends, which lie inside these two caps.
  for (double y : {top + 6.0, top + 126.0}) {
    RoundRect(cr, cx - 26, y, 52, 12, 4);
    Set(cr, Hex(0xffc107));
    cairo_fill(cr);
  }
  cairo_move_to(cr, cx, top + 138);
  cairo_line_to(cr, cx, top + 176);
  Set(cr, Hex(0xffc107));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
}

void Cloud(cairo_t* cr, double x, double y, double s, RGB c) {
  // Four circles in one path, with offsets and radii as fractions of s. They are filled once, so a
  // translucent colour stays even where they overlap. The new sub-path after each arc stops cairo
  // from joining it to the next by a line.
  for (auto [dx, dy, r] : {std::tuple{0.0, 0.0, 0.5}, {0.45, 0.1, 0.38}, {-0.45, 0.12, 0.36}, {0.15, -0.25, 0.4}})
    cairo_arc(cr, x + dx * s, y + dy * s, r * s, 0, 2 * M_PI), cairo_new_sub_path(cr);
  Set(cr, c);
  cairo_fill(cr);
}

// The top-left corner alone: the game draws the other three as its mirror images, so one
// picture is held instead of four.
void Corner(const std::string& root, const std::string& dir, const std::function<void(cairo_t*)>& topLeft,
            int size) {
  // `dir` must end in a slash, as the name is appended directly. The old files go after this
  // write, so they remain if it throws; removing a file that isn't there is no error.
  Picture(root, dir + "left_top", size, size, topLeft);
  for (const char* mirrored : {"right_top", "left_bottom", "right_bottom"})  // made by older builds
    std::filesystem::remove(std::filesystem::path(root) / "Textures" / (dir + mirrored + ".png"));
}

}  // namespace

// Each Picture call writes one file, and each random scene seeds its own Lcg, so changing one
// scene leaves the others' numbers alone. Picture throws on a failed write, which skips the
// pictures after it.
void DrawBackgrounds(const std::string& root) {
  // 1: a bamboo grove, with cover, centre band and leafy corners.
  Picture(root, "GameBG/Theme_1/BG", kW, kH, [](cairo_t* cr) {
    Paint(cr, Hex(0xc8e6c9), Hex(0x2e7d32));
    Lcg rng{7};
    for (int i = 0; i < 14; ++i) {
      // Each call to Range advances the generator, so adding or reordering draws changes
      // everything that follows in this picture.
      double x = rng.Range(-20, kW), w = rng.Range(18, 44);
      BambooStalk(cr, x, w, Hex(0x1b5e20, rng.Range(0.08, 0.2)));
    }
    for (int i = 0; i < 40; ++i)
      Leaf(cr, rng.Range(0, kW), rng.Range(0, kH), rng.Range(0, 6.3), rng.Range(40, 90), Hex(0x1b5e20, 0.12));
    // light from above
    cairo_rectangle(cr, 0, 0, kW, kH);
    // The centre is 100 above the canvas and the radius 1024, so the light fades out at y = 924
    // and leaves the rest below unchanged.
    FillRadial(cr, kW * 0.5, -100, kH * 0.8, Hex(0xffffff, 0.35), Hex(0xffffff, 0));
  });
  // The vignette is smooth, so a quarter of the size drawn stretched over the view (filtered)
  // looks the same and holds a sixteenth of the texels.
  Picture(root, "GameBG/Theme_1/Cover", kW / kSmoothScale, kH / kSmoothScale, [](cairo_t* cr) {
    // Lets Vignette go on using full-size coordinates on the 180 x 320 canvas.
    cairo_scale(cr, 1.0 / kSmoothScale, 1.0 / kSmoothScale);
    Vignette(cr, Hex(0x0b2e13, 0.55));
  });
  Picture(root, "GameBG/Theme_1/Center", kW, 160, [](cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, kW, 120);
    FillVertical(cr, 0, 120, Hex(0x1b5e20, 0.95), Hex(0x2e7d32, 0.85));
    for (double x = 0; x < kW; x += 40) {
      // Half discs hanging below the band, 18 of them across 720 pixels. They begin where the band
      // ends and share its bottom colour and alpha, so no darker overlap shows. They reach y =
      // 140; the rest stays transparent.
      cairo_arc(cr, x + 20, 120, 20, 0, M_PI);
      Set(cr, Hex(0x2e7d32, 0.85));
      cairo_fill(cr);
    }
    cairo_rectangle(cr, 0, 112, kW, 5);
    Set(cr, Hex(0xffd54f));
    cairo_fill(cr);
  });
  Corner(root, "GameBG/Theme_1/", LeafCluster, 220);

  // 2: sunset hills, with a band of clouds along the top.
  Picture(root, "GameBG/Theme_2/BG", kW, kH, [](cairo_t* cr) {
    Paint(cr, Hex(0xff8a65), Hex(0x7e57c2));
    cairo_arc(cr, kW * 0.7, kH * 0.55, 120, 0, 2 * M_PI);
    FillRadial(cr, kW * 0.7, kH * 0.55, 120, Hex(0xfff9c4), Hex(0xffb74d, 0.6));
    const unsigned hills[] = {0x9575cd, 0x7e57c2, 0x5e35b1, 0x4527a0};
    for (int i = 0; i < 4; ++i) {
      // Ridges run from back to front, 128 pixels apart. The waves move a ridge at most 70 from
      // its base, and i shifts their phase so that the ridges differ.
      double base = kH * (0.62 + i * 0.1);
      cairo_move_to(cr, 0, kH);
      cairo_line_to(cr, 0, base);
      for (int x = 0; x <= kW; x += 20)
        cairo_line_to(cr, x, base - 50 * std::sin(x * 0.008 + i * 1.7) - 20 * std::sin(x * 0.021 + i));
      cairo_line_to(cr, kW, kH);
      cairo_close_path(cr);
      Set(cr, Hex(hills[i], 0.9));
      cairo_fill(cr);
    }
  });
  Picture(root, "GameBG/Theme_2/Center", kW, 180, [](cairo_t* cr) {
    Lcg rng{3};
    // Centres are 90 apart and even the smallest cloud reaches over 70 to each side, so the row
    // has no gaps. The lowest edge possible is 90 + 65 = 155, inside the 180 pixel picture.
    for (int i = 0; i < 9; ++i) Cloud(cr, i * 90.0, rng.Range(40, 90), rng.Range(90, 130), Hex(0xfff3e0, 0.9));
  });

  // 3: a starry night with lanterns above and clouds below.
  Picture(root, "GameBG/Theme_3/BG", kW, kH, [](cairo_t* cr) {
    Paint(cr, Hex(0x0d1b3d), Hex(0x283a6e));
    Lcg rng{11};
    for (int i = 0; i < 160; ++i) {
      double x = rng.Range(0, kW), y = rng.Range(0, kH), r = rng.Range(0.8, 2.6);
      cairo_arc(cr, x, y, r, 0, 2 * M_PI);
      Set(cr, Hex(0xffffff, rng.Range(0.4, 1.0)));
      cairo_fill(cr);
    }
    for (int i = 0; i < 6; ++i) {
      double x = rng.Range(40, kW - 40), y = rng.Range(60, kH - 60);
      Star(cr, x, y, 9, 2, 4);
      Set(cr, Hex(0xfffde7));
      cairo_fill(cr);
    }
    cairo_arc(cr, kW * 0.78, kH * 0.14, 70, 0, 2 * M_PI);
    FillRadial(cr, kW * 0.78, kH * 0.14, 70, Hex(0xfffde7), Hex(0xfff59d));
    // The halo is laid over the moon and tints it as well. Its right edge is at 711.6, just inside
    // the canvas, so the glow isn't cut.
    cairo_arc(cr, kW * 0.78, kH * 0.14, 150, 0, 2 * M_PI);
    FillRadial(cr, kW * 0.78, kH * 0.14, 150, Hex(0xfff59d, 0.25), Hex(0xfff59d, 0));
  });
  Picture(root, "GameBG/Theme_3/left_top", 240, 240, [](cairo_t* cr) { Lantern(cr, 80, 20); });
  Picture(root, "GameBG/Theme_3/right_top", 240, 240, [](cairo_t* cr) { Lantern(cr, 160, 40); });
  Picture(root, "GameBG/Theme_3/left_bottom", 240, 240, [](cairo_t* cr) {
    // At size 150 the lowest puff ends at 275, past the 240 pixel edge, so the cloud is cut off by
    // the picture's bottom.
    Cloud(cr, 70, 200, 150, Hex(0x3949ab, 0.9));
    Cloud(cr, 40, 230, 110, Hex(0x5c6bc0, 0.9));
  });
  Picture(root, "GameBG/Theme_3/right_bottom", 240, 240, [](cairo_t* cr) {
    Cloud(cr, 170, 200, 150, Hex(0x3949ab, 0.9));
    Cloud(cr, 200, 230, 110, Hex(0x5c6bc0, 0.9));
  });

  // 4: the sea, background alone.
  Picture(root, "GameBG/Theme_4/BG", kW, kH, [](cairo_t* cr) {
    Paint(cr, Hex(0x80deea), Hex(0x006064));
    for (int i = 0; i < 14; ++i) {
      double y = 120 + i * 85;
      cairo_move_to(cr, 0, y);
      for (int x = 0; x <= kW; x += 12) cairo_line_to(cr, x, y + 14 * std::sin(x * 0.03 + i * 0.9));
      // Opacity grows down the picture, from 0.08 for the first wave to 0.21 for the last.
      Set(cr, Hex(0xffffff, 0.08 + 0.01 * i));
      cairo_set_line_width(cr, 6);
      cairo_stroke(cr);
    }
    Lcg rng{5};
    for (int i = 0; i < 30; ++i) {
      double x = rng.Range(0, kW), y = rng.Range(kH * 0.3, kH), r = rng.Range(4, 14);
      cairo_arc(cr, x, y, r, 0, 2 * M_PI);
      Set(cr, Hex(0xe0f7fa, 0.25));
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
  });
}

}  // namespace texgen
