// A bounds-checked little-endian reader over a file held in memory. Every read
// checks the bytes that remain; once a read fails the reader stays failed and
// every later read yields zeros, so a parser can check once per record.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the model readers assume a little-endian host");

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    template <typename T>
    T Read() {
        T value{};
        ReadBytes(&value, sizeof(T));
        return value;
    }
    // `out` may be null when `count` is 0 (an empty text's buffer).
    bool ReadBytes(void* out, size_t count) {
        if (!Has(count)) {
            m_failed = true;
            if (count > 0) std::memset(out, 0, count);
            return false;
        }
        if (count > 0) std::memcpy(out, m_data + m_pos, count);
        m_pos += count;
        return true;
    }
    // Floats are counted when they are not finite (NaN or infinite), so a
    // parser can refuse a file that holds any.
    float ReadFloat() {
        const float value = Read<float>();
        if (!std::isfinite(value)) ++m_nonFinite;
        return value;
    }
    void ReadFloats(float* out, int count) {
        for (int i = 0; i < count; ++i) out[i] = ReadFloat();
    }
    int NonFiniteFloats() const { return m_nonFinite; }
    bool Skip(size_t count) {
        if (!Has(count)) {
            m_failed = true;
            return false;
        }
        m_pos += count;
        return true;
    }
    // True when count more bytes are there (and no read has failed).
    bool Has(size_t count) const { return !m_failed && count <= m_size - m_pos; }
    // True when `count` records of `recordSize` bytes fit in what remains.
    bool HasRecords(size_t count, size_t recordSize) const {
        return !m_failed && (recordSize == 0 || count <= (m_size - m_pos) / recordSize);
    }
    size_t Remaining() const { return m_failed ? 0 : m_size - m_pos; }
    size_t Position() const { return m_pos; }
    bool Failed() const { return m_failed; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
    int m_nonFinite = 0;
};
