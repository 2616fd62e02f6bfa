// Reads back what a render group's vertex buffer holds, through the device's
// CPU copy (the recording device keeps one).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "game/game_engine.h"
#include "render/render_group.h"

inline std::vector<RenderGroupVertex> RenderGroupContents(int index) {
    RenderGroup& group = g_engine.m_renderGroups[index];
    void* data = nullptr;
    EXPECT_EQ(group.vertexBuffers[0]->Lock(0, 0, &data, 0), gfx::kOk);
    const auto* v = static_cast<const RenderGroupVertex*>(data);
    std::vector<RenderGroupVertex> out(v, v + group.vertexCount);
    group.vertexBuffers[0]->Unlock();
    return out;
}
