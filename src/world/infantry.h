// The instanced infantry armies (the 6000 records live in the world object).
#pragma once

// Walks, fires and kills the infantry; run by the world tick.
void UpdateInfantry();
