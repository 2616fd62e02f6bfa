// Reading and writing the parts of a package archive: the text header and the
// 136-byte table records. Every field read from a file is checked; the
// functions that can fail return a text saying why, or null on success.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/package.h"

struct PackageHeader {
    char tag[16];
    int32_t count;
    int32_t total;
};

// Reads "<tag> <name> <count> <total> " and the white space behind it. The
// tag must be "PACK001"; the name is skipped; the count must lie in
// 0 .. PACKAGE_MAX_ENTRIES and the total in the signed 32-bit range.
const char* ReadPackageHeader(FILE* file, PackageHeader* header);

// Writes the header for `name` (blanks in it become underscores); returns its
// length in bytes, or -1.
long WritePackageHeader(FILE* file, const char* name, int32_t count, int32_t total);

void EncodePackageRecord(const PackageEntry& entry, unsigned char record[PACKAGE_RECORD_SIZE]);

// Decodes a record of an archive `fileLength` bytes long: the name must be
// terminated within its 128 bytes, the size and offset must not be negative
// and the bytes must lie inside the file.
const char* DecodePackageRecord(const unsigned char record[PACKAGE_RECORD_SIZE], int64_t fileLength,
                                PackageEntry* entry);

// Copies exactly `size` bytes from the current position of `from` to `to`;
// false when `from` ends early or a write fails.
bool CopyFileBytes(FILE* from, FILE* to, int32_t size);
