/*
 * Gives the process one private working folder, a virtual clock and one recording device, and puts
 * shared engine state back to its defaults between inputs. The first FuzzStart does the set-up and
 * leaves WorkFolder non-empty, which makes later calls return at once. FuzzDevice likewise keeps
 * its first device, while FuzzDeviceDone empties only that device's call log. Game paths resolve
 * against the working directory, so FuzzStart has to come before FuzzWriteFile.
 */
#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console_variables.h"
#include "base/engine_core.h"
#include "base/timer.h"
#include "devices/graphics_device.h"
#include "platform/gfx/device.h"
#include "platform/gfx/device_core.h"
#include "platform/gfx/recording_device.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/os/virtual_clock.h"

namespace {

std::string WorkFolder;
os::VirtualClock FuzzClock;

void RemoveWorkFolder() {
    if (WorkFolder.empty()) return;
    // The folder is the working directory, so the process steps out of it before deleting it.
    if (chdir("/") != 0) return;
    std::error_code ignored;
    std::filesystem::remove_all(WorkFolder, ignored);
}

}  // namespace

void FuzzStart(bool consoleLines) {
    if (!WorkFolder.empty()) return;
    setenv("BX_DISPLAY", "headless", 1);
    setenv("BX_AUDIO", "recording", 1);
    // A memory file system where there is one: every input is written as a file.
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/bx_fuzz_XXXXXX" : "/tmp/bx_fuzz_XXXXXX";
    // mkdtemp replaces the X characters in place, so from here `pattern` holds the real folder
    // name.
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
        std::fprintf(stderr, "fuzz: no private folder in /dev/shm or /tmp\n");
        std::abort();
    }
    WorkFolder = pattern;
    std::atexit(RemoveWorkFolder);
    std::filesystem::create_directories("data/LogFiles");
    os::SetClock(&FuzzClock);
    g_engineCore.m_pTimer = new Win32Timer();
    // Set before FuzzResetEngine runs, which reads it to decide whether the console is emptied.
    g_engineCore.m_logging = consoleLines ? 1 : 0;
    g_engineCore.m_console.Reset();
    FuzzResetEngine();
}

void FuzzResetEngine() {
    ResetConsoleVariables();
    // Has to follow the reset, which would put the default back.
    ConsoleVariables[GV_USE_LOGFILE].value = 0;
    if (g_engineCore.m_logging) g_engineCore.m_console.Reset();
}

namespace {
gfx::Driver* FuzzDriver = nullptr;
gfx::Device* FuzzGfxDevice = nullptr;
}  // namespace

void FuzzDevice() {
    gfx::Driver*& driver = FuzzDriver;
    gfx::Device*& device = FuzzGfxDevice;
    if (device) return;
    gfx::ResetRecordingSettings();
    driver = gfx::CreateRecordingDriver();
    gfx::PresentParams params{};
    params.backBufferWidth = 800;
    params.backBufferHeight = 600;
    if (driver->CreateDevice(0, gfx::DeviceKind::Hardware, gfx::VertexProcessing::Hardware, &params, &device) !=
        gfx::kOk) {
        std::fprintf(stderr, "fuzz: the recording device was not made\n");
        std::abort();
    }
    g_direct3d.m_device = device;
}

void FuzzDeviceDone() {
    if (!FuzzGfxDevice) return;
    auto& calls = static_cast<gfx::DeviceCore*>(FuzzGfxDevice)->calls;
    calls.clear();
    // clear() alone keeps the vector's capacity, so the memory would stay allocated.
    calls.shrink_to_fit();
}

bool FuzzWriteFile(const char* gamePath, const uint8_t* data, size_t size) {
    std::filesystem::path path = os::ResolvePath(gamePath);
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // An empty input counts as written without a call to fwrite.
    bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fclose comes first in the condition so the file is closed even after a short write, and a
    // failed flush also gives false.
    return std::fclose(file) == 0 && written;
}

std::string FuzzText(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}
