#include "render/particles.h"

#include "base/log.h"

namespace {

void WaitingOnce(bool* told, const char* what) {
    if (*told) return;
    *told = true;
    WriteLog("CGameEngine::[%s: not yet]", what);
}

}  // namespace

void EmitParticle(const ParticleSpec&) {
    static bool told = false;
    WaitingOnce(&told, "Particle ring (EmitParticle)");
}

void ResetParticles() {
    static bool told = false;
    WaitingOnce(&told, "Particle ring (ResetParticles)");
}

void CImposterSystem::Reset() {
    static bool told = false;
    WaitingOnce(&told, "Imposters (CImposterSystem::Reset)");
}
