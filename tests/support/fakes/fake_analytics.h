/*
 * Turns each analytics call into one line of text and appends it to a single list, so a test can
 * compare what was reported, and in which order, with plain strings.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/analytics/analytics.h"

namespace tf::test {

// Keeps every report as one readable line: "LogEvent Coin_Get_Num Num=5",
// "BeginStage Mahjong 0012", "FailedStage Mahjong 0012 step-out".
class FakeAnalytics : public IStatic {
 public:
  // Nothing here empties the list, and the harness keeps its fakes over a restart, so lines from
  // before it remain.
  std::vector<std::string> lines;

  void LogEvent(const std::string& name) override { lines.push_back("LogEvent " + name); }
  // The number 5 and the text "5" give the same line, so a test can't tell the two overloads
  // apart.
  void LogEvent(const std::string& name, const std::string& p, int v) override {
    lines.push_back("LogEvent " + name + " " + p + "=" + std::to_string(v));
  }
  void LogEvent(const std::string& name, const std::string& p, const std::string& v) override {
    lines.push_back("LogEvent " + name + " " + p + "=" + v);
  }
  void BeginStage(const std::string& m, const std::string& id) override { lines.push_back("BeginStage " + m + " " + id); }
  void CompletedStage(const std::string& m, const std::string& id) override {
    lines.push_back("CompletedStage " + m + " " + id);
  }
  // An empty cause still leaves the space before it at the end of the line.
  void FailedStage(const std::string& m, const std::string& id, const std::string& cause) override {
    lines.push_back("FailedStage " + m + " " + id + " " + cause);
  }
  void LevelUp(int level) override { lines.push_back("LevelUp " + std::to_string(level)); }
  void SetAccount(const std::string& id) override { lines.push_back("SetAccount " + id); }
};

}  // namespace tf::test
