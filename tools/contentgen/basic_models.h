// The models the game loads at start-up and the instanced-infantry model,
// built from simple shapes.
#pragma once

#include "contentgen/ms3d_model.h"

namespace content {

Ms3dModel BuildReferenceBox();
Ms3dModel BuildReferenceSphere();
Ms3dModel BuildShellCasings();
Ms3dModel BuildBird();  // three joints, wings flapping
Ms3dModel BuildCamera();
Ms3dModel BuildEnvironmentGrass();
// Groups in the order the sky fill reads them: 0 sky, 1 (unused, skipped),
// 2 storm clouds, 3 lit clouds, 4 lightning, 5 rain sheet, 6 night sky,
// 7 backdrop, 8 rotating clouds, 9 scrolling cloud sky.
Ms3dModel BuildSkydome();
Ms3dModel BuildBackgroundMesh();
Ms3dModel BuildSprite();
// The environment-object billboard: one upright quad (two triangles), one unit
// wide and high, standing on the origin.
Ms3dModel BuildParticle();
// A small soldier with seven joints and blended vertices: standing at frame 5,
// walking over frames 16 to 36 and lying dead at frame 90.
Ms3dModel BuildMarineAnimated();

}  // namespace content
