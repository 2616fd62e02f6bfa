/*
 * Maps game paths to names on disk and does the file work on the result. ResolvePath tries the
 * path as written, then walks it component by component, asking FindFoldedName for the real
 * spelling of those that don't match exactly. That search uses folder tables shared by all threads
 * under one lock. Opening, testing, renaming and listing all pass their paths through the resolver
 * first. WriteWholeFile builds on CreateTemporaryFile and GiveOrdinaryFileMode, then renames the
 * finished file into place.
 */
#include "platform/os/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/os/log_sink.h"

namespace os {

namespace {

char FoldChar(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// lstat() looks at the name itself, so a link whose target is gone still counts as present.
bool PathPresent(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// Each folder searched is read once and kept as a table from the folded name
// to the spelling on disk (the first in byte order when several fold alike).
// A table is read again when the folder's modification time changes, which
// every creation, removal or rename inside it does. File systems stamp that
// time from a coarse clock, so a table read within a moment of the last change
// may miss a later change with the same stamp: such a table is read again on
// every miss until the folder has been quiet for a while.
struct FolderTable {
    struct timespec modified;
    struct timespec read;
    std::unordered_map<std::string, std::string> names;
};

constexpr long long SettleNanoseconds = 100000000;  // 0.1 s

long long Nanoseconds(const struct timespec& t) { return (long long)t.tv_sec * 1000000000LL + t.tv_nsec; }

// A folder changed at 10.00 s and read at 10.05 s is 50000000 ns apart, so unsettled; read at
// 10.25 s it is settled and its misses can be believed.
bool Settled(const FolderTable& table) {
    return Nanoseconds(table.read) - Nanoseconds(table.modified) > SettleNanoseconds;
}

bool ReadFolderTable(const std::string& path, const struct timespec& modified, FolderTable& table) {
    table.names.clear();
    table.modified = modified;
    // Taken before the listing starts, so the recorded time is no later than the real read and
    // Settled() errs towards reading again.
    clock_gettime(CLOCK_REALTIME, &table.read);
    DIR* dir = opendir(path.c_str());
    if (!dir) return false;
    while (dirent* e = readdir(dir)) {
        // emplace() keeps the first spelling met; the comparison then replaces it with a smaller
        // one. "README" wins over "Readme" because 'E' sorts before 'e', whatever order readdir()
        // returns them in.
        auto [it, added] = table.names.emplace(FoldAsciiCase(e->d_name), e->d_name);
        if (!added && std::strcmp(e->d_name, it->second.c_str()) < 0) it->second = e->d_name;
    }
    closedir(dir);
    return true;
}

// Tables are kept by the folder's device and inode, so a change of the
// current directory never mixes two folders of the same relative name.
struct FolderKey {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderKey& other) const { return device == other.device && inode == other.inode; }
};

struct FolderKeyHash {
    size_t operator()(const FolderKey& key) const {
        unsigned long long mixed = (unsigned long long)key.inode * 1000003ULL ^ (unsigned long long)key.device;
        return std::hash<unsigned long long>()(mixed);
    }
};

// Guards the map and every table in it. FindFoldedName holds it even while reading a folder, and
// copies the spelling out before releasing it, because another thread may clear or erase the table
// afterwards.
std::mutex FolderTablesLock;
std::unordered_map<FolderKey, FolderTable, FolderKeyHash> FolderTables;

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The name in `folder` that equals `component` without regard to case.
bool FindFoldedName(const std::string& folder, const std::string& component, std::string& found) {
    std::string path = folder.empty() ? "." : folder;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;

    std::lock_guard<std::mutex> lock(FolderTablesLock);
    auto [entry, fresh] = FolderTables.try_emplace(FolderKey{st.st_dev, st.st_ino});
    FolderTable& table = entry->second;
    // A fresh entry has no names yet and must be read whatever its stored time says.
    if (fresh || !SameTime(table.modified, st.st_mtim)) {
        if (!ReadFolderTable(path, st.st_mtim, table)) {
            // Without the erase, an empty table carrying the folder's current time would stay
            // behind, and later lookups would take it as up to date.
            FolderTables.erase(entry);
            return false;
        }
    }
    std::string key = FoldAsciiCase(component.c_str());
    auto it = table.names.find(key);
    // A name taken from an unsettled table may be gone already.
    bool stale = it == table.names.end() ? !Settled(table) : !Settled(table) && !PathPresent(Join(folder, it->second));
    if (stale) {
        // The stamp comes from the stat() above, before this listing. If the folder changes in
        // between and gets a later time, the next call sees the difference and reads again.
        if (!ReadFolderTable(path, st.st_mtim, table)) {
            FolderTables.erase(entry);
            return false;
        }
        it = table.names.find(key);
    }
    if (it == table.names.end()) return false;
    found = it->second;
    return true;
}

// '*' and '?' wildcards, letters compared without regard to case.
bool MatchPattern(const char* pattern, const char* name) {
    // Remembers just the latest '*' and where its run of characters began. On a mismatch the run
    // grows by one and matching resumes after the star. For "*.dds" and "a.b.dds", the first '.'
    // matches but 'd' fails against 'b', so the star grows until it covers "a.b" and the rest
    // fits.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?' || (*pattern && FoldChar(*pattern) == FoldChar(*name))) {
            ++pattern;
            ++name;
        } else if (starPattern) {
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    // The name is used up here, so whatever is left of the pattern after trailing stars would need
    // characters that aren't there.
    return *pattern == '\0';
}

bool StatPath(const char* gamePath, struct stat& st) {
    if (!gamePath) return false;
    // stat() follows links, so a link to a regular file or folder is judged by its target.
    return stat(ResolvePath(gamePath).c_str(), &st) == 0;
}

}  // namespace

std::string FoldAsciiCase(const char* text) {
    std::string folded(text ? text : "");
    for (char& c : folded) c = FoldChar(c);
    return folded;
}

std::string ResolvePath(const char* gamePath) {
    if (!gamePath) return std::string();
    std::string path(gamePath);
    std::replace(path.begin(), path.end(), '\\', '/');
    // An exact spelling wins and skips the folder search, which also keeps the common case cheap.
    if (path.empty() || PathPresent(path)) return path;

    // With "data/gui" on disk and no such picture in it, "Data\GUI\New.png" becomes "data", then
    // "data/gui", then "data/gui/New.png": the last component isn't found and keeps its own
    // spelling.
    std::string resolved = path[0] == '/' ? "/" : "";
    bool searching = true;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        start = end + 1;
        // Doubled slashes and the leading one give empty components, which are dropped; the root
        // was already put into `resolved`.
        if (component.empty()) continue;
        // "." and ".." are joined as written, since they are not names to be matched.
        if (searching && component != "." && component != "..") {
            std::string exact = Join(resolved, component);
            std::string found;
            if (PathPresent(exact)) {
                resolved = exact;
            } else if (FindFoldedName(resolved, component, found)) {
                resolved = Join(resolved, found);
            } else {
                resolved = exact;
                // Nothing can exist below a missing component, so the remaining ones are joined
                // without touching the disk.
                searching = false;
            }
        } else {
            resolved = Join(resolved, component);
        }
    }
    // The walk loses a trailing slash, so it is put back to keep the path's meaning as a folder.
    if (path.back() == '/' && !resolved.empty() && resolved.back() != '/') resolved += '/';
    return resolved;
}

bool IsInsideGameFolder(const char* gamePath) {
    if (!gamePath || !*gamePath || gamePath[0] == '/' || gamePath[0] == '\\') return false;
    const std::string path(gamePath);
    if (path.size() >= 2 && path[1] == ':') return false;  // a drive letter
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        // Compares whole components: "maps/../x" is refused at its second component, while "a..b"
        // or "..x" passes. Both kinds of slash separate, as the path hasn't been through
        // ResolvePath yet.
        if (end - start == 2 && path.compare(start, 2, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool FileExists(const char* gamePath) {
    struct stat st;
    return StatPath(gamePath, st) && S_ISREG(st.st_mode);
}

bool ReadableFileExists(const char* gamePath) {
    if (!gamePath) return false;
    std::string path = ResolvePath(gamePath);
    struct stat st;
    // The path is resolved once and used for both tests, sparing a second walk.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

bool DirectoryExists(const char* gamePath) {
    struct stat st;
    return StatPath(gamePath, st) && S_ISDIR(st.st_mode);
}

int64_t FileLength(const char* gamePath) {
    struct stat st;
    if (!StatPath(gamePath, st) || !S_ISREG(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

FILE* OpenFile(const char* gamePath, const char* mode) {
    if (!gamePath || !mode) return nullptr;
    std::string path = ResolvePath(gamePath);
    // Opened without waiting (a named pipe would block until a writer came)
    // and kept only when it is a regular file; writing never follows a link
    // planted at the file's name.
    int flags = O_CLOEXEC | O_NONBLOCK;
    if (mode[0] == 'r') {
        flags |= std::strchr(mode, '+') ? O_RDWR : O_RDONLY;
    } else if (mode[0] == 'w' || mode[0] == 'a') {
        // O_NOFOLLOW covers just the last component; links among the folders above it are still
        // followed.
        flags |= O_CREAT | O_NOFOLLOW | (std::strchr(mode, '+') ? O_RDWR : O_WRONLY);
        flags |= mode[0] == 'a' ? O_APPEND : O_TRUNC;
    } else {
        return nullptr;
    }
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) {
        // ELOOP is how open() reports a link at the last component under O_NOFOLLOW. Other
        // failures, such as a missing file, return null without a log line.
        if (errno == ELOOP) Log("os::[Refusing to write through the link '%s']", path.c_str());
        return nullptr;
    }
    struct stat st;
    // Asks about the open descriptor, not the name, so the answer holds for the file actually
    // opened even if the name has changed since.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Log("os::[Refusing to open '%s': not a regular file]", path.c_str());
        close(fd);
        return nullptr;
    }
    // Non-blocking mode was needed just for open(); the stream gets a descriptor in the usual
    // blocking mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(fd, mode);
    // A failed fdopen() doesn't take over the descriptor, so it must be closed here. On success,
    // closing the stream closes it too.
    if (!file) close(fd);
    return file;
}

bool RemoveFile(const char* gamePath) {
    if (!gamePath) return false;
    return std::remove(ResolvePath(gamePath).c_str()) == 0;
}

bool WriteWholeFile(const char* gamePath, const void* bytes, size_t size) {
    if (!gamePath || !*gamePath) return false;
    std::string target = ResolvePath(gamePath);
    size_t slash = target.rfind('/');
    // "save/a.dat" gives "save", "a.dat" gives "." and "/a.dat" gives "/". The temporary file must
    // be in the target's own folder because rename() can't cross file systems.
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    // A fresh file made exclusively beside the target, renamed over it: a link
    // at the target's name is replaced, never written through.
    std::string partial;
    FILE* file = CreateTemporaryFile(folder.c_str(), ".part", partial);
    if (!file) return false;
    // The size test lets an empty file be written with `bytes` null.
    bool written = GiveOrdinaryFileMode(file) && (size == 0 || std::fwrite(bytes, 1, size, file) == size);
    // fclose() comes first in the expression so that it runs even after a failed write. Its result
    // counts because buffered bytes may reach the disk only now, and a full disk would show up
    // here.
    written = (std::fclose(file) == 0) && written;
    if (!written || std::rename(partial.c_str(), target.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

bool RenameFile(const char* fromGamePath, const char* toGamePath) {
    if (!fromGamePath || !toGamePath) return false;
    std::string from = ResolvePath(fromGamePath);
    // The target is resolved as well, so an existing file whose name differs only in case is the
    // one replaced.
    std::string to = ResolvePath(toGamePath);
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        Log("os::[Cannot rename '%s' to '%s': %s]", from.c_str(), to.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool ListDirectory(const char* gamePattern, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    if (!gamePattern) return false;
    std::string pattern(gamePattern);
    std::replace(pattern.begin(), pattern.end(), '\\', '/');
    size_t slash = pattern.rfind('/');
    std::string folder = slash == std::string::npos ? "" : pattern.substr(0, slash);
    std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    // Handled apart because MatchPattern would demand a dot for "*.*" and so leave out a name such
    // as "README".
    bool everything = namePattern == "*.*" || namePattern == "*";

    std::string disk = folder.empty() ? "." : ResolvePath(folder.c_str());
    DIR* dir = opendir(disk.c_str());
    if (!dir) return false;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (!everything && !MatchPattern(namePattern.c_str(), e->d_name)) continue;
        struct stat st;
        std::string full = Join(disk, e->d_name);
        // An entry that can't be examined, such as a link without a target or a file removed
        // meanwhile, is left out and the listing goes on.
        if (stat(full.c_str(), &st) != 0) continue;
        entries.push_back({e->d_name, S_ISDIR(st.st_mode)});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return true;
}

FILE* CreateTemporaryFile(const char* folderGamePath, const char* suffix, std::string& path) {
    std::string folder;
    if (folderGamePath) {
        folder = ResolvePath(folderGamePath);
    } else {
        const char* tmp = std::getenv("TMPDIR");
        folder = (tmp && *tmp) ? tmp : "/tmp";
    }
    std::string tail = suffix ? suffix : "";
    // The suffix is part of the name; keep the whole within a file name's limit.
    if (tail.size() > 200) tail = tail.substr(tail.size() - 200);
    // A slash in the suffix would turn part of the name into a folder. The cut above keeps the end
    // of a long suffix, so its extension survives.
    std::replace(tail.begin(), tail.end(), '/', '_');
    std::string pathTemplate = Join(folder, "bx-XXXXXX" + tail);
    // mkstemps() writes the unique letters over the X's, so it needs a writable, zero-terminated
    // copy; the suffix length tells it where the X's end.
    std::vector<char> buffer(pathTemplate.begin(), pathTemplate.end());
    buffer.push_back('\0');
    int fd = mkstemps(buffer.data(), int(tail.size()));
    if (fd < 0) {
        Log("os::[Cannot create a temporary file in '%s': %s]", folder.c_str(), std::strerror(errno));
        return nullptr;
    }
    FILE* file = fdopen(fd, "w+b");
    if (!file) {
        close(fd);
        // No stream will own the file, so both the descriptor and the name on disk are given up.
        // `path` is set only on success.
        unlink(buffer.data());
        return nullptr;
    }
    path = buffer.data();
    return file;
}

bool GiveOrdinaryFileMode(FILE* file) {
    if (!file) return false;
    mode_t mask = umask(0);
    umask(mask);
    // With a umask of 022 the mode is 0666 & ~022 = 0644.
    return fchmod(fileno(file), 0666 & ~mask) == 0;
}

}  // namespace os
