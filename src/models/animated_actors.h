// The skinned characters' slots: reset when a scene changes.
#pragma once

// Frees every animated character slot. The skinned-character library is not part
// of this build yet: the call logs that it waits and frees nothing.
void ResetAnimatedActors();
