/*
 * Turns the JSON text of a level into a `Level` and back, and refuses a level that breaks its
 * rules. LoadLevelFile reads the bytes and hands them to ParseLevelText, which passes the parsed
 * document to ParseLevel. There a Reader copies the fields and collects errors, so that one pass
 * can report many mistakes; only if it finds none does ValidateLevel check the values against one
 * another. The result holds either a level or a list of errors. LevelToJson goes the other way and
 * writes field names and cell tokens that the Reader accepts.
 */
#include "game/board/level.h"

#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace tf {

using nlohmann::json;


namespace {

// Indexed by the value of MahjongTypes, so the order must follow that enum. The names are also the
// spelling used in level files, and the bound 10 in KindName, KindFromName and Reader::Kind is the
// last index here.
const char* kKindNames[] = {"none", "wan", "tong", "tiao", "feng", "bubble",
                            "balloon", "appleTree", "boost", "chest", "toy"};

// Clip keeps 37 characters and adds three dots, so a shortened text is exactly this long.
constexpr size_t kShownChars = 40;

// Shortens outside text for an error line: a 100,000-character cell must not fill the log.
std::string Clip(const std::string& s) { return s.size() > kShownChars ? s.substr(0, kShownChars - 3) + "..." : s; }

// Appends a short picture of `v`, stopping once `out` is long enough. Nesting is cut off at a
// few levels, so a file of 100,000 nested lists cannot exhaust the stack.
void DescribeInto(const json& v, std::string& out, int depth) {
  // The length is tested before appending, so one long string can still overshoot; Describe clips
  // the final result.
  if (out.size() > kShownChars) return;
  if (!v.is_structured()) {
    // With the default handler, dump throws on text that is not valid UTF-8; `replace` keeps a
    // broken file from turning an error line into an exception.
    out += v.dump(-1, ' ', false, json::error_handler_t::replace);
    return;
  }
  bool list = v.is_array();
  out += list ? '[' : '{';
  // Lists nested deeper than this print as "[[[[...]]]]", which bounds the recursion whatever the
  // file holds.
  if (depth >= 3) {
    if (!v.empty()) out += "...";
  } else {
    bool first = true;
    for (auto it = v.begin(); it != v.end() && out.size() <= kShownChars; ++it) {
      if (!first) out += ',';
      first = false;
      if (!list) out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace) + ':';
      DescribeInto(*it, out, depth + 1);
    }
  }
  out += list ? ']' : '}';
}

std::string Describe(const json& v) {
  std::string s;
  DescribeInto(v, s, 0);
  return Clip(s);
}

// A whole number that fits an int; a file's 4294967297 must not wrap to 1.
std::optional<int> AsInt(const json& v) {
  // The unsigned case must come first, because is_number_integer is also true for unsigned values.
  // Read as int64_t, 18446744073709551615 would turn into -1 and pass the range test below.
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u <= (uint64_t)std::numeric_limits<int>::max()) return (int)u;
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    auto i = v.get<int64_t>();
    if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return (int)i;
  }
  return std::nullopt;
}

// Tells two failures of AsInt apart: 4294967297 is whole but too large, while 2.5 or "3" is no
// whole number at all.
std::string NotAnInt(const json& v) {
  return v.is_number_integer() ? "is outside the whole-number range: " + Describe(v) : "must be a whole number, is " + Describe(v);
}

// Reads fields of one object, collecting errors instead of throwing.
class Reader {
 public:
  // The error list is held by reference and has to outlive the Reader; ParseLevel passes the list
  // inside its own result.
  Reader(std::string source, std::vector<std::string>& errors) : source_(std::move(source)), errors_(errors) {}

  void Error(const std::string& field, const std::string& rule) { errors_.push_back(source_ + ": " + field + ": " + rule); }

  // False means either absent or wrong, and only a wrong value adds an error. In both cases `out`
  // is left alone, so the field keeps the default its owner gave it. Bool and String follow the
  // same rule.
  bool Int(const json& o, const char* key, const std::string& field, int& out) {
    auto it = o.find(key);
    if (it == o.end()) return false;
    auto n = AsInt(*it);
    if (!n) {
      Error(field, NotAnInt(*it));
      return false;
    }
    out = *n;
    return true;
  }
  bool Bool(const json& o, const char* key, const std::string& field, bool& out) {
    auto it = o.find(key);
    if (it == o.end()) return false;
    if (!it->is_boolean()) {
      Error(field, "must be true or false, is " + Describe(*it));
      return false;
    }
    out = it->get<bool>();
    return true;
  }
  bool String(const json& o, const char* key, const std::string& field, std::string& out) {
    auto it = o.find(key);
    if (it == o.end()) return false;
    if (!it->is_string()) {
      Error(field, "must be text, is " + Describe(*it));
      return false;
    }
    out = it->get<std::string>();
    return true;
  }
  // The pointer leads into the document itself and is valid only while that document lives
  // unchanged. Null stands for an absent field as well as for one of the wrong type, and the
  // latter has been reported.
  const json* Array(const json& o, const char* key, const std::string& field) {
    auto it = o.find(key);
    if (it == o.end()) return nullptr;
    if (!it->is_array()) {
      Error(field, "must be a list, is " + Describe(*it));
      return nullptr;
    }
    return &*it;
  }
  // A kind by number or by name.
  bool Kind(const json& v, const std::string& field, MahjongTypes& out) {
    // The range is checked before the cast, so an undefined enum value cannot get into the level.
    if (v.is_number_integer()) {
      auto n = AsInt(v);
      if (!n || *n < 0 || *n > 10) {
        Error(field, "kind " + Describe(v) + " is not one of 0..10");
        return false;
      }
      out = (MahjongTypes)*n;
      return true;
    }
    if (v.is_string()) {
      if (auto k = KindFromName(v.get<std::string>())) {
        out = *k;
        return true;
      }
      Error(field, "unknown kind " + Describe(v));
      return false;
    }
    Error(field, "kind must be a name or a number, is " + Describe(v));
    return false;
  }
  void Unknown(const json& o, const std::set<std::string>& known, const std::string& prefix) {
    // Keys that begin with an underscore pass without an error, so a file can carry notes under
    // such names.
    for (auto& [k, v] : o.items())
      if (!known.count(k) && (k.empty() || k[0] != '_'))
        Error(prefix + Clip(k), "unknown field (a misspelling?)");
  }

  // "wan_3", "tong_5*" (gold), "tiao_2!1" (lock 1), "balloon!2", "." (empty).
  bool Token(const std::string& tok, const std::string& field, MahjongContent& m) {
    // The parts are cut off from the right: lock, then gold mark, then number, and what is left is
    // the kind. "tong_5*!1" gives lock 1, leaves "tong_5*", then gold, then number 5, then "tong".
    // The order is fixed: in "tong_5!1*" the lock text would be "1*", which is refused.
    m = {};
    if (tok == "." || tok.empty()) return true;
    std::string s = tok;
    if (auto bang = s.find('!'); bang != std::string::npos) {
      std::string lv = s.substr(bang + 1);
      // One digit is all the token form can hold. A lock of 7 is read here without complaint and
      // refused later by ValidateLevel, which knows the real limit.
      if (lv.size() != 1 || lv[0] < '0' || lv[0] > '9') {
        Error(field, "bad lock level in \"" + Clip(tok) + "\"");
        return false;
      }
      m.lockedLevel = lv[0] - '0';
      s = s.substr(0, bang);
    }
    if (!s.empty() && s.back() == '*') {
      m.isSpecial = true;
      s.pop_back();
    }
    if (auto us = s.rfind('_'); us != std::string::npos) {
      std::string num = s.substr(us + 1);
      // Only one or two digits get through, so the stoi below can neither throw nor overflow.
      if (num.empty() || num.find_first_not_of("0123456789") != std::string::npos || num.size() > 2) {
        Error(field, "bad number in \"" + Clip(tok) + "\"");
        return false;
      }
      m.number = std::stoi(num);
      s = s.substr(0, us);
    }
    auto k = KindFromName(s);
    if (!k) {
      Error(field, "unknown kind in \"" + Clip(tok) + "\"");
      return false;
    }
    m.type = *k;
    return true;
  }

  // Reads a cell given as null, token or object. In an object, a bad field adds its error and the
  // others are still read; the return value stays true then, so callers must go by the error list,
  // as ParseLevel does.
  bool Content(const json& v, const std::string& field, MahjongContent& m) {
    m = {};
    if (v.is_null()) return true;
    if (v.is_string()) return Token(v.get<std::string>(), field, m);
    if (!v.is_object()) {
      Error(field, "must be a cell like \"wan_3\" or an object, is " + Describe(v));
      return false;
    }
    Unknown(v, {"type", "number", "isTarget", "isCollect", "isSpecial", "lockedLevel"}, field + ".");
    if (auto it = v.find("type"); it != v.end()) Kind(*it, field + ".type", m.type);
    Int(v, "number", field + ".number", m.number);
    Bool(v, "isTarget", field + ".isTarget", m.isTarget);
    Bool(v, "isCollect", field + ".isCollect", m.isCollect);
    Bool(v, "isSpecial", field + ".isSpecial", m.isSpecial);
    Int(v, "lockedLevel", field + ".lockedLevel", m.lockedLevel);
    return true;
  }

  // Starts from a default cell, so null, "." and an unreadable value all leave the cell empty; the
  // unreadable one also leaves an error.
  void Fix(const json& v, const std::string& field, FixTargetContent& f) {
    f = {};
    if (v.is_null()) return;
    if (v.is_string()) {
      std::string s = v.get<std::string>();
      if (s == "." || s.empty() || s == "None") return;
      if (s == "bubble" || s == "Bubble" || s == "B") { f.type = FixTargetType::Bubble; return; }
      Error(field, "must be \".\" or \"bubble\", is " + Describe(v));
      return;
    }
    if (!v.is_object()) {
      Error(field, "must be \".\", \"bubble\" or an object, is " + Describe(v));
      return;
    }
    Unknown(v, {"type", "lockedLevel"}, field + ".");
    if (auto it = v.find("type"); it != v.end()) {
      // The type may be the number 0 or 1 or a name. The string test comes before the comparison
      // in each branch, and anything that falls through them all is reported.
      if (auto n = AsInt(*it); n && (*n == 0 || *n == 1)) f.type = (FixTargetType)*n;
      else if (it->is_string() && (*it == "Bubble" || *it == "bubble")) f.type = FixTargetType::Bubble;
      else if (it->is_string() && *it == "None") f.type = FixTargetType::None;
      else Error(field + ".type", "must be None (0) or Bubble (1), is " + Describe(*it));
    }
    Int(v, "lockedLevel", field + ".lockedLevel", f.lockedLevel);
  }

  // An absent list leaves the default in `out` untouched; a list in the file replaces it whole.
  void Range(const json& o, const char* key, std::vector<int>& out) {
    const json* a = Array(o, key, key);
    if (!a) return;
    out.clear();
    for (size_t i = 0; i < a->size(); ++i) {
      auto n = AsInt((*a)[i]);
      if (!n) Error(std::string(key) + "[" + std::to_string(i) + "]", NotAnInt((*a)[i]));
      // A bad entry is stored as 0 to keep the later entries at their own index. The 0 never
      // reaches a finished level, because the error just added makes ParseLevel stop.
      out.push_back(n.value_or(0));
    }
  }

 private:
  std::string source_;
  std::vector<std::string>& errors_;
};

// Names a cell by list index and by board place: index 9 with 8 columns gives "mahjongs[9] (row 1,
// col 1)". The column count comes straight from the file, so zero or less must not be divided by.
std::string Cell(const char* field, size_t i, int cols) {
  return std::string(field) + "[" + std::to_string(i) + "] (row " + std::to_string(cols > 0 ? (int)i / cols : 0) +
         ", col " + std::to_string(cols > 0 ? (int)i % cols : 0) + ")";
}

// A cell as its short token where the token can say all of it; else as an object, so that a
// flag, a number on an empty cell or a number of more than two digits is not lost on writing.
json ContentJson(const MahjongContent& m) {
  // These bounds mirror what Reader::Token can read: at most two digits for the number and one for
  // the lock. The token for an empty cell has no room for a number, mark or lock.
  const bool plain = m.type == MahjongTypes::none
                         ? m.number == 0 && !m.isSpecial && m.lockedLevel == 0
                         : m.number >= 0 && m.number <= 99 && m.lockedLevel >= 0 && m.lockedLevel <= 9;
  if (!plain || m.isTarget || m.isCollect)
    return {{"type", KindName(m.type)}, {"number", m.number},         {"isTarget", m.isTarget},
            {"isCollect", m.isCollect}, {"isSpecial", m.isSpecial}, {"lockedLevel", m.lockedLevel}};
  if (m.type == MahjongTypes::none) return ".";
  // The suffixes go on in the order Token takes them off again: a gold tong 5 with lock 1 becomes
  // "tong_5*!1".
  std::string s = KindName(m.type);
  if (m.number != 0) s += "_" + std::to_string(m.number);
  if (m.isSpecial) s += "*";
  if (m.lockedLevel) s += "!" + std::to_string(m.lockedLevel);
  return s;
}

}  // namespace

// A value outside the enum gives "none" instead of reading past the table, so error texts can be
// built from any value.
const char* KindName(MahjongTypes t) {
  int i = (int)t;
  return i >= 0 && i <= 10 ? kKindNames[i] : "none";
}

// The match is exact, including case: "appleTree" is found, "AppleTree" is not.
std::optional<MahjongTypes> KindFromName(const std::string& name) {
  for (int i = 0; i <= 10; ++i)
    if (name == kKindNames[i]) return (MahjongTypes)i;
  return std::nullopt;
}

// Collects the broken rules instead of stopping at the first one. The level may have any shape at
// this point, so each block guards its own reads and does not count on an earlier check having
// passed.
std::vector<std::string> ValidateLevel(const Level& L, const std::string& src) {
  std::vector<std::string> errors;
  auto err = [&](const std::string& field, const std::string& rule) { errors.push_back(src + ": " + field + ": " + rule); };
  using namespace level_limits;

  if (L.row < kMinRows || L.row > kMaxRows)
    err("row", "must be " + std::to_string(kMinRows) + ".." + std::to_string(kMaxRows) + ", is " + std::to_string(L.row));
  if (L.col < kMinCols || L.col > kMaxCols)
    err("col", "must be " + std::to_string(kMinCols) + ".." + std::to_string(kMaxCols) + ", is " + std::to_string(L.col));
  if (L.stepLimit < 0) err("stepLimit", "must not be negative");
  if (L.timeLimit < 0) err("timeLimit", "must not be negative");

  // Negative sizes count as 0. Cast to size_t directly, a row of -1 would become a huge number and
  // the expected cell count would make no sense.
  size_t cells = (size_t)std::max(L.row, 0) * std::max(L.col, 0);
  bool layoutOk = L.mahjongs.size() == cells, fixOk = L.fixLayer.size() == cells;
  if (!layoutOk)
    err("mahjongs", "needs row x col = " + std::to_string(cells) + " entries, has " + std::to_string(L.mahjongs.size()));
  if (!fixOk)
    err("fixLayer", "needs row x col = " + std::to_string(cells) + " entries, has " + std::to_string(L.fixLayer.size()));

  // Tallies taken from the layout for the target checks further down: gold tiles by kind and
  // number, items by kind, and the suit tiles that are present at the start.
  std::map<std::pair<int, int>, int> goldCount;
  std::map<int, int> itemCount;
  std::set<std::pair<int, int>> onBoard;
  for (size_t i = 0; i < L.mahjongs.size(); ++i) {
    const MahjongContent& m = L.mahjongs[i];
    std::string f = Cell("mahjongs", i, L.col);
    if (m.lockedLevel < 0 || m.lockedLevel > kMaxLock) err(f, "lockedLevel must be 0..2, is " + std::to_string(m.lockedLevel));
    if (IsSuit(m.type)) {
      if (m.number < 1 || m.number > 9) err(f, std::string(KindName(m.type)) + " number must be 1..9, is " + std::to_string(m.number));
      onBoard.insert({(int)m.type, m.number});
      if (m.isSpecial) ++goldCount[{(int)m.type, m.number}];
    } else {
      if (m.isSpecial) err(f, "only suit tiles can be gold");
      if (m.type == MahjongTypes::bubble) err(f, "bubbles belong in fixLayer, not in mahjongs");
      if (m.type == MahjongTypes::none && m.lockedLevel != 0) err(f, "an empty cell cannot be locked");
      if (m.type == MahjongTypes::toy && m.lockedLevel != 0) err(f, "toys cannot be locked");
      if (m.type == MahjongTypes::boost && (m.number < 0 || m.number > 16)) err(f, "boost type must be 0..16");
      ++itemCount[(int)m.type];
    }
  }
  // The board does not clear what it starts with, so a layout must not begin with a match.
  if (layoutOk && cells > 0) {
    // Null for a cell outside the board as well as for one without a suit tile, so the neighbour
    // tests need no bounds checks. It reads through L.At and therefore needs the layout to have
    // row x col entries, which `layoutOk` has established.
    auto suitAt = [&](int r, int c) -> const MahjongContent* {
      if (r < 0 || r >= L.row || c < 0 || c >= L.col) return nullptr;
      const MahjongContent& m = L.At(r, c);
      return IsSuit(m.type) ? &m : nullptr;
    };
    std::vector<char> seen(cells, 0);
    // One opening match is enough to refuse the layout, so both loops end after the first report.
    bool reported = false;
    for (int r = 0; r < L.row && !reported; ++r)
      for (int c = 0; c < L.col && !reported; ++c) {
        const MahjongContent* m = suitAt(r, c);
        if (!m || seen[(size_t)r * L.col + c]) continue;
        // Flood fill over the four neighbours with an explicit stack. Tiles are marked when
        // pushed, not when popped; otherwise a tile reached from two sides would be counted twice
        // and a group would look bigger than it is.
        std::vector<std::pair<int, int>> stack{{r, c}};
        seen[(size_t)r * L.col + c] = 1;
        int size = 0;
        while (!stack.empty()) {
          auto [a, b] = stack.back();
          stack.pop_back();
          ++size;
          const int da[] = {1, -1, 0, 0}, db[] = {0, 0, 1, -1};
          for (int k = 0; k < 4; ++k) {
            const MahjongContent* n = suitAt(a + da[k], b + db[k]);
            if (n && n->type == m->type && n->number == m->number && !seen[(size_t)(a + da[k]) * L.col + b + db[k]]) {
              seen[(size_t)(a + da[k]) * L.col + b + db[k]] = 1;
              stack.push_back({a + da[k], b + db[k]});
            }
          }
        }
        // The size is that of the connected group, not of a line, so three equal tiles in an L
        // shape count as well.
        if (size >= 3) {
          err(Cell("mahjongs", (size_t)r * L.col + c, L.col), "the layout starts with a group of " + std::to_string(size) + " equal tiles");
          reported = true;
        }
        for (auto [dr, dc] : {std::pair{0, 1}, std::pair{1, 0}})
          for (int step : {1, -1}) {
            const MahjongContent* b = suitAt(r + dr, c + dc);
            const MahjongContent* d = suitAt(r + 2 * dr, c + 2 * dc);
            if (!reported && b && d && b->type == m->type && d->type == m->type && b->number == m->number + step &&
                d->number == m->number + 2 * step) {
              err(Cell("mahjongs", (size_t)r * L.col + c, L.col), "the layout starts with a run of three");
              reported = true;
            }
          }
      }
  }

  for (size_t i = 0; i < L.fixLayer.size(); ++i) {
    const FixTargetContent& fx = L.fixLayer[i];
    if (fx.lockedLevel < 0 || fx.lockedLevel > kMaxLock) err(Cell("fixLayer", i, L.col), "lockedLevel must be 0..2");
    // Bubbles live in the fixed layer but are counted with the items, so that a Collect target for
    // bubbles is checked like one for balloons.
    if (fx.type == FixTargetType::Bubble) ++itemCount[(int)MahjongTypes::bubble];
  }

  // The size is tested first because the branch below reads the first score without asking.
  if (L.starScores.size() < 3) {
    err("starScores", "needs at least 3 scores, has " + std::to_string(L.starScores.size()));
  } else {
    if (L.starScores[0] <= 0) err("starScores", "scores must be above 0");
    for (size_t i = 1; i < L.starScores.size(); ++i)
      if (L.starScores[i] <= L.starScores[i - 1]) {
        err("starScores", "scores must rise: " + std::to_string(L.starScores[i - 1]) + " then " + std::to_string(L.starScores[i]));
        break;
      }
  }

  struct SuitFlag { const char* name; bool on; const std::vector<int>* range; MahjongTypes kind; };
  SuitFlag suits[] = {{"feng", L.feng, &L.fengNumberRange, MahjongTypes::feng},
                      {"wan", L.wan, &L.wanNumberRange, MahjongTypes::wan},
                      {"tong", L.tong, &L.tongNumberRange, MahjongTypes::tong},
                      {"tiao", L.tiao, &L.tiaoNumberRange, MahjongTypes::tiao}};
  // The suit tiles that can come down during play, as pairs of kind and number. An enabled wan
  // with range 2..4 adds wan 2, 3 and 4.
  std::set<std::pair<int, int>> falling;
  bool anySuit = false;
  for (auto& s : suits) {
    std::string f = std::string(s.name) + "NumberRange";
    const auto& r = *s.range;
    bool ok = true;
    // The order of these tests matters: the later ones read r[0] and r[1], which exist only once
    // the size is known to be 2. A disabled suit has its range checked as well, but adds nothing
    // to `falling`.
    if (r.size() != 2) { err(f, "needs 2 numbers, has " + std::to_string(r.size())); ok = false; }
    else if (r[0] < 1 || r[1] > 9) { err(f, "numbers must be 1..9"); ok = false; }
    else if (r[0] > r[1]) { err(f, "lowest comes first: " + std::to_string(r[0]) + " > " + std::to_string(r[1])); ok = false; }
    if (s.on) {
      anySuit = true;
      if (ok)
        for (int n = r[0]; n <= r[1]; ++n) falling.insert({(int)s.kind, n});
    }
  }
  // An opening sequence alone is enough for a level without an enabled suit, but it counts only if
  // it is switched on and not empty.
  bool opening = L.preItem && !L.preItems.empty();
  if (!anySuit && !opening) err("wan/tong/tiao/feng", "no suit is enabled and there is no opening sequence (preItem, preItems)");
  for (size_t i = 0; i < L.preItems.size(); ++i) {
    const MahjongContent& m = L.preItems[i];
    std::string f = "preItems[" + std::to_string(i) + "]";
    if (!IsSuit(m.type)) err(f, "must be a suit tile, is " + std::string(KindName(m.type)));
    else if (m.number < 1 || m.number > 9) err(f, "number must be 1..9, is " + std::to_string(m.number));
    // The opening tiles are checked even when the switch is off, but only count as falling when it
    // is on.
    if (L.preItem) falling.insert({(int)m.type, m.number});
  }

  for (size_t i = 0; i < L.targets.size(); ++i) {
    const TargetContent& t = L.targets[i];
    std::string f = "targets[" + std::to_string(i) + "]";
    if (t.targetCount < 1) err(f, "targetCount must be at least 1, is " + std::to_string(t.targetCount));
    if (t.targetType == TargetType::Collect) {
      // A target of the wrong kind is reported once; the `continue` skips the count check, which
      // would only add a second, misleading error.
      if (!IsItemKind(t.type)) { err(f, "a Collect target needs an item kind, is " + std::string(KindName(t.type))); continue; }
      int have = itemCount[(int)t.type];
      // apple trees yield again on every touch; the other items are used up
      int need = t.type == MahjongTypes::appleTree ? 1 : t.targetCount;
      if (have < need)
        err(f, "needs " + std::to_string(need) + " " + KindName(t.type) + " on the board, there are " + std::to_string(have));
    } else {
      if (!IsSuit(t.type)) { err(f, "a Destroy target needs a suit kind, is " + std::string(KindName(t.type))); continue; }
      if (t.number < 1 || t.number > 9) { err(f, "number must be 1..9, is " + std::to_string(t.number)); continue; }
      // The same kind and number pair is the key in goldCount, falling and onBoard, so one key
      // serves the checks below.
      std::pair<int, int> key{(int)t.type, t.number};
      if (t.targetType == TargetType::DestroySpecial) {
        // falling tiles are never gold: only the layout has them
        if (goldCount[key] < t.targetCount)
          err(f, "needs " + std::to_string(t.targetCount) + " gold " + KindName(t.type) + "_" + std::to_string(t.number) +
                     " in the layout, there are " + std::to_string(goldCount[key]));
      } else if (!falling.count(key) && !onBoard.count(key)) {
        err(f, std::string(KindName(t.type)) + "_" + std::to_string(t.number) + " never falls and is not on the board");
      }
    }
  }

  for (size_t i = 0; i < L.guideContents.size(); ++i) {
    const GuideContent& g = L.guideContents[i];
    std::string f = "guideContents[" + std::to_string(i) + "]";
    // -1 is let through for row and column; otherwise both have to lie on the board.
    if (g.rowPointer < -1 || g.rowPointer >= L.row) err(f + ".rowPointer", "must be -1 or a board row");
    if (g.colPointer < -1 || g.colPointer >= L.col) err(f + ".colPointer", "must be -1 or a board column");
    // In a highlight cell `x` holds the row and `y` the column, so `x` is held against L.row.
    for (auto& p : g.highlightPos)
      if (p.x < 0 || p.x >= L.row || p.y < 0 || p.y >= L.col) err(f + ".highlightPos", "cell outside the board");
  }
  return errors;
}

// Works in two stages, first the types of the fields, then the rules between them. A field missing
// from the file keeps the default from `Level`, unless it is reported as missing like the type of
// a target.
LevelParseResult ParseLevel(const json& j, const std::string& source) {
  LevelParseResult res;
  if (!j.is_object()) {
    res.errors.push_back(source + ": (file): must be one object with the level's fields");
    return res;
  }
  Reader rd(source, res.errors);
  rd.Unknown(j, {"stepLimit", "timeLimit", "row", "col", "mahjongs", "fixLayer", "preItem", "preItems", "targets",
                 "starScores", "feng", "fengNumberRange", "wan", "wanNumberRange", "tong", "tongNumberRange", "tiao",
                 "tiaoNumberRange", "guideContents"},
             "");
  Level L;
  rd.Int(j, "stepLimit", "stepLimit", L.stepLimit);
  rd.Int(j, "timeLimit", "timeLimit", L.timeLimit);
  rd.Int(j, "row", "row", L.row);
  rd.Int(j, "col", "col", L.col);
  // Row and column have not been checked yet, so they are clamped before they size anything: a
  // file asking for a million rows gets at most 64 x 64 cells here. The real limits are reported
  // by ValidateLevel. If a list is absent from the file, the board keeps these default cells.
  size_t cells = (size_t)std::clamp(L.row, 0, 64) * std::clamp(L.col, 0, 64);
  L.mahjongs.assign(cells, {});
  L.fixLayer.assign(cells, {});
  if (const json* a = rd.Array(j, "mahjongs", "mahjongs")) {
    // Sized by the file and not by row x col, so ValidateLevel can report the true number of
    // entries. `col` must have been read before this, because Cell works out the row and column of
    // an error from it.
    L.mahjongs.assign(a->size(), {});
    for (size_t i = 0; i < a->size(); ++i) rd.Content((*a)[i], Cell("mahjongs", i, L.col), L.mahjongs[i]);
  }
  if (const json* a = rd.Array(j, "fixLayer", "fixLayer")) {
    L.fixLayer.assign(a->size(), {});
    for (size_t i = 0; i < a->size(); ++i) rd.Fix((*a)[i], Cell("fixLayer", i, L.col), L.fixLayer[i]);
  }
  rd.Bool(j, "preItem", "preItem", L.preItem);
  if (const json* a = rd.Array(j, "preItems", "preItems")) {
    L.preItems.assign(a->size(), {});
    for (size_t i = 0; i < a->size(); ++i) rd.Content((*a)[i], "preItems[" + std::to_string(i) + "]", L.preItems[i]);
  }
  if (const json* a = rd.Array(j, "targets", "targets")) {
    for (size_t i = 0; i < a->size(); ++i) {
      const json& t = (*a)[i];
      std::string f = "targets[" + std::to_string(i) + "]";
      // A broken entry is skipped, which shifts the later ones in L.targets; the error already
      // recorded keeps such a list from being returned.
      if (!t.is_object()) { rd.Error(f, "must be an object"); continue; }
      rd.Unknown(t, {"type", "number", "targetType", "targetCount"}, f + ".");
      TargetContent tc;
      if (auto it = t.find("type"); it != t.end()) rd.Kind(*it, f + ".type", tc.type);
      else rd.Error(f + ".type", "is missing");
      rd.Int(t, "number", f + ".number", tc.number);
      if (auto it = t.find("targetType"); it != t.end()) {
        static const std::map<std::string, TargetType> names{
            {"Destroy", TargetType::Destroy}, {"DestroySpecial", TargetType::DestroySpecial}, {"Collect", TargetType::Collect}};
        // The number is bounded before the cast because LevelToJson later uses the value as an
        // index.
        if (auto n = AsInt(*it); n && *n >= 0 && *n <= 2) tc.targetType = (TargetType)*n;
        else if (it->is_string() && names.count(it->get<std::string>())) tc.targetType = names.at(it->get<std::string>());
        else rd.Error(f + ".targetType", "must be Destroy, DestroySpecial or Collect (0..2), is " + Describe(*it));
      }
      rd.Int(t, "targetCount", f + ".targetCount", tc.targetCount);
      L.targets.push_back(tc);
    }
  }
  if (j.contains("starScores")) rd.Range(j, "starScores", L.starScores);
  rd.Bool(j, "feng", "feng", L.feng);
  rd.Bool(j, "wan", "wan", L.wan);
  rd.Bool(j, "tong", "tong", L.tong);
  rd.Bool(j, "tiao", "tiao", L.tiao);
  rd.Range(j, "fengNumberRange", L.fengNumberRange);
  rd.Range(j, "wanNumberRange", L.wanNumberRange);
  rd.Range(j, "tongNumberRange", L.tongNumberRange);
  rd.Range(j, "tiaoNumberRange", L.tiaoNumberRange);
  if (const json* a = rd.Array(j, "guideContents", "guideContents")) {
    for (size_t i = 0; i < a->size(); ++i) {
      const json& g = (*a)[i];
      std::string f = "guideContents[" + std::to_string(i) + "]";
      if (!g.is_object()) { rd.Error(f, "must be an object"); continue; }
      rd.Unknown(g, {"rowPointer", "colPointer", "highlightPos", "description"}, f + ".");
      GuideContent gc;
      rd.Int(g, "rowPointer", f + ".rowPointer", gc.rowPointer);
      rd.Int(g, "colPointer", f + ".colPointer", gc.colPointer);
      rd.String(g, "description", f + ".description", gc.description);
      if (const json* hp = rd.Array(g, "highlightPos", f + ".highlightPos"))
        for (auto& p : *hp) {
          // Two spellings are accepted for a cell, [2, 3] and {"x": 2, "y": 3}, and both mean row
          // 2, column 3.
          if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
            gc.highlightPos.push_back({p[0].get<float>(), p[1].get<float>()});
          else if (p.is_object() && p.contains("x") && p.contains("y") && p["x"].is_number() && p["y"].is_number())
            gc.highlightPos.push_back({p["x"].get<float>(), p["y"].get<float>()});
          else
            rd.Error(f + ".highlightPos", "each cell must be [row, col], is " + Describe(p));
        }
      L.guideContents.push_back(std::move(gc));
    }
  }
  // Stops before the rule checks: fields that failed to read still hold defaults, and judging
  // those would bury the real mistake under errors that follow from it.
  if (!res.errors.empty()) return res;
  auto rules = ValidateLevel(L, source);
  if (!rules.empty()) {
    res.errors = std::move(rules);
    return res;
  }
  // The only place that sets the level, reached only with an empty error list, so callers can test
  // `level` alone.
  res.level = std::move(L);
  return res;
}

LevelParseResult ParseLevelText(const std::string& text, const std::string& source) {
  // With exceptions switched off, a syntax error comes back as a discarded value.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    // parse again for the position of the fault
    LevelParseResult res;
    try {
      // The second parse runs only for text that has already failed, and is there to throw: the
      // exception's message says where the fault lies, which the discarded value does not.
      json again = json::parse(text);
      (void)again;
      res.errors.push_back(source + ": (file): not valid JSON");
    } catch (const json::exception& e) {  // also out_of_range: a number like 1e400
      res.errors.push_back(source + ": (file): not valid JSON: " + e.what());
    }
    return res;
  }
  return ParseLevel(j, source);
}

LevelParseResult LoadLevelFile(const std::string& path) {
  // Binary mode keeps line ends as they are, so a position in a syntax error matches the bytes on
  // disk.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    LevelParseResult res;
    res.errors.push_back(path + ": (file): cannot be read");
    return res;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  auto res = ParseLevelText(ss.str(), path);
  if (res.level) {
    // The name is the file name up to its first dot: "levels/12.hard.json" gives "12". Without a
    // slash, find_last_of returns npos and adding 1 wraps to 0, so the whole path is used.
    std::string stem = path.substr(path.find_last_of('/') + 1);
    res.level->name = stem.substr(0, stem.find('.'));
  }
  return res;
}

// Writes the fields ParseLevel knows. The level's name is not among them, as LoadLevelFile takes
// it from the path; written here, it would be refused as an unknown field.
json LevelToJson(const Level& L) {
  json j;
  j["stepLimit"] = L.stepLimit;
  j["timeLimit"] = L.timeLimit;
  j["row"] = L.row;
  j["col"] = L.col;
  json m = json::array(), f = json::array(), p = json::array(), t = json::array(), g = json::array();
  for (auto& c : L.mahjongs) m.push_back(ContentJson(c));
  for (auto& c : L.fixLayer) {
    const char* type = c.type == FixTargetType::Bubble ? "bubble" : ".";
    // The short form has no place for a lock, so a locked cell is written as an object even when
    // its type is None.
    if (c.lockedLevel == 0) f.push_back(type);
    else f.push_back({{"type", c.type == FixTargetType::Bubble ? "Bubble" : "None"}, {"lockedLevel", c.lockedLevel}});
  }
  for (auto& c : L.preItems) p.push_back(ContentJson(c));
  // Indexed by TargetType; the order has to agree with the numbers 0..2 that ParseLevel accepts
  // for the same names.
  static const char* tt[] = {"Destroy", "DestroySpecial", "Collect"};
  for (auto& c : L.targets)
    t.push_back({{"type", KindName(c.type)}, {"number", c.number}, {"targetType", tt[(int)c.targetType]}, {"targetCount", c.targetCount}});
  for (auto& c : L.guideContents) {
    json hp = json::array();
    // The inner braces build a list of two numbers, the [row, col] form that ParseLevel reads
    // back.
    for (auto& v : c.highlightPos) hp.push_back({(int)v.x, (int)v.y});
    g.push_back({{"rowPointer", c.rowPointer}, {"colPointer", c.colPointer}, {"highlightPos", hp}, {"description", c.description}});
  }
  j["mahjongs"] = m;
  j["fixLayer"] = f;
  j["preItem"] = L.preItem;
  j["preItems"] = p;
  j["targets"] = t;
  j["starScores"] = L.starScores;
  j["feng"] = L.feng;
  j["fengNumberRange"] = L.fengNumberRange;
  j["wan"] = L.wan;
  j["wanNumberRange"] = L.wanNumberRange;
  j["tong"] = L.tong;
  j["tongNumberRange"] = L.tongNumberRange;
  j["tiao"] = L.tiao;
  j["tiaoNumberRange"] = L.tiaoNumberRange;
  j["guideContents"] = g;
  return j;
}

}  // namespace tf
