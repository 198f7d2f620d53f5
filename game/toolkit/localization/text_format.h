#pragma once
#include <string>
#include <vector>

namespace tf {

// Composite formatting as the language files use it: "{0}" is the first argument, "{{" and
// "}}" are literal braces. A placeholder without a matching argument, or a brace that does not
// form one, stays in the text as written; `mismatch` (when given) is set so the caller can
// report the data error instead of losing the text.
std::string FormatText(const std::string& format, const std::vector<std::string>& args, bool* mismatch = nullptr);

// Replaces every occurrence of `what` in `text` by `with`, left to right, never rescanning
// what was put in.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with);

}  // namespace tf
