#pragma once
// A scene the OpenGL ES device draws directly and through the client device: clears, a display
// list called under two scissors with two colours, two materials, an upload larger than half the client's ring and
// a render texture between two frames of the back buffer, read back as bytes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

namespace clientscene
{
constexpr int32_t kBackBufferSize = 64;
constexpr int32_t kRenderTextureSize = 16;

struct Frames
{
    std::vector<uint8_t> backBuffer;
    std::vector<uint8_t> renderTexture;
};

inline std::vector<uint8_t> Read(GfxDevice& device, int32_t size)
{
    std::vector<uint8_t> bytes(size_t(size * size * 4), 0xEE);
    const ImageReference image{kTexFormatRGBA32, size, size, size * 4, bytes.data()};
    EXPECT_TRUE(device.ReadbackImage(image, 0, 0, size, size, 0, 0));
    return bytes;
}

inline glesdrawtest::PropertySheet ColourSheet(Vector4Values colour)
{
    glesdrawtest::PropertySheet sheet;
    sheet.SetVector("_Color", colour);
    return sheet;
}

// A colour program of the device with its values prepared from a sheet holding the colour: as
// the material's own values, or as the values of the call's sheet, which a display list patches.
struct ColourMaterial
{
    GpuProgramOutput output;
    GpuProgram* program = nullptr;
    std::vector<uint8_t> values;
    GpuProgramPatchLists patches;

    ColourMaterial(GfxThreadableDevice& device, const glesdrawtest::PropertySheet& sheet, bool fromCallSheet = false)
    {
        output.shaderName = "colour";
        program = device.CreateGlslGpuProgram(4, glestest::kMvpColourShader, output);
        bool texturesNeedResolve = false;
        output.parameters->PrepareValues(fromCallSheet ? nullptr : &sheet, fromCallSheet ? &sheet : nullptr,
                                         device.GetBuiltinValues(), values, 0, fromCallSheet ? &patches : nullptr,
                                         texturesNeedResolve);
    }
    ColourMaterial(GfxThreadableDevice& device, Vector4Values colour) : ColourMaterial(device, ColourSheet(colour)) {}
    // Through the client its patches go with the values.
    void Apply(GfxThreadableDevice& device, GfxDeviceClient* client = nullptr) const
    {
        GpuProgram* programs[6] = {};
        const GpuProgramParameters* parameters[6] = {};
        const uint8_t* stageValues[6] = {};
        const GpuProgramPatchLists* stagePatches[6] = {};
        programs[kShaderStageVertex] = program;
        parameters[kShaderStageVertex] = output.parameters.get();
        stageValues[kShaderStageVertex] = values.data();
        stagePatches[kShaderStageVertex] = &patches;
        if (client)
            client->SetShadersWithPatches(programs, parameters, stageValues, stagePatches);
        else
            device.SetShadersThreadable(programs, parameters, stageValues);
    }
};

// The unit square at x0..x1 of the whole height.
inline Matrix4x4f QuadMatrix(float x0, float x1)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.Get(0, 0) = x1 - x0;
    matrix.Get(1, 1) = 2.0f;
    matrix.SetPosition(Vector3f(x0, -1.0f, 0.0f));
    return matrix;
}

// The unit square in a vertex buffer, drawn with the states and matrices it needs.
struct Square
{
    GfxThreadableDevice& device;
    VertexBuffer* buffer;
    const VertexDeclaration* declaration;

    explicit Square(GfxThreadableDevice& target)
        : device(target), buffer(target.CreateVertexBuffer()),
          declaration(target.GetVertexDeclaration(glesdrawtest::PositionLayout()))
    {
        const std::vector<float> square = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};
        device.SetProjectionMatrix(Matrix4x4f::identity);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetRasterState(device.CreateRasterState(GfxRasterState{kCullOff, 0, 0.0f}));
        device.SetDepthState(device.CreateDepthState(GfxDepthState{0, kFuncAlways}));
        device.UpdateBuffer(buffer, kGfxBufferStatic, 1, uint32_t(square.size() * sizeof(float)), square.data());
    }
    ~Square() { device.DeleteBuffer(buffer); }
    void Draw(const Matrix4x4f& world, const ColourMaterial& material) const
    {
        const VertexStream stream{buffer, 3 * sizeof(float)};
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangleStrip;
        range.vertexCount = 4;
        device.SetWorldMatrix(world);
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, *material.output.channels);
    }
};

// Two materials drawn from a vertex buffer. (The OpenGL ES device has no dynamic vertex buffer
// yet, so the client's chunks are tested on the recording device.)
inline void DrawMaterials(GfxThreadableDevice& device, const Square& square)
{
    const ColourMaterial yellow(device, {1.0f, 1.0f, 0.0f, 1.0f});
    const ColourMaterial cyan(device, {0.0f, 1.0f, 1.0f, 1.0f});
    const std::pair<const ColourMaterial*, Matrix4x4f> quads[] = {{&yellow, QuadMatrix(-1.0f, -0.5f)},
                                                                  {&cyan, QuadMatrix(-0.25f, 0.25f)}};
    for (const auto& [material, world] : quads)
    {
        material->Apply(device);
        square.Draw(world, *material);
    }
    // A render thread reads the materials' parameters until it has drawn with them.
    device.FinishRendering();
    device.DestroyGpuProgram(yellow.program);
    device.DestroyGpuProgram(cyan.program);
}

// Under each scissor: a green clear and a material whose colour is the call's, then a quad
// drawn with it over the left of the target. Through a client the clear and the material are a
// display list, recorded under the first scissor and called under the second, each with the
// colour of its own sheet.
inline void DrawPatchedList(GfxThreadableDevice& device, GfxDeviceClient* client, const Square& square)
{
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const glesdrawtest::PropertySheet magenta = ColourSheet({1.0f, 0.0f, 1.0f, 1.0f});
    const glesdrawtest::PropertySheet white = ColourSheet({1.0f, 1.0f, 1.0f, 1.0f});
    const ColourMaterial patched(device, magenta, true);
    ThreadedDisplayList* list = nullptr;
    const std::pair<GfxRect, const glesdrawtest::PropertySheet*> calls[] = {{GfxRect{16, 0, 8, 16}, &magenta},
                                                                           {GfxRect{32, 40, 20, 8}, &white}};
    for (const auto& [scissor, sheet] : calls)
    {
        device.SetScissorRect(scissor);
        if (!client)
        {
            device.Clear(kGfxClearColor, green, 1.0f, 0);
            const ColourMaterial direct(device, *sheet);
            direct.Apply(device);
            square.Draw(QuadMatrix(-1.0f, 0.25f), direct);
            device.FinishRendering();
            device.DestroyGpuProgram(direct.program);
            continue;
        }
        if (!list)
        {
            EXPECT_TRUE(client->BeginRecording());
            device.Clear(kGfxClearColor, green, 1.0f, 0);
            patched.Apply(device, client);
            EXPECT_TRUE(client->EndRecording(&list, sheet));
        }
        else
            client->CallDisplayList(list, sheet);
        square.Draw(QuadMatrix(-1.0f, 0.25f), patched);
    }
    device.DisableScissor();
    if (list)
        list->Release(kMemGfxDevice);
    device.FinishRendering();
    device.DestroyGpuProgram(patched.program);
}

inline void SetTargets(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderTargetSet targets;
    targets.color[0] = color;
    targets.colorCount = 1;
    targets.depth = depth;
    device.SetRenderTargets(targets);
}

// Clears, two materials, a display list called twice under different scissors with different
// colours, an upload larger than half the client's ring, and a render texture drawn into
// between two frames of the back buffer.
inline Frames DrawScene(GfxThreadableDevice& device, GfxDeviceClient* client)
{
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float blue[4] = {0.0f, 0.0f, 1.0f, 0.5f};
    device.BeginFrame();
    SetTargets(device, device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
    device.SetViewport({0, 0, kBackBufferSize, kBackBufferSize});
    device.Clear(kGfxClearAll, red, 1.0f, 0);
    {
        const Square square(device);
        DrawMaterials(device, square);
        DrawPatchedList(device, client, square);
    }

    const TextureID uploaded = device.CreateTextureID();
    std::vector<uint8_t> pixels(size_t(1024 * 1025 * 4));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7);
    EXPECT_TRUE(device.UploadTexture2D(uploaded, kTexDim2D, pixels.data(), pixels.size(), 1024, 1025,
                                       kTexFormatRGBA32, 1, 0, 0, 0));

    const TextureID texture = device.CreateTextureID();
    RenderSurfaceBase* color = device.CreateRenderColorSurface(texture, kRenderTextureSize, kRenderTextureSize, 1, 1,
                                                               kRenderSurfaceDimension2D, 0, 0);
    SetTargets(device, color, nullptr);
    device.SetViewport({0, 0, kRenderTextureSize, kRenderTextureSize});
    device.Clear(kGfxClearColor, blue, 1.0f, 0);
    Frames frames;
    frames.renderTexture = Read(device, kRenderTextureSize);
    SetTargets(device, device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
    frames.backBuffer = Read(device, kBackBufferSize);
    device.DestroyRenderSurface(color);
    device.DeleteTexture(texture);
    device.DeleteTexture(uploaded);
    device.EndFrame();
    device.FinishRendering();
    return frames;
}

// The scene drawn directly, then by an unthreaded and a threaded client, must read back alike.
class GfxDeviceClientSceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetShaderPropertyNameResolver(&glesdrawtest::ResolveTestPropertyName);
        GetGfxDevicePlatform() = {};
        RegisterGfxDeviceGLES();
    }
    void TearDown() override
    {
        GetGfxDevicePlatform() = {};
        SetShaderPropertyNameResolver(nullptr);
    }
    static Frames DrawThrough(uint32_t flags)
    {
        std::unique_ptr<GfxDevice> device(CreateClientGfxDevice(kGfxRendererOpenGLES3x, flags));
        EXPECT_NE(device, nullptr);
        if (!device)
            return {};
        return DrawScene(static_cast<GfxThreadableDevice&>(*device), dynamic_cast<GfxDeviceClient*>(device.get()));
    }
};
}  // namespace clientscene
