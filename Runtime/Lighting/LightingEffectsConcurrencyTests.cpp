// The jobs of lens flares and halos on the process-wide queue's workers: every flare's fade is
// written by exactly one occlusion job, and geometry jobs fill one shared chunk with the same
// vertices the calling thread would write.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Lighting/EffectGeometry.h"
#include "Runtime/Lighting/FlareManager.h"
#include "Runtime/Lighting/HaloManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace effectsconcurrency
{
void RegisterEffectClasses(ClassRegistry& registry)
{
    RegisterPlayerManagerClasses(registry);
    RegisterCameraClasses(registry);
    RegisterLightingClasses(registry);
}

// Four workers for the length of a test.
struct ScopedWorkers
{
    ScopedWorkers()
    {
        // The override has to come before the queue, which takes its size from the processor
        // count: 5 processors give 4 workers. The test's own thread is a fifth when it waits for a
        // run.
        SetProcessorCountOverride(5);
        CreateJobQueue("Effects Test Queue", "Effects Worker");
    }
    ~ScopedWorkers()
    {
        // Undone in reverse: the queue made under the override is destroyed before the override
        // goes back to 0.
        DestroyJobQueue();
        SetProcessorCountOverride(0);
    }
};

// Rays toward flares left of the view axis hit; counted from any thread.
class HalfBlockingRaycast : public IRaycast
{
public:
    // Called from several workers at once, so it changes nothing but the atomic counter. The
    // RaycastHit stays unfilled, and a direction whose x is exactly 0 counts as a miss.
    bool Raycast(const Ray& ray, uint32_t, int32_t, RaycastHit&, float) override
    {
        casts.fetch_add(1, std::memory_order_relaxed);
        return ray.m_Direction.x < 0.0f;
    }
    Kolvi::GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }
    std::atomic<int32_t> casts{0};
};

TEST(LightingEffectsConcurrency, OcclusionJobsEachFadeTheirOwnFlares)
{
    ObjectModelEnvironment environment(&RegisterEffectClasses);
    GetCameraManager().SetDisplaySize(Vector2f(64.0f, 64.0f));
    // Declared after the environment and so destroyed before it: the workers are gone when the
    // object model is taken down.
    ScopedWorkers workers;
    ASSERT_EQ(GetJobWorkerCount(), 4u);
    Camera& camera = *CreateGameObject("Camera", {"Transform", "Camera"}).QueryComponent<Camera>();
    camera.SetAspect(1.0f);
    FlareManager& flares = GetFlareManager();
    flares.AddCamera(camera);
    constexpr int32_t kCount = 1000;
    for (int32_t i = 0; i < kCount; ++i)
    {
        const int32_t slot = flares.AddFlare();
        // The sign follows the parity of i and the distance runs from 1 to 7, so x is never 0 and
        // the raycast's answer is never in doubt: 0 gives -1, 1 gives 2, 7 gives 1 and 8 gives -2.
        const float x = (i % 2 == 0 ? -1.0f : 1.0f) * float(1 + i % 7);
        flares.UpdateFlare(slot, 0, Vector3f(x, 0.0f, 20.0f), false, ColorRGBAf(1, 1, 1, 1), 1u, 0u, 1.0f, 3.0f);
    }
    HalfBlockingRaycast raycast;
    // Three steps of 0.1 at a fade speed of 3 bring an unblocked flare to 0.3, 0.6 and then 0.9.
    // Stopping short of 1 keeps a mistake visible: a flare skipped once would read 0.6, and one
    // stepped twice would pass 0.9.
    for (int32_t frame = 0; frame < 3; ++frame)
        flares.UpdateVisibility(camera, 0.1f, &raycast);
    EXPECT_EQ(raycast.casts.load(), 3 * kCount);
    // Read by i although UpdateFlare was given the slot, so the check relies on AddFlare handing
    // out 0 to 999 in order.
    const std::vector<float>& fades = *flares.GetCameraFades(camera);
    for (int32_t i = 0; i < kCount; ++i)
        ASSERT_NEAR(fades[size_t(i)], i % 2 == 0 ? 0.0f : 0.9f, 1e-5f) << i;
    DestroyAllLiveObjects();
    GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
}

TEST(LightingEffectsConcurrency, GeometryJobsFillTheSharedChunkAsOneLoopWould)
{
    ScopedWorkers workers;
    RecordingGfxDevice device{kGfxRendererOpenGLES3x};
    std::vector<HaloBatch> batches(9);
    std::vector<void*> jobData;
    std::vector<uint32_t> vertexCounts;
    int32_t total = 0;
    for (size_t b = 0; b < batches.size(); ++b)
    {
        HaloBatch& batch = batches[b];
        // Eight batches of 64 and one of 13 make 525 halos, so the last job has a partly filled
        // batch.
        batch.count = b + 1 == batches.size() ? 13 : HaloManager::kHalosPerJob;
        for (int32_t i = 0; i < batch.count; ++i, ++total)
        {
            // The periods 17, 5 and 11 share no factor, so a position repeats only after 935 halos
            // and no two of the 525 are alike. A batch written to the wrong place therefore
            // changes the bytes.
            batch.halos[i].viewPosition = Vector3f(float(total % 17), float(total % 5), -10.0f - float(total % 11));
            batch.halos[i].size = 0.5f + float(total % 3);
            batch.halos[i].color = ColorRGBA32(uint8_t(total), 100, 200, 255);
        }
        jobData.push_back(&batch);
        vertexCounts.push_back(uint32_t(batch.count) * HaloManager::kVerticesPerHalo);
    }
    DynamicVBOChunkHandle chunk;
    RunEffectGeometryJobs(device, &HaloGeometryJob, jobData.data(), vertexCounts.data(), int32_t(batches.size()),
                          kPrimitiveTriangleStrip, chunk);
    ASSERT_EQ(device.GetRecordingDynamicVBO().GetChunks().size(), 1u);
    const RecordedDynamicVBOChunk& recorded = device.GetRecordingDynamicVBO().GetChunks()[0];
    EXPECT_TRUE(recorded.released) << "closed once every job finished";
    EXPECT_EQ(recorded.verticesWritten, uint32_t(total) * HaloManager::kVerticesPerHalo);

    std::vector<EffectVertex> expected(size_t(total) * HaloManager::kVerticesPerHalo);
    EffectVertex* out = expected.data();
    for (const HaloBatch& batch : batches)
        for (int32_t i = 0; i < batch.count; ++i, out += HaloManager::kVerticesPerHalo)
            HaloManager::WriteHaloVertices(batch.halos[i], false, out);
    // The recorded buffer may be larger than what was written, so this is a lower bound. It also
    // keeps memcmp from reading past the end.
    ASSERT_GE(recorded.vertices.size(), expected.size() * sizeof(EffectVertex));
    EXPECT_EQ(std::memcmp(recorded.vertices.data(), expected.data(), expected.size() * sizeof(EffectVertex)), 0);
}
// One batch of the counting test: how often it ran, and where its output began.
struct CountedBatch
{
    std::atomic<int32_t> runs{0};
    std::atomic<uint8_t*> vertices{nullptr};
};
// Writes no vertices: it records that it was called and with which output address. The tests read
// both after the run has returned, so relaxed order will do.
void CountBatch(GeometryJobOutput& output, void* jobData)
{
    auto& batch = *static_cast<CountedBatch*>(jobData);
    batch.runs.fetch_add(1, std::memory_order_relaxed);
    batch.vertices.store(output.vertices, std::memory_order_relaxed);
}

TEST(LightingEffectsConcurrency, EveryBatchRunsOnceAtItsPlaceWhateverTheCountAgainstTheThreads)
{
    // Four workers and the waiting thread take shares of the batches: fewer batches than
    // threads, as many, and counts that do not divide evenly. Equal bytes would hide a batch
    // written twice, so the batches count their runs.
    ScopedWorkers workers;
    RecordingGfxDevice device{kGfxRendererOpenGLES3x};
    for (const int32_t count : {1, 3, 5, 6, 9, 17, 64})
    {
        // Atomics can be neither copied nor moved, so the vector is built at its full size and
        // never grown. That also keeps the pointers in jobData valid.
        std::vector<CountedBatch> batches(static_cast<size_t>(count));
        std::vector<void*> jobData;
        std::vector<uint32_t> vertexCounts;
        for (int32_t b = 0; b < count; ++b)
        {
            jobData.push_back(&batches[size_t(b)]);
            // Sizes cycle through 1, 2, 3, so batches start at vertices 0, 1, 3, 6, 7, 9 and so
            // on, and a start worked out from a wrong neighbour's size shows.
            vertexCounts.push_back(uint32_t(b % 3 + 1));
        }
        DynamicVBOChunkHandle chunk;
        RunEffectGeometryJobs(device, &CountBatch, jobData.data(), vertexCounts.data(), count, kPrimitiveTriangleStrip,
                              chunk);
        ASSERT_NE(batches[0].vertices.load(), nullptr) << count;
        // The chunk's address is not known beforehand, so the first batch's output stands for its
        // start. At 24 bytes a vertex, batch 2 must begin 3 x 24 = 72 bytes further on.
        uint8_t* expected = batches[0].vertices.load();
        for (int32_t b = 0; b < count; ++b)
        {
            EXPECT_EQ(batches[size_t(b)].runs.load(), 1) << "batch " << b << " of " << count;
            EXPECT_EQ(batches[size_t(b)].vertices.load(), expected) << "batch " << b << " of " << count;
            expected += vertexCounts[size_t(b)] * sizeof(EffectVertex);
        }
    }
}
TEST(LightingEffectsConcurrency, WithoutAChunkNoBatchRunsAndTheWaitingTakersAreLetGo)
{
    // The takers start before the device is asked for the chunk; a refused chunk must release
    // them without a batch run, frame after frame, and the next chunk must serve them again.
    ScopedWorkers workers;
    RecordingGfxDevice device{kGfxRendererOpenGLES3x};
    constexpr int32_t kCount = 17;
    // Two refusals in a row show that the first does not block the next run, and the granted chunk
    // that the queue still works afterwards.
    for (const bool refused : {true, true, false})
    {
        std::vector<CountedBatch> batches(static_cast<size_t>(kCount));
        std::vector<void*> jobData;
        std::vector<uint32_t> vertexCounts(static_cast<size_t>(kCount), 2u);
        for (CountedBatch& batch : batches)
            jobData.push_back(&batch);
        device.GetRecordingDynamicVBO().refuseChunks = refused;
        DynamicVBOChunkHandle chunk;
        RunEffectGeometryJobs(device, &CountBatch, jobData.data(), vertexCounts.data(), kCount,
                              kPrimitiveTriangleStrip, chunk);
        EXPECT_EQ(chunk.IsNull(), refused);
        for (int32_t b = 0; b < kCount; ++b)
            EXPECT_EQ(batches[size_t(b)].runs.load(), refused ? 0 : 1) << "batch " << b << (refused ? " refused" : "");
    }
}
TEST(LightingEffectsConcurrency, ATakerRunByTheSchedulingThreadBeforeTheChunkIsReplaced)
{
    // Every worker is held while the run's takers start, so the scheduling thread runs one itself,
    // as it may when it waits for anything before the run: that taker must not wait for the chunk
    // only this thread can publish, and every batch must still run once at its place.
    ScopedWorkers workers;
    RecordingGfxDevice device{kGfxRendererOpenGLES3x};
    struct Hold
    {
        std::atomic<bool> held{true};
        std::atomic<uint32_t> holding{0};
    } hold;
    JobFence holders;
    // One item per worker. An item does not return while held is set, so no worker can take a
    // second one and the four items tie up four workers.
    ScheduleParallelJob(
        holders,
        [](void* data, unsigned) {
            auto& hold = *static_cast<Hold*>(data);
            hold.holding.fetch_add(1);
            while (hold.held.load())
                std::this_thread::yield();
        },
        &hold, int32_t(GetJobWorkerCount()), nullptr, kJobStartImmediately);
    // Wait until the last worker is caught. Going on earlier would let a free worker pick up the
    // takers before this thread gets to one.
    while (hold.holding.load() < GetJobWorkerCount())
        std::this_thread::yield();
    constexpr int32_t kCount = 17;
    std::vector<CountedBatch> batches(static_cast<size_t>(kCount));
    std::vector<void*> jobData;
    std::vector<uint32_t> vertexCounts;
    for (int32_t b = 0; b < kCount; ++b)
    {
        jobData.push_back(&batches[size_t(b)]);
        vertexCounts.push_back(uint32_t(b % 3 + 1));
    }
    // Constructed apart from Run, so that the takers are queued here, ahead of any chunk. Run
    // below is given the same batch count.
    GeometryJobBatchRun run(kCount);
    // With the workers held, this thread is the one left to pick a taker up. The call has to
    // return although Run has not started, or the test would hang here.
    ASSERT_TRUE(ExecuteOneJobQueueItem()) << "a taker was ready for this thread";
    // Released before the fence is waited on: the holders finish only once held is false, so the
    // other order would never end.
    hold.held.store(false);
    SyncFence(holders);
    DynamicVBOChunkHandle chunk;
    run.Run(device, &CountBatch, jobData.data(), vertexCounts.data(), kCount, uint32_t(sizeof(EffectVertex)),
            kPrimitiveTriangleStrip, chunk);
    ASSERT_FALSE(chunk.IsNull());
    uint8_t* expected = batches[0].vertices.load();
    ASSERT_NE(expected, nullptr);
    for (int32_t b = 0; b < kCount; ++b)
    {
        EXPECT_EQ(batches[size_t(b)].runs.load(), 1) << "batch " << b;
        EXPECT_EQ(batches[size_t(b)].vertices.load(), expected) << "batch " << b;
        expected += vertexCounts[size_t(b)] * sizeof(EffectVertex);
    }
}
// Each vertex a part call writes: its batch and its index within the batch.
struct PartVertex
{
    uint32_t batch;
    uint32_t index;
    uint8_t unused[16];
};
// The chunk is laid out in EffectVertex strides, so the cast in WritePartVertices works only while
// both types have the same size.
static_assert(sizeof(PartVertex) == sizeof(EffectVertex));
// The job reads this and does not change it. Parts of one batch may run at the same time, so their
// reports go through pointers to atomics shared by the whole case.
struct PartBatch
{
    uint32_t number = 0;
    uint32_t partVertexCount = 0;
    std::atomic<uint32_t>* verticesWritten = nullptr;
    std::atomic<int32_t>* misplacedCalls = nullptr;
};
void WritePartVertices(GeometryJobOutput& output, void* jobData)
{
    const auto& batch = *static_cast<const PartBatch*>(jobData);
    // The zero test guards the remainder. A batch of 100 in parts of 32 starts its calls at 0, 32,
    // 64 and 96; a start of 40 would leave 8 and count as misplaced.
    if (batch.partVertexCount != 0 && output.firstVertex % batch.partVertexCount != 0)
        batch.misplacedCalls->fetch_add(1, std::memory_order_relaxed);
    auto* vertices = reinterpret_cast<PartVertex*>(output.vertices);
    const uint32_t count = output.vertexBytes / uint32_t(sizeof(PartVertex));
    for (uint32_t i = 0; i < count; ++i)
        vertices[i] = PartVertex{batch.number, output.firstVertex + i, {}};
    batch.verticesWritten->fetch_add(count, std::memory_order_relaxed);
}

TEST(LightingEffectsConcurrency, BatchesWrittenInPartsPutEveryVertexOnceWhereTheWholeBatchWould)
{
    // Parts that divide the batches, that do not, batches smaller than a part, one part per
    // batch, and more parts than threads or fewer: every vertex must come out once, at its place,
    // from a call that starts at a part boundary.
    ScopedWorkers workers;
    RecordingGfxDevice device{kGfxRendererOpenGLES3x};
    struct Case
    {
        std::vector<uint32_t> vertexCounts;
        uint32_t partVertexCount;
    };
    // 100 vertices in parts of 32 leave a tail of 4; 1,000 in parts of 21 make 47 full parts and
    // one of 13; 5, 9 and 2 each fit inside a part of 10. The last case puts empty batches between
    // filled ones, which must take up no room.
    const Case cases[] = {
        {{64, 64, 64, 64, 64, 64, 64, 64, 13}, 16}, {{100, 7, 300, 1, 250}, 32}, {{5, 9, 2}, 10},
        {{40, 40, 40, 40, 40, 40, 40}, 40},         {{1000}, 21},                {{3, 0, 8, 0, 4}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.vertexCounts.size() << " batches, parts of " << c.partVertexCount);
        std::atomic<uint32_t> verticesWritten{0};
        std::atomic<int32_t> misplacedCalls{0};
        std::vector<PartBatch> batches(c.vertexCounts.size());
        std::vector<void*> jobData;
        uint32_t total = 0;
        for (size_t b = 0; b < batches.size(); ++b)
        {
            batches[b] = PartBatch{uint32_t(b), c.partVertexCount, &verticesWritten, &misplacedCalls};
            jobData.push_back(&batches[b]);
            total += c.vertexCounts[b];
        }
        DynamicVBOChunkHandle chunk;
        RunEffectGeometryJobs(device, &WritePartVertices, jobData.data(), c.vertexCounts.data(),
                              int32_t(batches.size()), kPrimitiveTriangleStrip, chunk, c.partVertexCount);
        ASSERT_FALSE(chunk.IsNull());
        // Two calls writing the same part would leave identical bytes, which the loop below cannot
        // tell from one call. The count of written vertices can.
        EXPECT_EQ(verticesWritten.load(), total) << "no vertex written twice or left out";
        EXPECT_EQ(misplacedCalls.load(), 0);
        const std::vector<uint8_t, UnfilledAllocator<uint8_t>>& bytes =
            device.GetRecordingDynamicVBO().GetChunks().back().vertices;
        ASSERT_GE(bytes.size(), size_t(total) * sizeof(PartVertex));
        const auto* written = reinterpret_cast<const PartVertex*>(bytes.data());
        // The chunk position runs on across batches while the index starts again, so an empty
        // batch moves nothing: with counts 3, 0, 8 the vertices of batch 2 begin at 3.
        for (uint32_t b = 0, at = 0; b < c.vertexCounts.size(); ++b)
            for (uint32_t i = 0; i < c.vertexCounts[b]; ++i, ++at)
            {
                ASSERT_EQ(written[at].batch, b) << "vertex " << at;
                ASSERT_EQ(written[at].index, i) << "vertex " << at;
            }
    }
}

TEST(LightingEffectsConcurrency, HaloJobsInPartsFillTheChunkAsOneLoopWould)
{
    ScopedWorkers workers;
    RecordingGfxDevice device{kGfxRendererOpenGLES3x};
    // Batches of 64 and a last one that ends inside a part, as the manager packs 1,000 halos.
    std::vector<HaloBatch> batches(16);
    std::vector<void*> jobData;
    std::vector<uint32_t> vertexCounts;
    std::vector<EffectVertex> expected;
    for (size_t b = 0; b < batches.size(); ++b)
    {
        HaloBatch& batch = batches[b];
        batch.count = b + 1 == batches.size() ? 40 : HaloManager::kHalosPerJob;
        for (int32_t i = 0; i < batch.count; ++i)
        {
            const int32_t n = int32_t(b) * HaloManager::kHalosPerJob + i;
            batch.halos[i].viewPosition = Vector3f(float(n % 13), float(n % 7), -6.0f - float(n % 9));
            batch.halos[i].size = 0.5f + float(n % 4);
            batch.halos[i].color = ColorRGBA32(uint8_t(n), uint8_t(n * 7), 200, 255);
            // Resized before data() is taken: growing may move the buffer, so the pointer to the
            // newest halo's vertices is worked out afresh, counted back from the end.
            expected.resize(expected.size() + HaloManager::kVerticesPerHalo);
            HaloManager::WriteHaloVertices(batch.halos[i], false,
                                           expected.data() + expected.size() - HaloManager::kVerticesPerHalo);
        }
        jobData.push_back(&batch);
        vertexCounts.push_back(uint32_t(batch.count) * HaloManager::kVerticesPerHalo);
    }
    DynamicVBOChunkHandle chunk;
    // Takes neither a job function nor a part size from the caller. The bytes must come out the
    // same however the work is cut up.
    RunHaloGeometryJobs(device, jobData.data(), vertexCounts.data(), int32_t(batches.size()), chunk);
    ASSERT_FALSE(chunk.IsNull());
    const RecordedDynamicVBOChunk& recorded = device.GetRecordingDynamicVBO().GetChunks().back();
    EXPECT_TRUE(recorded.released);
    ASSERT_GE(recorded.vertices.size(), expected.size() * sizeof(EffectVertex));
    EXPECT_EQ(std::memcmp(recorded.vertices.data(), expected.data(), expected.size() * sizeof(EffectVertex)), 0);
}

TEST(LightingEffectsConcurrency, AJobThatRunsOnTheCallingThreadIsDoneWhenItIsScheduled)
{
    ScopedWorkers workers;
    RecordingGfxDevice device{kGfxRendererOpenGLES3x};
    // Plain fields, not atomics: the job is meant to run on this very thread.
    struct Ran
    {
        std::thread::id thread;
        int32_t runs = 0;
    } ran;
    GeometryJobOutput output;
    GeometryJobDesc desc;
    desc.handle = device.AllocateGeometryJob();
    desc.output = &output;
    desc.jobData = &ran;
    desc.vertexStride = 8;
    desc.vertexCount = 4;
    desc.runsOnCallingThread = true;
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(
        [](GeometryJobOutput&, void* data) {
            auto& ran = *static_cast<Ran*>(data);
            ran.thread = std::this_thread::get_id();
            ++ran.runs;
        },
        &desc, 1, kPrimitiveTriangleStrip, chunk);
    // Looked at before SyncGeometryJob, because scheduling alone must already have run the job;
    // after the sync the count would not prove that.
    EXPECT_EQ(ran.runs, 1);
    EXPECT_EQ(ran.thread, std::this_thread::get_id());
    device.SyncGeometryJob(desc.handle);
    EXPECT_TRUE(device.GetRecordingDynamicVBO().GetChunks().back().released);
}
} // namespace effectsconcurrency
