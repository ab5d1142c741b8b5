#pragma once
// The fixture of the full-screen draw and command buffer tests on the OpenGL ES device (Mesa's
// software rasteriser): the content writer's built-in shaders loaded, the temporary pool over real
// render textures, and a current camera of the draw target's size.
#include <gtest/gtest.h>

#include <functional>

#include "Content/BuiltinResourcesTestSupport.h"
#include "Content/BuiltinShaderSet.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Camera/PooledRenderTextures.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/Meshes/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Managers/ManagerFilesTestSupport.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/GLESSquareDrawing.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Testing/LogCapture.h"

namespace fullscreentest
{
using glestest::Pixel;
constexpr int32_t kSize = glesdrawtest::kTargetSize;
const Pixel kBlue = {0, 0, 255, 255};
const Pixel kRed = {255, 0, 0, 255};
const Pixel kGreen = {0, 255, 0, 255};

inline void RegisterFullScreenDrawClasses(ClassRegistry& registry)
{
    RegisterLoadingClasses(registry);
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterCameraClasses(registry);
    RegisterRendererClasses(registry);
}

// A back buffer as the shell hands one over: a framebuffer over an RGBA8 colour and a 24-bit
// depth renderbuffer of the size, the device's back buffer while the object lives. The test
// context has none of its own.
class ShellBackBuffer
{
public:
    ShellBackBuffer(GfxDeviceGLES& device, int32_t width, int32_t height) : m_Device(device), m_Shell(width, height)
    {
        glGenRenderbuffers(1, &m_DepthRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_DepthRenderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_DepthRenderbuffer);
        // The device tracks the bindings it made; the shell's went round it.
        device.InvalidateState();
        m_Color = device.WrapSurface(nullptr, true, 0, m_Shell.renderbuffer, GL_RGBA8, {width, height, 1});
        m_Depth = device.WrapSurface(nullptr, false, 0, m_DepthRenderbuffer, GL_DEPTH_COMPONENT24, {width, height, 1});
        device.RegisterSurfaceFramebuffer(m_Color, m_Depth, m_Shell.framebuffer);
        m_Installed = device.SetBackBufferSurfaces(m_Color, m_Depth);
    }
    ~ShellBackBuffer()
    {
        m_Device.DeallocRenderSurface(m_Color);
        m_Device.DeallocRenderSurface(m_Depth);
        glDeleteRenderbuffers(1, &m_DepthRenderbuffer);
    }
    ShellBackBuffer(const ShellBackBuffer&) = delete;
    ShellBackBuffer& operator=(const ShellBackBuffer&) = delete;

    bool IsInstalled() const { return m_Installed; }

private:
    GfxDeviceGLES& m_Device;
    glestest::ShellFramebuffer m_Shell;
    GLuint m_DepthRenderbuffer = 0;
    RenderSurfaceBase* m_Color = nullptr;
    RenderSurfaceBase* m_Depth = nullptr;
    bool m_Installed = false;
};

// The OpenGL ES device on its own context with the content writer's built-in shaders loaded and
// the global pass context made.
class BuiltinShadersGLESTest : public glestest::PlatformContextSuite<ManagerFilesTest>
{
protected:
    // The registration may add classes to those of the full-screen draws.
    explicit BuiltinShadersGLESTest(ObjectModelEnvironment::ExtraRegistration registration = &RegisterFullScreenDrawClasses)
        : PlatformContextSuite(registration)
    {
    }

    void SetUp() override
    {
        ManagerFilesTest::SetUp();
        RunInitCallbacks();
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        InstallGenericDynamicVBOFactory();
        ASSERT_TRUE(m_Drawing.Start(*s_Context, m_RenderingAPI));
        PlayerDataDescription description;
        ASSERT_EQ(AddBuiltinShaderSet(description), "");
        if (m_EditPlayerData)
            m_EditPlayerData(description);
        ASSERT_EQ(LoadPlayerDataWithBuiltinResources(description, m_Root + "/Data/", m_ManagerSlots), "");
    }
    void TearDown() override
    {
        GetCameraManager().SetCurrentCamera(nullptr);
        m_Drawing.Stop();
        ManagerFilesTest::TearDown();
        DestroyBuiltinResources();
        GLESSquareDrawing::DestroyDevice();
        SetDynamicVBOFactory(nullptr);
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        RunCleanupCallbacks();
    }
    GfxDeviceGLES& Device() { return m_Drawing.Device(); }

    GLESSquareDrawing m_Drawing;
    // Set before SetUp: changes the player data (the built-in shaders added) before it loads.
    std::function<void(PlayerDataDescription&)> m_EditPlayerData;
    // Set before SetUp: the global managers loaded, by slot bit.
    uint32_t m_ManagerSlots = 1u << kScriptMapperSlot;
    // Set before SetUp: the device's rendering interface (2 runs the device at OpenGL ES 2.0's
    // level; Mesa's context underneath stays the same).
    int32_t m_RenderingAPI = 3;
};

// Besides: the temporary pool over real render textures and a current camera of the target's size.
class FullScreenDrawGLESTest : public BuiltinShadersGLESTest
{
protected:
    using BuiltinShadersGLESTest::BuiltinShadersGLESTest;
    void SetUp() override
    {
        BuiltinShadersGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
        GetCameraManager().SetDisplaySize(Vector2f(float(kSize), float(kSize)));
        m_Camera = CreateObject<Camera>(kMemBaseObject);
        m_Camera->Reset();
        GetCameraManager().SetCurrentCamera(m_Camera);
        m_Log.Clear();
    }
    void TearDown() override
    {
        GetCameraManager().SetCurrentCamera(nullptr);
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        {
            pool->DestroyAll();
            DestroyTemporaryRenderTexturePool();
        }
        BuiltinShadersGLESTest::TearDown();
    }
    static PassApplyContext& Context() { return *GetGlobalPassApplyContext(); }

    RenderTexture& NewRenderTexture(int32_t width, int32_t height, int32_t depthFormat = RenderTexture::kDepthFormat24)
    {
        RenderTexture& texture = *CreateObject<RenderTexture>(kMemBaseObject);
        texture.Reset();
        texture.SetWidth(width);
        texture.SetHeight(height);
        texture.SetDepthFormat(depthFormat);
        texture.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(texture.Create());
        return texture;
    }
    // Clears the whole of the texture to the colour.
    void Fill(RenderTexture& texture, const float color[4])
    {
        RenderTexture::SetActive(&texture);
        Device().SetViewport(GfxRect{0, 0, texture.GetWidth(), texture.GetHeight()});
        ClearRenderTarget(kGfxClearAll, color, 1.0f, 0);
    }
    // The texel of the texture, read back through the device with it active.
    Pixel At(RenderTexture& texture, int32_t x, int32_t y)
    {
        RenderTexture::SetActive(&texture);
        Pixel pixel = {};
        EXPECT_TRUE(Device().CaptureScreenshot(x, y, 1, 1, pixel.data()));
        return pixel;
    }
    // A material of the copy shader with a second pass, which draws like the first.
    Material& NewTwoPassMaterial()
    {
        Shader* shader = GetScriptMapper()->FindShader("Hidden/BlitCopy");
        EXPECT_NE(shader, nullptr);
        ShaderLang::SubShader& subShader = *shader->GetRuntimeShader()->GetActiveSubShader();
        ShaderLang::Pass& extra = subShader.GetPass(0);
        extra.AddRef();
        subShader.AddPass(&extra);
        Material& material = *Material::CreateMaterial(shader, 61);
        material.SetName("TwoPasses");
        return material;
    }

    LogCapture m_Log;
    Camera* m_Camera = nullptr;
};
} // namespace fullscreentest
