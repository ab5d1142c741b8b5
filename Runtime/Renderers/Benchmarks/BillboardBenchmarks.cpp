// 10,000 instances of one quad billboard on the OpenGL ES device with its generic dynamic vertex
// buffer: all of them through one batch (DrawBillboardBatch, its geometry jobs inline) beside one
// DrawBillboard call each under its own world matrix. No shader pass is applied, so the driver
// does not rasterise: what is measured is the engine's side and the driver's calls.
#include <benchmark/benchmark.h>

#include <iterator>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/GLES/GLESDeviceScope.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/BillboardDrawing.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kBillboardCount = 10000;

void RegisterBillboardBenchmarkClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
}

// The scene both benchmarks draw: one asset and 10,000 positions. Each benchmark declares it after
// the device scope, so it is torn down while the device still exists.
struct BillboardField
{
    // As the first member it is ready before the constructor body creates the asset, and it goes
    // only after the destructor body has run.
    ObjectModelEnvironment environment{&RegisterBillboardBenchmarkClasses};
    BillboardAsset* asset = nullptr;
    std::vector<Vector3f> positions;
    ChannelAssignments channels;

    BillboardField()
    {
        InstallGenericDynamicVBOFactory();
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        asset = CreateObject<BillboardAsset>(kMemBaseObject);
        asset->Reset();
        SharedBillboardData& data = asset->GetWritableData();
        data.width = data.height = 1;
        // The quad is centred on x = 0 and stands on y = 0, its corners running counterclockwise
        // from the lower left. The indices split it along the diagonal from corner 0 to corner 2.
        const Vector2f corners[] = {{-0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {-0.5f, 1}};
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        data.vertices.assign(std::begin(corners), std::end(corners));
        data.indices.assign(std::begin(indices), std::end(indices));
        // Eight views side by side, each an eighth of the image wide and of full height: view 3
        // starts at 0.375.
        for (int32_t view = 0; view < 8; ++view)
            data.imageTexCoords.push_back(Vector4f(0.125f * float(view), 0, 0.125f, 1));
        // A grid of 100 by 100 with a spacing of 0.01: i = 1234 gives (0.34, 0.12, 1).
        for (int32_t i = 0; i < kBillboardCount; ++i)
            positions.emplace_back(0.01f * float(i % 100), 0.01f * float(i / 100), 1.0f);
        for (int32_t channel : {0, 3, 4})
            channels.Bind(channel, channel);
    }
    ~BillboardField()
    {
        // Undoes the constructor in reverse order, so the asset is gone before the shader and
        // property name systems it was created under.
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        SetDynamicVBOFactory(nullptr);
    }
};

// The next frame: the dynamic buffer hands out its space again.
void EndBillboardFrame(GfxDevice& device)
{
    // Runs inside the timed loop of both benchmarks, so its cost is in both results alike.
    device.EndGeometryJobFrame();
    device.EndDynamicVBOFrame(uint64_t(AdvanceDynamicVBOFrame()));
}

void BM_BillboardsThroughDrawBillboard(benchmark::State& state)
{
    glestest::DeviceScope device;
    // SkipWithError only marks the run as failed and does not leave the function, so the return is
    // needed before anything uses the device.
    if (!device.Get())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    BillboardField field;
    const SharedBillboardData& data = field.asset->GetData();
    for (auto _ : state)
    {
        Matrix4x4f matrix;
        for (const Vector3f& position : field.positions)
        {
            // DrawBillboard takes no position, so each billboard gets its place from a world
            // matrix set just before its draw.
            device.Get()->SetWorldMatrixAndType(matrix.SetTranslate(position), 0);
            DrawBillboard(field.channels, data, 1.0f, 1.0f, 0.5f, 0.0f);
        }
        EndBillboardFrame(*device.Get());
    }
    // Called after the loop, so it is not timed, and before the field and the device are
    // destroyed.
    device.Get()->FinishRendering();
    // Counts billboards and not iterations, so items per second can be compared directly between
    // the two benchmarks.
    state.SetItemsProcessed(int64_t(state.iterations()) * kBillboardCount);
}
BENCHMARK(BM_BillboardsThroughDrawBillboard)->Unit(benchmark::kMillisecond);

void BM_BillboardsThroughDrawBillboardBatch(benchmark::State& state)
{
    glestest::DeviceScope device;
    if (!device.Get())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    BillboardField field;
    const SharedBillboardData& data = field.asset->GetData();
    for (auto _ : state)
    {
        // Announces exactly as many billboards as the loop adds, since positions holds
        // kBillboardCount entries. The two must change together.
        BeginBillboardBatch(uint32_t(kBillboardCount));
        // The position travels with each billboard, so no world matrix is set here. The other
        // numbers equal those of the DrawBillboard benchmark, which keeps the work comparable.
        for (const Vector3f& position : field.positions)
            AddBillboardToBatch(data, position, 1.0f, 1.0f, 0.5f, 0.0f);
        DrawBillboardBatch(field.channels);
        EndBillboardFrame(*device.Get());
    }
    device.Get()->FinishRendering();
    state.SetItemsProcessed(int64_t(state.iterations()) * kBillboardCount);
}
BENCHMARK(BM_BillboardsThroughDrawBillboardBatch)->Unit(benchmark::kMillisecond);
} // namespace
