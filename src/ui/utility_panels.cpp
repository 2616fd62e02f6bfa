// The panels of the editor and utility windows: the small "City Editor" window's
// file name, the "Debug" read-outs, "Help/Controls", the physics editor's
// caption, the brush selector's caption, the controls picture of "Game Controls"
// and the message of the day, the speaker set-up of "Audio Settings", the city
// browser's sample list and the video theatre, which fits its window to the video.
#include "ui/utility_panels.h"

#include <cstdio>
#include <cstring>

#include "base/engine_core.h"
#include "city/city.h"
#include "city/editor_state.h"
#include "city/tile_types.h"
#include "devices/cue_player.h"
#include "devices/video_texture.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/menu_state.h"
#include "world/game_world.h"
#include "world/world_utility.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
// The top byte is alpha, so the faint colours are drawn at 200 of 255.
constexpr uint32_t kFaintWhite = 0xC8FFFFFFu;
constexpr uint32_t kFaintBlack = 0xC8000000u;
// Actors at this camera distance or beyond are left out of the debug window's count.
constexpr float kNotVisible = 9999.0f;

// Lines splits this at the newlines. Its 8 lines start at y + 30 and the action help at y + 180,
// so a line may be at most 18 pixels high before the two texts overlap.
constexpr const char* kHelpStrategy =
    "RTS View\n------------------------------------\nLeft Click / Click+Drag - Select gangster.\nRight Click - Bring "
    "up "
    "orders menu.\nW,A,S,D - Move camera.\nMiddle Mouse - Zoom in / out.\n + / - Zoom in/out.\n1,2,3,4,5,6 - Center "
    "Camera on Gang";
constexpr const char* kHelpAction =
    "Action View\n------------------------------------\nLeft Click - Use Item\nW,A,S,D - Move.\nLeft Shift - Run "
    "Modifier.\nC - Change camera.\n R - Reload\nLeft Control - Crouch.\nE - Enter / Exit Vehicle.\nT - Talk.";

// Indexed by physicsSpawnKind, so the order matters. Each entry is used as a format string with
// one integer argument and must keep exactly one %d.
constexpr const char* kSpawnKinds[] = {"Click to create boxes [%d]", "Click to create spheres [%d]",
                                       "Click to create vehicles [%d]", "Click to create characters [%d]",
                                       "Click to create ragdolls [%d]"};

// Text of several lines, each below the last by the font's line height.
void Lines(CTextureFont* font, float x, float y, uint32_t colour, const char* text) {
    int32_t w = 0, lineHeight = 0;
    // A capital and a letter with a descender are measured to get the height of a full line; the
    // width is not used.
    GuiTextSize(font, "Ay", &w, &lineHeight);
    char line[256];
    for (const char* at = text; *at;) {
        const char* end = std::strchr(at, '\n');
        const size_t length = end ? size_t(end - at) : std::strlen(at);
        // A line longer than 255 characters is cut, not wrapped, because the step below still
        // moves past its whole length.
        std::snprintf(line, sizeof(line), "%.*s", int(length), at);
        GuiDrawText(font, x, y, colour, line);
        y += float(lineHeight);
        at += length;
        // Only one newline is skipped per round, so an empty line still takes up its height:
        // "A\n\nB" puts B two lines below A.
        if (*at == '\n') ++at;
    }
}

// The shadow goes first, one pixel right and down, so that the text covers it. Positions are whole
// pixels: a centre of 130 and a width of 41 start the text at 130 - 20 = 110.
void Centred(CTextureFont* font, float cx, float cy, const char* text, uint32_t shadow, uint32_t colour) {
    int32_t w = 0, h = 0;
    GuiTextSize(font, text, &w, &h);
    const float x = float(int32_t(cx) - w / 2), y = float(int32_t(cy) - h / 2);
    GuiDrawText(font, x + 1, y + 1, shadow, text);
    GuiDrawText(font, x, y, colour, text);
}

// Only the camera distance is tested, not whether the slot is in use, so the count relies on
// unused and unseen actors holding 9999 or more.
int32_t VisibleActors() {
    int32_t count = 0;
    for (const CActor& actor : g_world.m_actors) count += actor.m_fCameraDistance < kNotVisible ? 1 : 0;
    return count;
}

// The blocks sit at fixed offsets counted in 12 pixel lines: the three camera lines start at 12,
// so the tile lines start at 48. A line added to one block means moving all the blocks below it.
void DebugPanel(CGUI* gui, float x, float y) {
    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    char text[256];
    std::snprintf(text, sizeof(text), "FPS: %d", g_engineCore.m_fps);
    GuiDrawText(font, x, y, kWhite, text);
    const float* camera = GuiCameraPosition();
    std::snprintf(text, sizeof(text), "CameraX:%0.3f\nCameraY:%0.3f\nCameraZ:%0.3f", double(camera[0]),
                  double(camera[1]), double(camera[2]));
    Lines(font, x, y + 12, kWhite, text);
    const int32_t tx = int32_t(g_cityEditor.cursorTile[0]), ty = int32_t(g_cityEditor.cursorTile[1]);
    const MapTile* cell = GetTile(&g_world.m_city, tx, ty);
    // Off the map there may be no tile to read; the rotation then shows as 0.
    std::snprintf(text, sizeof(text), "Tile:(%d,%d) [%d,%d]\nTileRot:(%d)", tx, ty, tx, ty,
                  cell ? int(cell->rotation) : 0);
    Lines(font, x, y + 48, kWhite, text);
    const float* world = gui->m_cursorWorldPoint;
    // The Y value is shown with its sign turned round, unlike X and Z, so it differs from the
    // stored cursor point.
    std::snprintf(text, sizeof(text), "WorldX:%0.2f\nWorldY:%0.2f\nWorldZ:%0.2f", double(world[0]), double(-world[1]),
                  double(world[2]));
    Lines(font, x, y + 72, kWhite, text);
    int32_t cx = 0, cy = 0;
    GuiCursor(&cx, &cy);
    std::snprintf(text, sizeof(text), "CursorX:%d\nCursorY:%d", cx, cy);
    Lines(font, x, y + 108, kWhite, text);
    std::snprintf(text, sizeof(text), "Visible Actors:%d", VisibleActors());
    GuiDrawText(font, x, y + 132, kWhite, text);
    std::snprintf(text, sizeof(text), "Actor ID:%d", HoveredActor);
    GuiDrawText(font, x, y + 144, kWhite, text);
}

// The caption of the tile type a brush window shows: the Buildings panel's chosen
// type, or the first type of the Brush Selection window's page.
void BrushCaption(CGUI* gui, int32_t window, float x, float y) {
    // The window is recognised by its title, so changing the title in the layout would make this
    // show brushPage instead.
    const bool buildings = std::strcmp(gui->m_windows[window].title, "Buildings") == 0;
    const int32_t type = buildings ? g_cityEditor.buildingType : brushPage;
    // Guards the table lookup below; a type outside the table draws no caption at all.
    if (type < 0 || type >= TILE_TYPE_ROWS) return;
    CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
    char text[160];
    std::snprintf(text, sizeof(text), "[ Index %d ] [ %s ]", type, TileTypes[type].name);
    int32_t w = 0, h = 0;
    GuiTextSize(font, text, &w, &h);
    const float left = float(int32_t(x + 88) - w / 2);
    // The dark copy lies at the centred position and the light one a pixel up and left of it, the
    // reverse of Centred, which moves the shadow instead.
    GuiDrawText(font, left, y + 88, kFaintBlack, text);
    GuiDrawText(font, left - 1, y + 87, kFaintWhite, text);
}

// The ".1" counts the low-frequency channel, so 6 channels read as 5.1. Counts without a case of
// their own, such as 1 or 4, get the fallback text.
const char* SpeakerSetUp(int32_t channels) {
    switch (channels) {
        case 8:
            return "7.1 Channel Surround Sound";
        case 7:
            return "6.1 Channel Surround Sound";
        case 6:
            return "5.1 Channel Surround Sound";
        case 2:
            return "2 Channel Stereo Sound";
        default:
            return "Unknown number of channels/speakers!";
    }
}

// The city browser's fixed sample of three cities; its picture is a plain frame.
void CityBrowser(CGUI* gui, int32_t window, float x, float y) {
    const int32_t alpha = gui->m_windows[window].fadeAlpha;
    GuiDrawRect(x + 7, y + 22, 387, 32, GuiArgb(alpha, 60, 60, 60));
    for (int k = 0; k < 3; ++k) {
        // The rows are 113 pixels high and follow the 32 pixel heading without a gap: 22 + 32 =
        // 54, then 167 and 280.
        const float o = 54.0f + 113.0f * float(k);
        GuiDrawRect(x + 7, y + o, 387, 113, GuiArgb(alpha, 40 + 10 * k, 40, 45));
        Centred(gui->m_fonts[GUI_FONT_CENTURY_GOTHIC_16_BOLD], x + 187, y + o + 37, "City Name", kBlack, kWhite);
        char rank[32];
        std::snprintf(rank, sizeof(rank), "Rank %d of 3", k + 1);
        Centred(gui->m_fonts[GUI_FONT_VERDANA_7_BOLD], x + 187, y + o + 75, rank, kBlack, kWhite);
        Centred(gui->m_fonts[GUI_FONT_VERDANA_7_BOLD], x + 187, y + o + 95, "3 out of 5 Stars", kBlack, kWhite);
    }
}

// Two windows share one texture, split at row 535: the message of the day lies above it and the
// controls picture below. Both pieces reach to column 1024.
void PictureOfControls(CGUI* gui, int top, int bottom, int left, float scale, float x, float y) {
    const gfx::Rect source{left, top, 1024, bottom};
    GuiDrawSprite(gui->m_textures[GUI_TEXTURE_MOTD_CONTROLS].GetFlat(), &source, scale, scale, x, y, kWhite);
}

}  // namespace

void TheatreWindowSize(float videoWidth, float videoHeight, float* width, float* height) {
    // Covers the time before a video has reported its size, when the sums below would give a
    // window too small to use.
    if (videoWidth < 10.0f || videoHeight < 10.0f) {
        *width = 336.0f;
        *height = 278.0f;
        return;
    }
    *width = videoWidth - 320.0f + 336.0f;
    *height = videoHeight - 240.0f + 278.0f;
}

// The false for foreign kinds matters to DrawWindowContents, which then offers the kind to the
// online panels; a case that draws must return true or a second panel could be drawn over it.
bool DrawUtilityPanel(CGUI* gui, int32_t kind, int32_t window, float x, float y) {
    switch (kind) {
        case PANEL_CITY_EDITOR: {
            // The fixed parts of the path and the terminator take 21 characters, so the 32 extra
            // leave room for a name of GUI_TEXT_LENGTH.
            char text[GUI_TEXT_LENGTH + 32];
            std::snprintf(text, sizeof(text), "..\\CustomCities\\%s.map", g_world.m_city.name);
            GuiDrawText(gui->m_fonts[GUI_FONT_ARIAL_7], x + 10, y + 27, kFaintWhite, text);
            return true;
        }
        case PANEL_DEBUG:
            DebugPanel(gui, x, y);
            return true;
        case PANEL_HELP:
            Lines(gui->m_fonts[GUI_FONT_VERDANA_7_BOLD], x + 13, y + 30, kWhite, kHelpStrategy);
            Lines(gui->m_fonts[GUI_FONT_VERDANA_7_BOLD], x + 13, y + 180, kWhite, kHelpAction);
            return true;
        case PANEL_PHYSICS_EDITOR: {
            char text[64];
            // The division gives the number of entries, 5, so a text added to the table is
            // accepted here without another change.
            const bool known = physicsSpawnKind >= 0 && physicsSpawnKind < int32_t(sizeof(kSpawnKinds) / sizeof(char*));
            // The physics editor creates nothing yet, so its count stays 0.
            std::snprintf(text, sizeof(text),
                          known ? kSpawnKinds[physicsSpawnKind] : "Choose an object to create...[%d]", 0);
            Centred(gui->m_fonts[GUI_FONT_VERDANA_7_BOLD], x + 102, y + 35, text, kBlack, kWhite);
            return true;
        }
        case PANEL_BRUSH_SELECTOR:
            BrushCaption(gui, window, x, y);
            return true;
        case PANEL_GAME_CONTROLS:
            PictureOfControls(gui, 535, 1024, 0, 0.685f, x + 8, y + 27);
            return true;
        case PANEL_MOTD:
            PictureOfControls(gui, 0, 535, 4, 0.684f, x + 11, y + 25);
            return true;
        case PANEL_AUDIO_SETTINGS:
            // The channel count is read on each draw, so the caption follows a change of the
            // output.
            Centred(gui->m_fonts[GUI_FONT_VERDANA_7_BOLD], x + 130, y + 47, SpeakerSetUp(g_audio.m_outputChannels),
                    kBlack, kWhite);
            return true;
        case PANEL_CITY_BROWSER:
            CityBrowser(gui, window, x, y);
            return true;
        case PANEL_COMMERCIAL_THEATRE: {
            float width = 0.0f, height = 0.0f;
            // The window is resized on each draw and so follows the video. The border is 16 pixels
            // wide and 38 high in total: a 640 x 480 video gets a window of 656 x 518.
            TheatreWindowSize(g_videoTexture.m_videoWidth, g_videoTexture.m_videoHeight, &width, &height);
            gui->m_windows[window].width = width;
            gui->m_windows[window].height = height;
            // The frames arrive bottom row first: drawn mirrored, up from the video's bottom line.
            gfx::Texture* picture = g_videoTexture.m_texture
                                        ? g_videoTexture.m_texture
                                        : gui->m_textures[GUI_TEXTURE_COMMERCIAL_PLACEHOLDER].GetFlat();
            // The negative scale draws upwards, so y must name the bottom line: for a height of
            // 240 that is y + 267, leaving 11 pixels of the 278 pixel window below it.
            GuiDrawSprite(picture, nullptr, 1.0f, -1.0f, x + 8, y + 27 + g_videoTexture.m_videoHeight, kWhite);
            return true;
        }
        default:
            return false;
    }
}
