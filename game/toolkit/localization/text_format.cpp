/*
 * Fills numbered placeholders and named markers in texts. FormatText scans once from left to
 * right, copying and flagging what it cannot use; ApplyReplacers feeds the result of each
 * ReplaceAll to the next.
 */
#include "game/toolkit/localization/text_format.h"

#include <cctype>

namespace tf {

std::string FormatText(const std::string& f, const std::vector<std::string>& args, bool* mismatch) {
  std::string out;
  out.reserve(f.size() + 16);
  bool bad = false;
  size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    // Doubled braces are tested before placeholders, so "{{0}}" becomes "{0}" and no argument is
    // used.
    if (c == '{' && i + 1 < f.size() && f[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    if (c == '}' && i + 1 < f.size() && f[i + 1] == '}') {
      out += '}';
      i += 2;
      continue;
    }
    if (c == '{') {
      // "{n}" with optional spaces around the number; anything else is not a placeholder.
      size_t j = i + 1;
      while (j < f.size() && f[j] == ' ') ++j;
      // At most six digits are read, so index cannot overflow; a seventh is not the expected '}'
      // and the text stays literal.
      size_t digits = j;
      size_t index = 0;
      while (j < f.size() && std::isdigit((unsigned char)f[j]) && j - digits < 6) index = index * 10 + (f[j++] - '0');
      bool hasDigits = j > digits;
      while (j < f.size() && f[j] == ' ') ++j;
      if (hasDigits && j < f.size() && f[j] == '}') {
        if (index < args.size()) {
          out += args[index];
        } else {
          out.append(f, i, j + 1 - i);
          bad = true;
        }
        i = j + 1;
        continue;
      }
      // Only the brace is copied, and scanning resumes right behind it: "{a{0}" with "x" gives
      // "{ax".
      bad = true;
    } else if (c == '}') {
      bad = true;
    }
    out += c;
    ++i;
  }
  if (mismatch) *mismatch = bad;
  return out;
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  // find matches an empty string at every position, so the loop would never end.
  if (what.empty()) return text;
  size_t pos = 0;
  while ((pos = text.find(what, pos)) != std::string::npos) {
    text.replace(pos, what.size(), with);
    // Skips the inserted text: replacing "a" by "aa" would otherwise repeat forever.
    pos += with.size();
  }
  return text;
}

}  // namespace tf

#include "game/toolkit/localization/tag_replacer.h"

namespace tf {
std::string ApplyReplacers(std::string text, const std::vector<SpecialTagReplacer>& replacers) {
  for (const auto& r : replacers) text = ReplaceAll(std::move(text), r.specialTag, r.replaceValue);
  return text;
}
}  // namespace tf
