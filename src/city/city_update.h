// The city's step in every frame, run by the render-group update.
#pragma once

class CCity;

constexpr float CITY_SKY_RADIUS = 150.0f;
constexpr float SKY_SMOKE_DOWN = 5.0f;

// The sky and weather groups refilled around the camera, the smoke points of
// destroyed buildings puffing now and then, the terrain chunks drawn, and, in
// a frame that refills the static groups while the view is zoomed, every render
// group's texture level marked as uncached.
void UpdateCityAtCamera(CCity* city);
