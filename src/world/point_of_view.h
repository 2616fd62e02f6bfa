// Where a player looks from, the one rule the server's state messages, hits and
// vehicle step and the client's mirror checks all measure from.
#pragma once

// A player's point of view: the vehicle its gangster sits in, else that
// gangster, else its camera (the engine keeps the camera's position negated:
// the eye stands at minus the camera vector). `gangster` and `vehicle` are
// positions, null when there is none. The result is finite and inside the city
// on the ground plane (a height that is not finite becomes 0).
void PlayerPointOfView(const float* gangster, const float* vehicle, const float camera[3], float out[3]);

// A world point clamped into the city on the ground plane (not finite: the city's centre).
void ClampIntoCity(float* x, float* z);
