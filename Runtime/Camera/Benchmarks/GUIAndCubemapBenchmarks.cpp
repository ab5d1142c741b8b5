// Drawing with the built-in shaders on the OpenGL ES device: 1,000 GUI textures through one layer
// render beside 1,000 direct DrawGUITexture calls of the same rectangles (what the registry, the
// depth sort and the per-element sheets add), and the convolution of a 128-wide cube beside the
// blend of the same cube (a relative row). Each iteration waits for the device.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Camera/Benchmarks/BuiltinShadersBenchmarkSetup.h"
#include "Runtime/Camera/CubemapFilters.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Two scene fixtures carry the four benchmarks, two for GUI drawing and two for cubes. Each
// benchmark builds its own fixture outside the timed loop; when the device or the shaders are not
// ready, the constructor returns early and leaves its pointers null, which the benchmark tests in
// order to skip itself. Both GUI rows share the same rectangles, texture and target size, so their
// times compare element by element.
constexpr int32_t kElementCount = 1000;
constexpr int32_t kTargetSize = 64;
constexpr int32_t kCubeWidth = 128;

// The order matters: Reset first, then the settings, and Create last, so that the surface is made
// with this size, dimension and mip setting. The width serves as the height too. The GUI scene
// asks for dimension 2, the cube scene for 4.
RenderTexture& NewTarget(int32_t width, int32_t dimension, bool mipmapped)
{
    RenderTexture& texture = *CreateObject<RenderTexture>(kMemBaseObject);
    texture.Reset();
    texture.SetWidth(width);
    texture.SetHeight(width);
    texture.SetDimension(dimension);
    texture.SetDepthFormat(RenderTexture::kDepthFormatNone);
    texture.SetMipMap(mipmapped);
    // Mip levels are not generated automatically, which keeps that work out of the timed
    // convolution and blend.
    texture.SetGenerateMips(false);
    texture.AwakeFromLoad(kDefaultAwakeFromLoad);
    texture.Create();
    return texture;
}

Texture2D& NewWhiteTexture()
{
    Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
    texture.Reset();
    // A 4 x 4 texture has the 16 texels filled and passed below, so a new size has to change all
    // three numbers.
    texture.InitTexture(4, 4, kTexFormatRGBA32, 0);
    const std::vector<ColorRGBA32> texels(16, ColorRGBA32(255, 255, 255, 255));
    texture.SetPixels32(0, texels.data(), 16);
    texture.Apply(false, false);
    return texture;
}

// A camera drawing into a small target with a GUI layer and 1,000 small elements spread over it.
struct GUIScene
{
    // Declared first, so it is built before the other members and destroyed after them.
    BuiltinShadersBenchmarkSetup setup;
    RenderTexture* target = nullptr;
    GUILayer* layer = nullptr;
    Texture2D* texture = nullptr;
    std::vector<Rectf> rects;

    GUIScene()
    {
        if (!setup.IsReady())
            return;
        target = &NewTarget(kTargetSize, 2, false);
        texture = &NewWhiteTexture();
        Kolvi::GameObject& eye = CreateGameObject("Eye", {"Transform", "Camera", "GUILayer"});
        eye.QueryComponent<Camera>()->SetTargetTexture(PPtr<RenderTexture>(target->GetInstanceID()));
        layer = eye.QueryComponent<GUILayer>();
        for (int32_t index = 0; index < kElementCount; ++index)
        {
            Kolvi::GameObject& owner = CreateGameObject("Element", {"Transform", "GUITexture"});
            // A grid of 32 columns: element 37 gets x = 5/32 and y = 1/32. The 1,000 elements fill
            // 31 rows and 8 places of the last. Depth cycles through 0 to 6, so neighbours differ
            // in depth and creation order is not depth order, which gives the layer's sort real
            // work.
            const float x = float(index % 32) / 32.0f, y = float(index / 32 % 32) / 32.0f;
            owner.QueryTransform()->SetLocalPosition(Vector3f(x, y, float(index % 7)));
            // The size of 0.05 exceeds the grid step of 1/32 (0.03125), so neighbouring elements
            // overlap.
            owner.QueryTransform()->SetLocalScale(Vector3f(0.05f, 0.05f, 1.0f));
            GUITexture& element = *owner.QueryComponent<GUITexture>();
            element.SetTexture(texture);
            // Taken after the transform and texture are set, and for the same 64 x 64 area that
            // the direct benchmark loads as its pixel matrix.
            rects.push_back(element.GetScreenRect(Rectf(0.0f, 0.0f, float(kTargetSize), float(kTargetSize))));
        }
        RenderTexture::SetActive(target);
        // One untimed draw, so that costs of first use fall before the measured loop in both GUI
        // benchmarks.
        layer->RenderGUILayer();
    }
};

void BM_GUILayerRender(benchmark::State& state)
{
    GUIScene scene;
    if (!scene.layer)
    {
        state.SkipWithError("no OpenGL ES device or built-in shaders");
        return;
    }
    for (auto _ : state)
    {
        scene.layer->RenderGUILayer();
        scene.setup.Device().FinishRendering();
    }
    state.SetItemsProcessed(state.iterations() * kElementCount);
}
BENCHMARK(BM_GUILayerRender)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: the same rectangles drawn straight with the shared material.
void BM_DrawGUITextureDirect(benchmark::State& state)
{
    GUIScene scene;
    if (!scene.layer)
    {
        state.SkipWithError("no OpenGL ES device or built-in shaders");
        return;
    }
    GfxDevice& device = scene.setup.Device();
    // The fixture has already drawn through the layer, so the matrix for pixel rectangles is
    // loaded after it, once and outside the timed loop.
    LoadPixelMatrix(Rectf(0.0f, 0.0f, float(kTargetSize), float(kTargetSize)), device, true, false);
    const ColorRGBA32 tint = ToColor32(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    for (auto _ : state)
    {
        for (const Rectf& rect : scene.rects)
            DrawGUITexture(rect, scene.texture, tint, nullptr);
        device.FinishRendering();
    }
    state.SetItemsProcessed(state.iterations() * kElementCount);
}
BENCHMARK(BM_DrawGUITextureDirect)->Repetitions(5)->ReportAggregatesOnly(true);

struct CubeScene
{
    BuiltinShadersBenchmarkSetup setup;
    RenderTexture* a = nullptr;
    RenderTexture* b = nullptr;
    // Used by the blend alone; the convolution works on the other two cubes.
    RenderTexture* blended = nullptr;

    CubeScene()
    {
        if (!setup.IsReady())
            return;
        a = &NewTarget(kCubeWidth, 4, true);
        b = &NewTarget(kCubeWidth, 4, true);
        blended = &NewTarget(kCubeWidth, 4, true);
    }
};

void BM_CubemapConvolve128(benchmark::State& state)
{
    CubeScene scene;
    if (!scene.a)
    {
        state.SkipWithError("no OpenGL ES device or built-in shaders");
        return;
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(CubemapConvolve(scene.a, scene.b, false, 63, 1, 7, true));
        scene.setup.Device().FinishRendering();
    }
}
BENCHMARK(BM_CubemapConvolve128)->Repetitions(5)->ReportAggregatesOnly(true);

// The relative row: one blend of the same cube's faces and mips.
void BM_CubemapBlend128(benchmark::State& state)
{
    CubeScene scene;
    if (!scene.a)
    {
        state.SkipWithError("no OpenGL ES device or built-in shaders");
        return;
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(CubemapBlend(scene.a, scene.b, scene.blended, 0.5f));
        scene.setup.Device().FinishRendering();
    }
}
BENCHMARK(BM_CubemapBlend128)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
