// Language files: any bytes are a table or an error, and every text in a table is valid UTF-8.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_common.h"
#include "game/toolkit/localization/localization_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tf::fuzz::QuietLog();
  std::string error;
  auto t = tf::LocalizationModel::Parse(std::string((const char*)data, size), "strings-fuzz", &error);
  if (!t) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (auto& [tag, text] : t->texts)
    if (!tf::fuzz::ValidUtf8(text)) std::abort();
  return 0;
}
