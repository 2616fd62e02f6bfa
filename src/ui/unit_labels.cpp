/*
 * Projects world positions of gangsters, headquarters and business sites to the screen and draws
 * marks there through the GUI's sprite, rectangle and text calls. The three Draw functions take a
 * pass number and expect the textures loaded beforehand; pass 0 gives the sprites and bars, pass 1
 * the texts. They read the actors, gangs and tiles of g_world, and the first also writes each
 * projected actor's screen position back during pass 0. The site pass walks businessSites and
 * leaves its result for the cursor in hoveredSite. While no actor is controlled, marks that would
 * fall on the HUD's fixed panels are dropped.
 */
#include "ui/unit_labels.h"

#include <cmath>
#include <cstdio>

#include "base/package.h"
#include "city/city.h"
#include "render/texture_font.h"
#include "ui/gui.h"
#include "ui/gui_host.h"
#include "ui/gui_text.h"
#include "ui/hud.h"
#include "ui/side_panels.h"
#include "world/actor.h"
#include "world/game_world.h"
#include "world/gang.h"

CTextureSlot unitLabelTextures[LABEL_TEXTURE_COUNT];
BusinessSiteList businessSites{};
int32_t hoveredSite = -1;

namespace {

constexpr int32_t kActorDead = 3;
constexpr float kMarkerHeight = 1.4f;
// A minimum, not a maximum: the bar is skipped while the camera is nearer than this.
constexpr float kHealthBarRange = 5.0f;
// A rival's marker needs at least this value in the visibility map, whose cells are bytes.
constexpr int32_t kEnemyVisibility = 128;
// The frame is 112 x 35 pixels in the atlas, which is why sizes are divided by 112 and 35 where it
// is drawn.
const gfx::Rect kMarkerFrame{35, 405, 147, 440};

gfx::Texture* Texture(int member) { return unitLabelTextures[member].GetFlat(); }

// Where no gangster is steered, marks stay off the HUD's fixed panels.
bool PanelAllows(float sx, float sy) { return ControlledActor != nullptr || IsOutsideHUDPanels(sx, sy); }

// On false sx and sy stay as they were, so callers must test the result before using them.
bool ProjectInFront(const float p[3], float* sx, float* sy) {
    if (!HudInFront(p)) return false;
    HudProject(p, sx, sy);
    return true;
}

// Gang colours are fractions from 0 to 1 and are cut, not rounded, to bytes: 0.5 becomes 127.
uint32_t GangColour(const CGang& gang, int32_t alpha) {
    return GuiArgb(alpha, int32_t(gang.colour[0] * 255.0f), int32_t(gang.colour[1] * 255.0f),
                   int32_t(gang.colour[2] * 255.0f));
}

// The camera vector is added, so this is a distance only while GuiCameraPosition returns negated
// world coordinates: a camera value of (-10, 0, 0) lies at distance 0 from the point (10, 0, 0).
float CameraDistance(const float p[3]) {
    const float* camera = GuiCameraPosition();
    const float dx = p[0] + camera[0], dy = p[1] + camera[1], dz = p[2] + camera[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Tiles are 8 units wide and the grid is centred on the world's origin. With a CitySize of 100,
// tile 53 gives (53 - 50) * 8 = 24. Fractions of a tile are dropped first.
void SitePoint(float tx, float ty, float out[3]) {
    const int32_t half = CitySize / 2;
    out[0] = float((int32_t(tx) - half) * 8);
    out[1] = 0.0f;
    out[2] = float((int32_t(ty) - half) * 8);
}

// Positions off the map count as 0, which is below kEnemyVisibility, so a rival standing there
// gets no marker. The map is indexed with x as the major axis.
uint8_t TileVisibility(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= CitySize || y >= CitySize) return 0;
    return g_world.m_city.visibilityMap[x * CitySize + y];
}

}  // namespace

void LoadUnitLabelTextures() {
    // The order must match the enum's first four entries, since the slot number picks the name.
    // Slots from 4 on take numbered symbol files: slot 6 loads GangSymbol2.tga.
    static const char* const kNames[LABEL_TEXTURE_SYMBOL_FIRST] = {"HUD_Atlas.tga", "GangsterMarker.tga",
                                                                   "SpeechBubble.tga", "NeutralSite.tga"};
    char path[96];
    for (int i = 0; i < LABEL_TEXTURE_COUNT; ++i) {
        if (i < LABEL_TEXTURE_SYMBOL_FIRST)
            std::snprintf(path, sizeof(path), "data\\textures\\gui\\%s", kNames[i]);
        else
            std::snprintf(path, sizeof(path), "data\\textures\\gui\\GangSymbol%d.tga", i - LABEL_TEXTURE_SYMBOL_FIRST);
        CPackage::LoadTexture(path, GuiPackage(), &unitLabelTextures[i], 1, TEXTURE_COLOUR_KEY_MAGENTA);
    }
}

void ReleaseUnitLabelTextures() {
    for (CTextureSlot& slot : unitLabelTextures) slot.Clear();
}

int32_t ActorGang(const CActor& actor) {
    if (actor.m_iGang >= 0 && actor.m_iGang < WORLD_GANG_COUNT) return actor.m_iGang;
    // A null member record ends the loop before its first round, which leads to -1.
    for (int32_t g = 0; actor.m_pGangMember && g < WORLD_GANG_COUNT; ++g) {
        const CGang& gang = g_world.m_gangs[g];
        // The member arrays lie inside the gangs, so the gang is the one whose array contains the
        // pointer; the end is exclusive.
        if (actor.m_pGangMember >= gang.members && actor.m_pGangMember < gang.members + GANG_MEMBER_COUNT) return g;
    }
    return -1;
}

// The result is a valid index into unitLabelTextures for whatever number comes in: 3 gives slot 7,
// while 8 or -1 gives slot 4.
int32_t GangSymbolTexture(int32_t symbol) {
    if (symbol < 0 || symbol >= GANG_SYMBOL_COUNT) symbol = 0;
    return LABEL_TEXTURE_SYMBOL_FIRST + symbol;
}

SiteMarkerLook SiteMarker(float distance, float sx, float sy, int32_t cursorX, int32_t cursorY) {
    // The distance is cut to a whole number first, so 300.9 still gets alpha 150 and 301 is the
    // first to get 90.
    SiteMarkerLook look{16, int32_t(distance) > 300 ? 90 : 150, false};
    // The hit area is a square with both edges included, and it keeps its size when the marker
    // grows to 32 pixels. Hovering overrides the distance's alpha.
    if (float(cursorX) >= sx - 8 && float(cursorX) <= sx + 8 && float(cursorY) >= sy - 8 && float(cursorY) <= sy + 8)
        look = {32, 220, true};
    return look;
}

float SpeechBubbleScale(float r) {
    if (r >= 100.0f) return 0.0f;
    if (r < 25.0f) return 0.6000000238418579f;
    // At r = 50 this gives 0.15. The step at 25 is abrupt, from 0.6 to 0.225, and the floor of
    // 0.02 takes over from about r = 93.
    float k = (100.0f - r) / 100.0f * 0.3f;
    if (k < 0.02f) k = 0.02f;
    if (k > 0.6f) k = 0.6f;
    return k;
}

void DrawUnitMarkers(CGUI* gui, uint8_t pass) {
    // With a reference of 0 the faint pixels of the marks are not cut away by the alpha test; the
    // end of the function sets 136 for what is drawn next.
    if (gfx::Device* device = GuiDevice()) device->SetRenderState(gfx::RenderState::AlphaRef, 0);
    gui->m_overlayLineCount = 0;
    if (pass == 0) {
        for (CActor& actor : g_world.m_actors) {
            if (!actor.m_bInUse || actor.m_iState == kActorDead || !HudInFront(actor.m_vPosition)) continue;
            const float above[3] = {actor.m_vPosition[0], actor.m_vPosition[1] + kMarkerHeight, actor.m_vPosition[2]};
            float sx = 0, sy = 0;
            HudProject(above, &sx, &sy);
            // Stored before the health bar's conditions are tested, so actors without a bar get a
            // screen position too. Actors skipped above keep their old one.
            actor.m_vScreenPos[0] = sx;
            actor.m_vScreenPos[1] = sy;
            actor.m_vScreenPos[2] = HudScreenPoint[2];
            if (actor.m_fCameraDistance < kHealthBarRange || !actor.m_bSelected || !PanelAllows(sx, sy)) continue;
            // A dark 17 x 3 frame leaves a line of 15 pixels inside, filled in proportion to a
            // health of 100: health 40 draws 6 pixels.
            GuiDrawRect(sx - 8, sy - 16, 17, 3, 0xBE000000u);
            GuiDrawRect(sx - 7, sy - 15, 15.0f * float(actor.m_iHealth) / 100.0f, 1, 0xFF00FF00u);
        }
        for (const CGang& gang : g_world.m_gangs) {
            if (!gang.active) continue;
            float p[3], sx = 0, sy = 0;
            SitePoint(gang.hqX, gang.hqY, p);
            if (!ProjectInFront(p, &sx, &sy) || !PanelAllows(sx, sy)) continue;
            const uint32_t colour = GangColour(gang, 200);
            // The two scales turn the 112 x 35 frame into a square of 38 pixels, and the offset of
            // 19 centres it on the headquarters.
            GuiDrawSprite(Texture(LABEL_TEXTURE_ATLAS), &kMarkerFrame, 0.339286f, 1.085714f, sx - 19, sy - 19, colour);
            // Offline the server sends no symbol numbers: every gang shows symbol 0.
            GuiDrawSprite(Texture(GangSymbolTexture(0)), nullptr, 0.25f, 0.25f, sx - 15, sy - 16, colour);
        }
    }
    if (gfx::Device* device = GuiDevice()) device->SetRenderState(gfx::RenderState::AlphaRef, 136);
}

void DrawDistanceMarkers(CGUI* gui, uint8_t pass) {
    int32_t cursorX = 0, cursorY = 0;
    GuiCursor(&cursorX, &cursorY);
    // Reset in both passes and found again by the loop, so it is current after either one.
    hoveredSite = -1;
    // The count is limited to the array's size; a negative count simply draws nothing.
    const int32_t count = businessSites.count < BUSINESS_SITE_LIMIT ? businessSites.count : BUSINESS_SITE_LIMIT;
    for (int32_t i = 0; i < count; ++i) {
        const MapTile* tile =
            GetTile(&g_world.m_city, int32_t(businessSites.tile[i][0]), int32_t(businessSites.tile[i][1]));
        if (!tile || tile->businessKind == SITE_BUSINESS_NONE) continue;
        float p[3], sx = 0, sy = 0;
        SitePoint(businessSites.tile[i][0], businessSites.tile[i][1], p);
        const float distance = CameraDistance(p);
        HudProject(p, &sx, &sy);
        const SiteMarkerLook look = SiteMarker(distance, sx, sy, cursorX, cursorY);
        // Set before the filters below, so a headquarters site can be hovered though it gets no
        // marker here. Where hit areas overlap, the later site in the list wins.
        if (look.hovered) hoveredSite = i;
        if (gfx::Device* device = GuiDevice()) device->SetRenderState(gfx::RenderState::AlphaRef, 0);
        if (tile->businessKind == SITE_BUSINESS_HEADQUARTERS || !HudInFront(p) || !PanelAllows(sx, sy)) continue;
        const float size = float(look.size), half = size / 2.0f;
        if (pass == 0) {
            GuiDrawSprite(Texture(LABEL_TEXTURE_ATLAS), &kMarkerFrame, size / 112.0f, size / 35.0f, sx - half,
                          sy - half, 0xFFFFFFFFu);
            // The tiles carry no owning gang yet: every site shows as unowned.
            GuiDrawSprite(Texture(LABEL_TEXTURE_NEUTRAL_SITE), nullptr, size / 128.0f, size / 128.0f, sx - half,
                          sy - half, 0xFFFFFFFFu);
            // The strip above the marker is a dark border one pixel larger on each side than the
            // white line inside it.
            GuiDrawRect(sx - half - 1, sy - half - 4, size + 2, 3, GuiArgb(look.alpha, 0, 0, 0));
            GuiDrawRect(sx - half, sy - half - 3, size, 1, GuiArgb(look.alpha, 255, 255, 255));
        } else {
            char text[32];
            std::snprintf(text, sizeof(text), "[ %dm ]", int32_t(distance));
            CTextureFont* font = gui->m_fonts[GUI_FONT_ARIAL_7];
            int32_t w = 0, h = 0;
            GuiTextSize(font, text, &w, &h);
            GuiDrawText(font, sx - float(w / 2) + 2, sy + half - float(h) + 10, GuiArgb(look.alpha, 0, 0, 0), text);
            GuiDrawText(font, sx - float(w / 2) + 1, sy + half - float(h) + 9, GuiArgb(look.alpha, 255, 255, 255),
                        text);
        }
    }
}

void DrawUnitLabels(CGUI* gui, uint8_t pass) {
    const int32_t playerGang = PLAYER_GANG;
    for (int32_t row = 0; row < WORLD_ACTOR_COUNT; ++row) {
        const CActor& actor = g_world.m_actors[row];
        if (!actor.m_bInUse || actor.m_iState == kActorDead) continue;
        if (!actor.m_bVisible && ControlledActor != nullptr) continue;
        if (!HudInFront(actor.m_vPosition)) continue;
        const int32_t gang = ActorGang(actor);
        if (gang < 0) continue;
        // In the player's gang only the steered gangster goes without a marker; a rival needs a
        // sufficiently visible tile.
        if (gang == playerGang ? &actor == ControlledActor
                               : TileVisibility(actor.m_iTileX, actor.m_iTileY) < kEnemyVisibility)
            continue;
        if (pass != 0) continue;
        const float above[3] = {actor.m_vPosition[0], actor.m_vPosition[1] + kMarkerHeight, actor.m_vPosition[2]};
        float sx = 0, sy = 0;
        HudProject(above, &sx, &sy);
        if (!PanelAllows(sx, sy)) continue;
        // The offsets are 8 and 16 texture pixels at scale 0.7, so they must change along with the
        // scale.
        GuiDrawSprite(Texture(LABEL_TEXTURE_GANGSTER), nullptr, 0.7f, 0.7f, sx - 5.6f, sy - 11.2f,
                      GangColour(g_world.m_gangs[gang], 220));
    }
    const double now = GuiNow();
    for (const CActor& actor : g_world.m_actors) {
        if (!actor.m_bInUse || actor.m_iState == kActorDead || !actor.m_bSpeaking || !actor.m_bVisible) continue;
        const float k = SpeechBubbleScale(actor.m_fCameraDistance);
        if (k <= 0.0f) continue;
        const float mouth[3] = {actor.m_vPosition[0], actor.m_vPosition[1] + 1.5f, actor.m_vPosition[2]};
        float sx = 0, sy = 0;
        HudProject(mouth, &sx, &sy);
        if (ControlledActor == nullptr && !IsOutsideHUDPanels(sx, sy)) continue;
        double left = actor.m_fSpeechEnd - now;
        // The time left doubles as alpha: the bubble is opaque until 255 clock units remain, then
        // fades; with 100 left its alpha is 100.
        const int32_t a = left <= 0 ? 0 : left >= 255 ? 255 : int32_t(left);
        const bool full = actor.m_fCameraDistance < 25.0f;
        if (pass == 0) {
            // The 256 pixel bubble is centred sideways, with three quarters of its height above
            // the mouth point.
            GuiDrawSprite(Texture(LABEL_TEXTURE_SPEECH_BUBBLE), nullptr, k, k, sx - 128 * k, sy - 192 * k,
                          GuiArgb(a, 255, 255, 255));
        } else if (full) {
            int32_t w = 0, h = 0;
            GuiTextSize(g_pFont, actor.m_szSpeech, &w, &h);
            // Here k is 0.6, so the text's centre lies 1 pixel right of the mouth point and 69
            // above it.
            GuiDrawText(g_pFont, float(double(sx) - 85.0 * k + 52.0 - w / 2),
                        float(double(sy) - 165.0 * k + 30.0 - h / 2), GuiArgb(a, 0, 0, 0), actor.m_szSpeech);
        } else if (k >= 0.1f) {
            // Dots stand in for the speech from distance 25 to about 66, where k falls below 0.1;
            // smaller bubbles stay empty.
            GuiDrawText(g_pFont, sx - 30 * k, sy - 175 * k, GuiArgb(a, 0, 0, 0), "...");
        }
    }
    // Tied to the text pass so that it is drawn once per frame and not twice.
    if (pass == 1) DrawCenterMessage(gui);
}
