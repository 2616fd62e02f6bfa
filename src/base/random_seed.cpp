/*
 * Keeps three random sequences: the C library's, a 32-bit cosmetic one and a 64-bit infantry one.
 * SeedRandom starts them all from one seed, which BX_SEED overrides; afterwards each advances
 * separately, so cosmetic draws do not shift the others.
 */
#include "base/random_seed.h"

#include <cerrno>
#include <cstdlib>

#include "base/log.h"

namespace {

uint32_t CosmeticState = 0x2545F491u;
uint64_t InfantryState = 0x9E3779B97F4A7C15ull;

// splitmix64's mixing: neighbouring seeds give unrelated starting states.
uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

bool FixedRandomSeed(uint32_t* seed) {
    const char* text = std::getenv("BX_SEED");
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtoul reports overflow through errno and does not clear it on success, so an old error
    // would look like a bad seed.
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
    // Xorshift never leaves zero, which a seed of 0x2545F491 would otherwise produce here.
    if (CosmeticState == 0) CosmeticState = 0x2545F491u;
    InfantryState = Mix(seed + 0x9E3779B97F4A7C15ull);
    if (InfantryState == 0) InfantryState = 0x9E3779B97F4A7C15ull;
}

int32_t XorshiftRandom(uint32_t* state) {
    // xorshift32: cheap, and independent of the C library's sequence.
    uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    // Drops the low 8 bits and keeps the next 15.
    return static_cast<int32_t>((x >> 8) & 0x7FFF);
}

int32_t CosmeticRandom() { return XorshiftRandom(&CosmeticState); }

// The largest draw gives 32767 / 32768, just below 1.
float CosmeticRandomUnit() { return static_cast<float>(CosmeticRandom()) / 32768.0f; }

int32_t InfantryRandom() {
    // xorshift64*: no lock, and the high 31 bits of the product are well mixed.
    uint64_t x = InfantryState;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    InfantryState = x;
    // Shifting by 33 leaves 31 bits, so the result is never negative.
    return static_cast<int32_t>((x * 0x2545F4914F6CDD1Dull) >> 33);
}
