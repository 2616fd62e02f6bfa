// Phantoms: boxes in the world that collide with nothing and only record which
// bodies overlap them (the wheel-collision volume of a vehicle, trigger zones).
#pragma once

#include "platform/physkit/object.h"
#include "platform/physkit/types.h"

namespace phys {

class Body;
class World;

class Phantom : public Object {
public:
    virtual World* GetWorld() const = 0;
    virtual void SetBox(const Vec3& minimum, const Vec3& maximum) = 0;
    // Bodies whose bounding boxes overlap the phantom's box, as of the last step.
    virtual int OverlappingBodyCount() const = 0;
    virtual Body* OverlappingBody(int index) const = 0;
};

Phantom* CreatePhantom(const Vec3& minimum, const Vec3& maximum);

}  // namespace phys
