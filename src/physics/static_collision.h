// The static collision of the world objects that stand still for the whole game:
// the two team bases, the environment buildings and, when tree collision is on,
// the vegetation. The city's tiles are not part of it.
#pragma once

// Adds it all to the world being created; the caller holds the write mark.
// This is the world's filler unless another is set (SetStaticCollisionFiller).
void AddWorldStaticCollision();
