// Tile faces and backs of the four tile themes, the gold pictures and the number hints.
#include <cmath>
#include <string>
#include <vector>

#include "draw.h"
#include "texgen.h"

namespace texgen {

namespace {

// Classic pictures: 128 x 168, a thick slab along the bottom, symbols inside the face area.
constexpr int kClassicW = 128, kClassicH = 168;
// The picture functions give positions as fractions of an Area, so the same layout fits both face
// areas. In kClassicFace, X(0.5) is 12 + 0.5 * 104 = 64 and Y(0.5) is 10 + 0.5 * 134 = 77.
struct Area {
  double x, y, w, h;
  double X(double u) const { return x + u * w; }
  double Y(double v) const { return y + v * h; }
};
constexpr Area kClassicFace{12, 10, 104, 134};
// Starts 16 pixels lower than kClassicFace, which leaves a strip at the top for the corner number
// that ClassicFace draws around y = 19.
constexpr Area kClassicFaceWithIndex{12, 26, 104, 120};

struct Palette {
  RGB ink, red, green, blue, inner, bamboo, bambooDark, gold;
  bool cornerIndex;  // draw the number in the corner (themes without number hints)
  // kIvory leaves this out and so gets 0, while kJade sets 2.2.
  double outline = 0;  // a dark edge round the characters, so light ink reads on gold too
};

// The colours are matched by position: ink, red, green, blue, inner, bamboo, bambooDark, gold. All
// have the same type, so swapping two still compiles and only shows in the pictures.
const Palette kIvory{Hex(0x1d2b5a), Hex(0xc62828), Hex(0x18803a), Hex(0x1f5fbf), Hex(0xfffaf0),
                     Hex(0x2e8b3d), Hex(0x135a25), Hex(0xd4a017), false};
const Palette kJade{Hex(0xfbeecb), Hex(0xff7a59), Hex(0x8ef29b), Hex(0x7cd0ff), Hex(0x0c3d2e),
                    Hex(0xa6ec7c), Hex(0x3d8f2f), Hex(0xf4c542), true, 2.2};

const char* kCjkFont = "Noto Serif CJK TC";
// Index 0 is a filler so that the numeral for n sits at index n. DrawWan indexes without a check,
// so n has to stay within 1 to 9.
const char* kChineseNumerals[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

// Paints from back to front, each layer covering most of the one before, so the order of the
// blocks matters. The slab reaches down to y = 165 and the face only to y = 154, which leaves 11
// pixels of slab showing as the tile's thickness. The coordinates come from the classic size, so
// the picture must be kClassicW x kClassicH.
void ClassicBack(cairo_t* cr, RGB face, RGB faceEdge, RGB slab, RGB line) {
  double W = kClassicW, H = kClassicH;
  // shadow
  RoundRect(cr, 3, 5, W - 4, H - 5, 18);
  Set(cr, {0, 0, 0, 0.22});
  cairo_fill(cr);
  // slab (the tile's thickness)
  RoundRect(cr, 2, 10, W - 6, H - 13, 17);
  FillVertical(cr, 10, H, Lighter(slab, 0.15), Darker(slab, 0.25));
  // face
  RoundRect(cr, 2, 2, W - 6, H - 16, 16);
  FillVertical(cr, 2, H - 14, Lighter(face, 0.35), faceEdge);
  // inner bevel line
  RoundRect(cr, 7, 7, W - 16, H - 26, 12);
  Set(cr, line);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // highlight along the top
  RoundRect(cr, 10, 4, W - 22, 6, 3);
  Set(cr, {1, 1, 1, 0.45});
  cairo_fill(cr);
}

// Builds the coin from concentric shapes, largest first: a shaded disc, an inner disc at 0.74 r
// that turns it into a ring, a thin circle at 0.52 r and a dot at 0.2 r. All sizes but the minimum
// line width scale with r.
void Coin(cairo_t* cr, double cx, double cy, double r, RGB ring, const Palette& P) {
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  FillRadial(cr, cx - r * 0.3, cy - r * 0.3, r * 1.3, Lighter(ring, 0.25), Darker(ring, 0.2));
  cairo_arc(cr, cx, cy, r * 0.74, 0, 2 * M_PI);
  Set(cr, P.inner);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, r * 0.52, 0, 2 * M_PI);
  Set(cr, ring);
  // The floor of 1.5 takes over for radii below about 11.5. The smallest coin DrawTong asks for
  // has r = 104 * 0.15 = 15.6, which gives a line of about 2.
  cairo_set_line_width(cr, std::max(1.5, r * 0.13));
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, r * 0.2, 0, 2 * M_PI);
  Set(cr, ring);
  cairo_fill(cr);
}

// Decorates an ordinary green coin, so Coin has to run first. The dots lie at 0.63 r, between the
// thin circle and the outer ring, and the red disc at 0.3 r hides the coin's own 0.2 r dot.
void BigCoin(cairo_t* cr, double cx, double cy, double r, const Palette& P) {
  Coin(cr, cx, cy, r, P.green, P);
  // a ring of small dots and a red heart make the one unmistakable
  for (int i = 0; i < 12; ++i) {
    // Twelve steps of 30 degrees make one full turn.
    double a = i * M_PI / 6;
    cairo_arc(cr, cx + std::cos(a) * r * 0.63, cy + std::sin(a) * r * 0.63, r * 0.065, 0, 2 * M_PI);
    Set(cr, P.blue);
    cairo_fill(cr);
  }
  cairo_arc(cr, cx, cy, r * 0.3, 0, 2 * M_PI);
  Set(cr, P.red);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, r * 0.12, 0, 2 * M_PI);
  Set(cr, P.inner);
  cairo_fill(cr);
}

// Each case lists coin centres as fractions of the area, with a colour code, and one radius for
// the whole group. One is drawn by BigCoin and returns early; the default case serves nine.
void DrawTong(cairo_t* cr, int n, const Palette& P, const Area& A) {
  struct C { double u, v; int col; };  // col: 0 blue 1 green 2 red
  std::vector<C> cs;
  double r = 0;
  switch (n) {
    case 1: BigCoin(cr, A.X(0.5), A.Y(0.5), A.w * 0.44, P); return;
    case 2: cs = {{.5, .26, 1}, {.5, .74, 0}}; r = 0.27; break;
    case 3: cs = {{.22, .17, 0}, {.5, .5, 2}, {.78, .83, 1}}; r = 0.2; break;
    case 4: cs = {{.27, .26, 0}, {.73, .26, 1}, {.27, .74, 1}, {.73, .74, 0}}; r = 0.22; break;
    case 5: cs = {{.23, .2, 0}, {.77, .2, 1}, {.5, .5, 2}, {.23, .8, 1}, {.77, .8, 0}}; r = 0.2; break;
    case 6: cs = {{.28, .17, 1}, {.72, .17, 1}, {.28, .5, 2}, {.72, .5, 2}, {.28, .83, 2}, {.72, .83, 2}}; r = 0.19; break;
    case 7: cs = {{.2, .12, 1}, {.5, .26, 1}, {.8, .4, 1}, {.3, .64, 2}, {.7, .64, 2}, {.3, .88, 2}, {.7, .88, 2}}; r = 0.15; break;
    case 8: cs = {{.28, .12, 0}, {.72, .12, 0}, {.28, .375, 0}, {.72, .375, 0}, {.28, .625, 0}, {.72, .625, 0}, {.28, .88, 0}, {.72, .88, 0}}; r = 0.155; break;
    default: cs = {{.19, .17, 0}, {.5, .17, 0}, {.81, .17, 0}, {.19, .5, 2}, {.5, .5, 2}, {.81, .5, 2}, {.19, .83, 1}, {.5, .83, 1}, {.81, .83, 1}}; r = 0.15; break;
  }
  for (auto& c : cs) {
    RGB col = c.col == 0 ? P.blue : c.col == 1 ? P.green : P.red;
    // The radius is a fraction of the width alone, so coins stay round although the area is taller
    // than it is wide. For n = 2 it is 104 * 0.27, about 28 pixels.
    Coin(cr, A.X(c.u), A.Y(c.v), A.w * r, col, P);
  }
}

// Takes the centre of the stick, not its corner. The gradient runs across the width only, with the
// light at 35 percent and the dark colour at the right edge, which makes the flat shape look
// round.
void Stick(cairo_t* cr, double cx, double cy, double w, double h, RGB col, RGB dark) {
  double x = cx - w / 2, y = cy - h / 2;
  RoundRect(cr, x, y, w, h, w * 0.45);
  cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + w, 0);
  RGB a = Lighter(col, 0.3), b = Darker(col, 0.15);
  cairo_pattern_add_color_stop_rgba(p, 0, b.r, b.g, b.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 0.35, a.r, a.g, a.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, dark.r, dark.g, dark.b, 1);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  // Cairo's source holds its own reference to the pattern, so this releases only the one made
  // here. Without it each stick would leak a pattern.
  cairo_pattern_destroy(p);
  // nodes: a band at each end and one in the middle
  Set(cr, dark);
  for (double v : {0.08, 0.5, 0.92}) {
    // Each band is 4.4 high, centred on its fraction of the height, and sticks out 1.5 pixels on
    // either side of the stick.
    RoundRect(cr, x - 1.5, y + h * v - 2.2, w + 3, 4.4, 2.2);
    cairo_fill(cr);
  }
}

// Moves the origin to the middle of the stick and tilts the axes by about 10 degrees, so that the
// top leans left. The stick and leaves are placed relative to that origin and tilt together. The
// sun uses plain area coordinates, so it has to come after the restore.
void BigBamboo(cairo_t* cr, const Palette& P, const Area& A) {
  cairo_save(cr);
  cairo_translate(cr, A.X(0.5), A.Y(0.52));
  cairo_rotate(cr, -0.18);
  Stick(cr, 0, 0, A.w * 0.2, A.h * 0.84, P.bamboo, P.bambooDark);
  // leaves
  auto leaf = [&](double x, double y, double ang, double len, RGB c) {
    // The leaf is drawn along the x axis from its base at the origin to its tip at len, and the
    // translation and rotation put it in place. The inner save and restore keep one leaf's
    // transform from adding to the next.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, ang);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, len * 0.3, -len * 0.28, len * 0.75, -len * 0.22, len, 0);
    cairo_curve_to(cr, len * 0.75, len * 0.22, len * 0.3, len * 0.28, 0, 0);
    Set(cr, c);
    cairo_fill(cr);
    cairo_restore(cr);
  };
  leaf(A.w * 0.08, -A.h * 0.02, -0.5, A.w * 0.42, P.green);
  leaf(A.w * 0.08, -A.h * 0.08, -1.1, A.w * 0.34, Darker(P.green, 0.15));
  // Angles beyond half a turn point left, and since y grows downwards these two also point up,
  // like the pair on the right.
  leaf(-A.w * 0.08, A.h * 0.22, M_PI + 0.45, A.w * 0.4, P.green);
  leaf(-A.w * 0.08, A.h * 0.16, M_PI + 1.0, A.w * 0.3, Darker(P.green, 0.15));
  cairo_restore(cr);
  // a red sun marks the one
  cairo_arc(cr, A.X(0.8), A.Y(0.12), A.w * 0.09, 0, 2 * M_PI);
  Set(cr, P.red);
  cairo_fill(cr);
}

void DrawTiao(cairo_t* cr, int n, const Palette& P, const Area& A) {
  if (n == 1) { BigBamboo(cr, P, A); return; }
  struct S { double u, v; bool red; };
  std::vector<S> ss;
  double h = 0.4, w = 0.16;
  switch (n) {
    case 2: ss = {{.5, .26, false}, {.5, .74, false}}; h = 0.42; w = 0.2; break;
    case 3: ss = {{.5, .26, false}, {.3, .74, false}, {.7, .74, false}}; h = 0.42; w = 0.18; break;
    case 4: ss = {{.3, .26, false}, {.7, .26, false}, {.3, .74, false}, {.7, .74, false}}; h = 0.42; w = 0.18; break;
    // The red stick overlaps both rows in height, so it stands in the free middle column: it
    // covers 0.415 to 0.585 of the width, while the left sticks end at 0.265.
    case 5: ss = {{.18, .26, false}, {.82, .26, false}, {.5, .5, true}, {.18, .74, false}, {.82, .74, false}}; h = 0.42; w = 0.17; break;
    case 6: ss = {{.2, .26, false}, {.5, .26, false}, {.8, .26, false}, {.2, .74, false}, {.5, .74, false}, {.8, .74, false}}; h = 0.42; w = 0.17; break;
    case 7: ss = {{.5, .16, true}, {.2, .5, false}, {.5, .5, false}, {.8, .5, false}, {.2, .84, false}, {.5, .84, false}, {.8, .84, false}}; h = 0.28; w = 0.16; break;
    case 8: ss = {{.14, .26, false}, {.38, .26, false}, {.62, .26, false}, {.86, .26, false}, {.14, .74, false}, {.38, .74, false}, {.62, .74, false}, {.86, .74, false}}; h = 0.42; w = 0.15; break;
    default: ss = {{.2, .16, false}, {.5, .16, true}, {.8, .16, false}, {.2, .5, false}, {.5, .5, true}, {.8, .5, false}, {.2, .84, false}, {.5, .84, true}, {.8, .84, false}}; h = 0.28; w = 0.16; break;
  }
  for (auto& s : ss)
    Stick(cr, A.X(s.u), A.Y(s.v), A.w * w, A.h * h, s.red ? P.red : P.bamboo, s.red ? Darker(P.red, 0.4) : P.bambooDark);
}

// Sizes follow the area's height, so characters shrink in the theme with corner numbers: 0.44 *
// 134 is about 59 in the full area and 0.44 * 120 about 53 in the shorter one.
void DrawWan(cairo_t* cr, int n, const Palette& P, const Area& A) {
  TextStyle top{kCjkFont, "Black", A.h * 0.44, P.ink, P.outline, Hex(0x06261c)};
  // "one" is a single stroke: give it more weight and width
  if (n == 1) top.size = A.h * 0.6;
  Text(cr, kChineseNumerals[n], A.X(0.5), A.Y(0.24), top);
  TextStyle bottom{kCjkFont, "Black", A.h * 0.44, P.red, P.outline, Hex(0x06261c)};
  Text(cr, "萬", A.X(0.5), A.Y(0.71), bottom);
}

void Blossom(cairo_t* cr, double cx, double cy, double r, RGB petal, RGB centre) {
  for (int i = 0; i < 5; ++i) {
    // The first petal points straight up, since y grows downwards, and the others follow at 72
    // degree steps.
    double a = -M_PI / 2 + i * 2 * M_PI / 5;
    cairo_arc(cr, cx + std::cos(a) * r * 0.55, cy + std::sin(a) * r * 0.55, r * 0.48, 0, 2 * M_PI);
    // The gradient is centred on the flower rather than on the petal, so all five shade outwards
    // from the same point. Petals reach 0.55 + 0.48 = 1.03 r, just inside the gradient's 1.1 r.
    FillRadial(cr, cx, cy, r * 1.1, Lighter(petal, 0.5), petal);
  }
  cairo_arc(cr, cx, cy, r * 0.25, 0, 2 * M_PI);
  Set(cr, centre);
  cairo_fill(cr);
}

// Values 1 to 4 are the winds, looked up at n - 1, so n must be at least 1. Values 5 to 8 have a
// case each, and the default draws nine. Only the winds use the lettered flag.
void DrawFeng(cairo_t* cr, int n, const Palette& P, const Area& A, bool lettered) {
  static const char* winds[] = {"東", "南", "西", "北"};
  static const char* letters[] = {"E", "S", "W", "N"};
  if (n <= 4) {
    Text(cr, winds[n - 1], A.X(0.5), A.Y(0.54), {kCjkFont, "Black", A.w * 0.78, P.ink, P.outline, Hex(0x06261c)});
    if (lettered)
      Text(cr, letters[n - 1], A.X(0.12), A.Y(0.07), {"DejaVu Sans", "Bold", A.w * 0.2, P.red});
    return;
  }
  switch (n) {
    case 5: Text(cr, "中", A.X(0.5), A.Y(0.5), {kCjkFont, "Black", A.w * 0.86, P.red, P.outline, Hex(0x06261c)}); break;
    case 6: Text(cr, "發", A.X(0.5), A.Y(0.5), {kCjkFont, "Black", A.w * 0.82, P.green, P.outline, Hex(0x06261c)}); break;
    case 7: {  // the white dragon: an empty double frame
      RoundRect(cr, A.X(0.12), A.Y(0.1), A.w * 0.76, A.h * 0.8, 8);
      Set(cr, P.blue);
      cairo_set_line_width(cr, 7);
      cairo_stroke(cr);
      RoundRect(cr, A.X(0.26), A.Y(0.22), A.w * 0.48, A.h * 0.56, 4);
      // Only the width changes here; the blue source set for the outer frame still applies.
      cairo_set_line_width(cr, 3.5);
      cairo_stroke(cr);
      break;
    }
    case 8: {  // plum blossoms on a branch
      cairo_move_to(cr, A.X(0.1), A.Y(0.92));
      cairo_curve_to(cr, A.X(0.4), A.Y(0.7), A.X(0.35), A.Y(0.4), A.X(0.75), A.Y(0.12));
      Set(cr, Hex(0x6d4c41));
      cairo_set_line_width(cr, 6);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(cr);
      Blossom(cr, A.X(0.62), A.Y(0.3), A.w * 0.26, Hex(0xe84a8a), P.gold);
      Blossom(cr, A.X(0.32), A.Y(0.7), A.w * 0.2, Hex(0xe84a8a), P.gold);
      Blossom(cr, A.X(0.78), A.Y(0.66), A.w * 0.13, Hex(0xf48fb1), P.gold);
      break;
    }
    default: {  // moon and star
      cairo_arc(cr, A.X(0.46), A.Y(0.5), A.w * 0.38, 0, 2 * M_PI);
      // Starts the second circle without a current point. Otherwise cairo would join the end of
      // the first circle to it with a straight line.
      cairo_new_sub_path(cr);
      cairo_arc_negative(cr, A.X(0.62), A.Y(0.42), A.w * 0.32, 2 * M_PI, 0);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      FillRadial(cr, A.X(0.3), A.Y(0.5), A.w * 0.5, Lighter(P.gold, 0.3), Darker(P.gold, 0.1));
      // The fill rule stays set on the context, so it is put back before the star is filled.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      Star(cr, A.X(0.74), A.Y(0.72), A.w * 0.16, A.w * 0.07, 5);
      Set(cr, P.blue);
      cairo_fill(cr);
      break;
    }
  }
}

void ClassicFace(cairo_t* cr, const std::string& kind, int n, const Palette& P) {
  // The shorter area is used only when a corner number will be drawn. "feng" tiles have no number
  // and keep the full face in both themes.
  const Area& A = P.cornerIndex && kind != "feng" ? kClassicFaceWithIndex : kClassicFace;
  if (kind == "wan") DrawWan(cr, n, P, A);
  else if (kind == "tong") DrawTong(cr, n, P, A);
  else if (kind == "tiao") DrawTiao(cr, n, P, A);
  else DrawFeng(cr, n, P, A, true);
  // This has to be the same condition as the choice of area above, or the number would land on a
  // picture that fills the full face.
  if (P.cornerIndex && kind != "feng")
    Text(cr, std::to_string(n), 22, 19, {"DejaVu Sans", "Bold", 20, P.gold, 1.5, Hex(0x000000, 0.5)});
}

// ---- modern themes: a coloured back per suit and a face of the suit's own shape ----

struct Suit {
  // Serves both as part of the picture's file name and as the key by which SuitShape picks the
  // shape.
  const char* kind;
  // The base colour of theme 2, which the candy functions lighten or darken; theme 3 uses neon
  // instead.
  RGB color;
  RGB neon;
};
const Suit kSuits[] = {
    {"wan", Hex(0xe5484d), Hex(0xff5d73)},
    {"tong", Hex(0x2f7de1), Hex(0x4cc9f0)},
    {"tiao", Hex(0x2a9d4b), Hex(0x80ed99)},
    {"feng", Hex(0x8e4ec6), Hex(0xffd166)},
};

// The suit's shape: star, circle, triangle, diamond. Colour-blind players read the shape.
void SuitShape(cairo_t* cr, const std::string& kind, double cx, double cy, double r) {
  // Only the path is built here; the caller sets the colour and then fills or strokes. Any kind
  // other than the first three gets the diamond.
  if (kind == "wan") Star(cr, cx, cy, r * 1.08, r * 0.6, 5);
  else if (kind == "tong") { cairo_new_sub_path(cr); cairo_arc(cr, cx, cy, r * 0.9, 0, 2 * M_PI); }
  else if (kind == "tiao") Polygon(cr, cx, cy + r * 0.12, r * 1.02, 3);
  else Polygon(cr, cx, cy, r, 4);
}

// The size of the modern backs. Their faces are smaller pictures of their own, 100 x 116 and 104 x
// 136, whereas classic faces are as large as their backs.
constexpr int kModernW = 112, kModernH = 148;

// Stacks shadow, dark body, bright face and gloss. The body ends at y = 144 and the face at y =
// 138, so 6 pixels of the darker colour remain below as an edge.
void CandyBack(cairo_t* cr, RGB c) {
  double W = kModernW, H = kModernH;
  RoundRect(cr, 2, 4, W - 4, H - 4, 20);
  Set(cr, {0, 0, 0, 0.25});
  cairo_fill(cr);
  RoundRect(cr, 2, 2, W - 4, H - 6, 20);
  Set(cr, Darker(c, 0.35));
  cairo_fill(cr);
  RoundRect(cr, 2, 2, W - 4, H - 12, 20);
  FillVertical(cr, 2, H - 10, Lighter(c, 0.25), c);
  RoundRect(cr, 8, 7, W - 16, 16, 8);
  FillVertical(cr, 7, 23, {1, 1, 1, 0.5}, {1, 1, 1, 0.05});
}

void CandyFace(cairo_t* cr, const Suit& s, int n) {
  double W = 100, cx = W / 2, cy = 58;
  SuitShape(cr, s.kind, cx, cy, 47);
  Set(cr, {1, 1, 1, 0.95});
  // Keeps the path so that the outline below follows the same shape.
  cairo_fill_preserve(cr);
  Set(cr, Darker(s.color, 0.3));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // Moves the number down to suit the shape: y = 68 on "tiao", 61 on "wan" and 58 on the others.
  // The kind is wrapped in a string because comparing it directly with a literal would compare
  // pointers.
  double ty = cy + (std::string(s.kind) == "tiao" ? 10 : std::string(s.kind) == "wan" ? 3 : 0);
  Text(cr, std::to_string(n), cx, ty, {"DejaVu Sans", "Bold", 44, Darker(s.color, 0.25)});
}

void NeonBack(cairo_t* cr, RGB neon) {
  double W = kModernW, H = kModernH;
  RoundRect(cr, 3, 3, W - 6, H - 6, 14);
  FillVertical(cr, 0, H, Hex(0x2b3245), Hex(0x151a26));
  // Builds the glow from wide to narrow: faint strokes of width 12, 9 and 6, then the solid line
  // of width 3 on top. The faint strokes overlap, so the glow is strongest next to the line.
  // Counting down matters, as the solid line must come last.
  for (int i = 3; i >= 0; --i) {
    RoundRect(cr, 6, 6, W - 12, H - 12, 11);
    Set(cr, {neon.r, neon.g, neon.b, i == 0 ? 1.0 : 0.12});
    cairo_set_line_width(cr, i == 0 ? 3 : 3 + i * 3);
    cairo_stroke(cr);
  }
}

// Dice positions on a 3 x 3 grid.
std::vector<std::pair<int, int>> Pips(int n) {
  // Each pair is column then row, from 0 to 2, the order in which NeonFace reads them. The default
  // case serves nine and fills the grid.
  switch (n) {
    case 1: return {{1, 1}};
    case 2: return {{0, 0}, {2, 2}};
    case 3: return {{0, 0}, {1, 1}, {2, 2}};
    case 4: return {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
    case 5: return {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}};
    case 6: return {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}};
    case 7: return {{0, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {2, 2}};
    case 8: return {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    default: return {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
  }
}

void NeonFace(cairo_t* cr, const Suit& s, int n) {
  // 104 x 136: the number on top, the pips below
  Text(cr, std::to_string(n), 52, 22, {"DejaVu Sans", "Bold", 32, s.neon});
  // The grid puts pips at x = 22, 52, 82 and y = 58, 88, 118. A radius of 13.5 stays under half
  // the step of 30, so neighbours do not touch. A one ignores the grid and draws a single larger
  // shape at (52, 86).
  double x0 = 22, y0 = 58, step = 30, r = n == 1 ? 24 : 13.5;
  for (auto [gx, gy] : Pips(n)) {
    double cx = n == 1 ? 52 : x0 + gx * step, cy = n == 1 ? 86 : y0 + gy * step;
    SuitShape(cr, s.kind, cx, cy, r);
    Set(cr, s.neon);
    cairo_fill(cr);
  }
}

void GoldBack(cairo_t* cr) {
  ClassicBack(cr, Hex(0xffd54f), Hex(0xf0b429), Hex(0xb7791f), Hex(0xfff3c4, 0.9));
  // sparkles
  for (auto [x, y, r] : {std::tuple{24.0, 22.0, 7.0}, {104.0, 128.0, 6.0}, {100.0, 24.0, 4.0}}) {
    Star(cr, x, y, r, r * 0.25, 4);
    Set(cr, {1, 1, 1, 0.9});
    cairo_fill(cr);
  }
}

// Strokes a border and leaves the middle unpainted. The path runs 4 pixels inside the left, top
// and right edges and the line is 8 wide, so its outer side just meets them.
void GoldFrame(cairo_t* cr) {
  double W = kModernW, H = kModernH;
  RoundRect(cr, 4, 4, W - 8, H - 12, 18);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, W, H);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.93, 0.55);
  cairo_pattern_add_color_stop_rgb(p, 0.5, 0.85, 0.6, 0.1);
  cairo_pattern_add_color_stop_rgb(p, 1, 1, 0.85, 0.35);
  cairo_set_source(cr, p);
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
  cairo_pattern_destroy(p);
  for (auto [x, y, r] : {std::tuple{14.0, 14.0, 10.0}, {W - 14, H - 22, 9.0}, {W - 16, 16.0, 6.0}}) {
    Star(cr, x, y, r, r * 0.25, 4);
    Set(cr, {1, 1, 0.9, 1});
    cairo_fill(cr);
  }
}

void NumberHint(cairo_t* cr, int n) {
  cairo_arc(cr, 24, 24, 21, 0, 2 * M_PI);
  FillRadial(cr, 18, 16, 26, Hex(0xff6f61), Hex(0xb71c1c), true);
  Set(cr, {1, 1, 1, 1});
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  Text(cr, std::to_string(n), 24, 24, {"DejaVu Sans", "Bold", 26, {1, 1, 1}});
}

}  // namespace

// The file names are built from the suit and number, such as "Mahjong/theme_1/wan_3". The suits
// listed here serve themes 1 and 4, while themes 2 and 3 loop over kSuits, so a change of suit has
// to be made in both lists.
void DrawTiles(const std::string& root) {
  const char* suits[] = {"wan", "tong", "tiao", "feng"};
  // Theme 1: ivory tiles with a green back. Theme 4: jade tiles with gold-lit symbols.
  Picture(root, "Mahjong/theme_1/bg", kClassicW, kClassicH, [](cairo_t* cr) {
    ClassicBack(cr, Hex(0xfff8e7), Hex(0xefe2c4), Hex(0x1e7a4c), Hex(0xc9b88f, 0.8));
  });
  Picture(root, "Mahjong/theme_4/bg", kClassicW, kClassicH, [](cairo_t* cr) {
    ClassicBack(cr, Hex(0x17684f), Hex(0x0e4a38), Hex(0x7a4a12), Hex(0xd9b45a, 0.9));
  });
  for (const char* k : suits)
    for (int n = 1; n <= 9; ++n) {
      // All four suits run to 9, "feng" included, which gives 36 faces in each theme.
      std::string name = std::string(k) + "_" + std::to_string(n);
      Picture(root, "Mahjong/theme_1/" + name, kClassicW, kClassicH,
              [&](cairo_t* cr) { ClassicFace(cr, k, n, kIvory); });
      Picture(root, "Mahjong/theme_4/" + name, kClassicW, kClassicH,
              [&](cairo_t* cr) { ClassicFace(cr, k, n, kJade); });
    }
  // Theme 2: bright candy tiles. Theme 3: night tiles with neon pips.
  for (const Suit& s : kSuits) {
    std::string k = s.kind;
    Picture(root, "Mahjong/theme_2/bg_" + k, kModernW, kModernH, [&](cairo_t* cr) { CandyBack(cr, s.color); });
    Picture(root, "Mahjong/theme_3/bg_" + k, kModernW, kModernH, [&](cairo_t* cr) { NeonBack(cr, s.neon); });
    for (int n = 1; n <= 9; ++n) {
      std::string name = k + "_" + std::to_string(n);
      Picture(root, "Mahjong/theme_2/" + name, 100, 116, [&](cairo_t* cr) { CandyFace(cr, s, n); });
      Picture(root, "Mahjong/theme_3/" + name, 104, 136, [&](cairo_t* cr) { NeonFace(cr, s, n); });
    }
  }
  // The sizes must match the constants the two functions draw with: GoldBack goes through
  // ClassicBack, and GoldFrame measures from the modern size.
  Picture(root, "Mahjong/golden_bg", kClassicW, kClassicH, GoldBack);
  Picture(root, "Mahjong/golden_bg_1", kModernW, kModernH, GoldFrame);
  for (int n = 1; n <= 9; ++n)
    Picture(root, "Mahjong/Number/" + std::to_string(n), 48, 48, [n](cairo_t* cr) { NumberHint(cr, n); });
}

}  // namespace texgen
