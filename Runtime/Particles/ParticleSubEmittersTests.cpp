#include "Runtime/Particles/ParticleSubEmitters.h"

#include <gtest/gtest.h>

#include "Runtime/Particles/ParticleSystemTestSupport.h"

namespace
{
class SubEmitterTest : public ParticleSystemTest
{
protected:
    // A parent that emits nothing itself; its particles are placed by the test.
    static ParticleSystem& NewParent()
    {
        ParticleSystem& parent = NewSystem("Parent");
        TakeBackPlayOnAwake(parent);
        parent.GetModules().emission.enabled = false;
        parent.GetModules().sub.enabled = true;
        parent.GetState().playing = true;
        parent.GetState().stopped = false;
        return parent;
    }
    // A target emitting one burst of count at time 0 beside a rate, or by distance, its
    // particles starting where the record says.
    static ParticleSystem& NewTarget(int32_t burst, float rate, int32_t type = kEmissionTypeTime)
    {
        ParticleSystem& target = NewSystem("Target");
        TakeBackPlayOnAwake(target);
        target.GetModules().shape.enabled = false;
        EmissionModule& emission = target.GetModules().emission;
        emission.m_Type = type;
        emission.rate.scalar = rate;
        emission.rate.RebuildOptimized();
        emission.m_BurstCount = burst > 0 ? 1 : 0;
        emission.burstTimes[0] = 0.0f;
        emission.burstMinCounts[0] = uint16_t(burst);
        emission.burstMaxCounts[0] = uint16_t(burst);
        return target;
    }
    static size_t Incoming(ParticleSystem& system) { return system.GetIncomingParticles().GetParticleCount(); }
};

TEST_F(SubEmitterTest, ADeathSubEmitterMakesItsBurstPerDyingParentAndNothingByDistanceAtRest)
{
    struct Case
    {
        int32_t type;
        Vector3f parentVelocity;
        size_t expected;
    };
    const Case cases[] = {
        {kEmissionTypeTime, Vector3f(0, 0, 0), 6},
        {kEmissionTypeDistance, Vector3f(0, 0, 0), 0},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& parent = NewParent();
        ParticleSystem& target = NewTarget(3, 10.0f, c.type);
        parent.GetModules().sub.subEmitterDeath = &target;
        PlaceParticle(parent.GetParticles(), Vector3f(0, 0, 0), c.parentVelocity, 0.01f, 99.0f);
        PlaceParticle(parent.GetParticles(), Vector3f(1, 0, 0), c.parentVelocity, 0.01f, 99.0f);
        Frame(parent, 0.02f);
        EXPECT_EQ(parent.GetParticleCount(), 0);
        EXPECT_EQ(Incoming(target), c.expected) << "emission type " << c.type;
    }
}

TEST_F(SubEmitterTest, KillingParticleTwoOfFiveFiresOnceAndMovesTheLastIntoItsPlace)
{
    ParticleSystem& parent = NewParent();
    ParticleSystem& target = NewTarget(3, 0.0f);
    parent.GetModules().sub.subEmitterDeath = &target;
    ParticleBuffer& buffer = parent.GetParticles();
    for (int i = 0; i < 5; ++i)
        PlaceParticle(buffer, Vector3f(float(i), 0, 0), Vector3f(0, 0, 0));
    ASSERT_EQ(BuildSubEmitterRecords(parent), 1);
    size_t count = 5;
    KillParticle(parent.GetMainSettings(), parent.GetState(), buffer, 2, count);
    buffer.Resize(count);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(buffer.position[2], Vector3f(4, 0, 0));
    EXPECT_EQ(Incoming(target), 3u);
    ExpectVectorNear(target.GetIncomingParticles().position[0], Vector3f(2, 0, 0), 1e-3f);
    ReleaseSubEmitterRecords(parent);
}

TEST_F(SubEmitterTest, RecordsArePerKindAndOnlyForResolvingReferences)
{
    ParticleSystem& parent = NewParent();
    ParticleSystem& birth = NewTarget(1, 0.0f);
    ParticleSystem& death = NewTarget(1, 0.0f);
    SubModule& sub = parent.GetModules().sub;
    sub.subEmitterBirth = &birth;
    sub.subEmitterDeath = &death;
    EXPECT_EQ(BuildSubEmitterRecords(parent), 2);
    const SubEmitterTables& tables = parent.GetState().subEmitters;
    EXPECT_EQ(tables.records[kSubEmitterBirth].size(), 1u);
    EXPECT_EQ(tables.records[kSubEmitterCollision].size(), 0u);
    EXPECT_EQ(tables.records[kSubEmitterDeath].size(), 1u);
    EXPECT_EQ(tables.records[kSubEmitterDeath][0].system, &death);
    EXPECT_TRUE(death.GetState().isSubEmitter);
    EXPECT_TRUE(death.GetState().emissionStopped);
    ReleaseSubEmitterRecords(parent);
    EXPECT_EQ(tables.records[kSubEmitterBirth].size(), 0u);

    EXPECT_EQ(sub.GetSubEmitterCount(3), 0);
    EXPECT_EQ(sub.GetSubEmitterCount(-1), 0);
}

TEST_F(SubEmitterTest, ADestroyedReferenceIsSkippedAndTheLaterOneMovesDown)
{
    ParticleSystem& parent = NewParent();
    ParticleSystem& gone = NewTarget(1, 0.0f);
    ParticleSystem& kept = NewTarget(3, 0.0f);
    SubModule& sub = parent.GetModules().sub;
    sub.subEmitterDeath = &gone;
    sub.subEmitterDeath1 = &kept;
    DestroyGameObjectHierarchy(gone.GetGameObject());
    ParticleSystem* systems[2] = {};
    ASSERT_EQ(sub.GetDeathSubEmitters(systems), 1);
    EXPECT_EQ(systems[0], &kept);

    PlaceParticle(parent.GetParticles(), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.01f, 99.0f);
    Frame(parent, 0.02f);
    EXPECT_EQ(Incoming(kept), 3u) << "only subEmitterDeath1 resolves and it fires";
}

TEST_F(SubEmitterTest, TheEmitterFacesAlongTheParentsVelocity)
{
    struct Case
    {
        Vector3f velocity;
        Vector3f up;
    };
    const Case cases[] = {
        {Vector3f(0, 0, 3), Vector3f(0, 1, 0)},
        {Vector3f(2, 0, 0), Vector3f(0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        const Matrix4x4f matrix = SubEmitterMatrix(Vector3f(1, 2, 3), c.velocity);
        ExpectVectorNear(matrix.MultiplyVector3(Vector3f(0, 0, 1)), Normalize(c.velocity));
        ExpectVectorNear(matrix.MultiplyVector3(Vector3f(0, 1, 0)), c.up);
        ExpectVectorNear(matrix.GetPosition(), Vector3f(1, 2, 3));
    }
    const Matrix4x4f still = SubEmitterMatrix(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    ExpectVectorNear(still.MultiplyVector3(Vector3f(0, 0, 1)), Vector3f(0, 0, 1));
}

TEST_F(SubEmitterTest, AnAgedRecordIsCaughtUpInFixedStepsAfterItsParticlesExist)
{
    ParticleSystem& target = NewTarget(1, 0.0f);
    target.GetModules().initial.startSpeed.scalar = 1.0f;
    target.GetModules().initial.startSpeed.RebuildOptimized();
    target.GetModules().initial.startLifetime.scalar = 10.0f;
    target.GetModules().initial.startLifetime.RebuildOptimized();
    SubEmitterSpawnRecord record{0.0f, 0.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 1), kSubEmitterDeath, 0, 1, 0,
                                 0.0001f, 0.0001f, 0.0f};
    SpawnFromRecord(target, record, true);
    record.age = 0.05f;
    SpawnFromRecord(target, record, true);
    const ParticleBuffer& particles = target.GetIncomingParticles();
    ASSERT_EQ(particles.GetParticleCount(), 2u);
    const Vector3f moved = particles.position[1] - particles.position[0];
    ExpectVectorNear(moved, particles.velocity[0] * 0.04f, 1e-5f);
    EXPECT_GT(Magnitude(moved), 0.0f);
}

TEST_F(SubEmitterTest, AnIdleTargetWakesWithItsEmissionStoppedAndLeavesOnceItsParticlesDied)
{
    ParticleSystem& target = NewTarget(2, 0.0f);
    target.GetModules().initial.startLifetime.scalar = 0.1f;
    target.GetModules().initial.startLifetime.RebuildOptimized();
    ASSERT_FALSE(target.IsPlaying());
    const SubEmitterSpawnRecord record{0.0f, 0.0f, Vector3f(0, 0, 0), Vector3f(0, 1, 0), kSubEmitterDeath, 0, 2, 0,
                                       0.0001f, 0.0001f, 0.0f};
    SpawnFromRecord(target, record, false);
    EXPECT_EQ(target.GetParticleCount(), 2);
    EXPECT_TRUE(target.IsPlaying());
    EXPECT_TRUE(target.GetState().emissionStopped);
    EXPECT_GE(target.GetScheduling().managerIndex, 0);
    for (int frame = 0; frame < 20; ++frame)
    {
        Manager().BeginFrame(0.02f);
        Manager().EndFrame();
    }
    EXPECT_EQ(target.GetParticleCount(), 0);
    EXPECT_FALSE(target.IsPlaying());
    EXPECT_LT(target.GetScheduling().managerIndex, 0);
}

TEST_F(SubEmitterTest, AThousandStillParticlesAndThreeSubEmittersQueueAtMost1024)
{
    ParticleSystem& parent = NewParent();
    ParticleSystem& target = NewTarget(0, 0.0f);
    SubModule& sub = parent.GetModules().sub;
    sub.subEmitterBirth = &target;
    sub.subEmitterCollision = &target;
    sub.subEmitterDeath = &target;
    parent.GetModules().emission.rate.scalar = 0.0f;
    parent.GetModules().emission.rate.RebuildOptimized();
    for (int i = 0; i < 1000; ++i)
        PlaceParticle(parent.GetParticles(), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 100.0f);
    EXPECT_EQ(EstimateSpawnCount(parent, false, 0.1f), 1000 + 4 * 1000 + 5) << "four steps of 0.025 s";
    parent.GetState().deferSubEmission = true;
    parent.GetScheduling().jobDeltaTime = 0.1f;
    BeginUpdate(parent);
    EXPECT_EQ(parent.GetState().subEmitters.queueCapacity, 1024u);
    EXPECT_GE(parent.GetState().subEmitters.queue.capacity(), 1024u);
    EndUpdate(parent);
    EXPECT_EQ(parent.GetState().subEmitters.queueCapacity, 0u);
    EXPECT_FALSE(parent.GetState().deferSubEmission);
}

TEST_F(SubEmitterTest, QueuedRecordsWaitForTheEndOfTheUpdateAndBadOnesAreSkipped)
{
    ParticleSystem& parent = NewParent();
    ParticleSystem& target = NewTarget(3, 0.0f);
    parent.GetModules().sub.subEmitterDeath = &target;
    PlaceParticle(parent.GetParticles(), Vector3f(0, 5, 0), Vector3f(0, 0, 0), 0.01f, 99.0f);
    parent.GetState().deferSubEmission = true;
    parent.GetScheduling().jobDeltaTime = 0.02f;
    BeginUpdate(parent);
    UpdateSystem(parent, parent.GetParticles(), false, false, 0, 0.02f);
    SubEmitterTables& tables = parent.GetState().subEmitters;
    ASSERT_EQ(tables.queue.size(), 1u);
    EXPECT_EQ(target.GetParticleCount() + int32_t(Incoming(target)), 0) << "nothing reaches the target in the job";
    SubEmitterSpawnRecord bad = tables.queue[0];
    bad.kind = 5;
    tables.queue.push_back(bad);
    bad.kind = kSubEmitterDeath;
    bad.index = 1;
    tables.queue.push_back(bad);
    EndUpdate(parent);
    EXPECT_EQ(target.GetParticleCount(), 3) << "the good record only";
    ExpectVectorNear(target.GetParticles().position[0], Vector3f(0, 5, 0), 1e-3f);
}

TEST_F(SubEmitterTest, ASystemNamingItselfIsCarriedOutAfterItsOwnUpdateWithoutRecursion)
{
    ParticleSystem& system = NewTarget(3, 0.0f);
    system.GetModules().emission.enabled = false;
    system.GetModules().sub.enabled = true;
    system.GetModules().sub.subEmitterDeath = &system;
    // Its new particles die at once as well: their firings must not spawn again.
    system.GetModules().initial.startLifetime.scalar = 0.00001f;
    system.GetModules().initial.startLifetime.RebuildOptimized();
    system.GetState().playing = true;
    PlaceParticle(system.GetParticles(), Vector3f(0, 2, 0), Vector3f(0, 0, 0), 0.01f, 99.0f);
    system.GetState().deferSubEmission = true;
    system.GetScheduling().jobDeltaTime = 0.02f;
    BeginUpdate(system);
    UpdateSystem(system, system.GetParticles(), false, false, 0, 0.02f);
    EXPECT_EQ(system.GetState().subEmitters.queue.size(), 1u);
    EndUpdate(system);
    EXPECT_TRUE(system.GetState().subEmitters.queue.empty());
    EXPECT_LE(system.GetParticleCount(), 3);
}

TEST_F(SubEmitterTest, ADelayedBirthSubEmitterOnShortParentsNeverEmits)
{
    ParticleSystem& parent = NewParent();
    ParticleSystem& target = NewTarget(0, 100.0f);
    target.GetMainSettings().startDelay.scalar = 1.0f;
    target.GetMainSettings().startDelay.RebuildOptimized();
    parent.GetModules().sub.subEmitterBirth = &target;
    PlaceParticle(parent.GetParticles(), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.5f);
    for (int frame = 0; frame < 40; ++frame)
        Frame(parent, 0.02f);
    EXPECT_EQ(parent.GetParticleCount(), 0);
    EXPECT_EQ(Incoming(target), 0u);
}

TEST_F(SubEmitterTest, ANonLoopingBirthSubEmitterEmitsDuringItsDurationOnly)
{
    ParticleSystem& parent = NewParent();
    ParticleSystem& target = NewTarget(0, 10.0f);
    target.GetMainSettings().looping = false;
    target.GetMainSettings().lengthInSec = 2.0f;
    target.GetModules().initial.startLifetime.scalar = 100.0f;
    target.GetModules().initial.startLifetime.RebuildOptimized();
    parent.GetModules().sub.subEmitterBirth = &target;
    PlaceParticle(parent.GetParticles(), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 5.0f);
    size_t atTwo = 0;
    for (int frame = 1; frame <= 200; ++frame)
    {
        Frame(parent, 0.025f);
        if (frame == 80)
            atTwo = Incoming(target);
    }
    EXPECT_GE(atTwo, 19u);
    EXPECT_LE(atTwo, 21u);
    EXPECT_EQ(Incoming(target), atTwo) << "nothing after the parent's second 2";
}
} // namespace
