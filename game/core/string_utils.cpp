/*
 * Tests text for pure digits and formats counts: 100 becomes "+ 100", while 101 stays "101".
 */
#include "game/core/string_utils.h"

#include <algorithm>

namespace tf {

bool StringUtils::IsStringNumber(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string StringUtils::CountStringWithPlusPrefix(int n) {
  return n > 100 ? std::to_string(n) : "+ " + std::to_string(n);
}

}  // namespace tf
