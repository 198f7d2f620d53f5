#pragma once
// The build's folders under the names the tests use. The build includes this header into
// every test file; the folders themselves are compiled in one place (game/build_paths.h).
#include "game/build_paths.h"

#define TILEFALL_TEST_ASSET_DIR (::tf::build::AssetDir())
#define TILEFALL_SOURCE_DIR (::tf::build::SourceDir())
#define TILEFALL_BINARY_DIR (::tf::build::BinaryDir())
