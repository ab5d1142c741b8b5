// One camera frame of 500 Lambert cubes under a directional light and 32 point lights on the
// OpenGL ES device (Mesa's software rasteriser) into a 256 x 256 target: the deferred shading path
// (G-buffer, one stencil-masked volume per light, the final pass) beside the forward path (a base
// pass and one additive pass per object and pixel light, pixel light count 32). The relative cost
// of path 3 against path 1, CPU and rasterisation together.
#include <benchmark/benchmark.h>

#include <memory>

#include "Content/ShaderWriter.h"
#include "Content/Tool/BuiltinRenderPathResources.h"
#include "Runtime/Camera/Benchmarks/BuiltinShadersBenchmarkSetup.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/PooledRenderTextures.h"
#include "Runtime/Camera/RenderLoops/LambertShaderTestSupport.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderTestSupport.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

namespace deferredbench
{
// Two benchmarks share RenderFrames and differ only in the rendering path they pass to it. It
// builds a DeferredScene outside the timed loop, treats a null camera as a failed set-up and then
// renders the same camera again and again. The scene changes process-wide state: the graphics
// caps, the temporary render texture pool, the display size and the quality settings manager. Its
// destructor undoes these changes while the setup member still holds the device, so one scene has
// to be gone before the next is built.
constexpr int32_t kObjects = 500;
constexpr int32_t kPointLights = 32;
constexpr int32_t kTargetSize = 256;

// Passed to the setup as a function pointer. The scene creates Light and QualitySettings objects,
// so the lighting and player manager classes are added to the shared benchmark set.
void RegisterDeferredBenchmarkClasses(ClassRegistry& registry)
{
    RegisterBuiltinShaderBenchmarkClasses(registry);
    RegisterLightingClasses(registry);
    RegisterPlayerManagerClasses(registry);
}

// The cubes in a 25 x 20 grid 12 units ahead, the point lights in an 8 x 4 grid just in front of
// them, each reaching a few cubes.
struct DeferredScene
{
    // Must stay the first member: savedCaps below copies the caps as this setup left them, and
    // members are destroyed in reverse order, so the setup outlives the destructor body that
    // empties the pool.
    BuiltinShadersBenchmarkSetup setup{&RegisterDeferredBenchmarkClasses, &AddBuiltinRenderPathResources,
                                       (1u << kScriptMapperSlot) | (1u << kGraphicsSettingsSlot)};
    // The device's caps, put back after the scene allowed path 3 on them.
    GraphicsCaps savedCaps = GetGraphicsCaps();
    // Assigned last in the constructor, after the steps that can return early, so a non-null
    // camera means the whole scene was built.
    Camera* camera = nullptr;
    RenderTexture* target = nullptr;

    DeferredScene()
    {
        if (!setup.IsReady())
            return;
        GetGraphicsCaps().allowsRenderPath3 = true;
        CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
        GetCameraManager().SetDisplaySize(Vector2f(float(kTargetSize), float(kTargetSize)));
        QualitySettings& quality = *CreateObject<QualitySettings>(kMemBaseObject);
        quality.Reset();
        // The levels are copied, changed and written back. Only the current level gets the 32
        // pixel lights.
        std::vector<QualitySetting> levels = quality.GetLevels();
        levels[size_t(quality.GetCurrentIndex())].pixelLightCount = kPointLights;
        quality.SetLevels(levels);
        SetManagerAt(kQualitySettingsSlot, &quality);

        CompiledShader compiled;
        if (CompileShaderText(DeferredLambertShaderText(), compiled) != "")
            return;
        Shader* shader = ReadBackStoredShader(compiled.text, compiled.compressedPrograms, compiled.programsSize);
        Mesh& cube = *CreateObject<Mesh>(kMemBaseObject);
        if (!shader || !FillUnitCube(cube))
            return;
        Material& material = *Material::CreateMaterial(shader, 0);
        for (int32_t i = 0; i < kObjects; ++i)
        {
            Kolvi::GameObject& holder = CreateGameObject("Cube", {"Transform", "MeshFilter", "MeshRenderer"});
            // Columns run from x = -7.2 to 7.2 and rows from y = -5.7 to 5.7. Cube 499 is column
            // 24, row 19, at (7.2, 5.7, 12).
            holder.QueryTransform()->SetPosition(Vector3f(float(i % 25) * 0.6f - 7.2f, float(i / 25) * 0.6f - 5.7f, 12.0f));
            holder.QueryTransform()->SetLocalScale(Vector3f(0.4f, 0.4f, 0.4f));
            holder.QueryComponent<MeshFilter>()->SetSharedMesh(&cube);
            holder.QueryComponent<MeshRenderer>()->SetMaterialPPtr(0, PPtr<Material>(&material));
        }
        NewLight(kLightDirectional, Vector3f::zero, 10.0f);
        // The lights stand 1.5 units before the plane of the cube centres, so a range of 2.5
        // covers a circle of radius 2 there (2.5² - 1.5² = 4). Light 31 is column 7, row 3, at
        // (6.3, 3.6, 10.5).
        for (int32_t l = 0; l < kPointLights; ++l)
            NewLight(kLightPoint, Vector3f(float(l % 8) * 1.8f - 6.3f, float(l / 8) * 2.4f - 3.6f, 10.5f), 2.5f);

        target = CreateObject<RenderTexture>(kMemBaseObject);
        target->Reset();
        target->SetWidth(kTargetSize);
        target->SetHeight(kTargetSize);
        target->SetDepthFormat(RenderTexture::kDepthFormat24);
        target->AwakeFromLoad(kDefaultAwakeFromLoad);
        // A target that cannot be created leaves the camera null, and the benchmark is skipped.
        if (!target->Create())
            return;
        Kolvi::GameObject& holder = CreateGameObject("Camera", {"Transform", "Camera"});
        camera = holder.QueryComponent<Camera>();
        camera->SetTargetTexture(PPtr<RenderTexture>(target));
    }
    ~DeferredScene()
    {
        // Runs after a partly built scene too, which is why the pool is tested for null below: the
        // constructor may have returned before creating it.
        GetCameraManager().SetCurrentCamera(nullptr);
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        SetManagerAt(kQualitySettingsSlot, nullptr);
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        {
            pool->DestroyAll();
            DestroyTemporaryRenderTexturePool();
        }
        GetGraphicsCaps() = savedCaps;
    }
    static void NewLight(int32_t type, const Vector3f& position, float range)
    {
        Kolvi::GameObject& holder = CreateGameObject("Light", {"Transform", "Light"});
        holder.QueryTransform()->SetPosition(position);
        Light& light = *holder.QueryComponent<Light>();
        const_cast<SharedLightData&>(light.GetLightData()).m_Type = type;
        light.SetColor(ColorRGBAf(0.3f, 0.3f, 0.3f, 1.0f));
        light.SetIntensity(1.0f);
        light.SetRange(range);
        // Comes after the type, colour, intensity and range are set, so that it works from the
        // final values.
        light.Precalc();
    }
};

void RenderFrames(benchmark::State& state, int32_t path)
{
    DeferredScene scene;
    if (!scene.camera)
    {
        state.SkipWithError("no OpenGL ES device, or the scene did not load");
        return;
    }
    scene.camera->SetRenderingPath(path);
    for (auto _ : state)
    {
        // The finish belongs inside the timed loop: without it, rasterisation still under way
        // could be charged to a later iteration or to none.
        scene.camera->StandaloneRender(CameraManager::kManagerRenderFlags);
        scene.setup.Device().FinishRendering();
    }
    // Items are cubes, not draws, so the two paths' rates compare directly although they draw a
    // cube a different number of times. Ten iterations count as 5,000 items.
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_DeferredShadingFrameOnMesa(benchmark::State& state)
{
    RenderFrames(state, Camera::kRenderPathDeferredShading);
}
// The function runs afresh for each repetition, scene set-up included, and just the statistics
// over the five are printed.
BENCHMARK(BM_DeferredShadingFrameOnMesa)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The peer: the same frame on the forward path.
void BM_ForwardFrameOnMesa(benchmark::State& state)
{
    RenderFrames(state, Camera::kRenderPathForward);
}
BENCHMARK(BM_ForwardFrameOnMesa)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
} // namespace deferredbench
