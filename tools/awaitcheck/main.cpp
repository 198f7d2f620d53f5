// awaitcheck DIR_OR_FILE...: refuses a lambda that copies something, written inside a
// statement that contains co_await.
//
// GCC 12 builds such a lambda in the coroutine frame and then destroys its copies twice: a
// captured shared_ptr or handle is released one time too many (its object is freed while the
// sequence still uses it), a captured string or vector is freed twice. Naming the lambda in a
// statement of its own, or capturing only `this` and references, is compiled correctly.
// An aggregate with such members built from braces in the statement (`co_await Show({name,
// 3})` for a struct holding a string) has the same fault; types are not known here, so that
// form is left to review.
// Directories are searched for .cpp and .h files; files named on the line are read whatever
// their extension. Exit 0 when nothing is found, 1 otherwise, 2 on a bad argument.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Comments, string and character literals become spaces; newlines stay, so offsets keep lines.
std::string Blank(const std::string& s) {
  std::string out = s;
  size_t i = 0, n = s.size();
  auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < n; ++k)
      if (out[k] != '\n') out[k] = ' ';
  };
  while (i < n) {
    if (s.compare(i, 2, "//") == 0) {
      size_t e = s.find('\n', i);
      e = e == std::string::npos ? n : e;
      blank(i, e);
      i = e;
    } else if (s.compare(i, 2, "/*") == 0) {
      size_t e = s.find("*/", i + 2);
      e = e == std::string::npos ? n : e + 2;
      blank(i, e);
      i = e;
    } else if (s[i] == 'R' && i + 1 < n && s[i + 1] == '"' && (i == 0 || !(std::isalnum((unsigned char)s[i - 1]) || s[i - 1] == '_'))) {
      size_t open = s.find('(', i + 2);
      if (open == std::string::npos) break;
      std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
      size_t e = s.find(close, open);
      e = e == std::string::npos ? n : e + close.size();
      blank(i, e);
      i = e;
    } else if (s[i] == '"' || (s[i] == '\'' && !(i > 0 && std::isxdigit((unsigned char)s[i - 1])))) {
      // (a quote after a digit is a digit separator)
      char q = s[i];
      size_t e = i + 1;
      while (e < n && s[e] != q && s[e] != '\n') e += s[e] == '\\' ? 2 : 1;
      blank(i, e + 1);
      i = e + 1;
    } else {
      ++i;
    }
  }
  return out;
}

bool IdentChar(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\n"), b = s.find_last_not_of(" \t\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The statement around position p: back to an unmatched opener or a ; { } at depth 0, on to
// an unmatched closer or a ; at depth 0 (a lambda body's braces are skipped whole).
std::pair<size_t, size_t> Statement(const std::string& s, size_t p) {
  size_t b = p;
  for (int depth = 0; b > 0; --b) {
    char c = s[b - 1];
    if (c == ')' || c == ']') ++depth;
    else if (c == '(' || c == '[') {
      if (depth == 0) break;
      --depth;
    } else if ((c == ';' || c == '{' || c == '}') && depth == 0) break;
  }
  size_t e = p;
  for (int depth = 0; e < s.size(); ++e) {
    char c = s[e];
    if (c == '(' || c == '[' || c == '{') ++depth;
    else if (c == ')' || c == ']' || c == '}') {
      if (depth == 0) break;
      --depth;
    } else if (c == ';' && depth == 0) break;
  }
  return {b, e};
}

// Captures that copy: everything but `this`, `&` and references.
std::vector<std::string> Copies(const std::string& list) {
  std::vector<std::string> out;
  int depth = 0;
  std::string cur;
  auto flush = [&] {
    std::string c = Trim(cur);
    cur.clear();
    if (!c.empty() && c != "this" && c[0] != '&') out.push_back(c);
  };
  for (char c : list) {
    if (c == '(' || c == '{' || c == '[' || c == '<') ++depth;
    if (c == ')' || c == '}' || c == ']' || c == '>') --depth;
    if (c == ',' && depth == 0) flush();
    else cur += c;
  }
  flush();
  return out;
}

int CheckFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << path.string() << ": cannot read\n";
    return 1;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  const std::string raw = buf.str();
  const std::string s = Blank(raw);
  int found = 0;
  size_t lastEnd = 0;
  for (size_t p = s.find("co_await"); p != std::string::npos; p = s.find("co_await", p + 8)) {
    if ((p > 0 && IdentChar(s[p - 1])) || (p + 8 < s.size() && IdentChar(s[p + 8]))) continue;
    // `operator co_await` is an ordinary function.
    size_t q = p;
    while (q > 0 && std::isspace((unsigned char)s[q - 1])) --q;
    if (q >= 8 && s.compare(q - 8, 8, "operator") == 0) continue;
    auto [b, e] = Statement(s, p);
    if (e <= lastEnd) continue;  // a second co_await in a statement already looked at
    lastEnd = e;
    for (size_t i = b; i < e; ++i) {
      if (s[i] != '[') continue;
      // A subscript follows an expression; a lambda starts one.
      size_t k = i;
      while (k > b && std::isspace((unsigned char)s[k - 1])) --k;
      if (k > b && (IdentChar(s[k - 1]) || s[k - 1] == ')' || s[k - 1] == ']')) continue;
      size_t close = s.find(']', i);
      if (close == std::string::npos || close >= e) continue;
      size_t after = s.find_first_not_of(" \t\n", close + 1);
      if (after == std::string::npos || !(s[after] == '(' || s[after] == '{' || s[after] == '<' ||
                                          s.compare(after, 7, "mutable") == 0))
        continue;
      for (const std::string& c : Copies(s.substr(i + 1, close - i - 1))) {
        size_t line = 1 + std::count(raw.begin(), raw.begin() + i, '\n');
        std::cout << path.string() << ":" << line << ": a lambda that copies '" << c
                  << "' is written inside a co_await statement; name it in a statement of its own "
                     "(GCC 12 destroys its copies twice)\n";
        ++found;
      }
      i = close;
    }
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: awaitcheck DIR_OR_FILE...\n";
    return 2;
  }
  int found = 0, files = 0;
  for (int a = 1; a < argc; ++a) {
    fs::path root(argv[a]);
    std::error_code ec;
    if (fs::is_regular_file(root, ec)) {
      found += CheckFile(root);
      ++files;
      continue;
    }
    if (!fs::is_directory(root, ec)) {
      std::cerr << "awaitcheck: no such file or folder: " << root.string() << "\n";
      return 2;
    }
    for (auto& entry : fs::recursive_directory_iterator(root, ec)) {
      if (!entry.is_regular_file()) continue;
      auto ext = entry.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      found += CheckFile(entry.path());
      ++files;
    }
  }
  if (found) {
    std::cout << found << " finding(s) in " << files << " files\n";
    return 1;
  }
  std::cout << "awaitcheck: " << files << " files, nothing found\n";
  return 0;
}
