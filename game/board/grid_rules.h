#pragma once
// The board's rules on a plain grid of values: no scene objects, no time. The board takes a
// snapshot of its pieces, asks these functions, and applies the answer to its pieces; tools
// (the level checker, the autoplay bot) and benchmarks call the same functions directly, so
// there is one implementation of every rule.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/board/level.h"
#include "game/core/shared_enums.h"

namespace tf::rules {

struct CellPos {
  int row = -1;
  int col = -1;
  constexpr bool operator==(const CellPos&) const = default;
};
std::ostream& operator<<(std::ostream& os, CellPos p);

// What the rules need to know about the piece in one cell.
struct Cell {
  MahjongTypes type = MahjongTypes::none;  // none: the cell is empty
  int number = 0;
  int lockedLevel = 0;
  bool isSpecial = false;
  bool disableDestroy = false;            // apple trees and toys never leave by a match
  BoostType boostType = BoostType::None;  // for boost pieces
  uint32_t id = 0;  // which piece this is, so a piece can be followed as it falls (0: unnamed)

  bool empty() const { return type == MahjongTypes::none; }
  static Cell Tile(MahjongTypes t, int n, int lock = 0) { return Cell{t, n, lock}; }
};

// R x C cells, row 0 at the bottom.
class Grid {
 public:
  Grid() = default;
  Grid(int rows, int cols);
  // The starting layout of a level (kinds `boost` and `bubble` leave a cell empty, as the
  // board's build does; toys and apple trees are marked as never destroyed).
  static Grid FromLevel(const Level& level);
  // Rows from the top down, one character pair per cell: "." empty, "w5" wan 5, "t3" tong 3,
  // "i2" tiao 2, "f1" feng 1, "W5" a wan 5 with one lock, "B" boost, "A" apple tree,
  // "L" balloon, "C" chest, "Y" toy. Cells are separated by spaces. For tests and tools.
  static Grid Parse(const std::vector<std::string>& rowsTopDown);
  std::vector<std::string> Format() const;

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool OnBoard(int r, int c) const { return r >= 0 && r < rows_ && c >= 0 && c < cols_; }
  bool OnBoard(CellPos p) const { return OnBoard(p.row, p.col); }
  Cell& At(int r, int c) { return cells_[(size_t)r * cols_ + c]; }
  const Cell& At(int r, int c) const { return cells_[(size_t)r * cols_ + c]; }
  Cell& At(CellPos p) { return At(p.row, p.col); }
  const Cell& At(CellPos p) const { return At(p.row, p.col); }
  bool Occupied(int r, int c) const { return OnBoard(r, c) && !At(r, c).empty(); }
  void Clear(CellPos p) { At(p) = Cell{}; }
  // Every cell, row by row from the bottom (row r, column c at r * cols() + c).
  const std::vector<Cell>& cells() const { return cells_; }
  // Pieces in one column.
  int Height(int col) const;
  // A fresh piece identity, and where the piece with an identity is now.
  uint32_t NewId() { return ++lastId_; }
  std::optional<CellPos> Find(uint32_t id) const;

 private:
  int rows_ = 0, cols_ = 0;
  uint32_t lastId_ = 0;
  std::vector<Cell> cells_;
};

// ---------------------------------------------------------------- geometry

// Half to even, with halves recognised within a hair so that a point computed on a column
// boundary in floats still counts as exactly between.
int RoundHalfToEven(double v);
// Column under local x on a board of `cols` columns of width `cellW`, always on the board.
int ColumnAt(float x, int cols, float cellW);
// Row of a local y (used by the auto-fall landing): nearest row, held in 0 .. rows - 1.
int RowAt(float y, int rows, float cellH);
// The column a released tile hangs over.
int ReleaseColumn(int cols);
// Whether a point of the board's parent space is on the board: the grid plus the band one
// cell high above the top row. `boardPos` is the board's local position, `gameRect` its size.
bool OnGameRect(eng::Vec2 p, eng::Vec2 boardPos, eng::Vec2 gameRect, float cellH);

// ---------------------------------------------------------------- dropping

// The first empty row counting up from the bottom of a column; `rows` when it is full.
int LandingRow(const Grid& g, int col);
// Where an auto-falling tile at column `from`, row `row`, can get to on its way toward `to`:
// it walks one column at a time and stops before the first occupied cell of its row.
int BlockedColumn(const Grid& g, int from, int to, int row);

// ---------------------------------------------------------------- matching

enum class Dir { Up, Down, Left, Right };

// Whether two cells hold the same suit tile (kind and number; locks and gold do not count).
bool SameTile(const Cell& a, const Cell& b);
// The 4-connected group of identical suit tiles containing `m`, `m` first.
std::vector<CellPos> FindSame(const Grid& g, CellPos m);
// A run of one suit stepping by one from `start` in `dir`; adds the pieces found (never
// `start`) to `matched` without duplicates when there are at least two.
void CheckContinuous(const Grid& g, CellPos start, Dir dir, GameMode mode, std::vector<CellPos>& matched);
// Everything that matches through `m`: its same-tile group when 3 or more, the runs through
// it, and `m` itself. Empty when fewer than 3 tiles match (or `m` is not a suit tile).
std::vector<CellPos> FindMatch(const Grid& g, CellPos m, GameMode mode);

// The boost left by a match of this many tiles spread over these cells (None below 4).
BoostType ChooseBoostType(const std::vector<CellPos>& allMatched);

// Cells of a boost's area in collection order (the order caught boosts fire), clipped to the
// board and without duplicates; empty cells are not filtered out.
std::vector<CellPos> BoostArea(BoostType type, CellPos at, int rows, int cols);

// Points for clearing `count` pieces at once, and the points of each piece a boost removes.
int ComputeScore(int count);
inline constexpr int kBoostScoreBase = 10;

// ---------------------------------------------------------------- gravity

struct FallMove {
  CellPos from, to;
  constexpr bool operator==(const FallMove&) const = default;
};

struct GravityResult {
  std::vector<FallMove> moves;  // in the order they are made
  std::vector<CellPos> moved;   // where the moved pieces now are, lowest row first
};

// Empties the destroyed cells and lets the pieces above them fall into the gaps, column by
// column in the order the columns first appear in `destroyed`. Cells off the board are skipped.
GravityResult ApplyGravity(Grid& g, const std::vector<CellPos>& destroyed);

// ---------------------------------------------------------------- plain chain

// One drop resolved on a plain grid without items: what the autoplay bot and the benchmarks
// need to judge a move. Locked tiles lose a level instead of leaving; a match of 4 or more
// leaves a boost in the landed cell; moved pieces are checked lowest row first.
struct ChainResult {
  bool failed = false;   // the column was full
  CellPos landed;
  int combo = 0;         // matches made
  int removed = 0;       // pieces removed
  std::vector<BoostType> boosts;  // boosts made, in order
};
ChainResult ResolveDrop(Grid& g, int col, Cell tile, GameMode mode);
// The chain of matches from one cell (the landed tile or a moved piece), recursively.
void ResolveFrom(Grid& g, CellPos m, GameMode mode, ChainResult& out);

}  // namespace tf::rules
