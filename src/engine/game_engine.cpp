#include "engine/game_engine.h"

#include <new>

#include "engine/log.h"

CGameEngine g_engine;

CGameEngine::CGameEngine() {
    m_state = ENGINE_STATE_INITIAL;
    m_pTimer = new (std::nothrow) Win32Timer();
    m_logging = 0;
}

CGameEngine::~CGameEngine() {
    delete m_pTimer;
    m_pTimer = nullptr;
    WriteLog("CGameEngine::['BrontaxOnline.exe' stopped]");
}

void CGameEngine::SetEngineState(int32_t state) {
    m_state = state;
    WriteLog("CGameEngine::[Engine state changed to '%d']", state);
}
