// Small file, text and buffer routines shared by all subsystems.
#pragma once

#include <cstddef>
#include <cstdint>

// The part of a path after its last "\" or "/" (the whole path when it has
// neither). The result lives in one static buffer that the next call
// overwrites; a part longer than the buffer is cut.
const char* GetFileNameFromPath(const char* path);

// True when the path names a regular file that this process may read.
bool FileExists(const char* path);

// The file's length in bytes; 0 when it cannot be opened. Lengths beyond the
// signed 32-bit range give 0 too, as no caller could use them.
int32_t GetFileSize(const char* path);

// What an HTTP transfer downloads into: a heap text, zero-terminated, and its
// length without the terminator. Empty at first; the owner frees `text`.
struct DownloadBuffer {
    char* text = nullptr;
    int32_t length = 0;
};

// The write function of the HTTP transfers: appends size * count bytes to the
// buffer and returns that many, or 0 (the transfer then stops and the buffer
// keeps what it had) when the memory cannot be had or the text would outgrow
// the 32-bit length.
size_t DownloadWriteCallback(const void* data, size_t size, size_t count, DownloadBuffer* buffer);

// Texts for the log.
const char* VertexProcessingText(int mode);
const char* YesNoText(int flag);
const char* OnOffText(int flag);
