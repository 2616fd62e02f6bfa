// A clip rectangle for the GUI's drawing: the device's viewport narrowed to the
// rectangle while the object lives, then restored.
#pragma once

#include "platform/gfx/device.h"
#include "ui/gui_host.h"

class GuiClip {
public:
    GuiClip(float x, float y, float w, float h) : m_device(GuiDevice()) {
        if (!m_device) return;
        m_device->GetViewport(&m_saved);
        gfx::Viewport clip = m_saved;
        clip.x = x < 0 ? 0 : int(x);
        clip.y = y < 0 ? 0 : int(y);
        clip.width = w < 0 ? 0 : int(w);
        clip.height = h < 0 ? 0 : int(h);
        clip.minZ = 0.0f;
        clip.maxZ = 1.0f;
        m_device->SetViewport(clip);
    }
    ~GuiClip() {
        if (m_device) m_device->SetViewport(m_saved);
    }
    GuiClip(const GuiClip&) = delete;
    GuiClip& operator=(const GuiClip&) = delete;

private:
    gfx::Device* m_device;
    gfx::Viewport m_saved{};
};
