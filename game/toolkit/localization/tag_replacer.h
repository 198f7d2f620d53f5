#pragma once
#include <string>
#include <vector>

namespace tf {

// Puts a value where a marker stands in a localized text ("#coins#" -> "120").
struct SpecialTagReplacer {
  std::string specialTag;
  std::string replaceValue;
};

// Applies the replacers in list order, each to every occurrence; a later one also sees what an
// earlier one put in.
std::string ApplyReplacers(std::string text, const std::vector<SpecialTagReplacer>& replacers);

}  // namespace tf
