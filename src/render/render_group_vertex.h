// The scene vertex of the render groups (base/scene_vertex.h), under the name the
// drawing code includes it by.
#pragma once

#include "base/scene_vertex.h"
