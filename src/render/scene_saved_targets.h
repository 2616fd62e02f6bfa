// What a pass that draws into its own target saves first and puts back however
// it ends: render target 0, the depth surface, the viewport and, when asked,
// the world, view and projection transforms.
#pragma once

#include "platform/gfx/device.h"
#include "platform/gfx/math.h"

class SavedTargets {
public:
    SavedTargets(gfx::Device* device, bool transforms) : device_(device), transforms_(transforms) {
        if (!device_) return;
        device_->GetRenderTarget(0, &target_);
        device_->GetDepthStencilSurface(&depth_);
        device_->GetViewport(&viewport_);
        if (!transforms_) return;
        device_->GetTransform(gfx::TransformKind::World, &world_);
        device_->GetTransform(gfx::TransformKind::View, &view_);
        device_->GetTransform(gfx::TransformKind::Projection, &projection_);
    }
    ~SavedTargets() {
        if (!device_) return;
        device_->SetRenderTarget(0, target_);
        device_->SetDepthStencilSurface(depth_);
        device_->SetViewport(viewport_);
        if (transforms_) {
            device_->SetTransform(gfx::TransformKind::World, world_);
            device_->SetTransform(gfx::TransformKind::View, view_);
            device_->SetTransform(gfx::TransformKind::Projection, projection_);
        }
        if (target_) target_->Release();
        if (depth_) depth_->Release();
    }
    SavedTargets(const SavedTargets&) = delete;
    SavedTargets& operator=(const SavedTargets&) = delete;

private:
    gfx::Device* device_;
    bool transforms_;
    gfx::Surface* target_ = nullptr;
    gfx::Surface* depth_ = nullptr;
    gfx::Viewport viewport_{};
    gfx::Matrix world_{}, view_{}, projection_{};
};
