/*
 * Turns each report into one compact JSON object and appends it as a line to a file. The public
 * calls only build the object; Write opens the file when first needed, writes and flushes. The
 * ordered JSON type keeps the keys in the order written here.
 */
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "platform/analytics/analytics.h"

namespace tf {

// Keeps the C file handle out of the header and closes it with the sink.
struct JsonLinesStatic::File {
  std::FILE* f = nullptr;
  ~File() {
    if (f) std::fclose(f);
  }
};

JsonLinesStatic::JsonLinesStatic(std::string path) : path_(std::move(path)), file_(std::make_unique<File>()) {}
// Defined here because unique_ptr needs the complete File type to destroy it.
JsonLinesStatic::~JsonLinesStatic() = default;

template <class J> void JsonLinesStatic::Write(const J& line) {
  // Append mode keeps the lines of earlier sessions. After a failed open each later report tries
  // again, while the warning is given once.
  if (!file_->f) file_->f = std::fopen(path_.c_str(), "a");
  if (!file_->f) {
    if (!warned_) eng::Log::Warning("analytics: cannot write " + path_ + "; reports are dropped");
    warned_ = true;
    return;
  }
  // Strings have to be valid UTF-8, since dump throws on other bytes.
  std::string text = line.dump() + "\n";
  std::fwrite(text.data(), 1, text.size(), file_->f);
  std::fflush(file_->f);
}

using ojson = nlohmann::ordered_json;

void JsonLinesStatic::LogEvent(const std::string& name) { Write(ojson{{"event", name}}); }
void JsonLinesStatic::LogEvent(const std::string& name, const std::string& parameterName, int value) {
  // The inner double braces make an object with one key, not an array.
  Write(ojson{{"event", name}, {"parameters", {{parameterName, value}}}});
}
void JsonLinesStatic::LogEvent(const std::string& name, const std::string& parameterName, const std::string& value) {
  Write(ojson{{"event", name}, {"parameters", {{parameterName, value}}}});
}
void JsonLinesStatic::BeginStage(const std::string& modeName, const std::string& stageId) {
  Write(ojson{{"stage", "begin"}, {"modeName", modeName}, {"stageId", stageId}});
}
void JsonLinesStatic::CompletedStage(const std::string& modeName, const std::string& stageId) {
  Write(ojson{{"stage", "completed"}, {"modeName", modeName}, {"stageId", stageId}});
}
void JsonLinesStatic::FailedStage(const std::string& modeName, const std::string& stageId, const std::string& cause) {
  Write(ojson{{"stage", "failed"}, {"modeName", modeName}, {"stageId", stageId}, {"cause", cause}});
}
void JsonLinesStatic::LevelUp(int level) { Write(ojson{{"levelUp", level}}); }
void JsonLinesStatic::SetAccount(const std::string& accountId) { Write(ojson{{"account", accountId}}); }

}  // namespace tf
