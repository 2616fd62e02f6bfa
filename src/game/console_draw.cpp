// The console on screen: the darkened backdrop, the scroll-back rising from
// above the prompt, and the prompt with the input line.
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "game/game_engine.h"
#include "game/overlay.h"
#include "render/screen_list.h"

static_assert(SCREEN_TEXT_MAX < CONSOLE_LINE_LENGTH, "a listed text never reads past a console line");

void LayoutConsole(ScreenList* list, const CConsole* console, CTextureFont* font, gfx::Texture* backdrop,
                   ScreenSize screen) {
    ListRect(list, backdrop, 0.0f, 0.0f, static_cast<float>(screen.width), static_cast<float>(screen.height),
             CONSOLE_BACKDROP_COLOUR);
    for (int i = 0; i < CONSOLE_LINE_COUNT; i++) {
        float y = static_cast<float>(screen.height - 30 - CONSOLE_LINE_SPACING * i);
        if (y + CONSOLE_LINE_SPACING < 0.0f) break;  // this line and the older ones are above the screen
        // The list keeps at most 1023 characters, so a line without its end is cut there.
        if (console->m_lines[i][0]) ListText(list, font, 1.0f, y, CONSOLE_LINE_COLOUR, console->m_lines[i]);
    }
    char prompt[CONSOLE_LINE_LENGTH];
    std::snprintf(prompt, sizeof(prompt), "> %.*s",
                  static_cast<int>(strnlen(console->m_input, CONSOLE_LINE_LENGTH - 1)), console->m_input);
    ListText(list, font, 4.0f, static_cast<float>(screen.height - 15), CONSOLE_PROMPT_COLOUR, prompt);
}

void CConsole::Draw() {
    if (m_open != 1) return;
    ClearScreenList(&g_screenList);
    LayoutConsole(&g_screenList, this, g_engine.m_pFont, ConsoleBackdrop.GetFlat(), CurrentScreenSize());
    DrawScreenList(&g_engineCore, &g_screenList);
}
