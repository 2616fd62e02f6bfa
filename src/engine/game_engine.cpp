/*
 * Defines the global engine object: its constructor makes the timer and fills the gang colour
 * table, and its destructor runs EngineShutdown.
 */
#include "engine/game_engine.h"

#include <new>

#include "engine/engine_startup.h"
#include "engine/log.h"

float GangColourTable[GANG_COLOUR_COUNT][4] = {};

CGameEngine g_engine;

CGameEngine::CGameEngine() {
    m_state = ENGINE_STATE_INITIAL;
    // Null when memory runs out; EngineStartup and EnterGame test for that.
    m_pTimer = new (std::nothrow) Win32Timer();
    static const int colours[GANG_COLOUR_COUNT][4] = {
        {0, 75, 60, 255}, {115, 0, 0, 255}, {0, 0, 0, 255},       {0, 0, 0, 255},
        {0, 0, 0, 250},   {0, 0, 0, 255},   {255, 255, 255, 255},
    };
    for (int gang = 0; gang < GANG_COLOUR_COUNT; ++gang) {
        for (int component = 0; component < 4; ++component) {
            // Scales 0 to 255 down to 0 to 1: 75 becomes about 0.294.
            GangColourTable[gang][component] = static_cast<float>(colours[gang][component]) / 255.0f;
        }
    }
    m_logging = 0;
}

CGameEngine::~CGameEngine() { EngineShutdown(this); }

void CGameEngine::SetEngineState(int32_t state) {
    m_state = state;
    WriteLog("CGameEngine::[Engine state changed to '%d']", state);
}
