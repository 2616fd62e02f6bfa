// A stream of bits for building and reading network messages.
//
// Bits fill each byte from its most significant bit. Multi-byte values are
// written as their little-endian bytes at the current bit position, with no
// alignment. Every read checks that the bits are there: a read past the end
// returns false, leaves the target unchanged and marks the stream as failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace netlib {

class BitStream {
public:
    BitStream();
    // Wraps received bytes for reading. With copy false the stream reads the
    // caller's buffer in place; the buffer must outlive the stream.
    BitStream(const uint8_t* data, size_t lengthBytes, bool copy);
    ~BitStream();
    BitStream(const BitStream&) = delete;
    BitStream& operator=(const BitStream&) = delete;

    void Reset();  // empty again, for writing

    // Writing.
    void WriteBit(bool bit);
    // Writes `bitCount` bits of `data`. Whole bytes go first-to-last, each from
    // its top bit. With rightAligned, the last partial byte's bits are its low
    // bits; otherwise its high bits.
    void WriteBits(const uint8_t* data, size_t bitCount, bool rightAligned = true);
    void WriteBytes(const void* data, size_t byteCount) { WriteBits(static_cast<const uint8_t*>(data), byteCount * 8); }

    template <typename T>
    void Write(T value) {
        static_assert(std::is_arithmetic_v<T>, "plain numbers only");
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));  // the host is little-endian
        WriteBits(bytes, sizeof(T) * 8);
    }

    // A changed-bit field: one flag bit, and the value only when it is set.
    template <typename T>
    void WriteChanged(bool changed, T value) {
        WriteBit(changed);
        if (changed) Write(value);
    }

    // Compressed integer form: from the top byte down to the second, a zero byte
    // is one 1 bit; at the first non-zero byte a 0 bit follows with all bytes
    // from that one down, in little-endian order. When every upper byte was
    // zero, the lowest byte is a 1 bit and its low 4 bits when its high 4 bits
    // are zero, otherwise a 0 bit and its 8 bits.
    void WriteCompressedBytes(const uint8_t* littleEndian, size_t byteCount);
    template <typename T>
    void WriteCompressed(T value) {
        static_assert(std::is_integral_v<T>, "integers only");
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        WriteCompressedBytes(bytes, sizeof(T));
    }

    // Reading.
    bool ReadBit(bool* bit);
    bool ReadBits(uint8_t* out, size_t bitCount, bool rightAligned = true);
    bool ReadBytes(void* out, size_t byteCount) { return ReadBits(static_cast<uint8_t*>(out), byteCount * 8); }

    template <typename T>
    bool Read(T* value) {
        static_assert(std::is_arithmetic_v<T>, "plain numbers only");
        uint8_t bytes[sizeof(T)];
        if (!ReadBits(bytes, sizeof(T) * 8)) return false;
        std::memcpy(value, bytes, sizeof(T));
        return true;
    }

    // Reads a changed-bit field: the value is replaced only when its bit is set.
    // `changed` (may be null) tells whether it was.
    template <typename T>
    bool ReadChanged(T* value, bool* changed = nullptr) {
        bool flag = false;
        if (!ReadBit(&flag)) return false;
        if (changed) *changed = flag;
        if (!flag) return true;
        return Read(value);
    }

    bool ReadCompressedBytes(uint8_t* littleEndian, size_t byteCount);
    template <typename T>
    bool ReadCompressed(T* value) {
        static_assert(std::is_integral_v<T>, "integers only");
        uint8_t bytes[sizeof(T)];
        if (!ReadCompressedBytes(bytes, sizeof(T))) return false;
        std::memcpy(value, bytes, sizeof(T));
        return true;
    }

    bool IgnoreBits(size_t bitCount);

    // State.
    const uint8_t* GetData() const { return m_data; }
    size_t GetNumberOfBitsUsed() const { return m_bitsUsed; }
    size_t GetNumberOfBytesUsed() const { return (m_bitsUsed + 7) / 8; }
    size_t GetReadOffset() const { return m_readOffset; }
    size_t GetNumberOfUnreadBits() const { return m_bitsUsed - m_readOffset; }
    void SetReadOffset(size_t bits) { m_readOffset = bits <= m_bitsUsed ? bits : m_bitsUsed; }
    bool Failed() const { return m_failed; }

private:
    void Reserve(size_t extraBits);

    uint8_t* m_data = nullptr;
    size_t m_capacityBytes = 0;
    size_t m_bitsUsed = 0;
    size_t m_readOffset = 0;
    bool m_owned = true;
    bool m_failed = false;
    uint8_t m_inline[64];
};

}  // namespace netlib
