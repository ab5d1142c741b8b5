#pragma once
// The texture tests' common fixtures: an object model with the texture classes, and textures
// named "tex" made in it, destroyed with the test; and the OpenGL ES device on the software
// driver as the main device, with everything it logs captured and the caps restored after.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

class TextureTest : public ::testing::Test
{
protected:
    Texture2D& MakeTexture(int32_t width, int32_t height, int32_t format, uint32_t flags = 0)
    {
        Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
        texture->Reset();
        texture->SetName("tex");
        EXPECT_TRUE(texture->InitTexture(width, height, format, flags));
        m_Made.push_back(texture);
        return *texture;
    }
    ~TextureTest() override
    {
        for (Texture2D* texture : m_Made)
            Object::DestroySingle(texture);
    }

    ObjectModelEnvironment m_Environment{&RegisterTextureClasses};
    std::vector<Texture2D*> m_Made;
};

class TextureDeviceTest : public ::testing::Test
{
protected:
    // Fixtures of modules above the textures register their own classes as well.
    explicit TextureDeviceTest(ObjectModelEnvironment::ExtraRegistration registerClasses = &RegisterTextureClasses)
        : m_Environment(registerClasses)
    {
    }

    void SetUp() override
    {
        GetGfxDevicePlatform() = {};
        auto* device = new GfxDeviceGLES(kGfxRendererOpenGLES3x);
        ASSERT_TRUE(device->Initialize());
        SetGfxDevice(device);
        m_SavedCaps = GetGraphicsCaps();
        m_Log.Clear();
    }
    void TearDown() override
    {
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        GetGfxDevicePlatform() = {};
        GetGraphicsCaps() = m_SavedCaps;
        Texture::SetMasterTextureLimit(0, false);
    }
    // The GL name of the texture identifier; 0 when the device made none.
    static uint32_t GLTexture(TextureID texture)
    {
        return uint32_t(reinterpret_cast<uintptr_t>(GetGfxDevice().GetNativeTexturePointer(texture)));
    }

    ObjectModelEnvironment m_Environment;
    LogCapture m_Log;
    GraphicsCaps m_SavedCaps;
};
