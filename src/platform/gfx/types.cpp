/*
 * Answers size and layout questions about pixel formats, primitives and vertex codes, and converts
 * colours and floats between encodings. The functions share no mutable state and build on each
 * other: the pitch rests on FormatBytes, EncodePixel writes half-float channels through
 * FloatToHalf, and FvfToElements sums DeclTypeBytes into the offsets and the stride that FvfStride
 * returns. Bit patterns are moved with memcpy, because reading a float through an integer pointer
 * would be undefined behaviour.
 */
#include "platform/gfx/types.h"

#include <cstring>

namespace gfx {

int FormatBytes(Format f) {
    switch (f) {
        case Format::A8R8G8B8:
        case Format::X8R8G8B8:
        case Format::R32F:
        case Format::G16R16F:
        case Format::D24S8:
        case Format::D24X8:
        case Format::D32F:
        case Format::Index32:
            return 4;
        case Format::A8:
        case Format::L8:
            return 1;
        case Format::R5G6B5:
        case Format::R16F:
        case Format::D16:
        case Format::Index16:
            return 2;
        case Format::A16B16G16R16F:
            return 8;
        case Format::A32B32G32R32F:
            return 16;
        case Format::DXT1:
            return 8;
        case Format::DXT3:
        case Format::DXT5:
            return 16;
        case Format::Unknown:
            return 0;
    }
    return 0;
}

bool FormatIsCompressed(Format f) { return f == Format::DXT1 || f == Format::DXT3 || f == Format::DXT5; }

bool FormatIsDepth(Format f) {
    return f == Format::D16 || f == Format::D24S8 || f == Format::D24X8 || f == Format::D32F;
}

const char* FormatName(Format f) {
    switch (f) {
        case Format::Unknown:
            return "UNKNOWN";
        case Format::A8R8G8B8:
            return "A8R8G8B8";
        case Format::X8R8G8B8:
            return "X8R8G8B8";
        case Format::A8:
            return "A8";
        case Format::L8:
            return "L8";
        case Format::R5G6B5:
            return "R5G6B5";
        case Format::A16B16G16R16F:
            return "A16B16G16R16F";
        case Format::A32B32G32R32F:
            return "A32B32G32R32F";
        case Format::R16F:
            return "R16F";
        case Format::R32F:
            return "R32F";
        case Format::G16R16F:
            return "G16R16F";
        case Format::DXT1:
            return "DXT1";
        case Format::DXT3:
            return "DXT3";
        case Format::DXT5:
            return "DXT5";
        case Format::D16:
            return "D16";
        case Format::D24S8:
            return "D24S8";
        case Format::D24X8:
            return "D24X8";
        case Format::D32F:
            return "D32F";
        case Format::Index16:
            return "INDEX16";
        case Format::Index32:
            return "INDEX32";
    }
    return "?";
}

int FormatPitch(Format f, int width) {
    // Rounds up to whole 4-pixel blocks: DXT1 at width 5 takes 2 blocks, 16 bytes, and a 1-pixel
    // mip level still takes a full block.
    if (FormatIsCompressed(f)) return ((width + 3) / 4) * FormatBytes(f);
    return width * FormatBytes(f);
}

int FormatRows(Format f, int height) { return FormatIsCompressed(f) ? (height + 3) / 4 : height; }

uint16_t FloatToHalf(float f) {
    uint32_t x;
    std::memcpy(&x, &f, 4);
    uint32_t sign = (x >> 16) & 0x8000;
    // Moves the exponent from the float bias 127 to the half bias 15: 1.0 has 127 here and becomes
    // 15, giving 0x3C00.
    int32_t exp = int32_t((x >> 23) & 0xFF) - 127 + 15;
    uint32_t mant = x & 0x7FFFFF;
    // Infinity stays infinity; a NaN keeps its sign, but its payload shrinks to the one quiet bit.
    if (((x >> 23) & 0xFF) == 0xFF) return uint16_t(sign | 0x7C00 | (mant ? 0x200 : 0));
    if (exp >= 31) return uint16_t(sign | 0x7C00);
    if (exp <= 0) {
        // Too small even to round up to a subnormal, so only the sign is left. 2^-25 has exp -10
        // and still rounds up to 1, the smallest half.
        if (exp < -10) return uint16_t(sign);
        // Subnormal halves have no implicit leading one, so it is made explicit before the shift:
        // 2^-15 has exp 0, shifts by 14 and gives 0x200.
        mant |= 0x800000;
        uint32_t shift = uint32_t(14 - exp);
        uint32_t half = mant >> shift;
        if ((mant >> (shift - 1)) & 1) ++half;
        return uint16_t(sign | half);
    }
    uint32_t half = sign | (uint32_t(exp) << 10) | (mant >> 13);
    // A carry out of the mantissa runs into the exponent, which is the correct next value: 65520
    // goes from 0x7BFF to 0x7C00, infinity. Ties round away from zero, not to even.
    if (mant & 0x1000) ++half;  // round to nearest
    return uint16_t(half);
}

float HalfToFloat(uint16_t h) {
    uint32_t sign = uint32_t(h & 0x8000) << 16;
    uint32_t exp = (h >> 10) & 0x1F;
    uint32_t mant = h & 0x3FF;
    uint32_t x;
    if (exp == 0) {
        if (mant == 0) {
            x = sign;
        } else {
            // Starts at the biased exponent of 2^-14 and loses one for each shift that brings the
            // leading one up to bit 10: 0x200 needs one shift and becomes 2^-15.
            exp = 127 - 15 + 1;
            while (!(mant & 0x400)) {
                mant <<= 1;
                --exp;
            }
            x = sign | (exp << 23) | ((mant & 0x3FF) << 13);
        }
    } else if (exp == 31) {
        x = sign | 0x7F800000 | (mant << 13);
    } else {
        x = sign | ((exp - 15 + 127) << 23) | (mant << 13);
    }
    float f;
    std::memcpy(&f, &x, 4);
    return f;
}

// For the formats handled here, out needs room for FormatBytes(f) bytes. Float formats get the
// channels scaled from 0..255 to 0..1 with no gamma step, and formats with fewer channels drop the
// others.
bool EncodePixel(Format f, Color c, uint8_t* out) {
    float a = float((c >> 24) & 0xFF) / 255.0f, r = float((c >> 16) & 0xFF) / 255.0f;
    float g = float((c >> 8) & 0xFF) / 255.0f, b = float(c & 0xFF) / 255.0f;
    switch (f) {
        case Format::A8R8G8B8:
        case Format::X8R8G8B8:
            std::memcpy(out, &c, 4);
            return true;
        case Format::A8:
            out[0] = uint8_t(c >> 24);
            return true;
        case Format::L8:
            out[0] = uint8_t(c >> 16);
            return true;
        case Format::A16B16G16R16F: {
            uint16_t h[4] = {FloatToHalf(r), FloatToHalf(g), FloatToHalf(b), FloatToHalf(a)};
            std::memcpy(out, h, 8);
            return true;
        }
        case Format::A32B32G32R32F: {
            float v[4] = {r, g, b, a};
            std::memcpy(out, v, 16);
            return true;
        }
        case Format::R16F: {
            uint16_t h = FloatToHalf(r);
            std::memcpy(out, &h, 2);
            return true;
        }
        case Format::R32F:
            std::memcpy(out, &r, 4);
            return true;
        case Format::G16R16F: {
            uint16_t h[2] = {FloatToHalf(r), FloatToHalf(g)};
            std::memcpy(out, h, 4);
            return true;
        }
        default:
            return false;
    }
}

int PrimitiveVertexCount(Primitive type, int n) {
    // Keeps strips and fans from reporting 1 or 2 vertices when there is nothing to draw. Four
    // triangles take 12 vertices as a list but 6 as a strip.
    if (n <= 0) return 0;
    switch (type) {
        case Primitive::PointList:
            return n;
        case Primitive::LineList:
            return n * 2;
        case Primitive::LineStrip:
            return n + 1;
        case Primitive::TriangleList:
            return n * 3;
        case Primitive::TriangleStrip:
        case Primitive::TriangleFan:
            return n + 2;
    }
    return 0;
}

uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

int DeclTypeBytes(DeclType t) {
    switch (t) {
        case DeclType::Float1:
            return 4;
        case DeclType::Float2:
            return 8;
        case DeclType::Float3:
            return 12;
        case DeclType::Float4:
            return 16;
        case DeclType::Color:
        case DeclType::UByte4:
        case DeclType::UByte4N:
        case DeclType::Short2:
        case DeclType::Half2:
            return 4;
        case DeclType::Short4:
        case DeclType::Half4:
            return 8;
    }
    return 0;
}

// Tests the code's bits in the fixed order of the vertex in memory, so each add takes the offset
// left by the one before. 0x352 gives 12 + 12 + 4 + 3 * 8 = 52 bytes in six elements.
int FvfToElements(uint32_t fvf, VertexElement* out, int maxOut, int* stride) {
    VertexElement e[kMaxVertexElements];
    int n = 0;
    uint16_t offset = 0;
    auto add = [&](DeclType type, DeclUsage usage, int index) {
        e[n++] = {0, offset, type, usage, static_cast<uint8_t>(index)};
        offset = static_cast<uint16_t>(offset + DeclTypeBytes(type));
    };
    uint32_t position = fvf & kFvfPositionMask;
    int weights = 0;
    switch (position) {
        case kFvfXyz:
            add(DeclType::Float3, DeclUsage::Position, 0);
            break;
        case kFvfXyzRhw:
            add(DeclType::Float4, DeclUsage::PositionT, 0);
            break;
        case kFvfXyzW:
            add(DeclType::Float4, DeclUsage::Position, 0);
            break;
        case kFvfXyzB1:
        case kFvfXyzB2:
        case kFvfXyzB3:
        case kFvfXyzB4:
        case kFvfXyzB5:
            add(DeclType::Float3, DeclUsage::Position, 0);
            // The blend codes go up by 2 from kFvfXyzRhw: kFvfXyzB1 gives (6 - 4) / 2 = 1 and
            // kFvfXyzB4 gives 4.
            weights = static_cast<int>((position - kFvfXyzRhw) / 2);
            break;
        default:
            return 0;  // no position
    }
    if (weights > 0) {
        // With a "last beta" flag the last weight slot holds the blend indices.
        bool lastBeta = (fvf & (kFvfLastBetaUByte4 | kFvfLastBetaColor)) != 0;
        // kFvfXyzB4 with an index flag leaves 3 float weights and 4 bytes of indices; kFvfXyzB1
        // with one leaves the indices alone.
        int plain = lastBeta ? weights - 1 : weights;
        static const DeclType kFloats[] = {DeclType::Float1, DeclType::Float1, DeclType::Float2, DeclType::Float3,
                                           DeclType::Float4};
        if (plain > 0) add(kFloats[plain], DeclUsage::BlendWeight, 0);
        if (lastBeta) add((fvf & kFvfLastBetaColor) ? DeclType::Color : DeclType::UByte4, DeclUsage::BlendIndices, 0);
    }
    if (fvf & kFvfNormal) add(DeclType::Float3, DeclUsage::Normal, 0);
    if (fvf & kFvfPSize) add(DeclType::Float1, DeclUsage::PSize, 0);
    if (fvf & kFvfDiffuse) add(DeclType::Color, DeclUsage::Color, 0);
    if (fvf & kFvfSpecular) add(DeclType::Color, DeclUsage::Color, 1);
    int texCount = static_cast<int>((fvf & kFvfTexCountMask) >> kFvfTexCountShift);
    // The field can hold up to 15. Stopping at 8 keeps the size-code shift below 32 and the
    // elements within e, which needs at most 15 entries.
    if (texCount > 8) return 0;
    for (int i = 0; i < texCount; ++i) {
        static const DeclType kSizes[] = {DeclType::Float2, DeclType::Float3, DeclType::Float4, DeclType::Float1};
        add(kSizes[(fvf >> (16 + i * 2)) & 3], DeclUsage::TexCoord, i);
    }
    if (stride) *stride = offset;
    // The count returned is not cut to maxOut, so a result above maxOut means the list in out is
    // incomplete.
    for (int i = 0; i < n && i < maxOut; ++i) out[i] = e[i];
    return n;
}

int FvfStride(uint32_t fvf) {
    int stride = 0;
    VertexElement e[kMaxVertexElements];
    return FvfToElements(fvf, e, kMaxVertexElements, &stride) > 0 ? stride : 0;
}

}  // namespace gfx
