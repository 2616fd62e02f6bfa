/*
 * Looks up a gang's colour, writing opaque white first so the early return leaves valid output.
 */
#include "net/gang_colours.h"

const float (*NetGangColourTable)[4] = nullptr;

void NetGangColour(int gang, float out[4]) {
    for (int k = 0; k < 4; ++k) out[k] = 1.0f;
    if (!NetGangColourTable || gang < 0 || gang >= NET_GANG_COLOUR_COUNT) return;
    for (int k = 0; k < 4; ++k) out[k] = NetGangColourTable[gang][k];
}
