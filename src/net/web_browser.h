// Opening pages of the game's web site in the user's browser.
#pragma once

#include <cstddef>

// Opens `address` in the desktop's browser: an http(s) address as it stands, a path
// beginning with "/" on the game's web site, an empty text the site's front page.
// Anything else is refused with a console line. The opener runs without a shell.
void OpenWebBrowser(const char* address);

// The web site's address: BX_WEB_SITE, or the built-in default.
const char* WebSiteAddress();

// Builds the address OpenWebBrowser opens; false (with an empty result) when refused.
bool ResolveWebAddress(const char* text, char* out, size_t size);

// Starts the opener with the given arguments (argv[0] is the program); replaced by tests.
using BrowserLauncherFn = bool (*)(const char* const* argv);
void SetBrowserLauncher(BrowserLauncherFn launcher);
