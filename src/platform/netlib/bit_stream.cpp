/*
 * Packs values bit by bit into a growing buffer and takes them out again in the same order.
 * Writers append at m_bitsUsed once Reserve has made room, and readers move m_readOffset towards
 * it, so a stream can be written and then read without a rewind. The bytes live in the inline
 * array, a heap block or the caller's buffer; m_owned and m_data together tell which. Nothing in
 * the stream marks types or widths, so reads must mirror the writes exactly.
 */
#include "platform/netlib/bit_stream.h"

#include <bit>
#include <cstdlib>

static_assert(std::endian::native == std::endian::little, "the wire is little-endian and so must the host be");

namespace netlib {

BitStream::BitStream() : m_data(m_inline), m_capacityBytes(sizeof(m_inline)) {}

BitStream::BitStream(const uint8_t* data, size_t lengthBytes, bool copy) {
    m_bitsUsed = lengthBytes * 8;
    if (!copy) {
        m_data = const_cast<uint8_t*>(data);  // read-only use; writes reallocate first
        m_capacityBytes = lengthBytes;
        m_owned = false;
        return;
    }
    if (lengthBytes <= sizeof(m_inline)) {
        m_data = m_inline;
        m_capacityBytes = sizeof(m_inline);
    } else {
        m_data = static_cast<uint8_t*>(std::malloc(lengthBytes));
        m_capacityBytes = lengthBytes;
    }
    if (lengthBytes) std::memcpy(m_data, data, lengthBytes);
}

BitStream::~BitStream() {
    if (m_owned && m_data != m_inline) std::free(m_data);
}

// A heap block that has grown is kept for reuse; a borrowed buffer is let go in favour of the
// inline array.
void BitStream::Reset() {
    if (!m_owned) {
        m_data = m_inline;
        m_capacityBytes = sizeof(m_inline);
        m_owned = true;
    }
    m_bitsUsed = 0;
    m_readOffset = 0;
    m_failed = false;
}

// A borrowed buffer is copied even when it has room, so the caller's bytes are not written. With
// 510 bits used and 3 more wanted, 65 bytes are needed and 64 doubles to 128.
void BitStream::Reserve(size_t extraBits) {
    size_t neededBytes = (m_bitsUsed + extraBits + 7) / 8;
    if (m_owned && neededBytes <= m_capacityBytes) return;
    size_t capacity = m_capacityBytes < 64 ? 64 : m_capacityBytes;
    while (capacity < neededBytes) capacity *= 2;
    uint8_t* grown = static_cast<uint8_t*>(std::malloc(capacity));
    size_t usedBytes = (m_bitsUsed + 7) / 8;
    if (usedBytes) std::memcpy(grown, m_data, usedBytes);
    if (m_owned && m_data != m_inline) std::free(m_data);
    m_data = grown;
    m_capacityBytes = capacity;
    m_owned = true;
}

void BitStream::WriteBit(bool bit) {
    Reserve(1);
    size_t byte = m_bitsUsed >> 3;
    unsigned shift = 7 - (m_bitsUsed & 7);
    // New storage is uninitialised and reused storage holds old bits. Since bits are only OR-ed
    // in, a byte has to be cleared when its first bit is written.
    if ((m_bitsUsed & 7) == 0) m_data[byte] = 0;
    if (bit) m_data[byte] |= static_cast<uint8_t>(1u << shift);
    ++m_bitsUsed;
}

void BitStream::WriteBits(const uint8_t* data, size_t bitCount, bool rightAligned) {
    if (bitCount == 0) return;
    Reserve(bitCount);
    size_t index = 0;
    while (bitCount > 0) {
        unsigned take = bitCount >= 8 ? 8 : static_cast<unsigned>(bitCount);
        uint8_t value = data[index++];
        // The bits to write, moved to the top of the byte.
        if (take < 8 && rightAligned) value = static_cast<uint8_t>(value << (8 - take));
        for (unsigned i = 0; i < take; ++i) WriteBit((value >> (7 - i)) & 1u);
        bitCount -= take;
    }
}

// Needs a byteCount of at least 1. As a 32-bit value, 5 takes three 1 bits, another 1 and the
// nibble 0101, 8 bits in all; 300 takes two 1 bits, a 0 and 16 bits, 19 in all.
void BitStream::WriteCompressedBytes(const uint8_t* bytes, size_t byteCount) {
    for (size_t top = byteCount - 1; top > 0; --top) {
        if (bytes[top] == 0) {
            WriteBit(true);
            continue;
        }
        WriteBit(false);
        WriteBits(bytes, (top + 1) * 8);
        return;
    }
    if ((bytes[0] & 0xF0) == 0) {
        WriteBit(true);
        WriteBits(bytes, 4, true);
    } else {
        WriteBit(false);
        WriteBits(bytes, 8);
    }
}

bool BitStream::ReadBit(bool* bit) {
    if (m_readOffset >= m_bitsUsed) {
        m_failed = true;
        return false;
    }
    *bit = (m_data[m_readOffset >> 3] >> (7 - (m_readOffset & 7))) & 1u;
    ++m_readOffset;
    return true;
}

bool BitStream::ReadBits(uint8_t* out, size_t bitCount, bool rightAligned) {
    // Checking the whole length first means a refused read consumes nothing.
    if (bitCount > GetNumberOfUnreadBits()) {
        m_failed = true;
        return false;
    }
    size_t index = 0;
    while (bitCount > 0) {
        unsigned take = bitCount >= 8 ? 8 : static_cast<unsigned>(bitCount);
        unsigned value = 0;
        for (unsigned i = 0; i < take; ++i) {
            bool bit = false;
            ReadBit(&bit);
            value = (value << 1) | (bit ? 1u : 0u);
        }
        if (take < 8 && !rightAligned) value <<= (8 - take);
        out[index++] = static_cast<uint8_t>(value);
        bitCount -= take;
    }
    return true;
}

bool BitStream::ReadCompressedBytes(uint8_t* bytes, size_t byteCount) {
    // Starts as zeros because skipped upper bytes are never stored. The target is written after
    // the last read succeeds, though flag bits read before a failure stay consumed.
    uint8_t result[8] = {};
    if (byteCount == 0 || byteCount > sizeof(result)) return false;
    for (size_t top = byteCount - 1; top > 0; --top) {
        bool zero = false;
        if (!ReadBit(&zero)) return false;
        if (zero) continue;
        if (!ReadBits(result, (top + 1) * 8)) return false;
        std::memcpy(bytes, result, byteCount);
        return true;
    }
    bool nibble = false;
    if (!ReadBit(&nibble)) return false;
    if (nibble) {
        if (!ReadBits(result, 4, true)) return false;
    } else {
        if (!ReadBits(result, 8)) return false;
    }
    std::memcpy(bytes, result, byteCount);
    return true;
}

bool BitStream::IgnoreBits(size_t bitCount) {
    if (bitCount > GetNumberOfUnreadBits()) {
        m_failed = true;
        return false;
    }
    m_readOffset += bitCount;
    return true;
}

}  // namespace netlib
