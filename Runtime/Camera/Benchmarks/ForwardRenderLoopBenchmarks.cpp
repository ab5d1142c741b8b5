// The camera's render loop over 2,000 cubes of 20 materials lit by a directional light and four
// point lights (pixel light count 4: each cube's base pass and four additive passes) on the
// recording device, beside the same device calls issued directly, in the loop's order and with its
// state changes worked out beforehand: the base lights and pass where the material or a cube's
// lights change and every cube's draw, then per cube and point light the additive light, its
// scissor, the pass and the draw. The loop's share is what preparing, sorting and state tracking
// add to the draws. Beside them one shadow map slice of 10,000 caster draws of those cubes, drawn
// in key order (DrawShadowCasterSlice) and in the casters' own order: pass set-ups and CPU time.
// On Mesa: a two-cascade 2048 x 1024 map of 400 casters beside the same casters drawn once into a
// target of that size without the map's set-up (the relative cost of the shadow map).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Content/ShaderWriter.h"
#include "Runtime/Camera/Benchmarks/BuiltinShadersBenchmarkSetup.h"
#include "Runtime/Camera/PooledRenderTextures.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LambertShaderTestSupport.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementPasses.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Shadows/CreateShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/Shadows/ShadowTestSupport.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderTestSupport.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace forwardloopbench
{
// Three groups of benchmarks follow, each timing an engine path beside a simpler peer that draws
// the same objects. ForwardBenchmarkScene culls once in its constructor, and both the forward pair
// and the shadow caster pair reuse those results, so culling is not timed. DirectDraws replays the
// forward loop's calls from precomputed tables, while CasterSlice turns the same cubes into one
// shadow job header. The shadow map pair has its own scene on a real device and waits for
// rendering to finish within the timing. DrawUnsorted serves as the peer in both shadow groups.
constexpr int32_t kObjects = 2000;
constexpr int32_t kMaterials = 20;
constexpr int32_t kPointLights = 4;
constexpr int32_t kGridColumns = 50;

void RegisterForwardBenchmarkClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterCameraClasses(registry);
    RegisterRendererClasses(registry);
    RegisterLightingClasses(registry);
    RegisterPlayerManagerClasses(registry);
}

// Objects of material m are the m-th run of 100 in a 50 x 40 grid 30 units ahead of the camera;
// the point lights reach every cube.
class ForwardBenchmarkScene
{
public:
    // Brings up the engine's global state by hand, then the objects, and ends with a single cull.
    // A return on the way leaves camera null, which Ready reports; the destructor still runs and
    // tears down the global state.
    ForwardBenchmarkScene()
        : m_Environment(std::make_unique<ObjectModelEnvironment>(&RegisterForwardBenchmarkClasses))
    {
        RunInitCallbacks();
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        InitializeBuiltinShaderParamNames();
        InitializeShaderKeywords();
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x, {}));
        GetGfxDevice().Initialize();
        CreateRendererScene();
        GetCameraManager().SetDisplaySize(Vector2f(256.0f, 256.0f));

        m_Quality = CreateObject<QualitySettings>(kMemBaseObject);
        m_Quality->Reset();
        std::vector<QualitySetting> levels = m_Quality->GetLevels();
        // Matches the number of point lights, so all four can be pixel lights on a cube and get an
        // additive pass each. DirectDraws has to use the same limit.
        levels[size_t(m_Quality->GetCurrentIndex())].pixelLightCount = kPointLights;
        m_Quality->SetLevels(levels);
        SetManagerAt(kQualitySettingsSlot, m_Quality);

        CompiledShader compiled;
        if (CompileShaderText(LambertShaderText(), compiled) != "")
            return;
        shader = ReadBackStoredShader(compiled.text, compiled.compressedPrograms, compiled.programsSize);
        Mesh& cube = *CreateObject<Mesh>(kMemBaseObject);
        if (!shader || !shader->IsSupported() || !FillUnitCube(cube))
            return;
        for (int32_t m = 0; m < kMaterials; ++m)
        {
            Material& material = *Material::CreateMaterial(shader, 0);
            // A different red value per material, such as 0.25 for material 5, keeps the
            // materials' constants distinct.
            material.SetColor(PropertyNameToId("_Color"), ColorRGBAf(float(m) / kMaterials, 0.5f, 1.0f, 1.0f));
            materials.push_back(&material);
        }
        for (int32_t i = 0; i < kObjects; ++i)
        {
            Kolvi::GameObject& holder = CreateGameObject("Cube", {"Transform", "MeshFilter", "MeshRenderer"});
            // Columns run from x = -12.5 to 12 and rows from y = -10 to 9.5. Cube 1234 is column
            // 34, row 24, at (4.5, 2, 30).
            holder.QueryTransform()->SetPosition(
                Vector3f(float(i % kGridColumns) * 0.5f - 12.5f, float(i / kGridColumns) * 0.5f - 10.0f, 30.0f));
            holder.QueryTransform()->SetLocalScale(Vector3f(0.2f, 0.2f, 0.2f));
            holder.QueryComponent<MeshFilter>()->SetSharedMesh(&cube);
            // The product is taken before the division, which gives runs of 100: cube 1234 gets
            // 24680 / 2000 = material 12. A run fills two whole grid rows.
            holder.QueryComponent<MeshRenderer>()->SetMaterialPPtr(
                0, PPtr<Material>(materials[size_t(i * kMaterials / kObjects)]));
        }
        NewLight(kLightDirectional, Vector3f::zero);
        // The four lights stand at the corners x, y = ±10 on z = 20, ten units before the cubes.
        // Their range of 1000 covers the whole grid, so no cube loses an additive pass to
        // distance.
        for (int32_t l = 0; l < kPointLights; ++l)
            NewLight(kLightPoint, Vector3f(float(l % 2) * 20.0f - 10.0f, float(l / 2) * 20.0f - 10.0f, 20.0f));
        camera = CreateGameObject("Camera", {"Transform", "Camera"}).QueryComponent<Camera>();
        camera->SetFar(1000.0f);
        GetCameraManager().SetCurrentCamera(camera);
        // The renderers are prepared before the cull reads them. The wait afterwards lets Ready
        // and the benchmarks read the results without racing culling jobs.
        PrepareRenderersForRendering();
        camera->Cull(results);
        results.WaitForJobs();
    }
    ~ForwardBenchmarkScene()
    {
        // Comes first, as a job still running could read the renderers and lights destroyed below.
        results.WaitForJobs();
        GetCameraManager().SetCurrentCamera(nullptr);
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        SetManagerAt(kQualitySettingsSlot, nullptr);
        // The objects go while the renderer scene and the device still exist, since destroying
        // them may need both.
        DestroyAllLiveObjects();
        DestroyRendererScene();
        DestroyGfxDevice();
        CleanupShaderKeywords();
        // The class system goes before the start-up list's clean-up, as it came after it.
        m_Environment.reset();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        RunCleanupCallbacks();
    }
    // All 2,000 cubes must have survived the cull. One cube fewer would lower the expected draw
    // count by five.
    bool Ready() const { return camera && results.culled && results.renderNodes.size() == size_t(kObjects); }
    // The cast holds because the constructor installs a RecordingGfxDevice, so this is for use
    // only while a scene is alive.
    static RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    // Counts from the last ClearCalls on. The benchmarks clear at the start of an iteration, so a
    // count after the loop covers the final iteration alone.
    static int32_t CountCalls(GfxDeviceCall call)
    {
        const std::vector<RecordedGfxDeviceCall>& calls = Device().GetCalls();
        return int32_t(std::count_if(calls.begin(), calls.end(), [call](const RecordedGfxDeviceCall& c) {
            return c.call == call;
        }));
    }

    std::unique_ptr<ObjectModelEnvironment> m_Environment;
    QualitySettings* m_Quality = nullptr;
    Shader* shader = nullptr;
    std::vector<Material*> materials;
    Camera* camera = nullptr;
    CullResults results;

private:
    static void NewLight(int32_t type, const Vector3f& position)
    {
        Kolvi::GameObject& holder = CreateGameObject("Light", {"Transform", "Light"});
        holder.QueryTransform()->SetPosition(position);
        Light& light = *holder.QueryComponent<Light>();
        const_cast<SharedLightData&>(light.GetLightData()).m_Type = type;
        light.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        light.SetIntensity(1.0f);
        light.SetRange(1000.0f);
        light.Precalc();
    }
};

// What the direct calls need, worked out once: each object's light block, the loop's order and
// where its base pass state changes, and the shader's two passes.
struct DirectDraws
{
    // The light blocks lie one after another in this byte buffer and can differ in length, so they
    // are found by offset. Pointers taken while it is being filled could dangle when it grows.
    ForwardLightsBlockBuffer blocks = ForwardLightsBlockBuffer(kMemTempAlloc);
    std::vector<size_t> blockOffsets;
    // Object indices in the loop's order, and where the base pass state is set again.
    std::vector<int32_t> order;
    // Indexed by position in order, unlike blockOffsets, which is indexed by node.
    std::vector<bool> newBaseState;
    ShaderLang::Pass* basePass = nullptr;
    ShaderLang::Pass* addPass = nullptr;

    // Does the loop's work ahead of time in three steps: build a light block per node, sort the
    // nodes, then compare neighbours in the sorted order to find the state changes. The scene must
    // be Ready.
    explicit DirectDraws(const ForwardBenchmarkScene& scene)
    {
        const CullResults& results = scene.results;
        ForwardLightSettings flags;
        flags.maxPixelLights = kPointLights;
        for (size_t n = 0; n < results.renderNodes.size(); ++n)
        {
            blockOffsets.push_back(blocks.size());
            // Node n owns the pairs from its own offset up to the next node's, so the offsets hold
            // one entry more than there are nodes. With five lights per cube, node 3 would own
            // pairs 15 to 19.
            const uint32_t first = results.objectLightOffsets[n];
            ForwardLitObject lit;
            lit.bounds = results.renderNodes[n].transformInfo.worldAABB;
            BuildForwardLightsBlock(blocks, results.objectLightPairs.data() + first,
                                    int32_t(results.objectLightOffsets[n + 1] - first), results.visibleLights, lit,
                                    flags);
            order.push_back(int32_t(n));
        }
        // The loop's order: by material, the nearest first.
        const Vector3f eye = scene.camera->GetPosition();
        // The squared distance sorts like the distance itself and saves the square root.
        auto distance = [&](int32_t node) {
            const Vector3f offset = results.renderNodes[size_t(node)].transformInfo.worldAABB.m_Center - eye;
            return Dot(offset, offset);
        };
        // Cubes of one material at equal distance keep their node order, so the result is the same
        // on each run.
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            const int32_t x = MaterialOf(results, a)->GetInstanceID(), y = MaterialOf(results, b)->GetInstanceID();
            return x != y ? x < y : distance(a) < distance(b);
        });
        // The base lights and pass are set again where the material or the object's lights change.
        const RenderStateKey key;
        for (size_t i = 0; i < order.size(); ++i)
        {
            const ForwardDrawState state{&key, nullptr, &Block(order[i])};
            const ForwardDrawState previous{&key, nullptr, i > 0 ? &Block(order[i - 1]) : nullptr};
            // The first entry short-circuits, so its null previous block is never compared. Both
            // states share the same key, which leaves the light blocks to decide. If all cubes of
            // a material have equal lights, the flag is set at 0, 100, 200 and so on: 20 base pass
            // set-ups for 2,000 draws.
            newBaseState.push_back(i == 0 || MaterialOf(results, order[i]) != MaterialOf(results, order[i - 1]) ||
                                   !SameForwardDrawState(state, previous));
        }
        // Relies on the Lambert shader listing its base pass first and its additive pass second.
        ShaderLang::SubShader& subShader = scene.shader->GetRuntimeShader()->GetSubShader(0);
        basePass = &subShader.GetPass(0);
        addPass = &subShader.GetPass(1);
    }
    // Resolves the material in slot 0 from its instance ID. Issue calls this inside the timed loop
    // too, so the lookup counts towards the direct calls' time.
    static Material* MaterialOf(const CullResults& results, int32_t node)
    {
        return PPtr<Material>(results.renderNodes[size_t(node)].renderer->GetMaterialID(0)).Dereference();
    }
    // Reads the block in place. The reference holds as long as blocks does not grow, which is the
    // case once the constructor's first loop is done.
    const ForwardLightsBlock& Block(int32_t node) const
    {
        return *reinterpret_cast<const ForwardLightsBlock*>(blocks.data() + blockOffsets[size_t(node)]);
    }
    // The channels must come from the pass set last, since they tell the renderer which vertex
    // data that pass takes.
    void Draw(const CullResults& results, int32_t node, const ChannelAssignments& channels) const
    {
        const VisibleRenderNode& visible = results.renderNodes[size_t(node)];
        GetGfxDevice().SetWorldMatrixAndType(visible.transformInfo.worldMatrix,
                                             uint32_t(visible.transformInfo.transformType));
        visible.renderer->Render(0, channels);
    }
    // Issues 2,000 base draws and then 8,000 additive ones for the full scene. It needs a render
    // loop that has already run once, as it reads the loop's renderRect for the scissors.
    void Issue(ForwardBenchmarkScene& scene) const
    {
        GfxDevice& device = GetGfxDevice();
        PassApplyContext& context = *GetGlobalPassApplyContext();
        const CullResults& results = scene.results;
        RenderLoop& loop = scene.camera->GetRenderLoop();
        device.SetViewMatrix(scene.camera->GetWorldToCameraMatrix());
        scene.camera->Clear(false);
        const ChannelAssignments* channels = nullptr;
        for (size_t i = 0; i < order.size(); ++i)
        {
            const int32_t node = order[i];
            // Where the flag is not set, the lights, pass and channels of the cube before stay in
            // force. If a pass could not be set, channels is null and the cubes sharing that state
            // are skipped as well.
            if (newBaseState[i])
            {
                SetupForwardBaseLights(device, Block(node), context);
                channels = MaterialOf(results, node)->SetPassWithShader(*basePass, context, *scene.shader);
            }
            if (channels)
                Draw(results, node, *channels);
        }
        for (const int32_t node : order)
        {
            const ForwardLightsBlock& block = Block(node);
            // The light changes with each draw here, so the pass is set again each time and
            // nothing carries over from the previous cube.
            for (int32_t i = 0; i < block.pixelLightCount; ++i)
            {
                const ActiveLight& light = *block.GetLights()[i];
                SetupForwardLight(device, *light.light, context, 1.0f);
                SetLightScissorRect(light.screenRect, loop.renderRect, false, device);
                if (const ChannelAssignments* additive =
                        MaterialOf(results, node)->SetPassWithShader(*addPass, context, *scene.shader))
                    Draw(results, node, *additive);
                // Otherwise the last light's rectangle would still be in force when the next Issue
                // clears and draws the base passes.
                device.DisableScissor();
            }
        }
    }
};

void BM_ForwardRenderLoop(benchmark::State& state)
{
    ForwardBenchmarkScene scene;
    if (!scene.Ready())
    {
        state.SkipWithError("the scene did not cull 2,000 cubes");
        return;
    }
    RenderLoop& loop = scene.camera->GetRenderLoop();
    for (auto _ : state)
    {
        // Keeps the log from growing over the iterations. The direct peer clears inside its timed
        // loop as well, so the cost falls on both sides.
        ForwardBenchmarkScene::Device().ClearCalls();
        DoRenderLoop(loop, Camera::kRenderPathForward, scene.results, nullptr, true);
    }
    const int32_t draws = ForwardBenchmarkScene::CountCalls(GfxDeviceCall::DrawBuffers);
    // Expects 2,000 * (1 + 4) = 10,000 draws in the last iteration. A different number means the
    // two benchmarks no longer do the same work, so the run is reported as an error.
    if (draws != kObjects * (1 + kPointLights))
        state.SkipWithError("the loop did not draw every base and additive pass");
    state.counters["draws"] = double(draws);
    state.SetItemsProcessed(state.iterations() * draws);
}
BENCHMARK(BM_ForwardRenderLoop)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// The peer: the same device calls, issued directly.
void BM_ForwardCallsIssuedDirectly(benchmark::State& state)
{
    ForwardBenchmarkScene scene;
    if (!scene.Ready())
    {
        state.SkipWithError("the scene did not cull 2,000 cubes");
        return;
    }
    // The render loop's rectangle is the one the light scissors cut to.
    DoRenderLoop(scene.camera->GetRenderLoop(), Camera::kRenderPathForward, scene.results, nullptr, true);
    // Built after the warm-up loop and before timing starts, so sorting and building light blocks
    // are not part of the direct calls' time.
    const DirectDraws direct(scene);
    for (auto _ : state)
    {
        ForwardBenchmarkScene::Device().ClearCalls();
        direct.Issue(scene);
    }
    const int32_t draws = ForwardBenchmarkScene::CountCalls(GfxDeviceCall::DrawBuffers);
    if (draws != kObjects * (1 + kPointLights))
        state.SkipWithError("the direct calls did not draw every base and additive pass");
    state.counters["draws"] = double(draws);
    state.SetItemsProcessed(state.iterations() * draws);
}
BENCHMARK(BM_ForwardCallsIssuedDirectly)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace forwardloopbench

namespace shadowcasterbench
{
using forwardloopbench::ForwardBenchmarkScene;
// Five times the scene's 2,000 cubes. The modulo step in CasterSlice gives an even share only
// while this is a multiple of the node count.
constexpr int32_t kCasterItems = 10000;

// 10,000 casters of the scene's 2,000 cubes (each cube five times, scattered so neighbours have
// other materials) in one shadow map header, drawn with the shadowed Lambert shader's caster pass.
struct CasterSlice
{
    ShadowMapJobHeader* header = nullptr;
    // The caster records in the header point into this vector, so it must neither regrow nor go
    // before the header is done with.
    std::vector<AABB> bounds;

    explicit CasterSlice(ForwardBenchmarkScene& scene)
    {
        CompiledShader compiled;
        if (CompileShaderText(ShadowedLambertShaderText(), compiled) != "")
            return;
        Shader* shader = ReadBackStoredShader(compiled.text, compiled.compressedPrograms, compiled.programsSize);
        if (!shader || !shader->IsSupported())
            return;
        // Changes the scene's own materials, so from here on the scene draws with the shadowed
        // shader.
        for (Material* material : scene.materials)
            material->SetShader(shader);
        header = KV_NEW(ShadowMapJobHeader, kMemTempJobAlloc);
        header->cullInfo = scene.results.shadowCullInfo;
        // Reserving the full count up front is required, not just faster: a regrow would leave the
        // worldBounds pointers of earlier casters dangling.
        bounds.reserve(kCasterItems);
        header->casters.reserve(kCasterItems);
        const size_t nodes = scene.results.renderNodes.size();
        for (int32_t i = 0; i < kCasterItems; ++i)
        {
            // 7919 shares no factor with 2000, so any 2,000 consecutive steps visit each node once
            // and 10,000 steps visit each five times. The first nodes are 0, 1919, 1838 and 1757,
            // jumps of 81 backwards.
            const size_t n = size_t(i) * 7919u % nodes;
            BaseRenderer& renderer = *scene.results.renderNodes[n].renderer;
            bounds.push_back(renderer.GetTransformInfo().worldAABB);
            ShadowCasterRecord caster;
            caster.worldBounds = &bounds.back();
            // Adds the renderer's draws to the header and records their range in caster, so the
            // caster is copied into the list afterwards.
            AddShadowCasterDraws(*header, renderer, 1, int32_t(n), caster);
            header->casters.push_back(caster);
        }
    }
    // Gives back the reference held since the header was created. The destructor body runs before
    // bounds is destroyed, so the pointers into it stay valid up to here.
    ~CasterSlice()
    {
        if (header)
            header->ReleaseReference();
    }
    // Expects exactly one draw per caster. It is also false when the shader did not load, as
    // header is then still null.
    bool Ready() const { return header && header->draws.size() == size_t(kCasterItems); }
};

// The peer: the same draws in the casters' order, a pass set up at every change of material.
void DrawUnsorted(ShadowMapJobHeader& header, PassApplyContext& context)
{
    // Draws gather in the batch while the material stays the same. Materials in the order A, A, B,
    // A cost three pass set-ups, where sorted draws would need two.
    RenderStateKey stateCache;
    BatchRenderer batch(&stateCache);
    batch.SetRenderNodeQueue(&header.nodes);
    const SharedMaterialData* previous = nullptr;
    const ChannelAssignments* channels = nullptr;
    for (const ShadowCasterRecord& caster : header.casters)
        for (int64_t d = caster.firstDraw; d < caster.endDraw; ++d)
        {
            const ShadowDrawRecord& draw = header.draws[size_t(d)];
            if (draw.materialData != previous)
            {
                // The waiting nodes belong to the pass that is still set, so they have to be drawn
                // before the next one is applied.
                batch.Flush();
                int32_t passIndex = -1;
                ShaderLang::Pass* pass = draw.shader->GetShadowCasterPass(draw.subShaderIndex, passIndex);
                // A shader without a caster pass gives null channels, and its draws are left out
                // until the material changes.
                channels = pass ? ApplyMaterialPass(*pass, *draw.materialData, context, *draw.shader) : nullptr;
                previous = draw.materialData;
            }
            if (channels)
                batch.AddRenderNode(caster.nodeIndex, draw.subMeshIndex, *channels);
        }
    // Draws what is left after the last material change. Without it the final run of casters would
    // be lost.
    batch.Flush();
}

// A template, so that a lambda and a plain function can both be passed and called directly. The
// callable gets the header and a context that is reused across iterations.
template <typename Draw>
void RunCasterBenchmark(benchmark::State& state, const Draw& draw)
{
    ForwardBenchmarkScene scene;
    CasterSlice slice(scene);
    if (!scene.Ready() || !slice.Ready())
    {
        state.SkipWithError("the scene did not give 10,000 caster draws");
        return;
    }
    PassApplyContext context;
    int32_t setPasses = 0;
    for (auto _ : state)
    {
        ForwardBenchmarkScene::Device().ClearCalls();
        // The device's counter keeps running, so the set-ups of one iteration are the difference
        // around the draw. The value reported is that of the last iteration.
        const int32_t before = GetGfxDevice().GetFrameStats().setPassCalls;
        draw(*slice.header, context);
        setPasses = GetGfxDevice().GetFrameStats().setPassCalls - before;
    }
    state.counters["passSetUps"] = double(setPasses);
    state.counters["draws"] = double(ForwardBenchmarkScene::CountCalls(GfxDeviceCall::DrawBuffers));
    // Items are casters, whatever number of device draws they were batched into, so the sorted and
    // unsorted rates compare directly.
    state.SetItemsProcessed(state.iterations() * kCasterItems);
}

void BM_DrawShadowCasterSlice(benchmark::State& state)
{
    RunCasterBenchmark(state, [](ShadowMapJobHeader& header, PassApplyContext& context) {
        DrawShadowCasterSlice(0, header, context);
    });
}
BENCHMARK(BM_DrawShadowCasterSlice)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_ShadowCastersDrawnUnsorted(benchmark::State& state)
{
    RunCasterBenchmark(state, &DrawUnsorted);
}
BENCHMARK(BM_ShadowCastersDrawnUnsorted)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace shadowcasterbench

namespace shadowmapbench
{
constexpr int32_t kCasters = 400;

// 400 cubes over a ground under a straight-down sun on the OpenGL ES device, the sun's cull with
// every cube a caster, and a quality level of two screen-space cascades: a 2048 x 1024 map.
struct ShadowMapScene
{
    // Declared first and so destroyed last: the cull data goes before the device and objects it
    // refers to.
    BuiltinShadersBenchmarkSetup setup;
    // Null unless the shader, mesh and cubes were all made. The benchmarks test it before calling
    // NewHeader, which dereferences it.
    std::unique_ptr<shadowtest::ShadowedCull> cull;
    QualitySetting quality;
    // A thin slab from y = -0.1 to 0 that reaches well beyond the cubes on all sides, so their
    // shadows land on it.
    MinMaxAABB receivers{Vector3f(-50, -0.1f, -5), Vector3f(50, 0, 60)};

    ShadowMapScene()
    {
        if (!setup.IsReady())
            return;
        CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
        CompiledShader compiled;
        if (CompileShaderText(ShadowedLambertShaderText(), compiled) != "")
            return;
        Shader* shader = ReadBackStoredShader(compiled.text, compiled.compressedPrograms, compiled.programsSize);
        Mesh& cube = *CreateObject<Mesh>(kMemBaseObject);
        if (!shader || !shader->IsSupported() || !FillUnitCube(cube))
            return;
        Material& material = *Material::CreateMaterial(shader, 0);
        std::vector<AABB> boxes;
        std::vector<SceneNode> nodes;
        for (int32_t i = 0; i < kCasters; ++i)
        {
            Kolvi::GameObject& holder = CreateGameObject("Cube", {"Transform", "MeshFilter", "MeshRenderer"});
            // The cubes form a 20 x 20 grid at y = 1, from x = -10 to 9 and z = 5 to 24. Cube 399
            // stands at (9, 1, 24).
            holder.QueryTransform()->SetPosition(Vector3f(float(i % 20) - 10.0f, 1.0f, float(i / 20) + 5.0f));
            holder.QueryTransform()->SetLocalScale(Vector3f(0.5f, 0.5f, 0.5f));
            holder.QueryComponent<MeshFilter>()->SetSharedMesh(&cube);
            MeshRenderer& renderer = *holder.QueryComponent<MeshRenderer>();
            renderer.SetMaterialPPtr(0, PPtr<Material>(&material));
            SceneNode node;
            node.renderer = &renderer;
            nodes.push_back(node);
            // Boxes and nodes are parallel lists: entry i of both describes cube i. The box is
            // read after the position, scale and mesh are set, as it depends on them.
            boxes.push_back(renderer.GetTransformInfo().worldAABB);
        }
        cull = std::make_unique<shadowtest::ShadowedCull>(kLightDirectional, boxes, nodes);
        // These settings must go on giving the map that IsTwoCascadeMap expects. If a change here
        // alters its size or cascade count, both benchmarks are skipped.
        quality.shadows = 1;
        quality.shadowCascades = 2;
        quality.shadowResolution = 2;
    }
    ~ShadowMapScene()
    {
        // The pool is missing if the setup was not ready. Otherwise its textures are destroyed
        // here, while the device still exists.
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        {
            pool->DestroyAll();
            DestroyTemporaryRenderTexturePool();
        }
    }
    // Makes a new job for the sun, which is light 0 of the cull. The caller owns a reference and
    // has to release it.
    ShadowMapJobHeader* NewHeader() const
    {
        const ShadowEnvironment environment{quality, true, GetGraphicsCaps()};
        return CreateShadowMapJob(cull->results, cull->results.visibleLights.lights[0], receivers, environment,
                                  nullptr);
    }
};

// Accepts null, so callers can pass on a failed NewHeader directly.
bool IsTwoCascadeMap(const ShadowMapJobHeader* header)
{
    return header && header->width == 2048 && header->height == 1024 && header->cascadeCount == 2;
}

void BM_TwoCascadeShadowMapOnMesa(benchmark::State& state)
{
    ShadowMapScene scene;
    // This header serves just to check the map's shape and is released before timing starts.
    ShadowMapJobHeader* probe = scene.cull ? scene.NewHeader() : nullptr;
    const bool ready = IsTwoCascadeMap(probe);
    if (probe)
        probe->ReleaseReference();
    if (!ready)
    {
        state.SkipWithError("no OpenGL ES device, or the map is not 2048 x 1024 with two cascades");
        return;
    }
    PassApplyContext context;
    for (auto _ : state)
    {
        // Created inside the timed loop, so preparing the job counts towards the cost of the
        // shadow map along with drawing it.
        ShadowMapJobHeader* header = scene.NewHeader();
        RenderTexture* map = RenderShadowMapTexture(*header, context);
        scene.setup.Device().FinishRendering();
        // Returning the map lets the next iteration take it from the pool again. Otherwise the
        // pool would have to supply another 2048 x 1024 texture each time round.
        if (map)
            GetTemporaryRenderTexturePool()->ReleaseTemporary(map->GetInstanceID());
        header->ReleaseReference();
    }
    state.SetItemsProcessed(state.iterations() * kCasters);
}
BENCHMARK(BM_TwoCascadeShadowMapOnMesa)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// The peer: the same casters drawn once with their caster pass into a target of the map's size,
// without the map's set-up, cascades or sort.
void BM_ShadowCastersDrawnWithoutShadowsOnMesa(benchmark::State& state)
{
    ShadowMapScene scene;
    // One header serves all iterations, unlike in the shadow map benchmark, so its creation stays
    // out of the timing.
    ShadowMapJobHeader* header = scene.cull ? scene.NewHeader() : nullptr;
    if (!IsTwoCascadeMap(header))
    {
        // The header may exist but have the wrong shape, and its reference must be released on
        // this path as well.
        if (header)
            header->ReleaseReference();
        state.SkipWithError("no OpenGL ES device, or the map is not 2048 x 1024 with two cascades");
        return;
    }
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    // The pool hands out an instance ID, which is resolved to the texture here. The colour format
    // comes from the header, so the peer writes the same kind of pixels as the map.
    RenderTexture* target = PPtr<RenderTexture>(pool.GetTemporary(2048, 1024, RenderTexture::kDepthFormat16,
                                                                  header->format, 0, 0, 1))
                                .Dereference();
    GfxDevice& device = scene.setup.Device();
    PassApplyContext context;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (auto _ : state)
    {
        // The target has to be active before the clear, which acts on whatever target is set.
        RenderTexture::SetActive(target);
        device.Clear(kGfxClearAll, white, 1.0f, 0);
        // The first cascade's matrices are used for the whole target, so the 400 casters are drawn
        // once and not once per cascade.
        device.SetProjectionMatrix(header->slices[0].projection);
        device.SetViewMatrix(header->slices[0].worldToLight);
        shadowcasterbench::DrawUnsorted(*header, context);
        device.FinishRendering();
    }
    // The target goes back before the scene's destructor destroys the pool.
    if (target)
        pool.ReleaseTemporary(target->GetInstanceID());
    header->ReleaseReference();
    state.SetItemsProcessed(state.iterations() * kCasters);
}
BENCHMARK(BM_ShadowCastersDrawnWithoutShadowsOnMesa)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
} // namespace shadowmapbench
