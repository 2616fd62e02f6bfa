// The folders of the build a test program belongs to: the source tree, the
// built game folder and the build folder. They are defined in a file the build
// generates (build_paths.cpp in the build's tests/ folder) and this header is
// included into every test file by the build, so the tests' own files carry no
// absolute path on their compile lines: a checkout in another folder compiles
// them to the same objects, and a warm compiler cache serves them.
#pragma once

extern const char kBxSourceDir[];
extern const char kBxGameDir[];
extern const char kBxBinaryDir[];

#define BX_SOURCE_DIR kBxSourceDir
#define BX_GAME_DIR kBxGameDir
#define BX_BINARY_DIR kBxBinaryDir
