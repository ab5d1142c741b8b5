#pragma once
// Test support of the real-rendering tests of shaders: the OpenGL ES device on a platform context
// of the software driver, drawing the unit square over the whole colour and depth target.
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

class GLESSquareDrawing
{
public:
    // The device on the context at the selected rendering interface (2 OpenGL ES 2.0, 3 OpenGL ES
    // 3), its target, the square and its declaration, and a frame begun; false when the device
    // cannot be made.
    bool Start(glestest::PlatformContext& context, int32_t renderingAPI = 3)
    {
        GetGfxDevicePlatform() = {};
        if (!context.IsValid())
            return false;
        context.Install(GetGfxDevicePlatform());
        s_RenderingAPI = renderingAPI;
        GetGfxDevicePlatform().selectedRenderingAPI = [] { return s_RenderingAPI; };
        RegisterGfxDeviceGLES();
        if (!InitializeGfxDevice(0))
            return false;
        m_Target = std::make_unique<glesdrawtest::DrawTarget>(Device());
        Device().SetProjectionMatrix(Matrix4x4f::identity);
        Device().SetViewMatrix(Matrix4x4f::identity);
        // The unit square scaled and moved over the whole target.
        Matrix4x4f world = Matrix4x4f::identity;
        world.Get(0, 0) = world.Get(1, 1) = 2.0f;
        world.SetPosition(Vector3f(-1.0f, -1.0f, 0.0f));
        Device().SetWorldMatrix(world);
        m_Square = std::make_unique<glesdrawtest::TestVertexBuffer>(Device(), kUnitSquare);
        m_Declaration = Device().GetVertexDeclaration(glesdrawtest::PositionLayout());
        Device().BeginFrame();
        return true;
    }
    // Ends the frame and frees the target and the square; the device stays for what still holds
    // its programs.
    void Stop()
    {
        if (IsGfxDevice())
            Device().EndFrame();
        m_Square.reset();
        m_Target.reset();
    }
    static void DestroyDevice()
    {
        DestroyGfxDevice();
        GetGfxDevicePlatform() = {};
    }

    GfxDeviceGLES& Device() { return static_cast<GfxDeviceGLES&>(GetGfxDevice()); }
    // Opaque blue and the depth.
    void Clear(float depth)
    {
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        Device().Clear(kGfxClearAll, blue, depth, 0);
    }
    void Draw(const ChannelAssignments& channels)
    {
        const VertexStream stream{m_Square->buffer, 3 * sizeof(float)};
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangleStrip;
        range.vertexCount = 4;
        Device().DrawBuffers(nullptr, &stream, 1, &range, 1, m_Declaration, channels);
    }
    static glestest::Pixel Centre()
    {
        return glestest::ReadPixel(glesdrawtest::kTargetSize / 2, glesdrawtest::kTargetSize / 2);
    }

private:
    // A triangle strip, wound clockwise (the device's front faces).
    static inline const std::vector<float> kUnitSquare = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};
    // What the platform's selection seam answers (a plain function pointer keeps no state).
    static inline int32_t s_RenderingAPI = 3;

    std::unique_ptr<glesdrawtest::DrawTarget> m_Target;
    std::unique_ptr<glesdrawtest::TestVertexBuffer> m_Square;
    VertexDeclaration* m_Declaration = nullptr;
};
