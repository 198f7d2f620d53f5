/*
 * Turns a recorded game into text and back. Loading checks the file's type, size and bytes before
 * the text reaches the parser; saving writes one formatted line per move in the form the parser
 * reads. Failures are reported in an error string that starts with the path or source name.
 */
#include "game/autoplay/moves.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tf::autoplay {
namespace {

// A replay is a few hundred lines; anything far bigger is not a moves file.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;
constexpr int kMaxIndex = 1000;

// The whole word must be a number from 0 to 999: "3x" stops early, "-1" fails the range, and
// from_chars takes no leading plus. On false, `out` may still have changed.
bool ParseIndex(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= 0 && out < kMaxIndex;
}

}  // namespace

std::string FormatMove(const Move& m) {
  if (m.kind == Move::Kind::Tap) return "tap " + std::to_string(m.row) + " " + std::to_string(m.col);
  return "drop " + std::to_string(m.col);
}

MovesParse ParseMoves(const std::string& text, const std::string& source) {
  MovesParse out;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // Drops the CR of a CRLF ending, so it does not end up in the line quoted by an error.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // An indented '#' counts too, but "drop 3 # x" is refused for its extra words.
    if (w.empty() || w[0][0] == '#') continue;
    auto bad = [&](const std::string& why) {
      // One bad line empties the list, so a caller cannot replay half a game.
      out.moves.clear();
      out.error = source + ":" + std::to_string(lineNo) + ": " + why + " in '" + line + "'";
      return out;
    };
    int r = 0, c = 0;
    if (w[0] == "drop") {
      if (w.size() != 2 || !ParseIndex(w[1], c)) return bad("expected 'drop COLUMN'");
      out.moves.push_back(Move::Drop(c));
    } else if (w[0] == "tap") {
      if (w.size() != 3 || !ParseIndex(w[1], r) || !ParseIndex(w[2], c)) return bad("expected 'tap ROW COLUMN'");
      out.moves.push_back(Move::Tap(r, c));
    } else {
      return bad("unknown move '" + w[0] + "'");
    }
  }
  return out;
}

MovesParse LoadMovesFile(const std::string& path) {
  MovesParse out;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    out.error = path + ": not a readable file";
    return out;
  }
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) {
    out.error = path + ": " + (ec ? "cannot read its size" : "too large for a moves file");
    return out;
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    out.error = path + ": cannot be opened";
    return out;
  }
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // A zero byte marks a binary file.
  if (text.find('\0') != std::string::npos) {
    out.error = path + ": not a text file";
    return out;
  }
  return ParseMoves(text, path);
}

bool SaveMovesFile(const std::string& path, const std::vector<Move>& moves, std::string& error) {
  // The process id keeps two processes saving the same path from sharing a temporary file.
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) {
      error = path + ": cannot be written";
      return false;
    }
    for (const Move& m : moves) f << FormatMove(m) << '\n';
    // Pushes out the buffered text, so a write that fails here shows in the stream before the
    // rename.
    f.flush();
    if (!f) {
      error = path + ": writing failed";
      std::remove(tmp.c_str());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    error = path + ": " + ec.message();
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace tf::autoplay
