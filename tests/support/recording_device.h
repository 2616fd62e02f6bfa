// A recording device of a chosen size made the engine's device for one test;
// fixtures that draw through the game's code hold one of these.
#pragma once

#include "devices/graphics_device.h"
#include "platform/gfx/device.h"
#include "platform/gfx/recording_device.h"

struct RecordingEngineDevice {
    gfx::Driver* driver = nullptr;
    gfx::Device* device = nullptr;

    // Makes the device with fresh recording settings; true when it was made.
    bool Create(int width, int height) {
        gfx::ResetRecordingSettings();
        driver = gfx::CreateRecordingDriver();
        gfx::PresentParams p{};
        p.backBufferWidth = width;
        p.backBufferHeight = height;
        if (driver->CreateDevice(0, gfx::DeviceKind::Hardware, gfx::VertexProcessing::Hardware, &p, &device) !=
            gfx::kOk)
            return false;
        g_direct3d.m_device = device;
        return true;
    }

    void Release() {
        if (g_direct3d.m_device == device) g_direct3d.m_device = nullptr;
        if (device) device->Release();
        if (driver) driver->Release();
        device = nullptr;
        driver = nullptr;
    }
};
