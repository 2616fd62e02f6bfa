// The order labels: over each of the player's gangsters that carries out an
// order, the order's name (and its icon on a box of the gang's colour); and,
// online, the ordered gangsters' orders and paths as the client knows them.
#pragma once

#include <cstdint>

class CGUI;

constexpr double MIRRORED_ORDER_SETTLE_MS = 2000.0;
constexpr float MIRRORED_PATH_REACH = 3.0f;

// The labels of the player's gang's members; with a gangster steered only its
// own. Nothing while a menu holds the world.
void RenderMoveHereMarker(CGUI* gui, uint8_t textOnly);
// Online, once a frame: the server moves the gangsters, so their path node
// advances past the points they have reached, and an order ends (path and
// label cleared) once the gangster has stood idle 2 s after it was given.
void UpdateMirroredOrders();
