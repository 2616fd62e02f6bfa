/*
 * Offers independent helpers for file names, file sizes, download buffers and log texts. The only
 * state kept between calls here is the static name buffer; a download grows in the buffer its
 * caller owns.
 */
#include "base/file_routines.h"

#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "platform/os/paths.h"

namespace {
char FileNameBuffer[260];
}

const char* GetFileNameFromPath(const char* path) {
    if (!path) {
        FileNameBuffer[0] = '\0';
        return FileNameBuffer;
    }
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    std::strncpy(FileNameBuffer, name, sizeof FileNameBuffer - 1);
    FileNameBuffer[sizeof FileNameBuffer - 1] = '\0';
    return FileNameBuffer;
}

bool FileExists(const char* path) { return os::ReadableFileExists(path); }

int32_t GetFileSize(const char* path) {
    int64_t length = os::FileLength(path);
    // An empty file gives 0 as well, so 0 alone does not prove a failure.
    if (length < 0 || length > INT32_MAX) return 0;
    return int32_t(length);
}

size_t DownloadWriteCallback(const void* data, size_t size, size_t count, DownloadBuffer* buffer) {
    if (!buffer || buffer->length < 0) return 0;
    // Tests by division, since the product itself could wrap; a zero size is let through first to
    // avoid dividing by it.
    if (size != 0 && count > SIZE_MAX / size) return 0;
    size_t n = size * count;
    // Subtracting keeps the test from overflowing: with 2147483640 bytes held, 7 more fit and 8
    // are refused.
    if (n > size_t(INT32_MAX) - size_t(buffer->length)) {
        WriteLog("DownloadWriteCallback::[Download larger than 2 GB refused]");
        return 0;
    }
    size_t newLength = size_t(buffer->length) + n;
    // The result goes into its own pointer, so after a failure the old text is still valid and
    // owned.
    char* grown = static_cast<char*>(std::realloc(buffer->text, newLength + 1));
    if (!grown) return 0;
    buffer->text = grown;
    if (n) std::memcpy(buffer->text + buffer->length, data, n);
    buffer->length = int32_t(newLength);
    buffer->text[newLength] = '\0';
    return n;
}

const char* VertexProcessingText(int mode) {
    switch (mode) {
        case 1:
            return "Hardware Vertex Processing";
        case 2:
            return "Mixed Vertex Processing";
        case 3:
            return "Software Vertex Processing";
        default:
            return "Unknown Vertex Processing mode!";
    }
}

const char* YesNoText(int flag) { return flag == 1 ? "YES" : "NO"; }

const char* OnOffText(int flag) { return flag == 1 ? "ON" : "OFF"; }
