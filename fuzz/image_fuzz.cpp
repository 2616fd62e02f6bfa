// The image readers the game calls: the first byte picks the texture loader
// with a file of one of four extensions (TGA, BMP, DDS, JPG) or the gang
// symbol's conversion, so the header checks in front of the image library and
// the DDS reader see the rest of the bytes as the file.
#include "base/console_variables.h"
#include "base/package.h"
#include "base/package_loaders.h"
#include "devices/devil_interface.h"
#include "fuzz_support.h"
#include "render/texture_slot.h"

namespace {
const char* const kPaths[] = {"data\\textures\\fuzz.tga", "data\\textures\\fuzz.bmp", "data\\textures\\fuzz.dds",
                              "data\\textures\\fuzz.jpg"};
constexpr int kPathCount = sizeof(kPaths) / sizeof(kPaths[0]);
CDevilInterface FuzzDevil;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStart();
    FuzzResetEngine();
    FuzzDevice();
    if (size < 1) return 0;
    ConsoleVariables[GV_USE_REF_TEXTURE].value = 0;
    const int choice = (data[0] & 0x7F) % (kPathCount + 1);
    if (choice == kPathCount) {
        static bool started = false;
        if (!started) StartImageLibrary();
        started = true;
        if (FuzzWriteFile(GANG_SYMBOL_SOURCE, data + 1, size - 1)) FuzzDevil.ConvertGangSymbol();
        return 0;
    }
    const char* path = kPaths[choice];
    if (!FuzzWriteFile(path, data + 1, size - 1)) return 0;
    CTextureSlot slot;
    int mipLevels = (data[0] & 0x80) ? TEXTURE_FULL_MIP_CHAIN : 1;
    CPackage::LoadTexture(path, nullptr, &slot, mipLevels, TEXTURE_COLOUR_KEY_MAGENTA);
    slot.Clear();
    FuzzDeviceDone();
    return 0;
}
