#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdexcept>

#include "engine/core/log.h"
#include "support/temp_dir.h"

namespace tftest {

// A fresh temporary directory, removed with everything in it at the end of the test.
struct TempDir {
  std::string path;
  TempDir() : path(tf::test::MakeTempDir("tilefall-test")) {
    // No fallback folder: the destructor removes what it names.
    if (path.empty()) throw std::runtime_error("mkdtemp failed");
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string& rel) const { return path + "/" + rel; }
  // Writes a file (making its folders) and returns its path.
  std::string Write(const std::string& rel, const std::string& bytes) const {
    std::string file = *this / rel;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
};

// Collects log lines at or above a level while alive.
struct LogCapture {
  std::vector<std::string> lines;
  int id;
  explicit LogCapture(eng::LogLevel min = eng::LogLevel::Warning) {
    id = eng::Log::AddListener([this, min](eng::LogLevel l, const std::string& m) {
      if (l >= min) lines.push_back(m);
    });
  }
  ~LogCapture() { eng::Log::RemoveListener(id); }
  bool Contains(const std::string& needle) const {
    for (auto& l : lines)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
};

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tftest
