// The numbers in the names of F5's screenshots come from a generator of their
// own, not from the world's shared one: taking a picture must not change what
// the world draws after it. The generator is seeded once, from BX_SEED when it is
// set (a scripted run names its pictures the same way each time) or from the
// clock, and never again, so the main menu's reseeding of the world's generator
// does not hand a later picture an earlier one's name. A picture that draws a
// name already taken replaces that file.
#pragma once

#include <cstdint>

// 0 .. 9998.
int32_t NextScreenshotNumber();
