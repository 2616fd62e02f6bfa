/*
 * Loads image files through DevIL under a decode budget, scales the gang symbol to a fixed square
 * and saves it into the cache. LoadCheckedImage leaves its pixels in DevIL's bound image, and the
 * scaling and SaveBoundImage then work on that same image, so a caller has to generate and bind an
 * image name first. Accepted loads add to one running total, which ResetImageDecodeBudget returns
 * to zero. StartImageLibrary has to run before any of the rest.
 */
#include "devices/devil_interface.h"

#include <IL/il.h>
#include <IL/ilu.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/engine_core.h"
#include "base/log.h"
#include "devices/graphics_device.h"
#include "platform/gfx/image_check.h"
#include "platform/os/paths.h"

const char* const GANG_SYMBOL_SOURCE = "data\\gangsymbols\\dollar.tga";
const char* const GANG_SYMBOL_DESTINATION = "data\\cache\\gangsymbols\\1.jpg";

namespace {

// Bytes charged since the last reset, at four per pixel whatever the file's format.
// LoadCheckedImage adds to it only when the sum stays within IMAGE_DECODE_BUDGET, so subtracting
// it from the budget cannot wrap below zero.
uint64_t g_decodedImageBytes = 0;

// The channels a pixel of the given format has, or 0 for a format the
// game does not use.
int FormatChannels(ILint format) {
    switch (format) {
        case IL_COLOUR_INDEX:
        case IL_ALPHA:
        case IL_LUMINANCE:
            return 1;
        case IL_LUMINANCE_ALPHA:
            return 2;
        case IL_RGB:
        case IL_BGR:
            return 3;
        case IL_RGBA:
        case IL_BGRA:
            return 4;
        default:
            return 0;
    }
}

// Whether the bound image's description agrees with its data. Some malformed
// files decode to an image whose format says three channels while its pixels
// take two bytes; the library's converters, scalers and writers then read past
// the pixels. (A truncated run-length TGA of 15-bit pixels is one.)
bool BoundImageIsConsistent() {
    const ILint width = ilGetInteger(IL_IMAGE_WIDTH), height = ilGetInteger(IL_IMAGE_HEIGHT);
    const ILint depth = ilGetInteger(IL_IMAGE_DEPTH), bpc = ilGetInteger(IL_IMAGE_BPC);
    const ILint channels = FormatChannels(ilGetInteger(IL_IMAGE_FORMAT));
    // A format FormatChannels does not know arrives here as 0 channels. Refusing it together with
    // sizes of zero or less keeps the casts to unsigned below from turning a negative number into
    // a huge one.
    if (width <= 0 || height <= 0 || depth <= 0 || bpc <= 0 || channels == 0) return false;
    if (ilGetInteger(IL_IMAGE_BPP) != channels) return false;
    // Each factor is widened to 64 bits before the multiplication: 40000 x 40000 pixels of four
    // one-byte channels need 6,400,000,000 bytes, which 32 bits cannot hold.
    const uint64_t needed = uint64_t(width) * uint64_t(height) * uint64_t(depth) * uint64_t(channels) * uint64_t(bpc);
    const ILint size = ilGetInteger(IL_IMAGE_SIZE_OF_DATA);
    return ilGetData() != nullptr && size > 0 && uint64_t(size) >= needed;
}

// Creates every folder on the way to `path`'s file.
void MakeParentFolders(const char* path) {
    char folder[512];
    snprintf(folder, sizeof(folder), "%s", path);
    // Starts at the second character, so the leading slash of an absolute path is not cut down to
    // an empty folder name.
    for (char* c = folder + 1; *c; c++) {
        // Each slash is turned into an end of string for the mkdir call and then put back. For
        // "data/cache/1.jpg" this makes "data", then "data/cache"; the file name has no slash
        // after it and is never made a folder.
        if (*c != '/') continue;
        *c = '\0';
        // The result is ignored because mkdir also fails when the folder exists. A folder that
        // really could not be made shows up when SaveBoundImage tries to create its file there.
        mkdir(folder, 0755);
        *c = '/';
    }
}

}  // namespace

void StartImageLibrary() {
    ilInit();
    iluInit();
}

bool LoadCheckedImage(const char* path) {
    std::vector<uint8_t> bytes;
    gfx::ImageHeaderCheck check;
    if (!gfx::ReadCheckedImageFile(path, bytes, &check)) return false;
    const gfx::Caps& caps = g_direct3d.m_caps;
    // A device limit of 0 or less counts as unknown and turns that side's test off.
    if ((caps.maxTextureWidth > 0 && check.width > caps.maxTextureWidth) ||
        (caps.maxTextureHeight > 0 && check.height > caps.maxTextureHeight)) {
        WriteLog("CDevilInterface::[The image '%s' of %d x %d is larger than the device's largest texture, %d x %d]",
                 path, check.width, check.height, caps.maxTextureWidth, caps.maxTextureHeight);
        return false;
    }
    const uint64_t decoded = uint64_t(check.width) * uint64_t(check.height) * 4;
    // Compares with what is left instead of adding first. A 1024 x 1024 image costs 4 MB, so the 1
    // GB budget has room for 256 of them.
    if (decoded > IMAGE_DECODE_BUDGET - g_decodedImageBytes) {
        WriteLog("CDevilInterface::[The image '%s' of %d x %d would take the images decoded past %llu MB]", path,
                 check.width, check.height, (unsigned long long)(IMAGE_DECODE_BUDGET >> 20));
        return false;
    }
    // Charged before the decoder runs, so an image that then fails to decode has still used its
    // share until the next reset.
    g_decodedImageBytes += decoded;
    ILenum type = IL_TYPE_UNKNOWN;
    switch (check.type) {
        case gfx::ImageType::Tga:
            type = IL_TGA;
            break;
        case gfx::ImageType::Bmp:
            type = IL_BMP;
            break;
        case gfx::ImageType::Jpeg:
            type = IL_JPG;
            break;
        case gfx::ImageType::Png:
            type = IL_PNG;
            break;
        case gfx::ImageType::Dds:
            type = IL_DDS;
            break;
        case gfx::ImageType::Unknown:
            return false;
    }
    // The length goes to DevIL as a 32-bit number; the size test comes first so that a longer
    // buffer is refused, not passed with its length cut short.
    if (bytes.size() > 0xFFFFFFFFu || !ilLoadL(type, bytes.data(), ILuint(bytes.size()))) {
        WriteLog("CDevilInterface::[The image '%s' does not decode]", path);
        return false;
    }
    if (!BoundImageIsConsistent()) {
        WriteLog("CDevilInterface::[The image '%s' decodes to pixels that do not match its format]", path);
        return false;
    }
    return true;
}

uint64_t DecodedImageBytes() { return g_decodedImageBytes; }

void ResetImageDecodeBudget() {
    // The shift by 20 turns bytes into whole megabytes and drops the rest, so anything under 1 MB
    // is logged as 0.
    WriteLog("CDevilInterface::[%llu MB of images decoded]", (unsigned long long)(g_decodedImageBytes >> 20));
    g_decodedImageBytes = 0;
}

bool SaveBoundImage(const char* destination) {
    std::string target(destination ? destination : "");
    const size_t slash = target.rfind('/');
    // The folder keeps its trailing slash, and a name without a slash means the current folder.
    // The temporary file has to sit in the destination's folder because rename cannot move a file
    // between file systems.
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string partial;
    FILE* file = os::CreateTemporaryFile(folder.c_str(), ".part", partial);
    if (!file) return false;
    // The library reports a save whose writes failed (a full disk) as a
    // success, so the stream's own error state decides.
    bool saved = os::GiveOrdinaryFileMode(file) && ilSaveF(ilTypeFromExt(destination), file) > 0;
    // The earlier result is tested last here and in the next step, so the flush and the close take
    // place even after a failed save and the stream is not leaked.
    saved = std::fflush(file) == 0 && !std::ferror(file) && saved;
    saved = std::fclose(file) == 0 && saved;
    // Runs after the close, when the file's contents are complete. If anything failed, the
    // destination is left alone and the partial file is deleted instead.
    saved = saved && std::rename(partial.c_str(), destination) == 0;
    if (!saved) std::remove(partial.c_str());
    return saved;
}

// Runs load, scale and save in turn and stops at the first that fails. m_result is overwritten by
// each step, so it ends as the outcome of the last one reached. m_image holds the DevIL name only
// while this runs.
void CDevilInterface::ConvertGangSymbol() {
    m_image = -1;
    ConsolePrint(&g_engineCore.m_console, "CDevilInterface::[Converting '%s' -> '%s' [%dx%d]]", GANG_SYMBOL_SOURCE,
                 GANG_SYMBOL_DESTINATION, GANG_SYMBOL_SIZE, GANG_SYMBOL_SIZE);
    std::string sourcePath = os::ResolvePath(GANG_SYMBOL_SOURCE);
    std::string destinationPath = os::ResolvePath(GANG_SYMBOL_DESTINATION);
    const char* source = sourcePath.c_str();
    const char* destination = destinationPath.c_str();

    ilEnable(IL_FILE_OVERWRITE);
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    m_image = int32_t(image);

    m_result = LoadCheckedImage(source) ? 1 : 0;
    if (!m_result) {
        ConsolePrint(&g_engineCore.m_console, "CDevilInterface::[CONVERSION FAILED TO LOAD SOURCE IMAGE!]");
    } else {
        // Both sides are forced to GANG_SYMBOL_SIZE without keeping the proportions: a 256 x 64
        // source also becomes 128 x 128. The last argument is the depth, 1 for a flat image.
        m_result = iluScale(GANG_SYMBOL_SIZE, GANG_SYMBOL_SIZE, 1) ? 1 : 0;
        if (!m_result) {
            ConsolePrint(&g_engineCore.m_console, "CDevilInterface::[FAILED TO CREATE DESTINATION IMAGE!]");
        } else {
            // Written beside the destination first, so a failed save never
            // leaves a broken file where the last good one was.
            MakeParentFolders(destination);
            m_result = SaveBoundImage(destination) ? 1 : 0;
            if (m_result) {
                ConsolePrint(&g_engineCore.m_console, "CDevilInterface::[IMAGE CONVERSION SUCCESS!]");
            } else {
                ConsolePrint(&g_engineCore.m_console,
                             "CDevilInterface::[CONVERSION FAILED TO SAVE DESTINATION IMAGE!]");
            }
        }
    }
    // Reached from every branch above, so the image name is given back after a failure too.
    ilDeleteImages(1, &image);
    m_image = -1;
}
