// Reads a model file whole into memory. Model loading goes through one path on
// disk, so the package loader can hand over a file it unpacked.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Largest model file taken: far above anything the 16-bit counts of a real model need.
constexpr long MODEL_FILE_LIMIT = 256L * 1024 * 1024;

// Null on success, else what went wrong.
const char* ReadModelFile(const char* path, std::vector<uint8_t>& bytes);
// The same from an open stream, read from its start; the stream is left open.
const char* ReadModelStream(FILE* file, std::vector<uint8_t>& bytes);
