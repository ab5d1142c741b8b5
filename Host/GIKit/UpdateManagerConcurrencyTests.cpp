#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "Host/GIKit/KitTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ThreadCreationRefused.h"

namespace gikit::testing
{
namespace
{
using UpdateManagerConcurrencyTest = KitTest;

// Notes its number when it runs.
class NumberedCommand final : public Command
{
public:
    NumberedCommand(int number, std::vector<int>& ran) : m_Number(number), m_Ran(ran) {}
    void Execute(MultithreadCpuUpdateManager&) override { m_Ran.push_back(m_Number); }

private:
    int m_Number;
    std::vector<int>& m_Ran;
};

// A one-thread group whose Execute holds until the test opens it: a solve the test can hold.
class GatedThreadGroup final : public IThreadGroup
{
public:
    GatedThreadGroup()
    {
        DispatchSemaphore::Create(m_Entered);
        DispatchSemaphore::Create(m_Gate);
    }
    ~GatedThreadGroup() override
    {
        DispatchSemaphore::Destroy(m_Entered);
        DispatchSemaphore::Destroy(m_Gate);
    }
    void Release() override {}
    void Start() override {}
    void Stop() override {}
    int32_t GetNumThreads() const override { return 1; }
    void Execute(ThreadGroupTask* tasks) override
    {
        DispatchSemaphore::Signal(m_Entered);
        DispatchSemaphore::Wait(m_Gate);
        while (RunWorkStep(tasks[0].workContext, tasks[0].argument))
        {
        }
    }
    void WaitUntilEntered() { DispatchSemaphore::Wait(m_Entered); }
    void Open() { DispatchSemaphore::Signal(m_Gate); }

private:
    DispatchSemaphore* m_Entered = nullptr;
    DispatchSemaphore* m_Gate = nullptr;
};

TEST_F(UpdateManagerConcurrencyTest, WithoutItsWorkerTheCallerSolvesAndCommitsTheSameBytes)
{
    RingScene scene(37, 8, 8);
    std::vector<uint8_t> alone;
    {
        RingScene::Solver solver(scene, 0);
        solver.SolveAndCommit();
        alone = solver.system->textures[0]->pixels;
    }
    LogCapture log;
    ThreadCreationRefused refused;
    RingScene::Solver solver(scene, 3);
    EXPECT_FALSE(solver.manager->IsBusy());
    solver.SolveAndCommit();
    EXPECT_EQ(solver.system->textures[0]->pixels, alone);
    EXPECT_EQ(solver.group->startCount, 0);
    EXPECT_EQ(log.CountMessage("Error creating thread 'GIKitWorker': " + std::to_string(EAGAIN)), 1u);
    EXPECT_EQ(log.GetMessages().size(), 1u);
}

TEST_F(UpdateManagerConcurrencyTest, AnUpdateDuringASolveWaitsForTheNextFrame)
{
    RingScene scene(3, 3, 1);
    GatedThreadGroup group;
    UpdateManagerProperties properties;
    properties.threadGroup = &group;
    {
        PixelManager manager(properties, 3, 1);
        PixelSystem* system = static_cast<PixelSystem*>(
            manager.AllocateSystem(scene.m_Core, scene.m_Workspace, scene.m_Visibility.data(), scene.m_Visibility.size()));
        ASSERT_TRUE(manager.EnqueueAddSystem(system));
        manager.FlushAndWait();
        EXPECT_FALSE(manager.IsBusy());

        manager.Update();
        // The solve's two phases each pass the gate.
        group.WaitUntilEntered();
        EXPECT_TRUE(manager.IsBusy());
        manager.Update(); // nothing to commit yet, and no second solve
        group.Open();
        group.WaitUntilEntered();
        EXPECT_TRUE(manager.IsBusy());
        group.Open();
        manager.FlushAndWait();
        EXPECT_FALSE(manager.IsBusy());
        EXPECT_EQ(system->commitCount, 0);

        // New input starts the next solve after the commit.
        manager.EnqueueSetSystemEnvironment(RingScene::kGuid, RingScene::kEnvironmentGuid);
        manager.FlushAndWait();
        manager.Update();
        group.WaitUntilEntered();
        EXPECT_EQ(system->commitCount, 2) << "the finished solve reached both outputs";
        group.Open();
        group.WaitUntilEntered();
        group.Open();
        manager.FlushAndWait();
        // Without a command since, the same input is not solved again.
        manager.Update();
        EXPECT_FALSE(manager.IsBusy());
        EXPECT_EQ(system->commitCount, 4);
    }
}

// The input lighting is copied on the worker, between solves on the group's threads: copies
// queued while solves run each hold one whole solve's values, which for an unchanged input are
// those of the first.
TEST_F(UpdateManagerConcurrencyTest, InputLightingCopiesQueuedDuringSolvesHoldWholeSolves)
{
    constexpr int32_t kPoints = 64;
    {
        RingScene scene(kPoints, 8, 8);
        RingScene::Solver solver(scene, 2);
        MultithreadCpuUpdateManager& manager = *solver.manager;
        solver.SolveAndCommit();
        InputLightingBuffer* reference = nullptr;
        manager.EnqueueCopyInputLightingBufferInfo(RingScene::kGuid, &reference);
        manager.FlushAndWait();
        ASSERT_NE(reference, nullptr);
        ASSERT_EQ(reference->pointCount, kPoints);
        EXPECT_GT(reference->Colours()[0], 0.0f);
        constexpr int kCopies = 50;
        std::vector<InputLightingBuffer*> copies(kCopies, nullptr);
        for (InputLightingBuffer*& copy : copies)
        {
            manager.EnqueueMarkAllForUpdate();
            manager.Update();
            manager.EnqueueCopyInputLightingBufferInfo(RingScene::kGuid, &copy);
        }
        manager.FlushAndWait();
        for (InputLightingBuffer* copy : copies)
        {
            ASSERT_NE(copy, nullptr);
            EXPECT_TRUE(std::equal(copy->Colours(), copy->Colours() + kPoints * 3, reference->Colours()));
            ReleaseInputLightingBuffer(copy);
        }
        ReleaseInputLightingBuffer(reference);
    }
    EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
}

// Commands queued from this thread while the worker solves run in the order given, each once;
// each light command replaces the light of its GUID, so after the flush only the last intensity of each
// light is left, which one more solve shows in its probe.
TEST_F(UpdateManagerConcurrencyTest, CommandsQueuedDuringSolvesApplyInOrder)
{
    StreamWriter writer;
    Hash128 probeGuid;
    probeGuid.u64[0] = 3;
    writer.Put(kGeoMagic).Put(kRadProbeSetCoreVersion).Put(probeGuid).Put(int32_t(1)).PutZeros(108);
    for (int i = 0; i < 6; ++i)
        writer.PutBlock(nullptr, 0);
    RadProbeSetCore* core = ReadFrom<RadProbeSetCore>(writer.Take(), ReadRadProbeSetCore);
    ASSERT_NE(core, nullptr);

    SemaphoreThreadGroup group(2);
    UpdateManagerProperties properties;
    properties.threadGroup = &group;
    float output[27] = {};
    {
        PixelManager manager(properties, 1, 1);
        const float position[4] = {0, 0, 0, 0};
        ASSERT_TRUE(manager.EnqueueAddProbeSet(manager.AllocateProbeSet(core, position, 1, output)));
        constexpr int kCommands = 10000;
        constexpr int kLights = 3;
        std::vector<int> ran;
        for (int i = 0; i < kCommands; ++i)
        {
            manager.EnqueueCommand(std::make_unique<NumberedCommand>(i, ran));
            LightRecord light;
            light.type = kLightTypeDirectional;
            light.direction = Vector3f(0, 0, -1);
            light.guid.u64[0] = uint64_t(100 + i % kLights);
            light.colour = ColorRGBAf{float(i), 0, 0, 1};
            manager.EnqueueCommand(std::make_unique<UpdateLightCommandGeneric>(light));
            if (i % 97 == 0)
                manager.Update();
        }
        manager.FlushAndWait();
        EXPECT_FALSE(manager.IsBusy());
        // Read after the flush, which waited for the worker to go idle.
        ASSERT_EQ(ran.size(), size_t(kCommands));
        for (int i = 0; i < kCommands; ++i)
            ASSERT_EQ(ran[size_t(i)], i);
        manager.Update();
        manager.FlushAndWait();
        manager.Update();

        SphericalHarmonicsL2 expected;
        expected.AddAmbient(ColorRGBAf{0, 0, 0, 1});
        for (int i = kCommands - kLights; i < kCommands; ++i)
            expected.AddDirectionalLight(Vector3f(0, 0, 1), ColorRGBAf{float(i), 0, 0, 1});
        for (int c = 0; c < 27; ++c)
            EXPECT_NEAR(output[c], expected.sh[c], 1e-2f * std::abs(expected.sh[c]) + 1e-6f) << c;
    }
    ReleaseDataObject(core);
    EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
}
} // namespace
} // namespace gikit::testing
