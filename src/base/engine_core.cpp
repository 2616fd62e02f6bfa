#include "base/engine_core.h"

#include <new>

#include "base/log.h"

// Built before every static object without a priority and so destroyed after them:
// the engine object's destructor shuts down through these members.
CEngineCore g_engineCore __attribute__((init_priority(200)));

CEngineCore::CEngineCore() {
    m_state = ENGINE_STATE_INITIAL;
    m_pTimer = new (std::nothrow) Win32Timer();
    m_logging = 0;
}

double GetEngineTime(const CEngineCore* engine) {
    return engine && engine->m_pTimer ? engine->m_pTimer->GetTime() : 0.0;
}

void CEngineCore::SetEngineState(int32_t state) {
    m_state = state;
    WriteLog("CGameEngine::[Engine state changed to '%d']", state);
}
