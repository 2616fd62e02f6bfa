// Screen-space marks over the gang game's world: health bars over selected
// gangsters and the gangs' headquarters markers, the markers of business sites
// with their distance, gangster markers and speech bubbles. Each pass runs
// twice: pass 0 draws sprites, pass 1 texts.
#pragma once

#include <cstdint>

#include "render/texture_slot.h"

class CGUI;
struct CActor;

constexpr int BUSINESS_SITE_LIMIT = 25;
constexpr int GANG_SYMBOL_COUNT = 8;
constexpr uint8_t SITE_BUSINESS_NONE = 100;
constexpr uint8_t SITE_BUSINESS_HEADQUARTERS = 4;

// Textures of the passes, loaded with the GUI.
enum UnitLabelTexture {
    LABEL_TEXTURE_ATLAS,          // the marker frame at (35, 405)-(147, 440)
    LABEL_TEXTURE_GANGSTER,       // the gangster marker
    LABEL_TEXTURE_SPEECH_BUBBLE,  // 256 x 256
    LABEL_TEXTURE_NEUTRAL_SITE,   // 128 x 128
    LABEL_TEXTURE_SYMBOL_FIRST,   // the gang symbols, 128 x 128
    LABEL_TEXTURE_COUNT = LABEL_TEXTURE_SYMBOL_FIRST + GANG_SYMBOL_COUNT
};
extern CTextureSlot unitLabelTextures[LABEL_TEXTURE_COUNT];
void LoadUnitLabelTextures();
void ReleaseUnitLabelTextures();

// The business sites the territory messages list (tile positions).
struct BusinessSiteList {
    int32_t count;
    float tile[BUSINESS_SITE_LIMIT][2];
};
extern BusinessSiteList businessSites;
// The site under the cursor in the last distance-marker pass, -1 when none.
extern int32_t hoveredSite;

// The gang of a gangster: its own, else its gang-member record's; -1 for neither.
int32_t ActorGang(const CActor& actor);

// A gang symbol number that arrives from elsewhere picks a texture only inside
// the table; any other number shows symbol 0.
int32_t GangSymbolTexture(int32_t symbol);

// Size and alpha of a site marker: 16 px and alpha 150, 90 beyond 300 units;
// 32 px and 220 while the cursor lies within 8 pixels of its centre.
struct SiteMarkerLook {
    int32_t size;
    int32_t alpha;
    bool hovered;
};
SiteMarkerLook SiteMarker(float distance, float sx, float sy, int32_t cursorX, int32_t cursorY);

// The speech bubble's scale at camera distance r: 0.6 within 25, then shrinking
// to 0.02 at 100; 0 (none) at 100 or more.
float SpeechBubbleScale(float r);

void DrawUnitMarkers(CGUI* gui, uint8_t pass);
void DrawDistanceMarkers(CGUI* gui, uint8_t pass);
void DrawUnitLabels(CGUI* gui, uint8_t pass);
