// The manager: the frame's update and its completion, systems leaving the list, the job lists'
// order, the world-collision budget and the particles a newly listed system reserves.
#include "Runtime/Particles/ParticleSystemManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Runtime/Particles/ParticlesModule.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"

namespace
{
// Playing, emitting nothing, holding count particles that live long.
ParticleSystem& HoldingSystem(const char* name, int32_t count)
{
    // Particles are placed straight into the particle store before Play, so with emission off the
    // count stays what the caller asked for. A lifetime of 1000 seconds outlasts the steps of at
    // most 0.1 seconds used here.
    ParticleSystem& system = ParticleSystemFixture::NewSystem(name);
    system.GetModules().emission.enabled = false;
    for (int32_t i = 0; i < count; ++i)
        PlaceParticle(system.GetParticles(), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 1000.0f);
    system.Play();
    return system;
}

// Picks the raycasting kind of collision at the given quality. The budget test uses 0, which gets
// a raycast for each particle, and 2, which gets a small budget in some frames only.
void SetWorldCollision(ParticleSystem& system, int32_t quality)
{
    CollisionModule& collision = system.GetModules().collision;
    collision.enabled = true;
    collision.type = kParticleCollisionWorld;
    collision.quality = quality;
}
} // namespace

// The hooks are compared by address: one starts the frame's particle update, the other completes
// it before rendering. The reset callback is only checked to be present, since other code may
// register there too.
TEST_F(ParticleSystemTest, TheClassInstallsThePlayerLoopHooks)
{
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    EXPECT_EQ(hooks.ParticlesUpdate, &UpdateAllParticleSystems);
    EXPECT_EQ(hooks.ParticlesPrepareRender, &EndUpdateAllParticleSystems);
    EXPECT_GT(GlobalCallbacks::Get().resetAfterSceneLoad.GetCount(), 0u);
    ASSERT_NE(GetParticleSystemManagerPtr(), nullptr);
}

TEST_F(ParticleSystemTest, TheModuleInterfaceCompletesTheUpdateInFlight)
{
    InitializeParticlesModule();
    ASSERT_NE(GetIParticleSystem(), nullptr);
    ParticleSystem& system = HoldingSystem("Effect", 3);
    Manager().BeginFrame(0.1f);
    EXPECT_TRUE(Manager().IsUpdateInFlight());
    // Stands in for EndFrame. The system's time is read after it, because the state belongs to the
    // update until that is complete.
    GetIParticleSystem()->SyncAllParticleSystems();
    EXPECT_FALSE(Manager().IsUpdateInFlight());
    EXPECT_FLOAT_EQ(system.GetState().time, 0.1f);
    CleanupParticlesModule();
    EXPECT_EQ(GetIParticleSystem(), nullptr);
}

TEST_F(ParticleSystemTest, ADeltaTimeOfZeroChangesNothing)
{
    ParticleSystem& system = HoldingSystem("Effect", 2);
    const Vector3f position = system.GetParticles().position[0];
    // A step of zero must not start an update at all, which is stronger than starting one that
    // moves nothing.
    Manager().BeginFrame(0.0f);
    EXPECT_FALSE(Manager().IsUpdateInFlight());
    // The field still holds the 1 it had before the frame; a job prepared with this step would
    // have left 0 here.
    EXPECT_EQ(system.GetScheduling().jobDeltaTime, 1.0f) << "no job was given a delta time";
    // Ending a frame that started nothing has to be harmless, as the player loop calls both hooks
    // in any case.
    Manager().EndFrame();
    EXPECT_EQ(system.GetState().time, 0.0f);
    EXPECT_EQ(system.GetParticles().agePercent[0], 0.0f);
    EXPECT_EQ(system.GetParticles().position[0], position);
    EXPECT_EQ(Manager().GetSystemCount(), 1u);
}

// Removal fills the gap with the last system: slots First, Inactive, Last become First, Last. The
// walk over the list must therefore look at slot 1 again after the removal, or Last would miss
// this frame.
TEST_F(ParticleSystemTest, AnInactiveSystemLeavesAtTheUpdateAndTheOneInItsSlotStillRuns)
{
    ParticleSystem& first = HoldingSystem("First", 1);
    ParticleSystem& inactive = HoldingSystem("Inactive", 1);
    inactive.GetGameObject().SetActive(false);
    // Listed while inactive, as a system woken on an object that goes inactive before its frame.
    inactive.AddToManager();
    // Created last on purpose, so that it sits at the end of the list and is the one moved into
    // slot 1.
    ParticleSystem& last = HoldingSystem("Last", 1);
    ASSERT_EQ(Manager().GetSystemCount(), 3u);
    ASSERT_EQ(inactive.GetScheduling().managerIndex, 1);

    Manager().BeginFrame(0.1f);
    Manager().EndFrame();
    // An index of -1 marks a system that is in no list.
    EXPECT_EQ(inactive.GetScheduling().managerIndex, -1);
    ASSERT_EQ(Manager().GetSystemCount(), 2u);
    EXPECT_EQ(&Manager().GetSystem(1), &last);
    EXPECT_FLOAT_EQ(first.GetState().time, 0.1f);
    EXPECT_FLOAT_EQ(last.GetState().time, 0.1f) << "the system moved into the freed slot was updated";
}

// The object is destroyed between the start and the end of a frame, while its update may be
// running. The count has to drop at the destruction itself, and EndFrame must then cope with the
// shorter list.
TEST_F(ParticleSystemTest, ADestroyedSystemLeavesTheList)
{
    HoldingSystem("Kept", 1);
    ParticleSystem& doomed = HoldingSystem("Doomed", 1);
    Manager().BeginFrame(0.1f);
    DestroyGameObjectHierarchy(doomed.GetGameObject());
    EXPECT_EQ(Manager().GetSystemCount(), 1u);
    Manager().EndFrame();
}

TEST_F(ParticleSystemTest, ShortJobListsRunTheLargestSystemsFirstAndLongOnesKeepTheirOrder)
{
    // The particle counts run 0, 7, 3, 10, 6, 2, 9, 5, 1, 8, 4 and repeat, so the input is
    // unsorted, has ties and has 10 as its largest count.
    std::vector<ParticleSystem*> systems;
    for (int32_t i = 0; i < 65; ++i)
        systems.push_back(&HoldingSystem("Effect", (i * 7) % 11));
    // The entries carry no function because the jobs are only ordered, never run; the system
    // travels as user data.
    std::vector<JobListEntry> jobs;
    for (ParticleSystem* system : systems)
        jobs.push_back(JobListEntry{nullptr, system});

    // The long list goes first since it must come back untouched, which leaves the same entries
    // ready for the short one. The limit lies between 64 and 65 jobs.
    OrderUpdateJobs(jobs.data(), 65);
    for (size_t i = 0; i < jobs.size(); ++i)
        EXPECT_EQ(jobs[i].userData, systems[i]) << "65 jobs keep list order";

    OrderUpdateJobs(jobs.data(), 64);
    // Neighbours are compared with greater-or-equal because counts repeat; the order among equals
    // is left open.
    for (size_t i = 1; i < 64; ++i)
        EXPECT_GE(static_cast<ParticleSystem*>(jobs[i - 1].userData)->GetParticleCount(),
                  static_cast<ParticleSystem*>(jobs[i].userData)->GetParticleCount());
    EXPECT_EQ(static_cast<ParticleSystem*>(jobs[0].userData)->GetParticleCount(), 10);
    // The last system holds 64 * 7 % 11 = 8 particles, so a sort that took in all 65 would have
    // moved it ahead of the empty ones.
    EXPECT_EQ(jobs[64].userData, systems[64]) << "only the 64 given were ordered";
}

TEST(ParticleRaycastBudget, SharesEvenlyThenHandsOutTheRestInOrder)
{
    struct Case
    {
        std::vector<int32_t> counts;
        int32_t budget;
        std::vector<int32_t> expected;
    };
    // First row: an even share of 256 is 85, of which the second system needs 10. The remaining 76
    // go in order, 15 to the first (100) and 61 to the third (146). With a budget of 2 for three
    // systems the even share is 0, so the first gets both. A negative budget counts as none.
    const Case cases[] = {
        {{100, 10, 500}, 256, {100, 10, 146}},
        {{100, 100}, 256, {100, 100}},
        {{5, 5, 5}, 2, {2, 0, 0}},
        {{50}, -10, {0}},
        {{0, 40}, 30, {0, 30}},
    };
    for (const Case& c : cases)
    {
        // Filled with -1 so that an entry the function fails to write cannot pass for a budget of
        // 0.
        std::vector<int32_t> budgets(c.counts.size(), -1);
        ShareRaycastBudget(c.counts.data(), budgets.data(), int32_t(c.counts.size()), c.budget);
        EXPECT_EQ(budgets, c.expected) << c.budget;
    }
}

TEST_F(ParticleSystemTest, WorldCollisionBudgetsFollowTheQuality)
{
    ParticleSystem& high = HoldingSystem("High", 30);
    SetWorldCollision(high, 0);
    ParticleSystem& planes = HoldingSystem("Planes", 30);
    // The module is on but its type is left alone, which makes this the plane collision case.
    planes.GetModules().collision.enabled = true;
    ParticleSystem& low = HoldingSystem("Low", 30);
    SetWorldCollision(low, 2);

    std::vector<int32_t> lowBudgets;
    // Ten frames cover the low quality cycle of five twice, which shows that it repeats. Budgets
    // are read between BeginFrame and EndFrame, as they are handed out at the start.
    for (int frame = 0; frame < 10; ++frame)
    {
        Manager().BeginFrame(0.01f);
        EXPECT_EQ(high.GetScheduling().collisionBudget, 30) << "high quality collides every particle";
        EXPECT_EQ(planes.GetScheduling().collisionBudget, 0) << "planes take no raycasts";
        lowBudgets.push_back(low.GetScheduling().collisionBudget);
        Manager().EndFrame();
    }
    // Four frames skipped, then the whole default budget of 4 raycasts one frame in five.
    EXPECT_EQ(lowBudgets, (std::vector<int32_t>{0, 0, 0, 0, 4, 0, 0, 0, 0, 4}));
}

TEST_F(ParticleSystemTest, ANewlyListedSystemReservesWhatItsSettingsCanNeed)
{
    ParticleSystem& system = NewSystem();
    InitialModule& initial = system.GetModules().initial;
    EmissionModule& emission = system.GetModules().emission;
    initial.startLifetime.scalar = 5.0f;
    initial.startLifetime.RebuildOptimized();
    emission.rate.scalar = 10.0f;
    emission.rate.RebuildOptimized();
    emission.m_BurstCount = 2;
    emission.burstTimes[0] = 0.0f;
    emission.burstMaxCounts[0] = 30;
    emission.burstTimes[1] = 4.0f;
    emission.burstMaxCounts[1] = 20;
    EXPECT_EQ(EstimateParticleReserve(system), 100) << "50 from the rate and both bursts within one lifetime";

    // The bursts are now 5.5 seconds apart with a lifetime of 5, so the first has died when the
    // second fires. Only the larger one counts: 10 * 5 + 30 = 80.
    emission.burstTimes[1] = 5.5f;
    EXPECT_EQ(EstimateParticleReserve(system), 80) << "the later burst no longer overlaps the first";

    // The system's own maximum caps the 80 found above.
    initial.maxNumParticles = 64;
    EXPECT_EQ(EstimateParticleReserve(system), 64);

    // With that maximum out of the way, 1e9 particles a second for 5 seconds would not fit an
    // int32_t. The estimate stops at its own ceiling instead.
    initial.maxNumParticles = INT_MAX;
    emission.rate.scalar = 1e9f;
    emission.rate.RebuildOptimized();
    EXPECT_EQ(EstimateParticleReserve(system), 50000);

    // Back to an estimate of 80, below the maximum of 100. The system leaves the list first so
    // that Play lists it anew, which is when the reserve is made; the capacity may turn out
    // larger.
    initial.maxNumParticles = 100;
    emission.rate.scalar = 10.0f;
    emission.rate.RebuildOptimized();
    system.RemoveFromManager();
    system.Play();
    EXPECT_GE(system.GetParticles().GetCapacity(), 80u) << "listing reserved up front";
}
