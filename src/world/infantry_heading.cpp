#include "world/infantry_heading.h"

#include <cmath>

namespace {

// How far inside its wedge a direction must lie, in radians, for the heading to
// hold. The arc tangent is off by under 2 units in the last place (4e-7 radians
// near pi) and the product with the degree factor by half a unit more, so ten
// times that leaves no doubt on which side of a whole degree the float result falls.
constexpr double WEDGE_MARGIN = 4.0e-6;

struct Wedge {
    bool usable;
    double loSin, loCos, hiSin, hiCos, midSin, midCos;
};

// For each heading, the angles (in radians, of the float degree factor) between
// which the truncated product gives it: (-1, 1) degrees for 0, (h, h + 1) up to
// 179, and (h - 361, h - 360) from 181 on. 180 needs the product to be 180 or
// more, which happens only right at pi: it is always worked out in full.
struct WedgeTable {
    Wedge wedges[360];
    float sines[360], cosines[360];
    WedgeTable() {
        const double factor = INFANTRY_DEGREES_PER_RADIAN;
        for (int h = 0; h < 360; ++h) {
            Wedge& w = wedges[h];
            w.usable = h != 180;
            const double lo = h == 0 ? -1.0 : h < 180 ? h : h - 361.0;
            const double hi = lo + (h == 0 ? 2.0 : 1.0);
            w.loSin = std::sin(lo / factor);
            w.loCos = std::cos(lo / factor);
            w.hiSin = std::sin(hi / factor);
            w.hiCos = std::cos(hi / factor);
            w.midSin = std::sin((lo + hi) * 0.5 / factor);
            w.midCos = std::cos((lo + hi) * 0.5 / factor);
            // The angle as the walking code makes it: float degrees over the
            // float factor. The volatile keeps the compiler from working the
            // table out itself, perhaps a unit in the last place apart from the
            // library's sine.
            volatile float radians = static_cast<float>(h) / INFANTRY_DEGREES_PER_RADIAN;
            sines[h] = std::sin(static_cast<float>(radians));
            cosines[h] = std::cos(static_cast<float>(radians));
        }
    }
};

const WedgeTable& Table() {
    static const WedgeTable table;
    return table;
}

// True when the direction (dx, dz) lies inside heading h's wedge by the margin:
// sin of its angle past each edge, times its length, is the cross product with
// that edge; facing the wedge's middle rules out the opposite direction.
bool Holds(int32_t h, float fx, float fz) {
    const Wedge& w = Table().wedges[h];
    if (!w.usable) return false;
    const double dx = fx, dz = fz;
    const double pastLo = dx * w.loCos - dz * w.loSin;
    const double beforeHi = dz * w.hiSin - dx * w.hiCos;
    const double facing = dx * w.midSin + dz * w.midCos;
    const double margin2 = WEDGE_MARGIN * WEDGE_MARGIN * (dx * dx + dz * dz);
    return facing > 0.0 && pastLo > 0.0 && beforeHi > 0.0 && pastLo * pastLo > margin2 && beforeHi * beforeHi > margin2;
}

}  // namespace

int32_t HeadingToward(float dx, float dz) {
    const float degrees = std::atan2(dx, dz) * INFANTRY_DEGREES_PER_RADIAN;
    // A direction that is not a number has no heading: face 0 rather than cast
    // the not-a-number to an integer.
    if (std::isnan(degrees)) return 0;
    const int32_t heading = static_cast<int32_t>(degrees);
    return ((heading % 360) + 360) % 360;
}

int32_t HeadingTowardFrom(float current, float dx, float dz) {
    if (current >= 0.0f && current < 360.0f) {
        const int32_t whole = static_cast<int32_t>(current);
        if (static_cast<float>(whole) == current && Holds(whole, dx, dz)) return whole;
    }
    return HeadingToward(dx, dz);
}

void HeadingSinCos(float heading, float* s, float* c) {
    if (heading >= 0.0f && heading < 360.0f) {
        const int32_t whole = static_cast<int32_t>(heading);
        if (static_cast<float>(whole) == heading) {
            *s = Table().sines[whole];
            *c = Table().cosines[whole];
            return;
        }
    }
    const float radians = heading / INFANTRY_DEGREES_PER_RADIAN;
    *s = std::sin(radians);
    *c = std::cos(radians);
}
