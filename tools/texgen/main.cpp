// texgen ASSET_DIR | --sheet DIR OUT.png | --bgsheet ASSET_DIR OUT.png
// Draws every picture of the game under ASSET_DIR/Textures. With --sheet it only lays the
// pictures of one folder side by side on a grey sheet, for looking at the art.
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "draw.h"
#include "texgen.h"

namespace fs = std::filesystem;

// Loads the whole folder before drawing, since the sheet's size depends on the number of pictures
// and on the largest one. The two lists share an index: imgs[i] was read from files[i].
static int Sheet(const std::string& dir, const std::string& out) {
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".png") files.push_back(e.path());
  // A directory iterator gives no fixed order; sorting keeps the sheet the same from run to run.
  std::sort(files.begin(), files.end());
  std::vector<cairo_surface_t*> imgs;
  int cell = 0;
  for (auto& f : files) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(f.c_str());
    // Cells are square, with the longest side found in the folder, so a picture of any shape fits.
    cell = std::max({cell, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)});
    imgs.push_back(s);
  }
  // Rows are rounded up: 20 pictures give 9 columns and (20 + 8) / 9 = 3 rows. The max avoids a
  // division by zero when the folder holds no PNG.
  int cols = std::min<int>(9, (int)imgs.size()), rows = ((int)imgs.size() + cols - 1) / std::max(cols, 1);
  int pad = 8;
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cols * (cell + pad) + pad, rows * (cell + pad) + pad);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.45, 0.5, 0.55);
  cairo_paint(cr);
  for (size_t i = 0; i < imgs.size(); ++i) {
    int x = pad + (int)(i % cols) * (cell + pad), y = pad + (int)(i / cols) * (cell + pad);
    // faces are shown on their back, as the board draws them
    std::string stem = files[i].stem().string();
    fs::path back = fs::path(dir) / "bg.png";
    auto us = stem.rfind('_');
    // Without a shared bg.png the back is named after the part before the last underscore, so
    // wan_3 looks for bg_wan.png.
    if (!fs::exists(back) && us != std::string::npos) back = fs::path(dir) / ("bg_" + stem.substr(0, us) + ".png");
    int iw = cairo_image_surface_get_width(imgs[i]), ih = cairo_image_surface_get_height(imgs[i]);
    // Names that begin with bg are backs themselves and are drawn bare.
    if (stem.rfind("bg", 0) != 0 && fs::exists(back)) {
      cairo_surface_t* b = cairo_image_surface_create_from_png(back.c_str());
      int bw = cairo_image_surface_get_width(b), bh = cairo_image_surface_get_height(b);
      cairo_set_source_surface(cr, b, x, y);
      cairo_paint(cr);
      cairo_surface_destroy(b);
      // Centres the face on its back; half the size difference is added on each axis. A back 148
      // pixels high moves the face up by 4 more.
      x += (bw - iw) / 2;
      y += (bh - ih) / 2 - (bh == 148 ? 4 : 0);
    }
    cairo_set_source_surface(cr, imgs[i], x, y);
    cairo_paint(cr);
    cairo_surface_destroy(imgs[i]);
  }
  cairo_destroy(cr);
  cairo_surface_write_to_png(sheet, out.c_str());
  cairo_surface_destroy(sheet);
  return 0;
}

// The background themes side by side, put together the way the level screen lays them out.
static int BackgroundSheet(const std::string& root, const std::string& out) {
  const int w = 360, h = 640, pad = 8;
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4 * (w + pad) + pad, h + 2 * pad);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  cairo_paint(cr);
  for (int t = 1; t <= 4; ++t) {
    std::string dir = root + "/Textures/GameBG/Theme_" + std::to_string(t) + "/";
    // Cells are 368 pixels apart, so the four themes start at x = 8, 376, 744 and 1112.
    double ox = pad + (t - 1) * (w + pad), oy = pad;
    // A corner without a picture of its own is the top-left one mirrored, as the game draws it.
    auto put = [&](const std::string& name, double px, double py, double ax, double ay, bool stretch, double mx = 1,
                   double my = 1) {
      if (!fs::exists(dir + name + ".png")) return;
      cairo_surface_t* s = cairo_image_surface_create_from_png((dir + name + ".png").c_str());
      double iw = cairo_image_surface_get_width(s), ih = cairo_image_surface_get_height(s);
      // A stretched picture fills the cell's width. One taller than 400 pixels is also fitted to
      // the cell's height, possibly changing its proportions, while a lower one keeps them: 720 by
      // 300 becomes 360 by 150. Other pictures are drawn at half size.
      double sx = stretch ? w / iw : 0.5, sy = stretch && ih > 400 ? h / ih : sx;
      if (stretch && ih <= 400) sy = sx;
      cairo_save(cr);
      // Keeps a picture that is larger than the cell from running into the next theme.
      cairo_rectangle(cr, ox, oy, w, h);
      cairo_clip(cr);
      // ax and ay say which point of the scaled picture lands on px, py: 0 is the left or top
      // edge, 0.5 the middle, 1 the right or bottom edge.
      cairo_translate(cr, ox + px - ax * iw * sx, oy + py - ay * ih * sy);
      // A negative scale flips the picture to the other side of the origin, so it is first moved
      // by its drawn size. At a drawn width of 100, the left edge lands on 100 and the right edge
      // on 0.
      cairo_translate(cr, mx < 0 ? iw * sx : 0, my < 0 ? ih * sy : 0);
      cairo_scale(cr, sx * mx, sy * my);
      cairo_set_source_surface(cr, s, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_surface_destroy(s);
    };
    // The order is the stacking: backdrop, cover, centre piece, then the corners on top.
    put("BG", 0, 0, 0, 0, true);
    put("Cover", 0, 0, 0, 0, true);
    put("Center", w / 2.0, 0, 0.5, 0, true);
    put("left_top", 0, 0, 0, 0, false);
    for (auto [name, px, py, mx, my] : {std::tuple{"right_top", w, 0, -1, 1}, {"left_bottom", 0, h, 1, -1},
                                        {"right_bottom", w, h, -1, -1}}) {
      // A position above 0 means the right or bottom side, so the picture is anchored there by its
      // far edge. For right_top the anchor is 1,0.
      if (fs::exists(dir + name + ".png")) put(name, px, py, px > 0, py > 0, false);
      else put("left_top", px, py, px > 0, py > 0, false, mx, my);
    }
  }
  cairo_destroy(cr);
  cairo_surface_write_to_png(sheet, out.c_str());
  cairo_surface_destroy(sheet);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--sheet") return Sheet(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "--bgsheet") return BackgroundSheet(argv[2], argv[3]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: texgen ASSET_DIR | texgen --sheet DIR OUT.png\n");
    return 2;
  }
  try {
    // Tiles and backgrounds must come before DrawInterface, which builds its theme previews from
    // their files. An exception in one step skips the remaining ones and ends with exit code 1;
    // wrong arguments end with 2.
    texgen::DrawTiles(argv[1]);
    texgen::DrawPieces(argv[1]);
    texgen::DrawBackgrounds(argv[1]);
    texgen::DrawInterface(argv[1]);
    texgen::DrawHome(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "texgen: %s\n", e.what());
    return 1;
  }
  std::printf("texgen: %d pictures\n", texgen::PicturesWritten());
  return 0;
}
