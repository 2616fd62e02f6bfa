// Gives the world its view of the engine: the timer, the GUI's menu hold and
// notification tables, the console, the camera and the view.
#pragma once

class CGameEngine;

void InstallWorldHost(CGameEngine* engine);
