// Image conversion with DevIL and ILU: the player's gang symbol scaled to
// 128 × 128 and written as a JPEG into the cache folder for upload.
#pragma once

#include <cstdint>

constexpr int GANG_SYMBOL_SIZE = 128;
extern const char* const GANG_SYMBOL_SOURCE;
extern const char* const GANG_SYMBOL_DESTINATION;

// Starts DevIL and ILU; once, before any conversion.
void StartImageLibrary();

// What the images decoded while the game loads may take in all (4 bytes a
// pixel), counted from start-up, and again from the end of each load.
constexpr uint64_t IMAGE_DECODE_BUDGET = uint64_t(1) << 30;

// Loads an image file (a path on disk) into DevIL's bound image: the file is
// read and checked first (gfx::ReadCheckedImageFile), and the bytes checked are
// decoded by the decoder of the type checked, never one the library would pick
// by the name. Refused besides: sides beyond the device's largest texture, and
// pixels that would take the decoded images past IMAGE_DECODE_BUDGET. False
// (logged) when the file is refused or does not decode.
bool LoadCheckedImage(const char* path);
// The bytes counted against the budget since it was last reset.
uint64_t DecodedImageBytes();
// Logs what the load decoded and starts the budget again.
void ResetImageDecodeBudget();

// Saves DevIL's bound image as `destination` (a path on disk; the type from its
// extension) into a fresh file made exclusively in the same folder, renamed
// over the destination once every write succeeded: neither a failed save nor a
// link planted at the name ever writes anywhere else. False when nothing was
// saved.
bool SaveBoundImage(const char* destination);

class CDevilInterface {
public:
    CDevilInterface() : m_image(-1), m_result(0) {}

    // Converts the gang symbol; the outcome is in m_result (1 = success) and on
    // the console. A failed conversion leaves an earlier destination file as it was.
    void ConvertGangSymbol();

    int32_t m_image;   // DevIL image name, -1 when none is bound
    uint8_t m_result;  // outcome of the last step of the last conversion
};
