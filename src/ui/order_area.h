// The area an area order covers: dragged on the ground by the orders panel
// (ui/orders_panel.h) and read by HandleGameCommand, which sends its start
// point and half-sizes with the patrol order.
#pragma once

#include <cstdint>

constexpr float ORDER_AREA_MIN_HALF = 10.0f;
constexpr float ORDER_AREA_MAX_HALF = 200.0f;

struct OrderArea {
    uint8_t dragging;  // 1 while the left button drags it
    uint8_t made;      // 1 once an area has been dragged
    float start[2];    // world x and z where the drag began
    float half[2];     // half-sizes on x and z, 10 .. 200
};
extern OrderArea g_orderArea;
