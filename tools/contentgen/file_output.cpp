/*
 * Saves a byte vector by way of a sibling ".part" file; each failing step returns through Fail,
 * which fills the optional message and supplies the false result.
 */
#include "contentgen/file_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace content {

namespace {
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}
}  // namespace

bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    std::filesystem::path target(path);
    std::error_code ec;
    // A bare file name has an empty parent path, so there is no folder to create.
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) return Fail(error, "cannot create folder '" + target.parent_path().string() + "': " + ec.message());
    }
    std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return Fail(error, "cannot create '" + temp + "': " + std::strerror(errno));
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so the file is closed even after a short write; its flush may be where a
    // full disk first shows.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        std::remove(temp.c_str());
        return Fail(error, "cannot write '" + temp + "'");
    }
    // Both names share a folder, so no copy between drives is needed.
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::remove(temp.c_str());
        return Fail(error, "cannot move '" + temp + "' to '" + path + "': " + ec.message());
    }
    return true;
}

}  // namespace content
