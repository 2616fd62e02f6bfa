// A private folder under /tmp for one test or benchmark, removed with all it
// holds when the object goes (or on Remove). Shared by tests/ and bench/.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class TempDir {
public:
    TempDir() = default;
    // Makes /tmp/bx_NAME_XXXXXX at once; Made() tells whether that worked.
    explicit TempDir(const char* name) { Make(name); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() { Remove(); }

    // Makes a fresh empty folder /tmp/bx_NAME_XXXXXX, removing the one made
    // before; false when it could not be made.
    bool Make(const char* name) {
        Remove();
        std::string pattern = std::string("/tmp/bx_") + name + "_XXXXXX";
        if (!mkdtemp(pattern.data())) return false;
        m_path = pattern;
        return true;
    }

    // Removes the folder and everything in it; the object can Make again.
    void Remove() {
        if (m_path.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
        m_path.clear();
    }

    bool Made() const { return !m_path.empty(); }
    // The folder without a trailing slash; empty when none was made.
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};
