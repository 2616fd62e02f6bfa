/*
 * Loads a whole file into a byte vector and reports failure as a text, with null for success. The
 * size is measured by seeking to the end, then checked against the limit before the buffer is
 * allocated.
 */
#include "models/model_file.h"

#include "platform/os/paths.h"

const char* ReadModelStream(FILE* file, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (!file) return "cannot open the file";
    if (std::fseek(file, 0, SEEK_END) != 0) return "cannot read the file";
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return "cannot read the file";
    if (size > MODEL_FILE_LIMIT) return "file is too large for a model";
    bytes.resize(static_cast<size_t>(size));
    // An empty file succeeds with no bytes; a short read clears the buffer so that partial data is
    // not handed back.
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        bytes.clear();
        return "cannot read the file";
    }
    return nullptr;
}

const char* ReadModelFile(const char* path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (!path) return "no path given";
    FILE* file = os::OpenFile(path, "rb");
    if (!file) return "cannot open the file";
    const char* problem = ReadModelStream(file, bytes);
    std::fclose(file);
    return problem;
}
