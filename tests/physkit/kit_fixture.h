// Helpers shared by the physics kit tests: reference holders, a world with the
// game's settings, and capture of the kit's reports.
#pragma once

#include <string>
#include <vector>

#include "platform/physkit/body.h"
#include "platform/physkit/messages.h"
#include "platform/physkit/shape.h"
#include "platform/physkit/world.h"

namespace kit_test {

// Holds one reference to a kit object and releases it at the end of the scope.
template <typename T>
struct Held {
    T* object = nullptr;
    explicit Held(T* o = nullptr) : object(o) {}
    ~Held() {
        if (object) object->RemoveReference();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return object; }
    T* get() const { return object; }
};

struct Reports {
    std::vector<std::string> lines;
    Reports() { phys::SetMessageHandler(&Reports::Capture, this); }
    ~Reports() { phys::SetMessageHandler(nullptr, nullptr); }
    static void Capture(const char* text, void* user) { static_cast<Reports*>(user)->lines.emplace_back(text); }
    bool Contains(const std::string& part) const {
        for (const std::string& line : lines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

inline phys::WorldDesc GameWorldDesc() {
    phys::WorldDesc desc;
    desc.gravity = phys::Vec3{0.0f, -12.0f, 0.0f};
    desc.halfSize = 2048.0f;
    desc.maxSubstep = 1.0f / 60.0f;
    desc.deactivation = false;
    return desc;
}

// Adds a body under the write mark and drops the caller's reference; the world
// keeps the body alive.
inline phys::Body* AddToWorld(phys::World* world, const phys::BodyDesc& desc) {
    phys::Body* body = phys::CreateBody(desc);
    if (!body) return nullptr;
    world->MarkForWrite();
    world->AddBody(body);
    world->UnmarkForWrite();
    body->RemoveReference();
    return body;
}

inline phys::Body* AddBox(phys::World* world, phys::Shape* box, const phys::Vec3& at, float mass) {
    phys::BodyDesc desc;
    desc.shape = box;
    desc.motion = mass > 0.0f ? phys::MotionType::BoxInertia : phys::MotionType::Fixed;
    desc.mass = mass;
    desc.position = at;
    desc.restitution = 0.0f;
    return AddToWorld(world, desc);
}

}  // namespace kit_test
