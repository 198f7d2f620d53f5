#pragma once
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace tf {

// A JSON whole number that fits an int. Anything else (a fraction, text, or a number that
// would wrap when narrowed, such as 4294967297 read as 1) is nullopt.
inline std::optional<int> JsonInt(const nlohmann::json& v) {
  if (!v.is_number_integer()) return std::nullopt;
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > (std::uint64_t)INT32_MAX) return std::nullopt;
    return (int)u;
  }
  const auto s = v.get<std::int64_t>();
  if (s < INT32_MIN || s > INT32_MAX) return std::nullopt;
  return (int)s;
}

}  // namespace tf
