// Collisions with planes and with the 3D and 2D worlds: detection, the bounce, dampen and
// lifetime response, kills and their death sub-emitters, the cast budget with the voxel cache,
// the events and their messages, and the stored form.
#include "Runtime/Particles/Modules/CollisionModule.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Particles/MinMaxTransfers.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Runtime/Particles/StoredValueTestSupport.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Testing/ParticleWorldDoubles.h"
#include "Testing/TestComponents.h"

namespace
{
// Both Collide and the manager's frames run with this step. At 5 units per second a particle
// covers 0.1 in it, which is what the start heights below are chosen against.
constexpr float kCollisionStep = 0.02f;

void SetCollisionCurve(MinMaxCurve& curve, float value)
{
    curve.scalar = value;
    // The scalar was written directly, so the curve's optimized form has to be rebuilt from it, as
    // the version 1 read also does.
    curve.RebuildOptimized();
}

void RegisterCollisionTestClasses(ClassRegistry& registry)
{
    RegisterParticleTestClasses(registry);
    RegisterTestComponents(registry);
}

class CollisionTest : public ::testing::Test
{
protected:
    // The event list is static and outlives each test, so without the clear MessagesTo would count
    // messages sent by an earlier one.
    CollisionTest() { RecordingComponent::s_Events.clear(); }
    // The destructor body runs before m_Environment is destroyed, so the objects go while the
    // environment they were created in still exists.
    ~CollisionTest() override { DestroyAllLiveObjects(); }

    // A playing system that emits nothing, its collision module on with bounce 1 and dampen 0.
    static ParticleSystem& NewCollidingSystem(int32_t type)
    {
        ParticleSystem& system = ParticleSystemFixture::NewSystem("Effect");
        TakeBackPlayOnAwake(system);
        // With emission off, the only particles are those a test places, so indexes and exact
        // counts can be relied on.
        system.GetModules().emission.enabled = false;
        CollisionModule& collision = system.GetModules().collision;
        collision.enabled = true;
        collision.type = type;
        SetCollisionCurve(collision.m_Bounce, 1.0f);
        return system;
    }
    // A transform whose up axis is +y, at height y.
    static Transform& NewPlane(float y)
    {
        Transform& plane = *CreateGameObject("Plane", {"Transform"}).QueryTransform();
        plane.SetPosition(Vector3f(0.0f, y, 0.0f));
        return plane;
    }
    // The collision step over every particle of the system, as its update runs it.
    static void Collide(ParticleSystem& system, float dt = kCollisionStep)
    {
        CollisionModule& collision = system.GetModules().collision;
        // Has to come before Update, which takes its planes from the state that this call fills.
        // The cast budget is not set here: tests that depend on it write state.collisionBudget
        // themselves before each call.
        collision.PrepareUpdate(system.GetMainSettings(), system.GetState());
        collision.Update(system.GetMainSettings(), system.GetState(), system.GetParticles(), 0, dt);
    }
    static int32_t MessagesTo(const char* owner)
    {
        int32_t count = 0;
        for (const ComponentEvent& event : RecordingComponent::s_Events)
            count += event.what == "OnParticleCollision" && event.owner == owner;
        return count;
    }

    ObjectModelEnvironment m_Environment{&RegisterCollisionTestClasses};
};

// The particle's radius is 0.5 at the default radiusScale of 1, so a centre at 0.4 touches the
// plane and one at 0.6 does not. With bounce 1 a hit turns the y velocity from -1 to +1, so its
// sign alone tells whether there was a collision.
TEST_F(CollisionTest, AParticleCollidesWithinItsRadiusOfThePlane)
{
    for (const float height : {0.4f, 0.6f})
    {
        ParticleSystem& system = NewCollidingSystem(kParticleCollisionPlanes);
        system.GetModules().collision.planes[0] = &NewPlane(0.0f);
        PlaceParticle(system.GetParticles(), Vector3f(0, height, 0), Vector3f(0, -1, 0));
        Collide(system);
        const bool expected = height < 0.5f;
        EXPECT_EQ(system.GetParticles().velocity[0].y > 0.0f, expected) << "height " << height;
    }
}

TEST_F(CollisionTest, BounceAndDampenShapeTheVelocityAfterTheHit)
{
    struct Case
    {
        float bounce;
        float dampen;
        Vector3f velocity;
        Vector3f expected;
    };
    // Bounce scales only the part along the normal, dampen then scales the whole velocity. In the
    // last case (2, -2) reflects to (2, 1) at bounce 0.5, and dampen 0.5 halves that to (1, 0.5).
    // Bounce 0 keeps the tangential 1 of the second case, while dampen 1 in the third leaves
    // nothing.
    const Case cases[] = {
        {1.0f, 0.0f, Vector3f(0, -2, 0), Vector3f(0, 2, 0)},
        {0.0f, 0.0f, Vector3f(1, -2, 0), Vector3f(1, 0, 0)},
        {1.0f, 1.0f, Vector3f(1, -2, 0), Vector3f(0, 0, 0)},
        {0.5f, 0.5f, Vector3f(2, -2, 0), Vector3f(1, 0.5f, 0)},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = NewCollidingSystem(kParticleCollisionPlanes);
        CollisionModule& collision = system.GetModules().collision;
        collision.planes[0] = &NewPlane(0.0f);
        SetCollisionCurve(collision.m_Bounce, c.bounce);
        SetCollisionCurve(collision.m_Dampen, c.dampen);
        PlaceParticle(system.GetParticles(), Vector3f(0, 0.2f, 0), c.velocity);
        // Moves 0.5 of the x velocity into the animated part and takes it out of the plain one, so
        // the sum is still c.velocity: 1.5 + 0.5 = 2 in the last case. The response has to work on
        // the sum, and the check below adds the two again, leaving open how they share the result.
        system.GetParticles().animatedVelocity[0] = Vector3f(0.5f, 0, 0);
        system.GetParticles().velocity[0] -= Vector3f(0.5f, 0, 0);
        Collide(system);
        const ParticleBuffer& particles = system.GetParticles();
        ExpectVectorNear(particles.velocity[0] + particles.animatedVelocity[0], c.expected);
    }
}

TEST_F(CollisionTest, TooSlowAfterTheHitDiesAndItsDeathSubEmittersFire)
{
    ParticleSystem& system = NewCollidingSystem(kParticleCollisionPlanes);
    CollisionModule& collision = system.GetModules().collision;
    collision.planes[0] = &NewPlane(0.0f);
    collision.minKillSpeed = 1.0f;
    ParticleSystem& target = ParticleSystemFixture::NewSystem("Target");
    TakeBackPlayOnAwake(target);
    target.GetModules().emission.m_BurstCount = 1;
    // Equal minimum and maximum make the burst exactly 2, so the count in the target does not
    // depend on a random draw.
    target.GetModules().emission.burstMinCounts[0] = target.GetModules().emission.burstMaxCounts[0] = 2;
    system.GetModules().sub.enabled = true;
    system.GetModules().sub.subEmitterDeath = &target;
    // The records are built before the collision step so that a death in it can reach the target,
    // and are released by hand at the end of the test.
    ASSERT_EQ(BuildSubEmitterRecords(system), 1);
    PlaceParticle(system.GetParticles(), Vector3f(0, 0.2f, 0), Vector3f(0, -0.5f, 0));
    PlaceParticle(system.GetParticles(), Vector3f(0, 0.2f, 0), Vector3f(0, -3.0f, 0));
    Collide(system);
    // With bounce 1 the particles leave at 0.5 and 3. Only the first is below minKillSpeed, so the
    // second remains, now at index 0.
    ASSERT_EQ(system.GetParticleCount(), 1);
    EXPECT_NEAR(system.GetParticles().velocity[0].y, 3.0f, 1e-5f);
    // One death times a burst of 2. A count of 4 would mean that the surviving particle had fired
    // the death sub-emitter as well.
    EXPECT_EQ(target.GetIncomingParticles().GetParticleCount(), 2u);
    ReleaseSubEmitterRecords(system);
}

TEST_F(CollisionTest, HalfTheLifetimeLostPerHitKillsAtTheSecondAndPlanesRecordNoEvents)
{
    ParticleSystem& system = NewCollidingSystem(kParticleCollisionPlanes);
    CollisionModule& collision = system.GetModules().collision;
    collision.planes[0] = &NewPlane(0.0f);
    collision.collisionMessages = true;
    SetCollisionCurve(collision.m_EnergyLossOnCollision, 0.5f);
    PlaceParticle(system.GetParticles(), Vector3f(0, 0.2f, 0), Vector3f(0, -1, 0), 1.0f, 1.0f);
    Collide(system);
    ASSERT_EQ(system.GetParticleCount(), 1);
    // The hit adds half a lifetime, 50 percent, to the 1 percent the particle already had. A
    // second hit would bring it to 101, past the end of its life.
    EXPECT_NEAR(system.GetParticles().agePercent[0], 51.0f, 1e-4f);
    // The first hit left the particle moving away from the plane, so it is put back, falling
    // again, for the second.
    system.GetParticles().position[0] = Vector3f(0, 0.2f, 0);
    system.GetParticles().velocity[0] = Vector3f(0, -1, 0);
    Collide(system);
    EXPECT_EQ(system.GetParticleCount(), 0);
    // The count stays zero although collisionMessages is on, since plane hits are not recorded as
    // events.
    EXPECT_EQ(system.GetParticles().collisionEvents.GetWrittenEventCount(), 0u);
}

TEST_F(CollisionTest, ADestroyedPlaneTransformIsSkipped)
{
    ParticleSystem& system = NewCollidingSystem(kParticleCollisionPlanes);
    CollisionModule& collision = system.GetModules().collision;
    Transform& gone = NewPlane(5.0f);
    collision.planes[0] = &gone;
    collision.planes[3] = &NewPlane(1.0f);
    // Slot 0 is not cleared, so it still refers to the destroyed transform when PrepareUpdate goes
    // through the slots.
    DestroyGameObjectHierarchy(gone.GetGameObject());
    collision.PrepareUpdate(system.GetMainSettings(), system.GetState());
    // The list is compact: slot 3 is the only live one and becomes entry 0. A point on the plane
    // satisfies dot(normal, p) + d = 0, so height 1 gives d = -1.
    ASSERT_EQ(system.GetState().collisionPlanes.size(), 1u);
    ExpectVectorNear(system.GetState().collisionPlanes[0].normal, Vector3f(0, 1, 0));
    EXPECT_NEAR(system.GetState().collisionPlanes[0].d, -1.0f, 1e-6f);
}

// Particles crossing the ground y = 0 in this step, falling at 5 per second.
void PlaceFallingParticles(ParticleSystem& system, int count)
{
    // The position is the one after the move: the step began at y = -0.05 + 5 * 0.02 = 0.05, above
    // the ground. All the particles share one position and velocity, and so one voxel and
    // direction, which the cache test depends on.
    for (int i = 0; i < count; ++i)
        PlaceParticle(system.GetParticles(), Vector3f(0.1f, -0.05f, 0.1f), Vector3f(0, -5, 0), 10.0f);
}

TEST_F(CollisionTest, AWorldHitRecordsItsColliderAndReceiverOnlyWithMessagesOn)
{
    for (const bool messages : {true, false})
    {
        ParticleWorld3DDouble world;
        world.AddPlane(Vector3f(0, 0, 0), Vector3f(0, 1, 0), 41, 42);
        ParticleSystem& system = NewCollidingSystem(kParticleCollisionWorld);
        system.GetModules().collision.collisionMessages = messages;
        PlaceFallingParticles(system, 1);
        system.GetState().collisionBudget = 1;
        Collide(system);
        ParticleBuffer& particles = system.GetParticles();
        EXPECT_NEAR(particles.velocity[0].y, 5.0f, 1e-4f);
        EXPECT_GT(particles.position[0].y, 0.0f);
        ParticleCollisionEvents& events = particles.collisionEvents;
        ASSERT_EQ(events.GetWrittenEventCount(), messages ? 1u : 0u);
        if (!messages)
            continue;
        // Update adds to the written list; the swap makes those events the readable ones, so it
        // has to come before GetReadableEvents.
        events.SwapCollisionEvents();
        const ParticleCollisionEventRecord& event = events.GetReadableEvents()[0];
        EXPECT_EQ(event.colliderInstanceID, 41);
        EXPECT_EQ(event.receiverInstanceID, 42);
        ExpectVectorNear(event.normal, Vector3f(0, 1, 0));
        // The event keeps the velocity of the impact, -5, whereas the particle itself already has
        // the reflected +5.
        ExpectVectorNear(event.velocity, Vector3f(0, -5, 0));
        // The recorded point is lifted 0.00001 off the surface along the normal, so it is not
        // exactly 0.
        EXPECT_NEAR(event.intersection.y, 0.00001f, 1e-6f);
    }
}

TEST_F(CollisionTest, ANaNAnswerIsNoCollisionAndWithoutAWorldNothingHappens)
{
    {
        ParticleWorld3DDouble world;
        world.AddPlane(Vector3f(0, 0, 0), Vector3f(0, 1, 0), 41, 42);
        world.Colliders()[0].answersNaN = true;
        ParticleSystem& system = NewCollidingSystem(kParticleCollisionWorld);
        PlaceFallingParticles(system, 1);
        Collide(system);
        // One segment was cast, so the unchanged velocity comes from rejecting the NaN answer and
        // not from skipping the cast.
        EXPECT_EQ(world.castSegments.load(), 1u);
        ExpectVectorNear(system.GetParticles().velocity[0], Vector3f(0, -5, 0));
    }
    // The world double went out of scope with the block above, so this system has no 3D world to
    // cast into and its particle keeps its velocity.
    ParticleSystem& system = NewCollidingSystem(kParticleCollisionWorld);
    PlaceFallingParticles(system, 1);
    Collide(system);
    ExpectVectorNear(system.GetParticles().velocity[0], Vector3f(0, -5, 0));
}

TEST_F(CollisionTest, The2DHitStandsOffTheSurfaceAlongItsNormal)
{
    ParticleWorld2DDouble world;
    // The top face of the box is at y = 0. The box has no depth, yet the particle at z = 3 has to
    // hit it, because the 2D world ignores z; the last check makes sure that z is also left as it
    // was.
    world.AddBox(Vector3f(-10, -10, 0), Vector3f(10, 0, 0), 51, 52);
    ParticleSystem& system = NewCollidingSystem(kParticleCollisionWorld);
    CollisionModule& collision = system.GetModules().collision;
    collision.collisionMode = 1;
    collision.collisionMessages = true;
    PlaceParticle(system.GetParticles(), Vector3f(0.0f, -0.05f, 3.0f), Vector3f(0, -5, 0), 10.0f);
    Collide(system);
    ParticleCollisionEvents& events = system.GetParticles().collisionEvents;
    events.SwapCollisionEvents();
    ASSERT_EQ(events.GetCollisionEventCount(), 1u);
    const ParticleCollisionEventRecord& event = events.GetReadableEvents()[0];
    // The 2D point stands off by the world's contact offset in addition to the 0.00001 seen in 3D.
    // The particle has to end beyond that offset too, not just above the face.
    EXPECT_NEAR(event.intersection.y, world.contactOffset + 0.00001f, 1e-5f);
    EXPECT_EQ(event.colliderInstanceID, 51);
    EXPECT_GT(system.GetParticles().position[0].y, world.contactOffset);
    EXPECT_NEAR(system.GetParticles().position[0].z, 3.0f, 1e-5f);
}

TEST_F(CollisionTest, LowQualityCastsItsBudgetAndGoesOnWhereItStopped)
{
    ParticleWorld3DDouble world;
    // The plane is far out of reach, so nothing is hit and the 30 particles stay as placed; only
    // the casts and the cursor change between steps.
    world.AddPlane(Vector3f(0, -100, 0), Vector3f(0, 1, 0), 41, 42);
    ParticleSystem& system = NewCollidingSystem(kParticleCollisionWorld);
    system.GetModules().collision.quality = 2;
    for (int i = 0; i < 30; ++i)
        PlaceParticle(system.GetParticles(), Vector3f(float(i), 5, 0), Vector3f(0, -1, 0), 10.0f);
    ParticlePlaybackState& state = system.GetState();
    // Ten casts a step take the cursor through the 30 particles in three steps. The budget is
    // refilled each time because a step spends it down to 0.
    for (const int64_t cursor : {10, 20, 30})
    {
        state.collisionBudget = 10;
        Collide(system);
        EXPECT_EQ(world.castSegments.load(), size_t(cursor));
        EXPECT_EQ(state.collisionCursor, cursor);
        EXPECT_EQ(state.collisionBudget, 0);
    }
    state.collisionBudget = 10;
    Collide(system);
    // The cursor stood at 30, the particle count, so this step begins again at particle 0 and
    // stops at 10 instead of going on to 40.
    EXPECT_EQ(state.collisionCursor, 10) << "past the end it starts over";
}

TEST_F(CollisionTest, MediumQualityAnswersTheOthersFromTheCache)
{
    ParticleWorld3DDouble world;
    world.AddPlane(Vector3f(0, 0, 0), Vector3f(0, 1, 0), 41, 42);
    ParticleSystem& system = NewCollidingSystem(kParticleCollisionWorld);
    system.GetModules().collision.quality = 1;
    PlaceFallingParticles(system, 30);
    system.GetState().collisionBudget = 10;
    Collide(system);
    // The budget pays for 10 of the 30 particles. The other 20 still have to bounce, and can do so
    // only from what those casts stored in this same step, as the module is new and its cache
    // began empty.
    EXPECT_EQ(world.castSegments.load(), 10u);
    EXPECT_GT(system.GetModules().collision.GetCache().GetEntryCount(), 0u);
    for (int i = 0; i < 30; ++i)
        EXPECT_NEAR(system.GetParticles().velocity[size_t(i)].y, 5.0f, 1e-4f) << "particle " << i;
}

TEST_F(CollisionTest, TwoParticlesOnOneColliderGiveOneMessagePairAfterTheFrame)
{
    Kolvi::GameObject& wall = CreateGameObject("Wall", {"Transform"});
    std::string error;
    Kolvi::Component* wallCollider = ProduceAndAttachComponent(wall, GeneralHandlerComponent::kClassID, error);
    ParticleWorld3DDouble world;
    // The component's own ID serves as both collider and receiver, so the event lookup and the
    // message can be traced back to the wall object.
    world.AddPlane(Vector3f(0, 0, 0), Vector3f(0, 1, 0), wallCollider->GetInstanceID(),
                   wallCollider->GetInstanceID());
    ParticleSystem& system = NewCollidingSystem(kParticleCollisionWorld);
    // The system's object gets a handler too, since a collision sends one message to each side.
    ProduceAndAttachComponent(system.GetGameObject(), GeneralHandlerComponent::kClassID, error);
    system.GetModules().collision.collisionMessages = true;
    system.GetState().playing = true;
    system.GetState().stopped = false;
    system.AddToManager();
    // Here the manager moves the particles itself, so they start above the ground: 0.04 - 5 * 0.02
    // = -0.06 puts them through it in the first frame.
    for (int i = 0; i < 2; ++i)
        PlaceParticle(system.GetParticles(), Vector3f(float(i), 0.04f, 0), Vector3f(0, -5, 0), 10.0f);

    ParticleSystemManager& manager = *GetParticleSystemManagerPtr();
    manager.BeginFrame(kCollisionStep);
    const ParticleCollisionEvents& events = system.GetParticles().collisionEvents;
    EXPECT_EQ(events.GetCollisionEventCount(), 0u) << "not during the frame";
    // The frame's events become readable and the messages go out here, not in BeginFrame.
    manager.EndFrame();
    EXPECT_EQ(events.GetCollisionEventCount(), 2u);
    // Two events on the same collider collapse into one message for each side, while both events
    // stay readable.
    EXPECT_EQ(MessagesTo("Wall"), 1);
    EXPECT_EQ(MessagesTo("Effect"), 1);
    ParticleCollisionEventRecord found[5];
    // The lookup takes the game object's ID although the records hold the component's. The return
    // value is the number copied, so room for one gives 1 even though two match, and the system's
    // own object matches none.
    EXPECT_EQ(events.GetCollisionEvents(wall.GetInstanceID(), found, 5), 2u);
    EXPECT_EQ(events.GetCollisionEvents(wall.GetInstanceID(), found, 1), 1u);
    EXPECT_EQ(events.GetCollisionEvents(system.GetGameObject().GetInstanceID(), found, 5), 0u);
    EXPECT_EQ(found[0].colliderInstanceID, wallCollider->GetInstanceID());

    // With bounce 1 the particles are now rising, so this frame has no hits, and its empty list
    // replaces the earlier two events instead of adding to them.
    manager.BeginFrame(kCollisionStep);
    manager.EndFrame();
    EXPECT_EQ(events.GetCollisionEventCount(), 0u) << "the next frame had none";
}

// The stored form of version 1: the three curves as plain floats after the others.
struct CollisionVersion1
{
    // The same type name as the real module, so that the stored data passes for an older
    // CollisionModule.
    static const char* GetTypeString() { return "CollisionModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
        transfer.Transfer(bounce, "bounce");
        // The stored name differs from the member's: it has to be the one the module's version 1
        // branch asks for.
        transfer.Transfer(energyLoss, "energyLossOnCollision");
    }
    bool enabled = true;
    // Three different values, so a mix-up between the curves would show in the checks.
    float dampen = 0.1f;
    float bounce = 0.3f;
    float energyLoss = 0.2f;
};

TEST(CollisionModule, VersionOneFloatsBecomeTheCurvesScalars)
{
    StoredValueHolder<CollisionVersion1> stored;
    // The tree carries the old layout and its version beside the bytes. From it the reader can
    // tell that this is version 1 and take the branch that reads the plain floats.
    const TypeTree tree = StoredTypeTree(stored);
    const std::vector<uint8_t> bytes = WriteRootToBytes(stored);
    StoredValueHolder<CollisionModule> read;
    ReadRootCheckedFromBytes(read, tree, bytes);
    EXPECT_EQ(read.value.m_Bounce.minMaxState, kMinMaxScalar);
    EXPECT_FLOAT_EQ(read.value.m_Bounce.scalar, 0.3f);
    EXPECT_FLOAT_EQ(read.value.m_Dampen.scalar, 0.1f);
    EXPECT_FLOAT_EQ(read.value.m_EnergyLossOnCollision.scalar, 0.2f);
}

TEST(CollisionModule, TheConsistencyCheckBoundsRadiusAndCurves)
{
    CollisionModule module;
    module.radiusScale = 0.0f;
    SetCollisionCurve(module.m_Bounce, 3.0f);
    SetCollisionCurve(module.m_Dampen, -1.0f);
    // NaN compares false with every bound, so an ordinary clamp can let it through; the check has
    // to turn it into the lower bound, 0. The other values go to their nearest limit: 3 to 2, -1
    // to 0 and a radius scale of 0 to 0.01.
    SetCollisionCurve(module.m_EnergyLossOnCollision, std::nanf(""));
    module.CheckConsistency();
    EXPECT_FLOAT_EQ(module.radiusScale, 0.01f);
    EXPECT_FLOAT_EQ(module.m_Bounce.scalar, 2.0f);
    EXPECT_FLOAT_EQ(module.m_Dampen.scalar, 0.0f);
    EXPECT_FLOAT_EQ(module.m_EnergyLossOnCollision.scalar, 0.0f);
}
} // namespace
