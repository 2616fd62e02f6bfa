// Appends little-endian values to a byte vector: the one place that knows how
// the binary formats lay their fields out.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace content {

static_assert(std::endian::native == std::endian::little, "the writers assume a little-endian host");

class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : m_out(out) {}

    template <typename T>
    void Put(T value) {
        PutBytes(&value, sizeof(T));
    }
    void PutFloats(const float* values, int count) {
        for (int i = 0; i < count; ++i) Put<float>(values[i]);
    }
    // A fixed-size text field: the text's bytes, cut at the field size, zero-padded.
    void PutText(const std::string& text, size_t fieldSize) {
        size_t n = text.size() < fieldSize ? text.size() : fieldSize;
        m_out.insert(m_out.end(), text.begin(), text.begin() + static_cast<long>(n));
        m_out.insert(m_out.end(), fieldSize - n, 0);
    }
    // Grows the vector and copies into the new tail (a range insert here makes
    // GCC 12 see a write past a just-allocated block that cannot happen).
    void PutBytes(const void* data, size_t size) {
        if (size == 0) return;
        const size_t at = m_out.size();
        m_out.resize(at + size);
        std::memcpy(m_out.data() + at, data, size);
    }
    size_t Size() const { return m_out.size(); }

private:
    std::vector<uint8_t>& m_out;
};

}  // namespace content
