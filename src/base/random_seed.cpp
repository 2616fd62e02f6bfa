#include "base/random_seed.h"

#include <cerrno>
#include <cstdlib>

#include "base/log.h"

namespace {

uint32_t CosmeticState = 0x2545F491u;

}  // namespace

bool FixedRandomSeed(uint32_t* seed) {
    const char* text = std::getenv("BX_SEED");
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || text[0] == '-' || value > 0xffffffffUL) {
        static bool told = false;
        if (!told) WriteLog("CGameEngine::[BX_SEED '%s' is not a whole number from 0 to 4294967295; ignored]", text);
        told = true;
        return false;
    }
    *seed = static_cast<uint32_t>(value);
    return true;
}

void SeedRandom(uint32_t seed) {
    uint32_t fixed = 0;
    if (FixedRandomSeed(&fixed)) seed = fixed;
    std::srand(seed);
    CosmeticState = seed ^ 0x2545F491u;
    if (CosmeticState == 0) CosmeticState = 0x2545F491u;
}

int32_t CosmeticRandom() {
    // xorshift32: cheap, and independent of the C library's sequence.
    uint32_t x = CosmeticState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    CosmeticState = x;
    return static_cast<int32_t>((x >> 8) & 0x7FFF);
}

float CosmeticRandomUnit() { return static_cast<float>(CosmeticRandom()) / 32768.0f; }
