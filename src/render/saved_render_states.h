// Keeps the device's transforms, viewport, vertex format and a list of render
// states on construction and puts them back on destruction, so a drawing pass
// inside another (a 3D view inside a window of the GUI) leaves the outer pass's
// states as they were.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/gfx/device.h"

class SavedRenderStates {
public:
    SavedRenderStates(gfx::Device* device, std::initializer_list<gfx::RenderState> states) : m_device(device) {
        device->GetViewport(&m_viewport);
        device->GetTransform(gfx::TransformKind::View, &m_view);
        device->GetTransform(gfx::TransformKind::Projection, &m_projection);
        device->GetTransform(gfx::TransformKind::World, &m_world);
        device->GetFvf(&m_fvf);
        for (gfx::RenderState state : states) {
            if (m_count == kMaxStates) break;
            m_states[m_count] = state;
            device->GetRenderState(state, &m_values[m_count]);
            ++m_count;
        }
    }
    ~SavedRenderStates() {
        for (int i = 0; i < m_count; ++i) m_device->SetRenderState(m_states[i], m_values[i]);
        m_device->SetFvf(m_fvf);
        m_device->SetViewport(m_viewport);
        m_device->SetTransform(gfx::TransformKind::View, m_view);
        m_device->SetTransform(gfx::TransformKind::Projection, m_projection);
        m_device->SetTransform(gfx::TransformKind::World, m_world);
    }
    SavedRenderStates(const SavedRenderStates&) = delete;
    SavedRenderStates& operator=(const SavedRenderStates&) = delete;

private:
    static constexpr int kMaxStates = 16;
    gfx::Device* m_device;
    gfx::Viewport m_viewport{};
    gfx::Matrix m_view{}, m_projection{}, m_world{};
    uint32_t m_fvf = 0;
    gfx::RenderState m_states[kMaxStates]{};
    uint32_t m_values[kMaxStates]{};
    int m_count = 0;
};
