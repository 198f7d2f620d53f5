#pragma once
// The folders this build was configured in. They are compiled into build_paths.cpp alone: as
// compile flags of the files that use them, every one of those compiles depended on the
// checkout's folder, and a fresh clone (as CI makes) found none of them in the compiler cache.
namespace tf::build {
const char* AssetDir();   // the build's content: the shipped files and the generated art and sounds
const char* SourceDir();  // the source tree
const char* BinaryDir();  // the build tree, where the programs are
}  // namespace tf::build
