/*
 * Opens a web page by resolving the text to a full http or https address and handing it to
 * xdg-open as a separate process. Launcher is the one shared state: it points to SpawnOpener
 * unless SetBrowserLauncher has replaced it.
 */
#include "net/web_browser.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/engine_core.h"
#include "base/log.h"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace {

const char kDefaultWebSite[] = "https://www.brontax-online.example";

// True means the process was started, not that a page was shown. The program is looked up through
// PATH.
bool SpawnOpener(const char* const* argv) {
    pid_t pid = 0;
    int result = posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ);
    if (result != 0) {
        return false;
    }
    // Reap the opener when it ends so it does not linger as a zombie.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

BrowserLauncherFn Launcher = SpawnOpener;

bool HasPrefix(const char* text, const char* prefix) { return strncasecmp(text, prefix, std::strlen(prefix)) == 0; }

bool HasControlCharacters(const char* text) {
    // Read as unsigned so that bytes from 128 up, as in UTF-8 text, are not negative and mistaken
    // for control characters.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (*c < 32 || *c == 127) {
            return true;
        }
    }
    return false;
}

}  // namespace

const char* WebSiteAddress() {
    const char* site = std::getenv("BX_WEB_SITE");
    return site && site[0] ? site : kDefaultWebSite;
}

// The size must be at least 1, as the result is emptied first.
bool ResolveWebAddress(const char* text, char* out, size_t size) {
    out[0] = '\0';
    if (!text) {
        text = "";
    }
    while (*text == ' ') {
        ++text;
    }
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') {
        --length;
    }
    int written = 0;
    if (length == 0) {
        written = std::snprintf(out, size, "%s", WebSiteAddress());
    } else if (text[0] == '/') {
        written = std::snprintf(out, size, "%s%.*s", WebSiteAddress(), static_cast<int>(length), text);
    } else if (HasPrefix(text, "http://") || HasPrefix(text, "https://")) {
        written = std::snprintf(out, size, "%.*s", static_cast<int>(length), text);
    } else {
        return false;
    }
    // Tests the finished text, so an address from BX_WEB_SITE is covered as well. snprintf returns
    // the length it needed, so a value of size or more means the text was cut.
    if (written < 0 || static_cast<size_t>(written) >= size || HasControlCharacters(out) || std::strchr(out, ' ')) {
        out[0] = '\0';
        return false;
    }
    return true;
}

void OpenWebBrowser(const char* address) {
    ConsolePrint(&g_engineCore.m_console, "Opening web browser to url '%s'...", address ? address : "");
    char url[1024];
    if (!ResolveWebAddress(address, url, sizeof(url))) {
        ConsolePrint(&g_engineCore.m_console, "Refused to open '%s': not a web address", address ? address : "");
        return;
    }
    const char* argv[] = {"xdg-open", url, nullptr};
    if (!Launcher(argv)) {
        WriteLog("CClient::[Unable to start the web browser opener 'xdg-open']");
    }
}

// A null launcher brings back the default.
void SetBrowserLauncher(BrowserLauncherFn launcher) { Launcher = launcher ? launcher : SpawnOpener; }
