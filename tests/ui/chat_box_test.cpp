// The chat box: word wrapping to the form's width, the colour rule, which lines
// are laid out from the scroll offset, and the input or help lines below them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "base/package.h"
#include "devices/graphics_device.h"
#include "game/game_engine.h"
#include "platform/gfx/recording_device.h"
#include "platform/gfx/sprite.h"
#include "support/recording_device.h"
#include "ui/chat_box.h"
#include "ui/gui.h"
#include "ui/menu_state.h"

namespace {

// Every character is 5 pixels wide.
int32_t FiveEach(const char* text, void*) { return int32_t(std::strlen(text)) * 5; }

std::string Wrapped(const std::string& text, float limit) {
    char out[CHAT_LINE_LENGTH * 2];
    WrapChatLine(text.c_str(), limit, FiveEach, nullptr, out, sizeof(out));
    return out;
}

}  // namespace

TEST(ChatBox, LinesBreakAtTheirLastBlankOrBeforeTheCharacterThatReachesTheWidth) {
    // Two words: the second crosses 50 pixels (10 characters), so the blank breaks.
    EXPECT_EQ(Wrapped("hello wonderful", 50), "hello\nwonderful");
    EXPECT_EQ(Wrapped("short", 50), "short") << "under the limit nothing changes";
    // 191 characters without a blank in the lobby form's 311 pixels: pieces under the limit.
    const std::string solid(191, 'x');
    const std::string wrapped = Wrapped(solid, 311);
    size_t start = 0, pieces = 0;
    for (size_t at = wrapped.find('\n'); at != std::string::npos; at = wrapped.find('\n', start)) {
        EXPECT_LT((at - start) * 5, 311u) << "piece " << pieces;
        EXPECT_GE((at - start) * 5, 300u) << "piece " << pieces;
        start = at + 1;
        ++pieces;
    }
    EXPECT_GE(pieces, 2u);
    EXPECT_EQ(wrapped.size(), solid.size() + pieces) << "breaks are inserted, no character lost";
    // A text longer than a chat line is cut at the line's length.
    EXPECT_EQ(Wrapped(std::string(400, 'a'), 100000).size(), size_t(CHAT_LINE_LENGTH - 1));
}

TEST(ChatBox, ColoursKeepDarkChannelsReadable) {
    const struct {
        float in[4];
        float out[3];
    } cases[] = {
        {{0, 0, 1, 1}, {0.35f, 0.35f, 253.0f / 255.0f}},
        {{1, 1, 1, 0.2f}, {253.0f / 255.0f, 253.0f / 255.0f, 253.0f / 255.0f}},
        {{0.5f, 0.004f, 0.2f, 1}, {126.0f / 255.0f, 0.35f, 50.0f / 255.0f}},
    };
    for (const auto& c : cases) {
        float out[4];
        ChatLineColour(c.in, out);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.out[i], 1e-6f) << c.in[0] << " " << i;
        EXPECT_NEAR(out[3], 200.0f / 255.0f, 1e-6f);
    }
}

class ChatBoxDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rec.Create(1024, 768));
        g_sprite = new gfx::Sprite(rec.device);
        g_resolutions[0] = {1024, 768};
        g_engine.m_resIndex = 0;
        previousDir = std::filesystem::current_path();
        std::filesystem::current_path(BX_GAME_DIR);
        gui = std::make_unique<CGUI>();
        CreateGUI(gui.get());
        ResetGUIState(gui.get());
        for (ChatLine& line : ChatHistory) line = ChatLine{};
        ChatScrollOffset = 0;
    }
    void TearDown() override {
        DeleteGUI(gui.get());
        g_guiObject = nullptr;
        std::filesystem::current_path(previousDir);
        delete g_sprite;
        g_sprite = nullptr;
        rec.Release();
        ChatScrollOffset = 0;
    }
    int Texts() { return static_cast<gfx::RecordingDevice*>(rec.device)->CountCalls("DrawPrimitive TriangleList"); }
    void Clear() { static_cast<gfx::RecordingDevice*>(rec.device)->calls.clear(); }

    RecordingEngineDevice rec;
    std::filesystem::path previousDir;
    std::unique_ptr<CGUI> gui;
};

// The lobby form lays out seven lines from the scroll offset, each drawn five
// times; under them the help lines, or the typed line while typing.
TEST_F(ChatBoxDrawing, TheLobbyFormShowsTheLinesFromTheScrollOffset) {
    Clear();
    DrawChatBox(gui.get(), 0, 0, 0, 0);
    const int help = Texts();
    ASSERT_GT(help, 0) << "an empty chat shows the help lines";
    for (int i = 0; i < CHAT_HISTORY_LINES; ++i) std::snprintf(ChatHistory[i].text, CHAT_LINE_LENGTH, "line %d", i);
    Clear();
    DrawChatBox(gui.get(), 0, 0, 0, 0);
    EXPECT_EQ(Texts() - help, 7 * 5) << "seven lines, each five times over";
    ChatScrollOffset = 60;
    Clear();
    DrawChatBox(gui.get(), 0, 0, 0, 0);
    EXPECT_EQ(Texts() - help, 4 * 5) << "lines 60 to 63 only";
    gui->m_menuActive = 1;
    Clear();
    DrawChatBox(gui.get(), 0, 0, 0, 0);
    EXPECT_EQ(Texts(), 4 * 5) << "no help lines while a menu holds the world";
    gui->m_chatOpen = 1;
    std::snprintf(gui->m_chatBuffer, GUI_CHAT_LENGTH, "hi");
    Clear();
    DrawChatBox(gui.get(), 0, 0, 0, 0);
    EXPECT_EQ(Texts(), 4 * 5 + 2) << "the typed line and its shadow";
    // The viewport clipped to the box is given back.
    gfx::Viewport after{};
    rec.device->GetViewport(&after);
    EXPECT_EQ(after.width, 1024);
    EXPECT_EQ(after.height, 768);
}
