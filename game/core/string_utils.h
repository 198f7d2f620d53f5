#pragma once
#include <string>

namespace tf {

class StringUtils {
 public:
  // One or more ASCII digits and nothing else.
  static bool IsStringNumber(const std::string& s);
  // "+ 5" for small counts; large ones are shown bare.
  static std::string CountStringWithPlusPrefix(int n);
};

}  // namespace tf
