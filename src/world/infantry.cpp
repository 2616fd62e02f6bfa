#include "world/infantry.h"

#include "world/waiting_part.h"

void UpdateInfantry() {
    static bool told = false;
    LogWaitingOnce(&told, "Infantry update (UpdateInfantry)");
}
