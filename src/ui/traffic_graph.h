// The traffic graph at the right edge of the HUD: one column per recent client
// frame, one segment per message id, coloured by id.
#pragma once

#include <cstdint>

struct TrafficHistory;

// The colour of a message id's segments (ARGB).
uint32_t TrafficIdColour(int32_t id);
// Draws the history's columns for a screen `width` pixels wide, first segment at y 70,
// through `drawRect` (x, y, width, height, ARGB). Returns the segments drawn.
int32_t DrawTrafficColumns(const TrafficHistory& history, int32_t width,
                           void (*drawRect)(float, float, float, float, uint32_t));
// The HUD's graph: drawn while gv_netgraph is not 0 and the client is connected.
void DrawTrafficGraph();
