#include "base/random_seed.h"

#include <cerrno>
#include <cstdlib>

#include "base/log.h"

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
}
