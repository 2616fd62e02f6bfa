/*
 * Draws the lobby window, the vote's notes and the map strip from the client's game state record
 * and the local lobby choices. DrawLobbyPanel shows a notice while the client is connecting or a
 * game is already running; otherwise it draws the boxes and pictures first and the texts over
 * them. The ready bar's pulse advances once per lobby drawing, so its speed follows the drawing
 * rate. DrawMapSelect also takes input: it records the hovered tile and the map voted for while it
 * draws.
 */
#include "ui/lobby_panels.h"

#include <cstdio>

#include "net/client.h"
#include "net/gang_colours.h"
#include "net/server.h"
#include "render/texture_font.h"
#include "ui/chat_box.h"
#include "ui/game_panels.h"
#include "ui/gui.h"
#include "ui/gui_clip.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/menu_state.h"
#include "ui/side_panels.h"
#include "ui/unit_labels.h"
#include "world/gang.h"

int32_t readyPulse = 0;
uint8_t readyPulseFalling = 0;
int32_t hoveredMapTile = 0;

namespace {

constexpr int32_t kLobbySlots = 6;
// Six slots of 65 pixels fill 390, the inner height of the slot column drawn in LobbySprites.
constexpr float kSlotPitch = 65.0f;
constexpr float kGangTypePitch = 89.0f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kGrey = 0xFF9E9E9Eu;
constexpr uint32_t kCaption = 0xFFC8C8C8u;
constexpr float kSymbolSide = 128.0f;
constexpr float kMapTileSide = 190.0f;
constexpr float kMapTilePitch = 200.0f;
// How far the strip moves left for a slider value of 1; a value of 0.5 moves it 215 pixels.
constexpr float kMapStripTravel = 430.0f;

// Turns an index outside the protocol's slots into -1, so callers need a single test before they
// index the record's arrays.
int32_t LocalSlot() { return PLAYER_GANG >= 0 && PLAYER_GANG < PROTOCOL_SLOTS ? PLAYER_GANG : -1; }

void Shadowed(CTextureFont* font, float x, float y, uint32_t shadow, uint32_t colour, const char* text) {
    GuiDrawText(font, x + 1, y + 1, shadow, text);
    GuiDrawText(font, x, y, colour, text);
}

// The centre is cut to a whole number and half the width is an integer division, so the text
// starts on a whole pixel: centre 229 and width 51 give 229 - 25 = 204.
void Centred(CTextureFont* font, float cx, float cy, uint32_t colour, const char* text) {
    int32_t w = 0, h = 0;
    GuiTextSize(font, text, &w, &h);
    GuiDrawText(font, float(int32_t(cx) - w / 2), float(int32_t(cy) - h / 2), colour, text);
}

void CentredShadowed(CTextureFont* font, float cx, float cy, uint32_t colour, const char* text) {
    int32_t w = 0, h = 0;
    GuiTextSize(font, text, &w, &h);
    Shadowed(font, float(int32_t(cx) - w / 2), float(int32_t(cy) - h / 2), kBlack, colour, text);
}

void LobbyCenter(CGUI* gui, gfx::Rect source, float x, float y) {
    GuiDrawSprite(gui->m_textures[GUI_TEXTURE_LOBBY_CENTER].GetFlat(), &source, 1, 1, x, y, kWhite);
}

void Symbol(int32_t symbol, float scale, float x, float y, uint32_t colour) {
    const gfx::Rect source{0, 0, int(kSymbolSide), int(kSymbolSide)};
    GuiDrawSprite(unitLabelTextures[GangSymbolTexture(symbol)].GetFlat(), &source, scale, scale, x, y, colour);
}

// A box with a border of the given thickness, drawn inside its width and height.
void BorderedBox(float x, float y, float w, float h, float edge, uint32_t fill, uint32_t border) {
    // The fill covers the whole box, so it has to come before the four edges or it would paint
    // over them.
    GuiDrawRect(x, y, w, h, fill);
    GuiDrawRect(x, y, w, edge, border);
    GuiDrawRect(x, y + h - edge, w, edge, border);
    GuiDrawRect(x, y, edge, h, border);
    GuiDrawRect(x + w - edge, y, edge, h, border);
}

// The text is not measured here: each caller passes the offset that suits its own notice.
void NotInLobby(float x, float y, float textX, const char* text) {
    GuiDrawRect(x + 7, y + 24, 487, 392, kBlack);
    Shadowed(g_pFont, x + textX, y + 202, kBlack, kWhite, text);
}

// Later calls paint over earlier ones, so the order below is part of the look: panels, symbol,
// gang types, then the veil and the slots.
void LobbySprites(CGUI* gui, float x, float y) {
    const GameStateRecord& record = g_client.m_record;
    const bool boss = LocalPlayerIsBoss();
    const bool ready = g_client.m_lobby.ready != 0;
    const int32_t colour = ClientLocalGangColour();
    GuiDrawRect(x + 8, y + 316, 317, 100, 0x64141414u);
    GuiDrawRect(x + 9, y + 317, 315, 98, 0x64000000u);
    GuiDrawRect(x + 9, y + 317, 315, 14, 0xC8505050u);
    GuiDrawRect(x + 325, y + 24, 169, 392, 0xC8FFFFFFu);
    GuiDrawRect(x + 326, y + 25, 167, 390, 0xC8505050u);
    LobbyCenter(gui, {0, 0, 200, 273}, x + 125, y + 46);
    // The colour labels lie 17 pixels apart in the texture, each 102 by 13: colour 2 is cut from
    // rows 324 to 337. HandleLobbyInput tests a press against the same place and size, so the two
    // must move together. A negative colour draws no label.
    if (colour >= 0) LobbyCenter(gui, {86, 290 + 17 * colour, 188, 303 + 17 * colour}, x + 133, y + 248);
    // Darkens the symbol's area for a player who is not the boss; LobbyTexts writes the
    // explanation over it.
    if (!boss) GuiDrawRect(x + 125, y + 46, 200, 200, 0xBE000000u);
    if (boss && !ready) LobbyCenter(gui, {38, 309, 66, 331}, x + 297, y + 243);
    if (boss) {
        const float scale = 150.0f / kSymbolSide;
        // The dark copy goes first, two pixels right and down, and serves as the shadow of the
        // coloured one. The scale makes the 128-pixel symbol 150 pixels wide.
        Symbol(lobbySymbolChoice, scale, x + 152, y + 69, 0x80000000u);
        Symbol(lobbySymbolChoice, scale, x + 150, y + 67, LobbySlotColour(colour));
        GuiDrawRect(x + 171, y + 216, 108, 16, 0x78424241u);
    }
    // Stepped before the bar is drawn, so a player who has just become ready gets a red level of 0
    // at once.
    StepReadyPulse(ready);
    GuiDrawRect(x + 126, y + 272, 200, 20, GuiArgb(200, readyPulse, 0, 0));
    for (int32_t i = 0; i < LOBBY_GANG_TYPES; ++i) {
        // The boxes are 90 high at a pitch of 89, so neighbours share one line of border.
        // HandleLobbyInput repeats this origin and pitch for its presses.
        const float ox = x + 8, oy = y + 47 + kGangTypePitch * float(i);
        // The highlight follows the local choice, not the record received from the server.
        if (boss && i == g_client.m_lobby.gangType)
            BorderedBox(ox, oy, 117, 90, 2, 0xCD000000u, 0xBEFFFF00u);
        else
            BorderedBox(ox, oy, 117, 90, 1, 0xB4000000u, 0xBEFFFFFFu);
        if (gfx::Texture* icon = GangTypeIcon(gui, i)) GuiDrawSprite(icon, nullptr, 0.5f, 0.5f, x + 24, oy, kWhite);
    }
    // A veil over the three gang types while ready, when HandleLobbyInput takes no press on them
    // either.
    if (ready) GuiDrawRect(x + 8, y + 47, 117, 270, 0x64000000u);
    GuiDrawRect(x + 7, y + 25, 319, 22, 0xC8FFFFFFu);
    GuiDrawRect(x + 8, y + 26, 317, 20, 0xE7141414u);
    for (int32_t i = 0; i < kLobbySlots; ++i) {
        const float ox = x + 326, oy = y + 25 + kSlotPitch * float(i);
        // An unused slot gets a grey box and nothing else; its other fields in the record are not
        // read.
        if (!record.slotUsed[i]) {
            GuiDrawRect(ox, oy, 167, 65, 0xE6BEBEBEu);
            GuiDrawRect(ox + 2, oy + 2, 163, 61, 0xE6646464u);
            continue;
        }
        const uint32_t gang = LobbySlotColour(record.gangColour[i]);
        GuiDrawRect(ox, oy, 167, 65, gang);
        GuiDrawRect(ox + 2, oy + 2, 163, 61, 0xE6646464u);
        if (gfx::Texture* icon = GangTypeIcon(gui, record.gangType[i]))
            GuiDrawSprite(icon, nullptr, 0.3f, 0.3f, ox + 3, oy + 3, 0xE6FFFFFFu);
        Symbol(record.gangSymbol[i], 0.3f, ox + 125, oy + 15, 0xBE000000u);
        Symbol(record.gangSymbol[i], 0.3f, ox + 123, oy + 13, gang);
    }
}

void LobbyTexts(CGUI* gui, float x, float y) {
    const GameStateRecord& record = g_client.m_record;
    const bool boss = LocalPlayerIsBoss();
    CTextureFont* small = gui->m_fonts[GUI_FONT_ARIAL_7];
    char text[64];
    DrawChatBox(gui, 0, 0, x + 12, y + 330);
    if (boss) {
        // The texture index less that of the first symbol gives the number shown in the file name.
        std::snprintf(text, sizeof(text), "GangSymbol%d.tga",
                      GangSymbolTexture(lobbySymbolChoice) - LABEL_TEXTURE_SYMBOL_FIRST);
        Centred(g_pFont, x + 229, y + 216, kCaption, text);
    } else {
        Centred(g_pFont, x + 229, y + 110, kCaption, "Only the gang's boss\ncan modify the \ngang's symbol & type.");
    }
    GuiDrawText(g_pFont, x + 156, y + 316, kCaption, "CHAT");
    bool anyUsed = false;
    for (int32_t i = 0; i < kLobbySlots; ++i) {
        // Unlike in LobbySprites, the slot's 25-pixel top offset is not included here, so the name
        // at 29 sits 4 pixels below the slot's top edge.
        const float oy = y + kSlotPitch * float(i);
        if (!record.slotUsed[i]) {
            GuiDrawText(g_pFont, x + 379, oy + 50, kBlack, "EMPTY SLOT");
            GuiDrawText(g_pFont, x + 378, oy + 49, 0xFF969696u, "EMPTY SLOT");
            continue;
        }
        anyUsed = true;
        // The precision stops the copy after SLOT_NAME_LENGTH characters, so a name that fills its
        // whole field needs no closing zero.
        std::snprintf(text, sizeof(text), "%.*s", SLOT_NAME_LENGTH, record.playerName[i]);
        Shadowed(g_pFont, x + 382, oy + 29, kBlack, kWhite, text);
        std::snprintf(text, sizeof(text), "Ping: %d", record.ping[i]);
        GuiDrawText(small, x + 382, oy + 50, 0xFF00FF00u, text);
        const uint8_t rank = record.gangRank[i];
        CentredShadowed(small, x + 352, oy + 84, kWhite, rank == 0 ? "Boss" : (rank == 1 ? "Lieutenant" : "Soldier"));
        const bool ready = record.ready[i] != 0;
        GuiDrawText(g_pFont, x + 384, oy + 66, 0xBE000000u, ready ? "READY" : "NOT READY");
        GuiDrawText(g_pFont, x + 383, oy + 65, ready ? 0xFF00FF00u : 0xFFFF0000u, ready ? "READY" : "NOT READY");
    }
    // With no slot in use the headings and the "Selected" mark are left out.
    if (!anyUsed) return;
    Shadowed(g_pFont, x + 38, y + 28, kBlack, kWhite, "GANG TYPE                            GANG SYMBOL");
    if (boss)
        GuiDrawText(small, x + 83, y + 125 + kGangTypePitch * float(g_client.m_lobby.gangType), 0xFFFFFF00u,
                    "Selected");
}

}  // namespace

void StepReadyPulse(bool ready) {
    // Ready clears the level but not the direction. If the pulse was falling, the first step after
    // ready ends goes below 1, is set back to 0 and turns the direction, and the rise starts one
    // call later.
    if (ready) {
        readyPulse = 0;
        return;
    }
    // The level climbs 0, 5, 10 up to 255 in 51 steps and falls back in 51 more; the direction
    // turns at both ends.
    readyPulse += readyPulseFalling ? -5 : 5;
    if (readyPulse >= 255) {
        readyPulse = 255;
        readyPulseFalling = 1;
    } else if (readyPulse < 1) {
        readyPulse = 0;
        readyPulseFalling = 0;
    }
}

bool LocalPlayerIsBoss() {
    const int32_t local = LocalSlot();
    // The slot test comes first, because -1 must not reach the arrays. Rank 0 is the boss, as in
    // the slot texts.
    return local >= 0 && g_client.m_record.slotUsed[local] && g_client.m_record.gangRank[local] == 0;
}

uint32_t LobbySlotColour(int32_t colourIndex) {
    const int32_t local = LocalSlot();
    if (local < 0 || local >= 7 || colourIndex < 0 || colourIndex >= NET_GANG_COLOUR_COUNT) return kGrey;
    float c[4];
    NetGangColour(colourIndex, c);
    int32_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        // Adding 0.5 rounds to the nearest byte: 0.5 becomes 128. The clamp keeps a channel
        // outside 0 to 1 from spilling into its neighbours when the bytes are packed.
        const int32_t v = int32_t(c[i] * 255.0f + 0.5f);
        bytes[i] = v < 0 ? 0 : (v > 255 ? 255 : v);
    }
    // NetGangColour puts alpha last, while GuiArgb takes it first.
    return GuiArgb(bytes[3], bytes[0], bytes[1], bytes[2]);
}

void DrawLobbyPanel(CGUI* gui, float x, float y) {
    if (!g_client.IsConnected()) {
        NotInLobby(x, y, 216, "CONNECTING...");
        return;
    }
    // Tested after the connection, so a state left at in-game by a lost connection still shows
    // "CONNECTING...".
    if (g_client.m_state == CLIENT_STATE_IN_GAME) {
        NotInLobby(x, y, 116, "JOINING GAME IN PROGRESS [AS SPECTATOR]...");
        return;
    }
    LobbySprites(gui, x, y);
    LobbyTexts(gui, x, y);
}

void DrawGameModeVote(CGUI* gui, float x, float y) {
    CTextureFont* small = gui->m_fonts[GUI_FONT_ARIAL_7];
    GuiDrawRect(x, y, 133, 78, 0x96000000u);
    GuiDrawText(small, x + 4, y, kWhite, "Cast your vote for the\ntype of game to be\nplayed next.");
    GuiDrawText(small, x + 4, y + 40, 0xFFFF4B4Bu,
                "If the vote is tied, the \nserver will cast a random tie \nbreaking vote.");
}

void DrawMapSelect(CGUI* gui, int32_t window, int32_t alpha, float x, float y) {
    const CGUIWindow& w = gui->m_windows[window];
    // The strip's slider is the window's third control; a window with fewer controls shows the
    // strip unshifted.
    float shift = w.controlCount > 2 ? kMapStripTravel * w.controls[2].sliderValue : 0.0f;
    if (shift < 0) shift = 0;
    LoadMapPreviews();
    int32_t cx = 0, cy = 0;
    GuiCursor(&cx, &cy);
    const bool pressed = GuiButtonDown(0);
    {
        // The block ends this clip's lifetime before the texts below set up their own.
        GuiClip clip(x + 6, y + 25, 384, 237);
        GuiDrawRect(x + 8, y + 28, 384, 237, 0xF0000000u);
        for (int32_t i = 0; i < MAP_PREVIEWS_USED; ++i) {
            const float tx = x + 20 + kMapTilePitch * float(i) - shift, ty = y + 46;
            // Tiles ignore the cursor while a control is active, so a drag that crosses them
            // changes neither the hovered nor the selected tile.
            if (!activeControl && float(cx) >= tx && float(cx) <= tx + kMapTileSide && float(cy) >= ty &&
                float(cy) <= ty + kMapTileSide) {
                hoveredMapTile = i;
                if (pressed) selectedMapTile = i;
            }
            GuiDrawRect(tx, ty, kMapTileSide, kMapTileSide,
                        i == selectedMapTile ? GuiArgb(240, 135, 30, 40) : GuiArgb(240, 60, 60, 60));
            // 0.703125 is 180 / 256: a 256-pixel preview shrinks to 180 and leaves a 5-pixel frame
            // inside the 190-pixel tile, whose colour shows the selection.
            GuiDrawSprite(mapPreviews[i].GetFlat(), nullptr, 0.703125f, 0.703125f, tx + 5, ty + 5,
                          i == hoveredMapTile ? 0xF0FFFFFFu : 0xF06E6E6Eu);
            if (i >= 1) GuiDrawRect(tx, ty, kMapTileSide, kMapTileSide, 0x80000000u);
        }
    }
    GuiClip clip(x + 6, y + 25, 384, 237);
    CTextureFont* bold = gui->m_fonts[GUI_FONT_VERDANA_7_BOLD];
    // Names and previews are separate arrays, so the loop stops at the shorter one. The texts come
    // in a second pass and lie over the tiles and their veils.
    for (int32_t i = 0; i < MAP_PREVIEWS_USED && i < SERVER_MAP_COUNT; ++i) {
        const float centre = x + 20 + kMapTilePitch * float(i) - shift + kMapTileSide / 2;
        int32_t tw = GuiTextWidth(bold, ServerMapNames[i]);
        GuiDrawText(bold, float(int32_t(centre) - tw / 2), y + 28, GuiArgb(alpha, 255, 255, 255), ServerMapNames[i]);
        if (i < 1) continue;
        tw = GuiTextWidth(bold, "LOCKED");
        GuiDrawText(bold, float(int32_t(centre) - tw / 2), y + 128, GuiArgb(alpha, 100, 100, 100), "LOCKED");
    }
}
