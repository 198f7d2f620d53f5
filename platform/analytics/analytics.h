#pragma once
#include <memory>
#include <string>

namespace tf {

// One analytics sink: where the game's analytics hub sends each report. Stage ids are the
// level number in at least four digits ("0012"); mode names are the board mode's name.
class IStatic {
 public:
  virtual ~IStatic() = default;
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const std::string& parameterName, int value) = 0;
  virtual void LogEvent(const std::string& name, const std::string& parameterName, const std::string& value) = 0;
  virtual void BeginStage(const std::string& modeName, const std::string& stageId) = 0;
  virtual void CompletedStage(const std::string& modeName, const std::string& stageId) = 0;
  virtual void FailedStage(const std::string& modeName, const std::string& stageId, const std::string& cause) = 0;
  virtual void LevelUp(int level) = 0;
  virtual void SetAccount(const std::string& accountId) = 0;
};

// Drops every report (headless runs, tools).
class NoStatic : public IStatic {
 public:
  void LogEvent(const std::string&) override {}
  void LogEvent(const std::string&, const std::string&, int) override {}
  void LogEvent(const std::string&, const std::string&, const std::string&) override {}
  void BeginStage(const std::string&, const std::string&) override {}
  void CompletedStage(const std::string&, const std::string&) override {}
  void FailedStage(const std::string&, const std::string&, const std::string&) override {}
  void LevelUp(int) override {}
  void SetAccount(const std::string&) override {}
};

// The desktop's sink: each report is one JSON line appended to a file, flushed at once, so
// a developer can follow what a session reported ({"event":"Coin_Get_Num","parameters":{"Num":5}}).
// A file that cannot be opened loses the reports with one warning; the game goes on.
class JsonLinesStatic : public IStatic {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";
  explicit JsonLinesStatic(std::string path);
  ~JsonLinesStatic() override;
  const std::string& path() const { return path_; }

  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name, const std::string& parameterName, int value) override;
  void LogEvent(const std::string& name, const std::string& parameterName, const std::string& value) override;
  void BeginStage(const std::string& modeName, const std::string& stageId) override;
  void CompletedStage(const std::string& modeName, const std::string& stageId) override;
  void FailedStage(const std::string& modeName, const std::string& stageId, const std::string& cause) override;
  void LevelUp(int level) override;
  void SetAccount(const std::string& accountId) override;

 private:
  struct File;
  template <class J> void Write(const J& line);
  std::string path_;
  std::unique_ptr<File> file_;
  bool warned_ = false;
};

}  // namespace tf
