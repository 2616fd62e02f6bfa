// The static collision of everything that stands still in the world: the two
// team bases, the environment buildings, the vegetation and the city's tiles.
#pragma once

// Adds it all to the world being created; the caller holds the write mark.
// This is the world's filler unless another is set (SetStaticCollisionFiller).
void AddWorldStaticCollision();
