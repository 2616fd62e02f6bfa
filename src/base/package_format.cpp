/*
 * Converts the text header and the fixed-size table records of a package archive to structs and
 * back. The header functions work on a stream at its current position, through small readers that
 * skip leading blanks and push back the character that ended them. The record functions work on
 * bytes in memory, with numbers stored lowest byte first.
 */
#include "base/package_format.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The character returned has been taken from the stream; a caller that does not use it pushes it
// back.
int SkipBlanks(FILE* file) {
    int c;
    do c = std::fgetc(file);
    while (c != EOF && IsBlank(c));
    return c;
}

// A run of non-blank characters, at most `limit` of them.
bool ReadToken(FILE* file, char* out, size_t limit) {
    int c = SkipBlanks(file);
    size_t n = 0;
    while (c != EOF && !IsBlank(c)) {
        // Tested only when one more character arrives, so a token of exactly `limit` characters
        // passes and the terminator still fits: a 16-byte tag holds 15.
        if (n == limit) return false;
        out[n++] = char(c);
        c = std::fgetc(file);
    }
    out[n] = '\0';
    if (c != EOF) std::ungetc(c, file);
    return n > 0;
}

// A decimal number with an optional sign, as the header's writer printed it.
bool ReadNumber(FILE* file, int64_t* value) {
    int c = SkipBlanks(file);
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::fgetc(file);
    }
    int digits = 0;
    int64_t result = 0;
    while (c >= '0' && c <= '9') {
        // Twelve digits stay far below the 64-bit limit, so the multiplication cannot overflow;
        // the caller checks the real range.
        if (++digits > 12) return false;
        result = result * 10 + (c - '0');
        c = std::fgetc(file);
    }
    if (c != EOF) std::ungetc(c, file);
    if (digits == 0) return false;
    *value = negative ? -result : result;
    return true;
}

void PutInt32(unsigned char* p, int32_t value) {
    // Shifting the unsigned form is well defined for negative values and independent of the host's
    // byte order: 1000 (0x3E8) becomes E8 03 00 00.
    uint32_t u = uint32_t(value);
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(u >> (8 * i));
}

int32_t GetInt32(const unsigned char* p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t(p[i]) << (8 * i);
    return int32_t(u);
}

}  // namespace

const char* ReadPackageHeader(FILE* file, PackageHeader* header) {
    char name[PACKAGE_NAME_SIZE];
    if (!ReadToken(file, header->tag, sizeof header->tag - 1)) return "header tag missing or too long";
    if (std::strcmp(header->tag, PACKAGE_TAG) != 0) return "not a package archive (wrong tag)";
    if (!ReadToken(file, name, sizeof name - 1)) return "header name missing or too long";
    int64_t count, total;
    if (!ReadNumber(file, &count)) return "header entry count unreadable";
    if (!ReadNumber(file, &total)) return "header total size unreadable";
    if (count < 0 || count > PACKAGE_MAX_ENTRIES) return "entry count outside 0 to 5000";
    if (total < 0 || total > INT32_MAX) return "total size outside the 32-bit range";
    int c = SkipBlanks(file);
    // End of file is no error here, as an archive without entries may stop after its header.
    if (c != EOF) std::ungetc(c, file);
    header->count = int32_t(count);
    header->total = int32_t(total);
    return nullptr;
}

long WritePackageHeader(FILE* file, const char* name, int32_t count, int32_t total) {
    // The name is one token of the header: blanks in it would shift the
    // numbers behind it, so they are written as underscores.
    std::string token = *name ? name : "Package.pkg";
    for (char& c : token)
        if (IsBlank((unsigned char)c)) c = '_';
    // The blank after the total ends that number; without it, a first entry name starting with a
    // digit would be read into it.
    if (std::fprintf(file, "%s %s %d %ld ", PACKAGE_TAG, token.c_str(), int(count), long(total)) < 0) return -1;
    return std::ftell(file);
}

void EncodePackageRecord(const PackageEntry& entry, unsigned char record[PACKAGE_RECORD_SIZE]) {
    // The zero fill also terminates the name, since at most 127 characters are copied over it.
    std::memset(record, 0, PACKAGE_RECORD_SIZE);
    size_t length = strnlen(entry.name, PACKAGE_NAME_SIZE - 1);
    std::memcpy(record, entry.name, length);
    PutInt32(record + 128, entry.size);
    PutInt32(record + 132, entry.offset);
}

const char* DecodePackageRecord(const unsigned char record[PACKAGE_RECORD_SIZE], int64_t fileLength,
                                PackageEntry* entry) {
    if (!std::memchr(record, 0, PACKAGE_NAME_SIZE)) return "entry name not terminated";
    int32_t size = GetInt32(record + 128);
    int32_t offset = GetInt32(record + 132);
    if (size < 0 || offset < 0) return "negative entry size or offset";
    // Added in 64 bits because two large 32-bit values would overflow. An entry may end exactly at
    // the end: offset 900 and size 100 fit a file of 1000 bytes.
    if (int64_t(offset) + int64_t(size) > fileLength) return "entry lies beyond the end of the file";
    std::memcpy(entry->name, record, PACKAGE_NAME_SIZE);
    entry->size = size;
    entry->offset = offset;
    return nullptr;
}

bool CopyFileBytes(FILE* from, FILE* to, int32_t size) {
    unsigned char buffer[65536];
    for (int32_t left = size; left > 0;) {
        // A size of 150000 goes in chunks of 65536, 65536 and 18928 bytes.
        size_t chunk = left < int32_t(sizeof buffer) ? size_t(left) : sizeof buffer;
        if (std::fread(buffer, 1, chunk, from) != chunk || std::fwrite(buffer, 1, chunk, to) != chunk) return false;
        left -= int32_t(chunk);
    }
    return true;
}
