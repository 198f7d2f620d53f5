#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace tf::test {

// Makes a fresh folder "<prefix>-XXXXXX" in the temporary folder ($TMPDIR, else /tmp), so a run
// can be pointed elsewhere and what it leaves behind is seen; "" when none can be made.
inline std::string MakeTempDir(const std::string& prefix) {
  std::error_code ec;
  std::filesystem::path root = std::filesystem::temp_directory_path(ec);
  if (ec) root = "/tmp";
  std::string name = (root / (prefix + "-XXXXXX")).string();
  return mkdtemp(name.data()) ? name : std::string();
}

}  // namespace tf::test
