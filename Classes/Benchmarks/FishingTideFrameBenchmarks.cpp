// One drawn frame of the first fishing table (game 109) while its school tide's 238 fish slide,
// from one player process on the table's bundle alone against the paced demo room playing the
// tides-only round (Game/Games/Fishing/Testing/demo_tides.json), at 720 x 405 points at scale 2
// (1440 x 810) on Mesa's llvmpipe, beside its peer:
// - SchoolTideFrameOverSpriteBatchPeer: "frame_ms" the median of 60 drawn frames of the sliding
//   school (the engine's frame, its rendering and the present with its read-back); "peer_ms" the
//   median of the same frame's visible sprite renderers drawn again by a plain loop of the sprite
//   batch (each run of one material and one texture through SpriteRenderer::RenderMultiple, under
//   the sprites' camera's matrices, into a 1440 x 810 target of as many samples as the player's,
//   read back); "ratio" the first over the second, "sprites" the count the peer drew.
//   taskset -c 6,7 kolvi_shell_benchmarks --benchmark_filter=SchoolTide --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Benchmarks/ChildShellRun.h"
#include "Classes/Benchmarks/DemoTableSeat.h"
#include "Classes/Kolvi/DisplayManager.h"
#include "Content/Games/FishingTable.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/SchoolTide.h"
#include "Game/Games/Fishing/TideController.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"

namespace schooltide
{
constexpr int32_t kSchoolFish = 238;
constexpr int32_t kTideFirstId = 20000;
// The frames are timed mid-slide (most of the school on the screen), as its golden shows it.
constexpr uint64_t kSettleFrames = 16 * 60, kTimedFrames = 60, kPeerRepetitions = 20;
constexpr uint64_t kRoadFrameLimit = 60 * 60;
constexpr int32_t kWidth = 1440, kHeight = 810;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The first fishing table reached as its tide case reaches it (seated at table 0 chair 0 of the
// paced demo room, both clocks stepping 1/60 s a frame); the frames its school has stood with all
// of its fish (0 before).
class SchoolTideRoad
{
public:
    static constexpr uint32_t kSeed = 20260105;

    // The fishing tables have six chairs.
    explicit SchoolTideRoad(int32_t roomPort) : m_Seat({GamesContent::kFishingGameId, 0, 0, 6, kSeed}, roomPort) {}

    uint64_t Frame(uint64_t frame)
    {
        const bool signedIn = m_Seat.Frame(frame);
        if (!m_Seat.failure.empty())
            failure = m_Seat.failure;
        if (!signedIn)
            return 0;
        using Tides = Fishing::TideController<Fishing::FirstVariant>;
        if (!sr::As<Fishing::SchoolTide>(Tides::Instance().Current()) || SchoolFish() != kSchoolFish)
        {
            if (m_Standing)
                failure = "the school lost fish after " + std::to_string(m_Standing) + " frames";
            return 0;
        }
        return ++m_Standing;
    }

    std::string failure;

private:
    static int32_t SchoolFish()
    {
        int32_t count = 0;
        for (const auto& fish : Fishing::FishManager<Fishing::FirstVariant>::Instance().Fishes())
            if (KolviEngine::Object::IsTruthy(fish.Get()) && !fish->isDead && fish->id >= kTideFirstId && fish->id < kTideFirstId + kSchoolFish)
                ++count;
        return count;
    }

    DemoTableSeat m_Seat;
    uint64_t m_Standing = 0;
};

// The frame's visible sprites, in the order the loop draws transparent sprites (sorting layer,
// order, then far to near), cut into runs of one material and one texture.
struct SpriteRun
{
    Material* material = nullptr;
    std::vector<BatchInstance> instances;
};

struct SpritePeer
{
    Camera* camera = nullptr;
    std::vector<SpriteRun> runs;
    size_t sprites = 0;
};

Camera* SpritesCamera(uint32_t layer)
{
    dynamic_array<Object*> cameras;
    FindObjectsOfClass(Camera::kClassID, cameras, true);
    Camera* best = nullptr;
    for (Object* object : cameras)
    {
        auto* camera = static_cast<Camera*>(object);
        if (camera->GetEnabled() && camera->GetGameObject().IsActive() && (camera->GetCullingMask() & (1u << layer)) &&
            (!best || camera->GetDepth() < best->GetDepth()))
            best = camera;
    }
    return best;
}

SpritePeer GatherSprites()
{
    dynamic_array<Object*> found;
    FindObjectsOfClass(SpriteRenderer::kClassID, found, true);
    struct Entry
    {
        SpriteRenderer* renderer;
        Material* material;
        int32_t texture;
        int32_t layerValue, order;
        float depth;
        Matrix4x4f world;
    };
    std::vector<Entry> entries;
    SpritePeer peer;
    for (Object* object : found)
    {
        auto* renderer = static_cast<SpriteRenderer*>(object);
        Sprite* sprite = renderer->GetSprite();
        Material* material = renderer->GetMaterialCount() > 0 ? renderer->GetMaterial(0).Dereference() : nullptr;
        if (!sprite || !material || !renderer->GetEnabled() || !renderer->GetGameObject().IsActive() || !renderer->IsVisibleInScene())
            continue;
        if (!peer.camera)
            peer.camera = SpritesCamera(renderer->GetGameObject().GetLayer());
        const TransformInfo& transform = renderer->GetTransformInfo();
        entries.push_back({renderer, material, sprite->GetRenderData().texture.GetInstanceID(), renderer->GetSortingLayerValue(),
                           renderer->GetSortingOrder(), 0.0f, transform.worldMatrix});
    }
    if (!peer.camera)
        return peer;
    const Matrix4x4f& view = peer.camera->GetWorldToCameraMatrix();
    for (Entry& entry : entries)
        entry.depth = view.MultiplyPoint3(entry.world.GetPosition()).z;
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.layerValue != b.layerValue)
            return a.layerValue < b.layerValue;
        if (a.order != b.order)
            return a.order < b.order;
        return a.depth < b.depth;
    });
    int32_t lastTexture = 0;
    for (const Entry& entry : entries)
    {
        if (peer.runs.empty() || peer.runs.back().material != entry.material || lastTexture != entry.texture)
            peer.runs.push_back({entry.material, {}});
        lastTexture = entry.texture;
        BatchInstance instance;
        instance.worldMatrix = entry.world;
        instance.renderer = entry.renderer;
        peer.runs.back().instances.push_back(instance);
        ++peer.sprites;
    }
    return peer;
}

// The peer's median seconds over its repetitions: clear, every run through the sprite batch, the
// read-back; empty when there is nothing to draw or no target.
std::vector<double> DrawThePeer(const SpritePeer& peer)
{
    if (!peer.camera || peer.runs.empty())
        return {};
    RenderTexture& target = *CreateObject<RenderTexture>(kMemBaseObject);
    target.Reset();
    target.SetWidth(kWidth);
    target.SetHeight(kHeight);
    target.SetDepthFormat(RenderTexture::kDepthFormatNone);
    // As many samples as the player's own target, which the present resolves before reading back.
    const DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    const KolviDisplaySurfaceGLES* surface = main ? main->surfaceGLES() : nullptr;
    target.SetAntiAliasing(surface ? std::max(1, int32_t(surface->sampleCount)) : 1);
    target.AwakeFromLoad(kDefaultAwakeFromLoad);
    if (!target.Create())
        return {};
    GfxDevice& device = GetGfxDevice();
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    std::vector<double> seconds;
    const float clearColor[4] = {0, 0, 0, 1};
    for (uint64_t at = 0; at < kPeerRepetitions + 3; ++at)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!RenderTexture::SetActive(&target))
            return {};
        device.SetViewport(GfxRect{0, 0, kWidth, kHeight});
        device.Clear(kGfxClearColor, clearColor, 1.0f, 0);
        device.SetProjectionMatrix(peer.camera->GetProjectionMatrix());
        device.SetViewMatrix(peer.camera->GetWorldToCameraMatrix());
        for (const SpriteRun& run : peer.runs)
        {
            const ChannelAssignments* channels = run.material->SetPass(0, *GetGlobalPassApplyContext(), 0);
            if (!channels)
                continue;
            BatchDescription batch;
            batch.instances = run.instances.data();
            batch.count = int32_t(run.instances.size());
            run.instances[0].renderer->RenderMultiple(batch, *channels);
        }
        if (!device.CaptureScreenshot(0, 0, kWidth, kHeight, pixels.data()))
            return {};
        device.FinishRendering();
        device.EndGeometryJobFrame();
        device.EndDynamicVBOFrame(uint64_t(AdvanceDynamicVBOFrame()));
        if (at >= 3)
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    RenderTexture::SetActive(nullptr);
    return {Median(seconds)};
}

// The sliding school's median frame, its peer's median and the count of sprites the peer drew;
// empty when the road did not reach the school.
std::vector<double> SchoolTideFrameAndPeer()
{
    TemporaryFolder folder("fishing-tide-peer-bundle");
    const std::string bundle = folder.Path() + "/Bundle";
    if (const std::string error = WriteTableBundle<GamesContent::kFishingGameId>(bundle); !error.empty())
    {
        std::fprintf(stderr, "school tide peer: %s\n", error.c_str());
        return {};
    }
    GamePlatform::PeerProcess demo(GamePlatform::PacedDemoScriptWithRound(GamesContent::kFishingGameId, KOLVI_FISHING_TIDES_ROUND_PATH));
    SchoolTideRoad road(demo.Port("room"));
    std::vector<double> frames;
    return RunBundleInChild(
        bundle.c_str(), [] {},
        [&](uint64_t frame, double, double drawSeconds, std::vector<double>& measured) {
            const uint64_t standing = road.Frame(frame);
            if (!road.failure.empty())
            {
                std::fprintf(stderr, "school tide peer: %s\n", road.failure.c_str());
                return true;
            }
            // The frame drawn is the `standing`th drawn with the school's fish there.
            if (standing <= kSettleFrames)
                return false;
            frames.push_back(drawSeconds);
            if (frames.size() < kTimedFrames)
                return false;
            const SpritePeer peer = GatherSprites();
            measured = DrawThePeer(peer);
            if (!measured.empty())
                measured = {Median(frames), measured[0], double(peer.sprites)};
            return true;
        },
        kRoadFrameLimit);
}

void BM_SchoolTideFrameOverSpriteBatchPeer(benchmark::State& state)
{
    for (auto _ : state)
    {
        const std::vector<double> seconds = SchoolTideFrameAndPeer();
        if (seconds.size() != 3 || seconds[1] <= 0.0)
        {
            state.SkipWithError("the school was not reached or the peer drew nothing");
            return;
        }
        state.SetIterationTime(seconds[0]);
        state.counters["frame_ms"] = seconds[0] * 1e3;
        state.counters["peer_ms"] = seconds[1] * 1e3;
        state.counters["ratio"] = seconds[0] / seconds[1];
        state.counters["sprites"] = seconds[2];
    }
}
BENCHMARK(BM_SchoolTideFrameOverSpriteBatchPeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace schooltide
