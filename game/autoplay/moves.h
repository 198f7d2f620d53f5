#pragma once
// A game as a list of player moves, one per line, so that any game can be replayed exactly:
//   drop C      let the hanging tile go over column C
//   tap R C     tap the boost at row R (0 is the bottom), column C
// Blank lines and lines starting with '#' are ignored.
#include <optional>
#include <string>
#include <vector>

namespace tf::autoplay {

struct Move {
  enum class Kind { Drop, Tap };
  Kind kind = Kind::Drop;
  int row = -1;  // taps only
  int col = 0;
  bool operator==(const Move&) const = default;

  static Move Drop(int c) { return Move{Kind::Drop, -1, c}; }
  static Move Tap(int r, int c) { return Move{Kind::Tap, r, c}; }
};

std::string FormatMove(const Move& m);

struct MovesParse {
  std::vector<Move> moves;
  std::string error;  // empty when every line was read; else names the line
  bool ok() const { return error.empty(); }
};

// Parses the text of a moves file; `source` names it in errors.
MovesParse ParseMoves(const std::string& text, const std::string& source);
// Reads a moves file; a missing, unreadable, oversized or garbled file is an error.
MovesParse LoadMovesFile(const std::string& path);
// Writes the moves through a temporary file and a rename, so a reader never sees half a file.
bool SaveMovesFile(const std::string& path, const std::vector<Move>& moves, std::string& error);

}  // namespace tf::autoplay
