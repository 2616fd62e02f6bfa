// 2D drawing helpers on top of a device: a sprite batch (textured quads in
// screen pixels, with an optional 2D transform) and a line drawer.
#pragma once

#include <vector>

#include "platform/gfx/device.h"

namespace gfx {

enum SpriteFlags : uint32_t {
    kSpriteAlphaBlend = 0x10,
    kSpriteDontSaveState = 0x1,
};

class Sprite {
public:
    explicit Sprite(Device* device);
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    int Begin(uint32_t flags);
    // src null = the whole texture; center is the point of the source placed at
    // position (both may be null for the origin). color modulates the texture.
    int Draw(Texture* texture, const Rect* src, const Vec3* center, const Vec3* position, Color color);
    // Transform applied to each quad's corners (x, y in pixels) from here on.
    int SetTransform(const Matrix& m);
    int Flush();
    int End();
    int QueuedQuads() const { return static_cast<int>(quads_.size()); }

private:
    struct Vertex {
        float x, y, z, rhw;
        Color color;
        float u, v;
    };
    struct Quad {
        Texture* texture;
        Vertex v[4];
    };
    Device* device_;
    Matrix transform_;
    uint32_t flags_ = 0;
    bool begun_ = false;
    StateBlock* saved_ = nullptr;
    std::vector<Quad> quads_;
};

class Line {
public:
    explicit Line(Device* device) : device_(device) {}
    void SetWidth(float width) { width_ = width > 0.0f ? width : 1.0f; }
    // A strip through count points in screen pixels.
    int Draw(const Vec2* points, int count, Color color);

private:
    Device* device_;
    float width_ = 1.0f;
};

}  // namespace gfx
