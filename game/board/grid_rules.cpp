/*
 * Plays the tile-matching rules on a grid of plain values. A grid comes from a level or from text;
 * ResolveDrop then finds the landing row, writes the tile and hands its cell to ResolveFrom. That
 * finds the match, picks a boost, lets ApplyGravity close the gaps and calls itself for each piece
 * that fell, adding to one ChainResult. The grid is changed in place all along, so positions go
 * stale during a chain and pieces are followed by id. The geometry functions need no grid: they
 * turn board coordinates into columns and rows.
 */
#include "game/board/grid_rules.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tf::rules {
namespace {

bool Contains(const std::vector<CellPos>& v, CellPos p) { return std::find(v.begin(), v.end(), p) != v.end(); }
// Keeps the order of first insertion, which a set would lose.
void AddUnique(std::vector<CellPos>& v, CellPos p) {
  if (!Contains(v, p)) v.push_back(p);
}

// The result may be off the board; callers test it with OnBoard before reading the cell.
CellPos Step(CellPos p, Dir d) {
  switch (d) {
    case Dir::Up: return {p.row + 1, p.col};
    case Dir::Down: return {p.row - 1, p.col};
    case Dir::Left: return {p.row, p.col - 1};
    case Dir::Right: return {p.row, p.col + 1};
  }
  return p;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, CellPos p) { return os << "(" << p.row << "," << p.col << ")"; }

// ---------------------------------------------------------------- grid

Grid::Grid(int rows, int cols) : rows_(std::max(rows, 0)), cols_(std::max(cols, 0)) {
  cells_.resize((size_t)rows_ * cols_);
}

Grid Grid::FromLevel(const Level& level) {
  Grid g(level.row, level.col);
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.cols(); ++c) {
      // The level list is row by row from the bottom, like the grid. A list shorter than the board
      // leaves the remaining cells empty.
      size_t i = (size_t)level.col * r + c;
      if (i >= level.mahjongs.size()) continue;
      const MahjongContent& e = level.mahjongs[i];
      if (e.type == MahjongTypes::none || e.type == MahjongTypes::bubble || e.type == MahjongTypes::boost) continue;
      Cell& cell = g.At(r, c);
      cell.type = e.type;
      cell.number = IsSuit(e.type) ? e.number : 1;
      cell.lockedLevel = e.type == MahjongTypes::toy ? 0 : e.lockedLevel;
      cell.isSpecial = e.isSpecial;
      cell.disableDestroy = e.type == MahjongTypes::appleTree || e.type == MahjongTypes::toy;
      // Skipped cells use up no id, and empty ones keep 0.
      cell.id = g.NewId();
    }
  return g;
}

// Works in two passes: the lines are split into tokens first, because the first line's token count
// sets the width that the others must match. No lines at all give a 0 x 0 grid.
Grid Grid::Parse(const std::vector<std::string>& rowsTopDown) {
  std::vector<std::vector<std::string>> tokens;
  for (auto& line : rowsTopDown) {
    std::vector<std::string> row;
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && line[i] == ' ') ++i;
      size_t j = i;
      while (j < line.size() && line[j] != ' ') ++j;
      if (j > i) row.push_back(line.substr(i, j - i));
      i = j;
    }
    tokens.push_back(std::move(row));
  }
  int rows = (int)tokens.size();
  int cols = rows ? (int)tokens[0].size() : 0;
  Grid g(rows, cols);
  for (int k = 0; k < rows; ++k) {
    if ((int)tokens[k].size() != cols) throw std::invalid_argument("Grid::Parse: ragged rows");
    // Text runs from the top and rows count from the bottom: of three lines, the first becomes row
    // 2.
    int r = rows - 1 - k;
    for (int c = 0; c < cols; ++c) {
      const std::string& t = tokens[k][c];
      Cell& cell = g.At(r, c);
      char ch = t[0];
      char low = (char)std::tolower((unsigned char)ch);
      // An upper-case letter differs from its lower-case form and means one lock. Only suit tiles
      // use it; for the other pieces both cases read the same.
      bool locked = ch != low;
      MahjongTypes kind = MahjongTypes::none;
      switch (low) {
        case '.': continue;
        case 'w': kind = MahjongTypes::wan; break;
        case 't': kind = MahjongTypes::tong; break;
        case 'i': kind = MahjongTypes::tiao; break;
        case 'f': kind = MahjongTypes::feng; break;
        case 'b': cell = Cell{MahjongTypes::boost, 1}; continue;
        case 'a': cell = Cell{MahjongTypes::appleTree, 1}; cell.disableDestroy = true; continue;
        case 'l': cell = Cell{MahjongTypes::balloon, 1}; continue;
        case 'c': cell = Cell{MahjongTypes::chest, 1}; continue;
        case 'y': cell = Cell{MahjongTypes::toy, 1}; cell.disableDestroy = true; continue;
        default: throw std::invalid_argument("Grid::Parse: unknown cell '" + t + "'");
      }
      if (t.size() < 2) throw std::invalid_argument("Grid::Parse: tile without number '" + t + "'");
      cell = Cell::Tile(kind, std::stoi(t.substr(1)), locked ? 1 : 0);
    }
  }
  // Ids are given after parsing, from the bottom row up as FromLevel does, not in reading order.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (!g.At(r, c).empty()) g.At(r, c).id = g.NewId();
  return g;
}

// Writes the notation Parse reads, with some loss: a tile with two locks comes out as "W5" and
// reads back with one, and a boost's type is not written.
std::vector<std::string> Grid::Format() const {
  std::vector<std::string> out;
  for (int r = rows_ - 1; r >= 0; --r) {
    std::string line;
    for (int c = 0; c < cols_; ++c) {
      const Cell& cell = At(r, c);
      std::string t;
      switch (cell.type) {
        case MahjongTypes::none: t = "."; break;
        case MahjongTypes::wan: t = "w" + std::to_string(cell.number); break;
        case MahjongTypes::tong: t = "t" + std::to_string(cell.number); break;
        case MahjongTypes::tiao: t = "i" + std::to_string(cell.number); break;
        case MahjongTypes::feng: t = "f" + std::to_string(cell.number); break;
        case MahjongTypes::boost: t = "b"; break;
        case MahjongTypes::appleTree: t = "a"; break;
        case MahjongTypes::balloon: t = "l"; break;
        case MahjongTypes::chest: t = "c"; break;
        case MahjongTypes::toy: t = "y"; break;
        case MahjongTypes::bubble: t = "?"; break;
      }
      if (cell.lockedLevel > 0) t[0] = (char)std::toupper((unsigned char)t[0]);
      if (c) line += ' ';
      line += t;
    }
    out.push_back(line);
  }
  return out;
}

// Counts pieces, not the top row. With rows 0 and 2 occupied the height is 2, while LandingRow
// gives 1.
int Grid::Height(int col) const {
  int n = 0;
  for (int r = 0; r < rows_; ++r)
    if (!At(r, col).empty()) ++n;
  return n;
}

std::optional<CellPos> Grid::Find(uint32_t id) const {
  // Empty cells carry id 0, so searching for it would return the first empty cell.
  if (id == 0) return std::nullopt;
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < cols_; ++c)
      if (At(r, c).id == id) return CellPos{r, c};
  return std::nullopt;
}

// ---------------------------------------------------------------- geometry

int RoundHalfToEven(double v) {
  // Floor keeps the fraction in 0 .. 1 for negative values too: -0.5 splits into -1 and 0.5, and
  // rounds to 0.
  double f = std::floor(v);
  double frac = v - f;
  constexpr double kHair = 1e-4;
  // 2.5 gives 2 and 3.5 gives 4; 2.50005 is within the tolerance and also gives 2.
  if (std::abs(frac - 0.5) <= kHair) {
    long long i = (long long)f;
    return (int)(i % 2 == 0 ? i : i + 1);
  }
  return (int)(frac < 0.5 ? f : f + 1);
}

// Inverts the column centres of a board centred on x = 0. With 7 columns of width 1, x = 0.5 gives
// (0.5 + 3.5 - 0.5) / 1 = 3.5, which rounds to column 4; x = -0.5 gives 2.5 and column 2.
int ColumnAt(float x, int cols, float cellW) {
  if (cols <= 0 || cellW <= 0) return 0;
  double c = ((double)x + (double)cellW * cols / 2 - (double)cellW / 2) / cellW;
  if (!std::isfinite(c)) return 0;
  // Limits the value while it is still a double, since converting one that doesn't fit an int is
  // undefined. The second clamp then brings -1 and cols onto the board.
  c = std::clamp(c, -1.0, (double)cols);
  return std::clamp(RoundHalfToEven(c), 0, cols - 1);
}

int RowAt(float y, int rows, float cellH) {
  if (rows <= 0 || cellH <= 0) return 0;
  double r = ((double)y + (double)cellH * rows / 2 - (double)cellH / 2) / cellH;
  if (!std::isfinite(r)) return 0;
  r = std::clamp(r, -1.0, (double)rows);
  // lround takes halves away from zero, so 2.5 becomes row 3, where ColumnAt would choose 2.
  return std::clamp((int)std::lround(r), 0, rows - 1);
}

// The middle column, shifted one to the left on boards wider than 7: 7, 8 and 9 columns all give
// 3, and 10 gives 4.
int ReleaseColumn(int cols) { return cols / 2 - (cols > 7 ? 1 : 0); }

bool OnGameRect(eng::Vec2 p, eng::Vec2 boardPos, eng::Vec2 gameRect, float cellH) {
  float dx = p.x - boardPos.x, dy = p.y - boardPos.y;
  // The borders themselves are outside. For a board 8 high with cells of 1, dy must lie strictly
  // between -4 and 5.
  return std::abs(dx) < gameRect.x / 2 && -gameRect.y / 2 < dy && dy < gameRect.y / 2 + cellH;
}

// ---------------------------------------------------------------- dropping

int LandingRow(const Grid& g, int col) {
  int r = 0;
  while (r < g.rows() && g.Occupied(r, col)) ++r;
  return r;
}

// Only `from` is clamped; a target off the board ends the walk at the edge through the OnBoard
// test. The starting cell itself is not tested. Going from 1 to 5 with column 4 occupied gives 3.
int BlockedColumn(const Grid& g, int from, int to, int row) {
  int c = std::clamp(from, 0, std::max(g.cols() - 1, 0));
  int step = to > c ? 1 : -1;
  while (c != to) {
    int next = c + step;
    if (!g.OnBoard(row, next) || g.Occupied(row, next)) break;
    c = next;
  }
  return c;
}

// ---------------------------------------------------------------- matching

bool SameTile(const Cell& a, const Cell& b) {
  // The suit test is needed because other pieces carry number 1: without it two neighbouring
  // chests would count as the same tile.
  return !a.empty() && !b.empty() && IsSuit(a.type) && a.type == b.type && a.number == b.number;
}

namespace {
// Depth-first fill in which `out` is both the result and the visited list. The caller must have
// put `p` in already; each cell is added once, so the recursion ends.
void FindSameFrom(const Grid& g, CellPos p, std::vector<CellPos>& out) {
  static constexpr Dir kOrder[] = {Dir::Up, Dir::Down, Dir::Right, Dir::Left};
  for (Dir d : kOrder) {
    CellPos n = Step(p, d);
    if (!g.OnBoard(n) || Contains(out, n) || !SameTile(g.At(p), g.At(n))) continue;
    out.push_back(n);
    FindSameFrom(g, n, out);
  }
}
}  // namespace

std::vector<CellPos> FindSame(const Grid& g, CellPos m) {
  std::vector<CellPos> out;
  if (!g.OnBoard(m)) return out;
  out.push_back(m);
  FindSameFrom(g, m, out);
  return out;
}

// The first neighbour fixes the direction of the count, and each later one must repeat it. From a
// 4 followed by 5, 6, 8 the step is +1, the 8 breaks it, and 5 and 6 are added.
void CheckContinuous(const Grid& g, CellPos start, Dir dir, GameMode mode, std::vector<CellPos>& matched) {
  if (!g.OnBoard(start)) return;
  const Cell& s = g.At(start);
  if (s.empty()) return;
  // In this mode feng tiles match only as groups of the same tile.
  if (mode == GameMode::Mahjong && s.type == MahjongTypes::feng) return;
  std::vector<CellPos> found;
  int step = 0, last = s.number;
  for (CellPos p = Step(start, dir); g.OnBoard(p); p = Step(p, dir)) {
    const Cell& c = g.At(p);
    if (c.empty() || c.type != s.type) break;
    int diff = c.number - last;
    if (step == 0) {
      if (diff != 1 && diff != -1) break;
      step = diff;
    } else if (diff != step) {
      break;
    }
    found.push_back(p);
    last = c.number;
  }
  // Two found pieces and the start make a run of three.
  if (found.size() >= 2)
    for (CellPos p : found) AddUnique(matched, p);
}

std::vector<CellPos> FindMatch(const Grid& g, CellPos m, GameMode mode) {
  std::vector<CellPos> matched;
  if (!g.OnBoard(m) || !IsSuit(g.At(m).type)) return matched;
  auto same = FindSame(g, m);
  if (same.size() >= 3)
    for (CellPos p : same)
      if (p != m) AddUnique(matched, p);
  // Up is not scanned, so a vertical run is found only when `m` is at its top end.
  CheckContinuous(g, m, Dir::Left, mode, matched);
  CheckContinuous(g, m, Dir::Right, mode, matched);
  CheckContinuous(g, m, Dir::Down, mode, matched);
  // Finds the runs that have `m` inside. In 3 [4] 5 each scan from `m` sees just one piece, but
  // starting at the 3 finds 4 and 5, and starting at the 5 finds 4 and 3. A start at most two
  // cells away needs two pieces to count, so any run it adds reaches `m`.
  for (int d = 1; d <= 2; ++d) {
    CellPos left{m.row, m.col - d}, right{m.row, m.col + d};
    if (g.OnBoard(left)) CheckContinuous(g, left, Dir::Right, mode, matched);
    if (g.OnBoard(right)) CheckContinuous(g, right, Dir::Left, mode, matched);
  }
  AddUnique(matched, m);
  // When nothing was found the list holds just `m`, which is no match.
  if (matched.size() < 3) matched.clear();
  return matched;
}

BoostType ChooseBoostType(const std::vector<CellPos>& allMatched) {
  size_t n = allMatched.size();
  if (n < 4) return BoostType::None;
  if (n == 4) return BoostType::Bomb;
  if (n == 6) return BoostType::BigBomb;
  if (n >= 7) return BoostType::MagicBall;
  // Five tiles are left, and their shape decides. A column of five spans 4 rows and 0 columns and
  // gives MissileV; an L of three by three spans 2 both ways, and the tie goes to MissileH.
  int rowSpan = 0, colSpan = 0;
  for (auto& a : allMatched)
    for (auto& b : allMatched) {
      rowSpan = std::max(rowSpan, std::abs(a.row - b.row));
      colSpan = std::max(colSpan, std::abs(a.col - b.col));
    }
  return rowSpan > colSpan ? BoostType::MissileV : BoostType::MissileH;
}

std::vector<CellPos> BoostArea(BoostType type, CellPos at, int rows, int cols) {
  std::vector<CellPos> out;
  // Clips and removes duplicates for every shape, so the shapes can overlap or run over the edge:
  // a Bomb at (0, 0) yields 4 cells.
  auto add = [&](int r, int c) {
    if (r >= 0 && r < rows && c >= 0 && c < cols) AddUnique(out, {r, c});
  };
  auto row = [&] { for (int i = 0; i < cols; ++i) add(at.row, i); };
  auto column = [&] { for (int i = 0; i < rows; ++i) add(i, at.col); };
  auto square = [&](int k) {
    for (int r = at.row - k; r <= at.row + k; ++r)
      for (int c = at.col - k; c <= at.col + k; ++c) add(r, c);
  };
  switch (type) {
    case BoostType::MissileH: row(); break;
    case BoostType::MissileV: column(); break;
    case BoostType::MissileHH:
    case BoostType::MissileHV:
    case BoostType::MissileVV: row(); column(); break;
    case BoostType::Bomb: square(1); break;
    case BoostType::BombMissileH:
    case BoostType::BombMissileV:
      // Takes the three rows together, column by column, and then the three columns; crossing
      // cells keep their earlier place.
      for (int i = 0; i < cols; ++i) { add(at.row, i); add(at.row + 1, i); add(at.row - 1, i); }
      for (int i = 0; i < rows; ++i) { add(i, at.col); add(i, at.col + 1); add(i, at.col - 1); }
      break;
    case BoostType::BigBomb: square(2); break;
    case BoostType::MagicBall:
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) add(r, c);
      break;
    default: add(at.row, at.col); break;  // no area: only itself
  }
  return out;
}

// In the middle range the points per piece grow with the count: 4 pieces give 4 * 15 = 60 and 7
// give 7 * 30 = 210. From 8 on the rate stays at 30, so 8 give 240.
int ComputeScore(int n) {
  if (n <= 0) return 0;
  if (n <= 3) return n * 10;
  if (n <= 7) return n * (5 * n - 5);
  return n * 30;
}

// ---------------------------------------------------------------- gravity

GravityResult ApplyGravity(Grid& g, const std::vector<CellPos>& destroyed) {
  GravityResult res;
  std::vector<int> columns;
  std::vector<int> lowest(g.cols(), g.rows());
  // All cells are emptied before anything falls; a cell listed twice does no harm.
  for (CellPos p : destroyed) {
    if (!g.OnBoard(p)) continue;
    g.Clear(p);
    if (std::find(columns.begin(), columns.end(), p.col) == columns.end()) columns.push_back(p.col);
    lowest[p.col] = std::min(lowest[p.col], p.row);
  }
  for (int c : columns) {
    // The scan starts just above the lowest cleared cell, so one gap is already known. With rows 0
    // to 4 full and 1 and 3 destroyed, the piece in 2 falls by 1 to row 1, the empty row 3 raises
    // the gap to 2, and the piece in 4 falls to row 2.
    int gap = 1;
    for (int i = lowest[c] + 1; i < g.rows(); ++i) {
      if (g.At(i, c).empty()) {
        ++gap;
        continue;
      }
      // Going upwards guarantees that the target is already empty. The whole cell is copied, so
      // locks and id travel with the piece.
      CellPos from{i, c}, to{i - gap, c};
      g.At(to) = g.At(from);
      g.Clear(from);
      res.moves.push_back({from, to});
      res.moved.push_back(to);
    }
  }
  // Stable, so pieces in the same row keep the column order; `moves` is left in the order of the
  // falls.
  std::stable_sort(res.moved.begin(), res.moved.end(), [](CellPos a, CellPos b) { return a.row < b.row; });
  return res;
}

// ---------------------------------------------------------------- plain chain

void ResolveFrom(Grid& g, CellPos m, GameMode mode, ChainResult& out) {
  if (!g.OnBoard(m) || g.At(m).empty()) return;
  auto all = FindMatch(g, m, mode);
  if (all.empty()) return;
  std::vector<CellPos> destroy;
  for (CellPos p : all) {
    Cell& c = g.At(p);
    // A locked tile gives up one level and stays, yet still counts in `all` and so toward the size
    // of the boost.
    if (c.lockedLevel > 0) {
      --c.lockedLevel;
      continue;
    }
    if (!c.disableDestroy) destroy.push_back(p);
  }
  BoostType boost = ChooseBoostType(all);
  if (boost != BoostType::None) {
    // The landed cell must leave the list, or gravity would clear the boost just placed there.
    // Five unlocked tiles leave 4 to destroy, and the separate increment brings `removed` to 5.
    std::erase(destroy, m);
    Cell b{MahjongTypes::boost, 1};
    b.boostType = boost;
    b.id = g.NewId();
    g.At(m) = b;
    out.boosts.push_back(boost);
    ++out.removed;  // the landed tile leaves too; the boost takes its cell
  }
  out.removed += (int)destroy.size();
  auto fall = ApplyGravity(g, destroy);
  // Pieces are followed by identity: an earlier check may have moved or removed them.
  std::vector<uint32_t> moved;
  // Ids are read before any recursion, while the positions still hold. Pieces need a nonzero id
  // here, as Find refuses 0 and they would go unchecked.
  for (CellPos p : fall.moved) moved.push_back(g.At(p).id);
  for (uint32_t id : moved)
    if (auto p = g.Find(id)) ResolveFrom(g, *p, mode, out);
  // Counted once for each match, after the matches that followed from it. A match that only lowers
  // locks counts too.
  ++out.combo;
}

// The column must be on the board, since the cell is written without a further check. When the
// column is full the grid stays untouched and `landed` keeps its (-1, -1).
ChainResult ResolveDrop(Grid& g, int col, Cell tile, GameMode mode) {
  ChainResult out;
  int row = LandingRow(g, col);
  if (row >= g.rows()) {
    out.failed = true;
    return out;
  }
  // An id set by the caller is kept; otherwise the tile gets one, so that it can be found again if
  // it falls later in the chain.
  if (tile.id == 0) tile.id = g.NewId();
  g.At(row, col) = tile;
  out.landed = {row, col};
  ResolveFrom(g, out.landed, mode, out);
  return out;
}

}  // namespace tf::rules
