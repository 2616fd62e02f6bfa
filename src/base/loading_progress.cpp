/*
 * Passes progress text to the installed hook, or to the log while the hook is null; setting null
 * restores logging.
 */
#include "base/loading_progress.h"

#include "base/log.h"

namespace {
LoadingScreenHook g_loadingScreenHook = nullptr;
}

void SetLoadingScreenHook(LoadingScreenHook hook) { g_loadingScreenHook = hook; }

void ShowLoadingProgress(const char* progress) {
    if (g_loadingScreenHook) {
        g_loadingScreenHook(progress);
        return;
    }
    WriteLog("CGameEngine::[Loading: %s]", progress);
}
