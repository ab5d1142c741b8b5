// The per-frame skinning batch: 100 visible renderers of 4,096 vertices (position, normal,
// tangent) skinned with four bones a vertex out of 16, on a queue of 0 and of 4 workers, beside
// one thread running the same kernel over the same records. A batch frame also computes every
// renderer's bone matrices and fills one record per renderer, as the player's frame does. On
// the OpenGL ES device (llvmpipe) the batch by transform feedback runs beside the same batch on
// the CPU into the device's buffers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/GfxDevice/GLES/GLESDeviceScope.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/Skinning/SkinJob.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
constexpr int32_t kBatchRenderers = 100;
constexpr int32_t kSheetSide = 64;
constexpr int32_t kSheetVertices = kSheetSide * kSheetSide;
constexpr int32_t kSheetBones = 16;

void RegisterSkinningBenchmarkClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
    RegisterPlayerManagerClasses(registry);
}

enum class SceneDevice
{
    kRecording,
    kGLESOnCPU,
    kGLESOnGPU,
};

// A 64 x 64 sheet whose every vertex hangs on four neighbouring bones of a row of 16.
Mesh& NewSheet()
{
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<BoneInfluence> skin;
    for (int32_t y = 0; y < kSheetSide; ++y)
        for (int32_t x = 0; x < kSheetSide; ++x)
        {
            positions.emplace_back(float(x) / kSheetSide, float(y) / kSheetSide, 0.0f);
            normals.emplace_back(0.0f, 0.0f, 1.0f);
            tangents.emplace_back(1.0f, 0.0f, 0.0f, 1.0f);
            const int32_t first = x * (kSheetBones - 3) / kSheetSide;
            skin.push_back({{0.4f, 0.3f, 0.2f, 0.1f}, {first, first + 1, first + 2, first + 3}});
        }
    mesh.SetVertices(positions.data(), kSheetVertices);
    mesh.SetNormals(normals.data(), kSheetVertices);
    mesh.SetTangents(tangents.data(), kSheetVertices);
    std::vector<uint32_t> indices;
    for (uint32_t y = 0; y + 1 < kSheetSide; ++y)
        for (uint32_t x = 0; x + 1 < kSheetSide; ++x)
        {
            const uint32_t v = y * kSheetSide + x;
            for (const uint32_t i : {v, v + kSheetSide, v + kSheetSide + 1, v, v + kSheetSide + 1, v + 1})
                indices.push_back(i);
        }
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0);
    mesh.SetBoneWeights(skin.data(), kSheetVertices);
    std::vector<Matrix4x4f> bindPoses(kSheetBones);
    for (int32_t b = 0; b < kSheetBones; ++b)
    {
        bindPoses[size_t(b)].SetIdentity();
        bindPoses[size_t(b)].SetTranslate(Vector3f(-float(b) / kSheetBones, 0.0f, 0.0f));
    }
    mesh.SetBindPoses(bindPoses.data(), kSheetBones);
    return mesh;
}

// 100 visible renderers of the sheet, each with its own row of slightly bent bones, on the
// recording device or the OpenGL ES device (GPU skinning on or off) and a process-wide queue of
// the given worker count.
class SkinnedScene
{
public:
    explicit SkinnedScene(int32_t workers, SceneDevice device = SceneDevice::kRecording)
        : m_Environment(&RegisterSkinningBenchmarkClasses)
    {
        SetProcessorCountOverride(workers + 1);
        CreateJobQueue("Skinning Benchmark", "Skinning Worker");
        if (device == SceneDevice::kRecording)
            SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        else
        {
            m_GLES = std::make_unique<glestest::DeviceScope>();
            if (!m_GLES->Get())
                return;
            m_Settings = CreateObject<PlayerSettings>(kMemBaseObject);
            m_Settings->Reset();
            m_Settings->gpuSkinning = device == SceneDevice::kGLESOnGPU;
            SetManagerAt(kPlayerSettingsSlot, m_Settings);
        }
        Mesh& sheet = NewSheet();
        for (int32_t r = 0; r < kBatchRenderers; ++r)
        {
            Kolvi::GameObject& holder = CreateGameObject("Sheet", {"Transform", "SkinnedMeshRenderer"});
            holder.QueryTransform()->SetPosition(Vector3f(float(r), 0.0f, 0.0f));
            std::vector<PPtr<Transform>> bones;
            Transform* parent = holder.QueryTransform();
            for (int32_t b = 0; b < kSheetBones; ++b)
            {
                Transform* bone = CreateGameObject("Bone", {"Transform"}).QueryTransform();
                bone->SetParent(parent, kSetParentNoOptions);
                bone->SetLocalPosition(Vector3f(b == 0 ? 0.0f : 1.0f / kSheetBones, 0.0f, 0.0f));
                bone->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.05f * float(r % 7)));
                bones.emplace_back(bone);
                parent = bone;
            }
            SkinnedMeshRenderer& renderer = *holder.QueryComponent<SkinnedMeshRenderer>();
            renderer.SetQuality(4);
            renderer.SetBones(std::move(bones));
            renderer.SetSharedMesh(PPtr<Mesh>(&sheet));
            renderer.AwakeFromLoad(kDefaultAwakeFromLoad);
            renderer.HandleBecameVisible();
            renderers.push_back(&renderer);
        }
    }
    ~SkinnedScene()
    {
        SkinnedRendererList::Clear();
        SetManagerAt(kPlayerSettingsSlot, nullptr);
        DestroyAllLiveObjects();
        if (m_GLES)
            m_GLES.reset();
        else
            DestroyGfxDevice();
        DestroyJobQueue();
        SetProcessorCountOverride(0);
    }
    static RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }

    bool HasDevice() const { return !m_GLES || m_GLES->Get(); }

    ObjectModelEnvironment m_Environment;
    std::unique_ptr<glestest::DeviceScope> m_GLES;
    PlayerSettings* m_Settings = nullptr;
    std::vector<SkinnedMeshRenderer*> renderers;
};

void BM_SkinVisibleRenderersBatch(benchmark::State& state)
{
    SkinnedScene scene(int32_t(state.range(0)));
    for (auto _ : state)
    {
        SkinnedMeshRenderer::SkinVisibleRenderers(1, nullptr);
        // The frame's consumers wait for every deformation.
        SkinnedScene::Device().EndGeometryJobFrame();
        SkinnedScene::Device().ClearCalls();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatchRenderers * kSheetVertices);
}
BENCHMARK(BM_SkinVisibleRenderersBatch)->ArgName("workers")->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same 100 records, filled once, deformed one after another on one thread.
void BM_SkinSameRecordsOnOneThread(benchmark::State& state)
{
    SkinnedScene scene(0);
    std::vector<SkinJob*> records;
    std::vector<std::vector<uint8_t>> outputs;
    for (SkinnedMeshRenderer* renderer : scene.renderers)
    {
        SkinJob* record = renderer->PrepareSkin(kSkinLeaveOutputBuffer, nullptr);
        outputs.emplace_back(size_t(record->vertexCount) * size_t(record->destinationStride));
        record->destinationVertices = outputs.back().data();
        record->freeAfterRun = false;
        records.push_back(record);
    }
    for (auto _ : state)
    {
        for (SkinJob* record : records)
            SkinVertices(*record);
        benchmark::ClobberMemory();
    }
    for (SkinJob* record : records)
        DestroySkinJob(record);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatchRenderers * kSheetVertices);
}
BENCHMARK(BM_SkinSameRecordsOnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
// The frame batch on llvmpipe: by transform feedback, and on four workers into mapped buffers.
void BM_SkinVisibleRenderersOnGLES(benchmark::State& state)
{
    const bool gpu = state.range(0) != 0;
    SkinnedScene scene(4, gpu ? SceneDevice::kGLESOnGPU : SceneDevice::kGLESOnCPU);
    if (!scene.HasDevice() || (gpu && !GetGraphicsCaps().hasGPUSkinning))
    {
        state.SkipWithError("no OpenGL ES device with GPU skinning");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    for (auto _ : state)
    {
        SkinnedMeshRenderer::SkinVisibleRenderers(1, nullptr);
        device.EndGeometryJobFrame();
        device.FinishRendering();
    }
    if (SkinnedMeshRenderer::GetLastBatchStats().gpuRecords != (gpu ? kBatchRenderers : 0))
        state.SkipWithError("the batch did not take the path asked for");
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatchRenderers * kSheetVertices);
}
BENCHMARK(BM_SkinVisibleRenderersOnGLES)->ArgName("gpu")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
