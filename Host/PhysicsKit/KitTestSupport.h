/*
 * Gives a test a working simulation and fails it if a block of memory is left at the end. SetUp
 * builds foundation, physics, scene and material in that order, because the later ones are made
 * from the earlier, and TearDown releases physics before the foundation. The allocator, error
 * callback and dispatcher are members of the fixture, so they outlive the kit objects that use
 * them. Tests add actors through the helpers and advance time with Step.
 */
#pragma once
// What the kit's tests run it with: an allocator that counts its live blocks and can be told to
// fail, an error callback that keeps every report, a dispatcher that runs each task at once on the
// submitting thread, and one scene on them.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Host/PhysicsKit/Material.h"
#include "Host/PhysicsKit/Physics.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Scene.h"

namespace physicskit
{
class CountingAllocator : public AllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override
    {
        // The flag clears itself, so one request is refused, and the refused block is not counted,
        // which keeps live in balance.
        if (failNext)
        {
            failNext = false;
            return nullptr;
        }
        ++live;
        ++total;
        // aligned_alloc wants a size that is a multiple of the alignment, so 20 bytes become 32
        // and 16 stay 16.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* block) override
    {
        if (block)
            --live;
        std::free(block);
    }
    int64_t live = 0;
    int64_t total = 0;
    bool failNext = false;
};

struct KitReport
{
    ErrorCode code;
    std::string message;
};

class RecordingErrorCallback : public ErrorCallback
{
public:
    void reportError(ErrorCode code, const char* message, const char*, int) override
    {
        reports.push_back({code, message});
    }
    size_t count(ErrorCode code) const
    {
        size_t found = 0;
        for (const KitReport& report : reports)
            found += report.code == code;
        return found;
    }
    std::vector<KitReport> reports;
};

class InlineDispatcher : public CpuDispatcher
{
public:
    void submitTask(BaseTask& task) override
    {
        // The task runs to its end before it is released; it may be gone after that and is not
        // touched again.
        task.run();
        task.release();
    }
    uint32_t getWorkerCount() const override { return 0; }
};

inline Transform At(float x, float y, float z)
{
    return {{x, y, z}, {}};
}

// Foundation, physics and one scene with gravity (0, -9.81, 0); released in order at the end.
class KitSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Foundation = CreateFoundation(kKitVersion, m_Allocator, m_Errors);
        ASSERT_NE(m_Foundation, nullptr);
        m_Physics = CreatePhysics(kKitVersion, *m_Foundation, TolerancesScale());
        ASSERT_NE(m_Physics, nullptr);
        SceneDesc desc(m_Physics->getTolerancesScale());
        desc.gravity = {0.0f, -9.81f, 0.0f};
        desc.cpuDispatcher = &m_Dispatcher;
        m_Scene = m_Physics->createScene(desc);
        ASSERT_NE(m_Scene, nullptr);
        m_Material = m_Physics->createMaterial(0.6f, 0.6f, 0.0f);
    }
    void TearDown() override
    {
        m_Physics->release();
        m_Foundation->release();
        EXPECT_EQ(m_Allocator.live, 0);
    }
    // A failed assertion leaves only this helper, not the calling test. Results are fetched after
    // each simulate, since shape and pose changes are refused while the scene simulates. Step(50)
    // covers one second at the default length.
    void Step(int count = 1, float length = 0.02f)
    {
        for (int index = 0; index < count; ++index)
        {
            ASSERT_TRUE(m_Scene->simulate(length));
            ASSERT_TRUE(m_Scene->fetchResults(true));
        }
    }
    RigidStatic* AddStaticBox(const Transform& pose, const Vec3& halfExtents, uint32_t flags = 11)
    {
        RigidStatic* actor = m_Physics->createRigidStatic(pose);
        actor->createShape(BoxGeometry{halfExtents}, *m_Material, flags);
        m_Scene->addActor(*actor);
        return actor;
    }
    // The shape is attached before the actor joins the scene. Without a material it gets the
    // fixture's, with friction 0.6 and no bounce.
    RigidDynamic* AddDynamic(const Transform& pose, const Geometry& geometry, Material* material = nullptr)
    {
        RigidDynamic* actor = m_Physics->createRigidDynamic(pose);
        actor->createShape(geometry, material ? *material : *m_Material);
        m_Scene->addActor(*actor);
        return actor;
    }

    CountingAllocator m_Allocator;
    RecordingErrorCallback m_Errors;
    InlineDispatcher m_Dispatcher;
    Foundation* m_Foundation = nullptr;
    Physics* m_Physics = nullptr;
    Scene* m_Scene = nullptr;
    Material* m_Material = nullptr;
};
} // namespace physicskit
