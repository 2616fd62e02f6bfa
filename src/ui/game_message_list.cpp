/*
 * Turns the used game messages into labels and draws them in two calls: pass 1 draws the texts,
 * another value the frames and fills. The boxes have to come first, or their fills would cover the
 * words. Nothing is kept between the calls, so both rebuild the label from the message slots.
 */
#include "ui/game_message_list.h"

#include <algorithm>
#include <cstdio>

#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/notifications.h"
#include "ui/orders_panel.h"
#include "world/game_world.h"

namespace {

constexpr uint32_t kUnread = 0xFFFFFFu, kRead = 0xAAAAAAu, kText = 0xFFFFFFu;

// Clamping first keeps an alpha outside 0 .. 255 from wrapping in the top byte: 300 gives 255, not
// 44.
uint32_t WithAlpha(int32_t alpha, uint32_t rgb) { return uint32_t(std::clamp(alpha, 0, 255)) << 24 | rgb; }

}  // namespace

void GameMessageLabel(const GameMessage& message, char* out, size_t size) {
    std::snprintf(out, size, message.minute <= 9 ? "[%d:0%d] %s" : "[%d:%d] %s", message.hour, message.minute,
                  message.text);
}

void DrawGameMessageList(CGUI* gui, uint8_t pass) {
    const float x0 = ControlledActor ? 0.0f : float(int32_t(g_ordersPanel.width));
    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    for (int32_t k = 0; k < GAME_MESSAGE_COUNT; ++k) {
        const GameMessage& message = gui->m_notifications.gameMessages[k];
        // An unused slot leaves a gap, since y follows the slot number: slot 2 stays at 125 + 52 =
        // 177.
        if (!message.used) continue;
        const float y = GAME_MESSAGE_LIST_TOP + GAME_MESSAGE_LIST_STEP * float(k);
        char label[GAME_MESSAGE_TEXT_LENGTH + 32];
        GameMessageLabel(message, label, sizeof(label));
        if (pass == 1) {
            GuiDrawText(font, x0 + 15.0f, y + 4.0f, WithAlpha(message.alpha, kText), label);
            continue;
        }
        const float tw = float(GuiTextWidth(font, label));
        const uint32_t colour = WithAlpha(message.alpha, message.read ? kRead : kUnread);
        GuiDrawRect(x0 + 7.0f, y, 1.0f, 23.0f, colour);
        GuiDrawRect(x0 + tw + 25.0f, y, 1.0f, 23.0f, colour);
        GuiDrawRect(x0 + 7.0f, y, tw + 18.0f, 1.0f, colour);
        GuiDrawRect(x0 + 7.0f, y + 22.0f, tw + 18.0f, 1.0f, colour);
        GuiDrawRect(x0 + 8.0f, y + 1.0f, tw + 16.0f, 20.0f, WithAlpha(message.alpha, 0));
    }
}
