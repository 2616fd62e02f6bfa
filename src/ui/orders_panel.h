// The orders panel at the screen's left edge: a grid of twelve order buttons
// that slides out under the cursor, the order waiting for its target, the area
// drag of the area orders, and the tooltips beside the cursor.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

class CGUI;

constexpr int ORDER_BUTTON_COUNT = 12;
constexpr double ORDER_SLIDE_PAUSE_MS = 1100.0;
constexpr double ORDER_CLICK_GUARD_MS = 300.0;
constexpr double ORDER_DRAG_END_MS = 700.0;

// The panel's state; alpha and scale are 0 until the panel first slides.
struct OrdersPanelState {
    int32_t alpha;
    float scale;
    float width;       // 211 sx x scale: the left edge of the game message list
    int32_t pending;   // button index waiting for its target, -1 none
    int32_t hovered;   // -1 none
    double clickTime;  // engine ms of the last click on a button
    double orderTime;  // engine ms of the last order given or area drag begun
};
extern OrdersPanelState g_ordersPanel;

struct OrderButtonText {
    const char* description;  // the button's tooltip
    const char* name;         // shown while the order waits for its target
    const char* hint;
    uint8_t area;  // 1: the order covers a dragged area
};
extern const OrderButtonText kOrderButtons[ORDER_BUTTON_COUNT];

// Once a frame from the GUI update: the slide, the hovered button and a click
// on it, and the giving of the pending order (immediately at the cursor, or
// over the area the left button drags).
void UpdateOrdersPanel(CGUI* gui);
// The panel in two passes: 0 the panel, the lit buttons and the tooltip boxes,
// 1 the tooltip texts.
void DrawOrdersPanel(CGUI* gui, uint8_t pass);
// Whether an order waits for its target or an area is being dragged (the left
// button then gives the order instead of selecting).
bool OrderWaitsForTarget();
// The panel's top edge for a scale: H / 2 - 512 sy x scale / 2.
float OrdersPanelTop(int32_t screenHeight, float scale);
// The tooltip text beside the cursor, "" when none; `colour` gets its colour.
const char* OrdersPanelTooltip(CGUI* gui, uint32_t* colour, char* buffer, int bufferSize);
// The ground corners of the area being dragged; false while none is.
bool DraggedAreaCorners(Vec3 out[4]);
