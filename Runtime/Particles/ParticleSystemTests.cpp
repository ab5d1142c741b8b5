// The component: playback and liveness, the start delay's seed, which setters invalidate the
// procedural path, deactivation, and playOnAwake following the top-most system of a tree.
#include "Runtime/Particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"

namespace
{
// Frames of dt seconds through the manager, as the player's hooks run them.
void ManagedFrames(int count, float dt)
{
    // Each BeginFrame is closed by its EndFrame before the next one, so a test that checks after
    // this call sees whole frames.
    for (int i = 0; i < count; ++i)
    {
        ParticleSystemFixture::Manager().BeginFrame(dt);
        ParticleSystemFixture::Manager().EndFrame();
    }
}

// Emits at a rate of 10, lives 0.5 s, one second per cycle.
ParticleSystem& ShortLivedSystem(ParticleSystem& system, bool looping)
{
    system.GetMainSettings().looping = looping;
    system.GetMainSettings().lengthInSec = 1.0f;
    system.GetModules().initial.startLifetime.scalar = 0.5f;
    // The scalar is written straight into the curve, so its optimized form has to be rebuilt
    // afterwards to follow the new value; the same goes for the rate.
    system.GetModules().initial.startLifetime.RebuildOptimized();
    system.GetModules().emission.rate.scalar = 10.0f;
    system.GetModules().emission.rate.RebuildOptimized();
    return system;
}
} // namespace

// The times add up over the three runs of frames: 0.5 s falls inside the one second cycle, 1.3 s
// after its end but before the last particle dies at about 1.5 s, and 1.9 s after that.
TEST_F(ParticleSystemTest, AliveFromPlayUntilTheLastParticleOfAFinishedCycleDied)
{
    // Made by CreateObject rather than NewSystem, this system sits on no game object, so Play has
    // nothing to play on and the manager does not list it.
    ParticleSystem& fresh = *CreateObject<ParticleSystem>(kMemBaseObject);
    EXPECT_FALSE(fresh.IsAlive()) << "a new system is stopped and empty";
    EXPECT_EQ(fresh.GetScheduling().managerIndex, -1);
    fresh.Play();
    EXPECT_FALSE(fresh.IsAlive()) << "without a game object it does not play";

    ParticleSystem& system = ShortLivedSystem(NewSystem(), false);
    EXPECT_TRUE(system.IsPlaying()) << "woken on an active object, it played on awake";
    system.Play();
    EXPECT_TRUE(system.IsAlive());
    EXPECT_EQ(system.GetScheduling().managerIndex, 0) << "playing lists the system";

    ManagedFrames(5, 0.1f);
    EXPECT_GT(system.GetParticleCount(), 0);
    ManagedFrames(8, 0.1f);
    EXPECT_TRUE(system.GetState().emissionStopped) << "the cycle ended";
    EXPECT_TRUE(system.IsAlive()) << "its particles live on";
    EXPECT_GT(system.GetParticleCount(), 0);

    // The particle count, the playing flag and the list entry are checked together, because the
    // system leaves the manager once it is both finished and empty.
    ManagedFrames(6, 0.1f);
    EXPECT_EQ(system.GetParticleCount(), 0);
    EXPECT_FALSE(system.IsAlive());
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_EQ(system.GetScheduling().managerIndex, -1) << "the finished system left the list";
    EXPECT_EQ(Manager().GetSystemCount(), 0u);
}

TEST_F(ParticleSystemTest, PlayingAgainRestartsTheCycleAndKeepsTheParticles)
{
    ParticleSystem& system = ShortLivedSystem(NewSystem(), true);
    system.Play();
    ManagedFrames(3, 0.1f);
    const int32_t count = system.GetParticleCount();
    ASSERT_GT(count, 0);
    // Three frames of 0.1 s bring the time to about 0.3. The bound of 0.25 leaves room for
    // rounding and proves that the 0 below comes from Play.
    ASSERT_GT(system.GetState().time, 0.25f);

    system.Play();
    EXPECT_EQ(system.GetState().time, 0.0f);
    EXPECT_EQ(system.GetState().loopCount, 0);
    EXPECT_EQ(system.GetParticleCount(), count);
    EXPECT_EQ(Manager().GetSystemCount(), 1u) << "listed once";
}

TEST_F(ParticleSystemTest, OneSeedGivesTheSameStartDelayOnEveryPlay)
{
    ParticleSystem& system = NewSystem();
    MinMaxCurve& delay = system.GetMainSettings().startDelay;
    // Between the min curve's 0 and the scalar.
    delay.minMaxState = kMinMaxTwoScalars;
    delay.scalar = 5.0f;
    delay.RebuildOptimized();
    // A fixed seed makes the draw repeatable. The bounds below are strict, so a delay stuck at
    // either end of the range fails.
    system.GetMainSettings().randomSeed = 7;

    system.Play();
    const float first = system.GetState().startDelay;
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 5.0f);
    system.Play();
    EXPECT_EQ(system.GetState().startDelay, first);

    system.GetMainSettings().randomSeed = 8;
    system.Play();
    EXPECT_NE(system.GetState().startDelay, first) << "another seed draws another delay";
}

TEST_F(ParticleSystemTest, OnlyTheSettersThatChangeTheProceduralPathInvalidateIt)
{
    struct Case
    {
        const char* name;
        void (*set)(ParticleSystem&);
        bool invalidates;
    };
    const Case cases[] = {
        {"start speed", [](ParticleSystem& s) { s.SetStartSpeed(3.0f); }, true},
        {"start lifetime", [](ParticleSystem& s) { s.SetStartLifetime(3.0f); }, true},
        {"emission", [](ParticleSystem& s) { s.SetEmissionEnabled(false); }, true},
        {"start size", [](ParticleSystem& s) { s.SetStartSize(3.0f); }, false},
        {"start delay", [](ParticleSystem& s) { s.SetStartDelay(3.0f); }, false},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own system, since a flag raised by one setter would hide what the
        // next one does.
        ParticleSystem& system = NewSystem(c.name);
        system.Play();
        ASSERT_FALSE(system.GetState().proceduralInvalidated);
        c.set(system);
        EXPECT_EQ(system.GetState().proceduralInvalidated, c.invalidates) << c.name;
    }
    ParticleSystem& system = NewSystem();
    system.SetStartSpeed(4.0f);
    EXPECT_EQ(system.GetStartSpeed(), 4.0f);
    system.Play();
    EXPECT_FALSE(system.GetState().proceduralInvalidated) << "a restart validates it again";
}

TEST_F(ParticleSystemTest, DeactivatingTheGameObjectClearsAndUnlistsTheSystem)
{
    ParticleSystem& other = ShortLivedSystem(NewSystem("Other"), true);
    ParticleSystem& system = ShortLivedSystem(NewSystem(), true);
    other.Play();
    system.Play();
    ManagedFrames(3, 0.1f);
    ASSERT_GT(system.GetParticleCount(), 0);

    // No frame runs after this, so the clearing and the unlisting have to happen within SetActive
    // itself.
    system.GetGameObject().SetActive(false);
    EXPECT_EQ(system.GetParticleCount(), 0);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_TRUE(system.GetState().stopped);
    EXPECT_EQ(system.GetScheduling().managerIndex, -1);
    // An ASSERT, because GetSystem(0) below needs an entry. The position in the list and the index
    // stored in the system have to agree.
    ASSERT_EQ(Manager().GetSystemCount(), 1u);
    EXPECT_EQ(&Manager().GetSystem(0), &other);
    EXPECT_EQ(other.GetScheduling().managerIndex, 0) << "the other system took the freed slot";

    system.Play();
    EXPECT_FALSE(system.IsPlaying()) << "an inactive object does not play";
}

TEST_F(ParticleSystemTest, AReparentedSystemTakesTheTopMostSystemsPlayOnAwakeDownItsTree)
{
    ParticleSystem& root = NewSystem("Root");
    ParticleSystem& middle = NewSystem("Middle");
    ParticleSystem& leaf = NewSystem("Leaf");
    Kolvi::GameObject& plain = CreateGameObject("Plain", {"Transform"});
    ParticleSystem& belowPlain = NewSystem("BelowPlain");
    // The root's value differs from that of the three others, so an inherited value can be told
    // from one that was kept.
    root.GetMainSettings().playOnAwake = false;
    for (ParticleSystem* system : {&middle, &leaf, &belowPlain})
        system->GetMainSettings().playOnAwake = true;
    // The tree is middle with leaf and plain below it, and belowPlain below plain. Its systems
    // share one value, so these calls change nothing visible.
    ASSERT_TRUE(TransformOf(leaf).SetParent(&TransformOf(middle)));
    ASSERT_TRUE(plain.QueryTransform()->SetParent(&TransformOf(middle)));
    ASSERT_TRUE(TransformOf(belowPlain).SetParent(plain.QueryTransform()));
    EXPECT_TRUE(leaf.GetMainSettings().playOnAwake) << "its root is still the middle system";

    // This single reparenting carries the value through middle to leaf, but stops at plain, which
    // has no system to pass it on.
    ASSERT_TRUE(TransformOf(middle).SetParent(&TransformOf(root)));
    EXPECT_FALSE(middle.GetMainSettings().playOnAwake);
    EXPECT_FALSE(leaf.GetMainSettings().playOnAwake) << "the whole tree follows the root";
    EXPECT_TRUE(belowPlain.GetMainSettings().playOnAwake) << "an object without a system ends the branch";
    // The search for the root follows the same rule: leaf reaches root by way of middle, while
    // plain cuts off belowPlain, which is then its own root.
    EXPECT_EQ(&FindRootParticleSystem(leaf), &root);
    EXPECT_EQ(&FindRootParticleSystem(belowPlain), &belowPlain);
}

TEST_F(ParticleSystemTest, ResetPutsTheSettingsAndModulesBackAndKeepsTheParticles)
{
    // Looping, lifetime, rate and collision start away from their defaults; otherwise a reset that
    // did nothing would pass.
    ParticleSystem& system = ShortLivedSystem(NewSystem(), false);
    system.GetModules().collision.enabled = true;
    system.Play();
    ManagedFrames(2, 0.1f);
    const int32_t count = system.GetParticleCount();
    ASSERT_GT(count, 0);

    system.ResetHook();
    EXPECT_TRUE(system.GetMainSettings().looping);
    // Compared with freshly built modules instead of literals, so that a changed default needs no
    // change here.
    EXPECT_EQ(system.GetModules().initial.startLifetime.scalar, InitialModule().startLifetime.scalar);
    EXPECT_EQ(system.GetModules().emission.rate.scalar, EmissionModule().rate.scalar);
    EXPECT_FALSE(system.GetModules().collision.enabled);
    EXPECT_EQ(system.GetParticleCount(), count);
    EXPECT_TRUE(system.IsPlaying());
}
