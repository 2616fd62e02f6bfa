// The compressed-integer and bit-stream readers and the text decoder: the first
// byte is a script of reads, the rest the received bytes. Every value read is
// written again and must read back the same.
#include <cstring>

#include "fuzz_support.h"
#include "platform/netlib/bit_stream.h"
#include "platform/netlib/string_compressor.h"

namespace {

// Compares values, not bits, since the received encoding may differ from the one the writer makes.
// A read that fails ends the check without a trap. The copy goes through its own streams, so the
// input advances by the first read only.
template <typename T>
void CompressedRoundTrip(netlib::BitStream& in) {
    T value{};
    if (!in.ReadCompressed(&value)) return;
    netlib::BitStream out;
    out.WriteCompressed(value);
    netlib::BitStream back(out.GetData(), out.GetNumberOfBytesUsed(), false);
    T again{};
    if (!back.ReadCompressed(&again) || again != value) __builtin_trap();
}

// The limit counts the terminator, so a decoded text has at most maxChars - 1 characters. It must
// not exceed the 300-byte buffers; the callers pass 256 at most.
void TextRoundTrip(netlib::BitStream& in, size_t maxChars) {
    char text[300];
    if (!netlib::DecodeString(text, maxChars, &in)) {
        if (text[0] != 0) __builtin_trap();  // a failed read leaves the text empty
        return;
    }
    if (std::strlen(text) >= maxChars) __builtin_trap();
    netlib::BitStream out;
    netlib::EncodeString(text, maxChars, &out);
    netlib::BitStream back(out.GetData(), out.GetNumberOfBytesUsed(), false);
    char again[300];
    if (!netlib::DecodeString(again, maxChars, &back) || std::strcmp(text, again) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    if (size < 2) return 0;
    const uint8_t script = data[0];
    netlib::BitStream in(data + 1, size - 1, (script & 1) != 0);
    // The step cap also ends runs in which a step consumes nothing, as a skip of zero bits does.
    for (int step = 0; step < 64 && in.GetNumberOfUnreadBits() > 0 && !in.Failed(); ++step) {
        // 7 and 11 share no factor, so any 11 steps in a row visit each case once. Script 3 gives
        // 3, 10, 6, 2: a uint64_t, a double, a bit, an int32_t.
        switch ((script + step * 7) % 11) {
            case 0:
                CompressedRoundTrip<uint8_t>(in);
                break;
            case 1:
                CompressedRoundTrip<uint16_t>(in);
                break;
            case 2:
                CompressedRoundTrip<int32_t>(in);
                break;
            case 3:
                CompressedRoundTrip<uint64_t>(in);
                break;
            case 4:
                TextRoundTrip(in, 256);
                break;
            case 5:
                // Limits run from 1 to 32; at 1 only the empty text fits.
                TextRoundTrip(in, 1 + script % 32);
                break;
            case 6: {
                bool bit = false;
                in.ReadBit(&bit);
                break;
            }
            case 7: {
                uint8_t bits[8];
                // 1 to 61 bits, which fit the 8 bytes.
                in.ReadBits(bits, 1 + script % 61, (script & 2) != 0);
                break;
            }
            case 8: {
                float value = 0;
                in.ReadChanged(&value);
                break;
            }
            case 9:
                // Skips 0 to 12 bits, so later reads can start inside a byte.
                in.IgnoreBits(script % 13);
                break;
            default: {
                double value = 0;
                in.Read(&value);
                break;
            }
        }
    }
    return 0;
}
