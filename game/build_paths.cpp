/*
 * Returns the asset, source and binary folders from macros set at compile time.
 */
#include "game/build_paths.h"

namespace tf::build {
const char* AssetDir() { return TILEFALL_BUILD_ASSET_DIR; }
const char* SourceDir() { return TILEFALL_BUILD_SOURCE_DIR; }
const char* BinaryDir() { return TILEFALL_BUILD_BINARY_DIR; }
}  // namespace tf::build
