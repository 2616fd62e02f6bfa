/*
 * Checks how typed text becomes a web address and how the console command hands that address to a
 * program launcher. The fixture swaps the real launcher for one that records its arguments, so no
 * browser starts. It also fixes the site that relative addresses are joined to, and undoes both
 * afterwards because they are process-wide.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/console.h"
#include "game/game_engine.h"
#include "net/web_browser.h"

namespace {

std::vector<std::vector<std::string>> g_launches;

// Copies the strings, since the argument array belongs to the caller. The array ends with a null
// pointer.
bool RecordLaunch(const char* const* argv) {
    std::vector<std::string> args;
    for (; *argv; ++argv) {
        args.emplace_back(*argv);
    }
    g_launches.push_back(args);
    return true;
}

class WebBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("BX_WEB_SITE", "http://site.test", 1);
        g_launches.clear();
        SetBrowserLauncher(RecordLaunch);
        g_engine.m_logging = 1;
        g_engine.m_logPath[0] = '\0';
    }
    void TearDown() override {
        SetBrowserLauncher(nullptr);
        g_engine.m_logging = 0;
        unsetenv("BX_WEB_SITE");
    }
};

TEST_F(WebBrowserTest, AddressesAreResolvedOrRefused) {
    struct Case {
        const char* text;
        const char* url;  // nullptr: refused
    };
    const Case cases[] = {
        {"", "http://site.test"},
        {"/node/93", "http://site.test/node/93"},
        {"https://example.org/a?b=1&c=2", "https://example.org/a?b=1&c=2"},
        {"HTTP://example.org/", "HTTP://example.org/"},
        {"  /news  ", "http://site.test/news"},
        {"file:///etc/passwd", nullptr},
        {"--help", nullptr},
        {"javascript:alert(1)", nullptr},
        {"http://a b", nullptr},
        {"http://a\nb", nullptr},
    };
    for (const Case& c : cases) {
        char url[256];
        bool ok = ResolveWebAddress(c.text, url, sizeof(url));
        if (c.url) {
            EXPECT_TRUE(ok) << c.text;
            EXPECT_STREQ(url, c.url);
        } else {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_STREQ(url, "");
        }
    }
    char small[8];
    // The joined address does not fit into 8 bytes, and the call fails instead of handing back a
    // shortened address.
    EXPECT_FALSE(ResolveWebAddress("/a-long-page", small, sizeof(small)));
}

TEST_F(WebBrowserTest, ConsoleCommandHandsTheAddressToTheOpenerAsOneArgument) {
    ConsoleExecute(&g_engine.m_console, "open_web_browser https://example.org/x;touch$(id)", 0);
    ASSERT_EQ(g_launches.size(), 1u);
    // The semicolon and the dollar sign arrive unchanged inside a single argument, as no shell
    // splits or expands them.
    EXPECT_EQ(g_launches[0], (std::vector<std::string>{"xdg-open", "https://example.org/x;touch$(id)"}));
    EXPECT_STREQ(g_engine.m_console.m_lines[0], "Opening web browser to url 'https://example.org/x;touch$(id)'...");

    ConsoleExecute(&g_engine.m_console, "open_web_browser /etc/../bin/sh", 0);
    ASSERT_EQ(g_launches.size(), 2u);
    EXPECT_EQ(g_launches[1][1], "http://site.test/etc/../bin/sh");

    ConsoleExecute(&g_engine.m_console, "open_web_browser -x", 0);
    // The count stays at 2, so a refused address never reaches the launcher.
    EXPECT_EQ(g_launches.size(), 2u);
    EXPECT_STREQ(g_engine.m_console.m_lines[0], "Refused to open '-x': not a web address");
}

}  // namespace
