/*
 * Shows boxes through SDL by turning the icon into an SDL flag; the parent window is stored before
 * the presenter is installed, so a box shown right after finds its window, and a failure to show
 * one is merely logged.
 */
#include "platform/os/sdl_message_box.h"

#include <atomic>

#include "platform/os/log_sink.h"
#include "platform/os/message_box.h"

namespace os {

namespace {

std::atomic<SDL_Window*> g_parent{nullptr};

void PresentWithSdl(const char* title, const char* text, MessageBoxIcon icon) {
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if (icon == MessageBoxIcon::Warning) flags = SDL_MESSAGEBOX_WARNING;
    if (icon == MessageBoxIcon::Stop) flags = SDL_MESSAGEBOX_ERROR;
    if (SDL_ShowSimpleMessageBox(flags, title, text, g_parent.load()) != 0) {
        Log("MessageBox: unable to show the box: %s", SDL_GetError());
    }
}

}  // namespace

void InstallSdlMessageBoxes(SDL_Window* parent) {
    g_parent.store(parent);
    SetMessageBoxPresenter(parent ? PresentWithSdl : nullptr);
}

}  // namespace os
