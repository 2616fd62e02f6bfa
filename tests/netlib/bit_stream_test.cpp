/*
 * Pins down the bit-level wire format: plain values, fields led by a changed bit, shortened
 * integers and compressed text. Most tests write into a stream and read back in the same order,
 * since a stream carries no marks that say what comes next. Where the exact layout matters, the
 * bits are spelled out as text and compared. The rest cover short input, which must fail without
 * touching the caller's value or, for text, leave an empty string.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/netlib/bit_stream.h"
#include "platform/netlib/string_compressor.h"

using netlib::BitStream;

namespace {

// The stream's bits as a string of '0' and '1'.
std::string Bits(const BitStream& stream) {
    std::string bits;
    for (size_t i = 0; i < stream.GetNumberOfBitsUsed(); ++i) {
        // Bit 0 is the top bit of byte 0, so bit 9 is found in byte 1, shifted down by 6.
        bits += ((stream.GetData()[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
    }
    return bits;
}

// Writes the top bit first, the same order as Bits, so results can be joined into an expected
// stream: 0x2C gives 00101100.
std::string ByteBits(uint8_t value) {
    std::string bits;
    for (int i = 7; i >= 0; --i) bits += ((value >> i) & 1) ? '1' : '0';
    return bits;
}

}  // namespace

TEST(BitStream, BitsFillEachByteFromTheTopAndValuesAreLittleEndianUnaligned) {
    BitStream stream;
    stream.WriteBit(true);
    stream.Write<uint16_t>(0x1234);
    stream.WriteBit(false);
    stream.Write<uint32_t>(0xA1B2C3D4u);
    EXPECT_EQ(Bits(stream), std::string("1") + ByteBits(0x34) + ByteBits(0x12) + "0" + ByteBits(0xD4) + ByteBits(0xC3) +
                                ByteBits(0xB2) + ByteBits(0xA1));
    // 1 + 16 + 1 + 32 bits, with no padding between the values.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 50u);
    EXPECT_EQ(stream.GetData()[0], 0x9A);  // 1 then the top 7 bits of 0x34

    bool bit = false;
    uint16_t small = 0;
    uint32_t big = 0;
    ASSERT_TRUE(stream.ReadBit(&bit));
    EXPECT_TRUE(bit);
    ASSERT_TRUE(stream.Read(&small));
    EXPECT_EQ(small, 0x1234);
    ASSERT_TRUE(stream.ReadBit(&bit));
    EXPECT_FALSE(bit);
    ASSERT_TRUE(stream.Read(&big));
    EXPECT_EQ(big, 0xA1B2C3D4u);
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
}

TEST(BitStream, ChangedBitFieldsCarryTheValueOnlyWhenSet) {
    BitStream stream;
    stream.WriteChanged(true, 2.5f);
    stream.WriteChanged(false, 7.0f);
    stream.WriteChanged<int8_t>(true, -56);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u + 32u + 1u + 1u + 8u);

    float a = 0, b = -1;
    int8_t c = 0;
    bool changed = true;
    ASSERT_TRUE(stream.ReadChanged(&a));
    // The read succeeds although no value follows. Success and changed are separate answers, and
    // the flag tells them apart.
    ASSERT_TRUE(stream.ReadChanged(&b, &changed));
    ASSERT_TRUE(stream.ReadChanged(&c));
    EXPECT_EQ(a, 2.5f);
    EXPECT_FALSE(changed);
    EXPECT_EQ(b, -1.0f);  // untouched
    EXPECT_EQ(c, -56);
}

TEST(BitStream, ReadsPastTheEndFailAndLeaveTheTargetAlone) {
    const uint8_t bytes[3] = {0xFF, 0x01, 0x02};
    BitStream stream(bytes, sizeof(bytes), false);
    uint32_t value = 77;
    // Four bytes are wanted and only three are there.
    EXPECT_FALSE(stream.Read(&value));
    EXPECT_EQ(value, 77u);
    EXPECT_TRUE(stream.Failed());
    uint16_t half = 0;
    EXPECT_TRUE(stream.Read(&half));  // the failed read consumed nothing
    EXPECT_EQ(half, 0x01FF);
    // After the two-byte read 8 bits remain. Asking for 9 skips none of them, so the 8 can still
    // be skipped next.
    EXPECT_FALSE(stream.IgnoreBits(9));
    EXPECT_TRUE(stream.IgnoreBits(8));
    bool bit = false;
    EXPECT_FALSE(stream.ReadBit(&bit));
}

TEST(BitStream, WritingAfterWrappingForeignBytesCopiesThemFirst) {
    uint8_t bytes[2] = {0xAB, 0xCD};
    BitStream stream(bytes, sizeof(bytes), false);
    // The write lands behind the two wrapped bytes, so it has to go into storage of the stream's
    // own and leave the caller's array as it was.
    stream.Write<uint8_t>(0xEF);
    EXPECT_EQ(bytes[0], 0xAB);
    EXPECT_EQ(bytes[1], 0xCD);
    ASSERT_EQ(stream.GetNumberOfBytesUsed(), 3u);
    EXPECT_EQ(stream.GetData()[0], 0xAB);
    EXPECT_EQ(stream.GetData()[2], 0xEF);
}

// Each pass adds 33 bits, so the values start at shifting bit offsets and the buffer has to grow
// with a partly filled last byte. In all 33000 bits are written.
TEST(BitStream, GrowsPastItsInlineBuffer) {
    BitStream stream;
    for (uint32_t i = 0; i < 1000; ++i) {
        stream.WriteBit(i % 3 == 0);
        stream.Write(i);
    }
    for (uint32_t i = 0; i < 1000; ++i) {
        bool bit = false;
        uint32_t value = 0;
        ASSERT_TRUE(stream.ReadBit(&bit));
        ASSERT_TRUE(stream.Read(&value));
        ASSERT_EQ(bit, i % 3 == 0);
        ASSERT_EQ(value, i);
    }
}

// A null bits pointer means that the loop checks only the round trip.
struct CompressedCase {
    int32_t value;
    const char* bits;
};

// Starting from the highest byte, a 1 bit stands for a zero byte that is left out, and a 0 bit
// says that the remaining bytes follow in full. If only the lowest byte is left, 1 announces its
// low four bits and 0 all eight. So 5 is 111, 1, 0101, and 16 is 111, 0, 00010000.
TEST(CompressedInteger, Int32VectorsAndRoundTrip) {
    const std::string b2C = ByteBits(0x2C), b01 = ByteBits(0x01);
    const std::vector<CompressedCase> cases = {
        {300, nullptr},  // checked below against its spelled-out form
        {5, "11110101"},       {0, "11110000"}, {15, "11111111"},      {16, "111000010000"},
        {255, "111011111111"}, {-1, nullptr},   {0x01000000, nullptr},
    };
    for (const CompressedCase& c : cases) {
        BitStream stream;
        stream.WriteCompressed(c.value);
        if (c.bits) {
            EXPECT_EQ(Bits(stream), c.bits) << c.value;
        }
        int32_t back = 12345;
        ASSERT_TRUE(stream.ReadCompressed(&back)) << c.value;
        EXPECT_EQ(back, c.value);
        EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u) << c.value;
    }
    BitStream stream;
    stream.WriteCompressed<int32_t>(300);
    // 300 is 0x012C: two zero bytes give 11, then 0 announces the last two bytes, low byte first.
    EXPECT_EQ(Bits(stream), "110" + b2C + b01);
    BitStream negative;
    negative.WriteCompressed<int32_t>(-1);
    EXPECT_EQ(negative.GetNumberOfBitsUsed(), 33u);  // 0 bit and all four bytes
}

TEST(CompressedInteger, Uint16FormAndTruncatedInput) {
    BitStream stream;
    stream.WriteCompressed<uint16_t>(3);
    // One zero byte, then the four-bit form of 3. The next value therefore starts at bit 6, in the
    // middle of a byte.
    EXPECT_EQ(Bits(stream), "110011");
    stream.WriteCompressed<uint16_t>(0x1234);
    uint16_t a = 0, b = 0;
    ASSERT_TRUE(stream.ReadCompressed(&a));
    ASSERT_TRUE(stream.ReadCompressed(&b));
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 0x1234);

    const uint8_t cut[1] = {0x00};  // 0 bit: "two bytes follow", but only 7 bits remain
    BitStream truncated(cut, sizeof(cut), false);
    uint16_t value = 9;
    EXPECT_FALSE(truncated.ReadCompressed(&value));
    EXPECT_EQ(value, 9);
}

TEST(StringCompressor, RoundTripsTextsAndCommonLettersAreShorter) {
    const std::vector<std::string> texts = {"",          "Game name",           "Brontax Online Server #1234",
                                            "127.0.0.1", std::string(255, 'x'), "\x01\x7f\xff odd bytes"};
    BitStream stream;
    // The limit of 256 includes the terminator, so the text of 255 characters is the longest that
    // survives whole.
    for (const std::string& text : texts) netlib::EncodeString(text.c_str(), 256, &stream);
    for (const std::string& text : texts) {
        char out[256];
        ASSERT_TRUE(netlib::DecodeString(out, sizeof(out), &stream));
        EXPECT_EQ(std::string(out), text);
    }
    BitStream plain;
    netlib::EncodeString("the rain in the east", 256, &plain);
    // The text has 20 characters, so it must beat 160 bits even with its length included.
    EXPECT_LT(plain.GetNumberOfBitsUsed(), 20u * 8u);
}

TEST(StringCompressor, CutsToTheBufferOnBothEnds) {
    BitStream stream;
    netlib::EncodeString("abcdefghijklmnopqrstuvwxyz0123456789", 23, &stream);  // 22 characters go out
    netlib::EncodeString("second", 64, &stream);
    char small[8];
    // The decoder must consume all 22 characters although it keeps 7, or the next text would be
    // read from the middle of this one.
    ASSERT_TRUE(netlib::DecodeString(small, sizeof(small), &stream));  // read whole, kept cut
    EXPECT_STREQ(small, "abcdefg");
    char next[64];
    ASSERT_TRUE(netlib::DecodeString(next, sizeof(next), &stream));
    EXPECT_STREQ(next, "second");
}

TEST(StringCompressor, TruncatedTextFailsWithAnEmptyResult) {
    BitStream full;
    netlib::EncodeString("a fairly long text to cut", 256, &full);
    for (size_t bytes = 0; bytes + 1 < full.GetNumberOfBytesUsed(); ++bytes) {
        BitStream cut(full.GetData(), bytes, false);
        char out[64];
        // The buffer starts full of z, so the terminator checked below can only come from the
        // decoder.
        std::memset(out, 'z', sizeof(out));
        EXPECT_FALSE(netlib::DecodeString(out, sizeof(out), &cut)) << bytes;
        EXPECT_EQ(out[0], '\0');
    }
    // A claimed length of 65535 characters with nothing behind it.
    BitStream lying;
    lying.WriteCompressed<uint16_t>(0xFFFF);
    char out[16];
    EXPECT_FALSE(netlib::DecodeString(out, sizeof(out), &lying));
}
