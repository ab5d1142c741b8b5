#pragma once
// The fixture of the tests that run the OpenGL ES device on the shell's contexts: the recording
// shell hands out real contexts (Mesa's software rasteriser, surfaceless), the player's context
// glue is installed as at start-up, and the device is the process's main device. The screen
// manager exists so that the surface entries can report sizes to it.
#include <gtest/gtest.h>

#include "Host/EAGL/EAGLTestEnvironment.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/GLES/ContextGLES.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Testing/FakeShell/FakeShell.h"

class ShellContextTest : public EAGLTestEnvironment
{
protected:
    void SetUp() override
    {
        FakeShell::Get().Reset();
        ASSERT_TRUE(FakeShell::Get().ProvideGLESContexts(kEAGLRenderingAPIOpenGLES3));
        GetGfxDevicePlatform() = {};
        GetGfxDevicePlatform().selectedRenderingAPI = &KolviSelectedRenderingAPI;
        InstallContextGLES();
        CreateScreenManager();
        ASSERT_TRUE(InitializeGfxDevice(0));
        m_Device = GetGfxDeviceGLES();
        ASSERT_NE(m_Device, nullptr);
    }

    void TearDown() override
    {
        DestroyGfxDevice();
        DestroyScreenManager();
        GetGfxDevicePlatform() = {};
        FakeShell::Get().Reset();
        EAGLTestEnvironment::TearDown();
    }

    GfxDeviceGLES& Device() { return *m_Device; }

private:
    GfxDeviceGLES* m_Device = nullptr;
};
