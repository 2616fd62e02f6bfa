// Lets code below the top show the loading screen while it works: the top installs
// its drawing routine when the engine object is built; with none installed a call
// only logs the progress text.
#pragma once

using LoadingScreenHook = void (*)(const char* progress);

void SetLoadingScreenHook(LoadingScreenHook hook);
void ShowLoadingProgress(const char* progress);
