// The world particle collider against a physics double whose world is one floor at y = 0: the
// ray along the particle's step, the bounce and the placement off the surface, kills by speed
// and energy, the messages to both game objects, and no physics module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Particles/Legacy/LegacyParticleTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Hears "OnParticleCollision" and notes who sent it about whom; may clear an emitter meanwhile.
class CollisionListener : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(CollisionListener, Kolvi::Component, 39, false)
public:
    CollisionListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Passed to the registry by RegisterColliderTestClasses; it ties Heard to this class's ID and
    // to the parameter type the message itself declares.
    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kOnParticleCollision, &Heard, kOnParticleCollision.parameterType);
    }

    // Static, so entries from several listeners land in one list in the order they were heard. It
    // outlives a single test, which is why the fixture's constructor empties it.
    static inline std::vector<std::string> s_Heard;
    // Not owned. Null means the listener only takes notes.
    ParticleEmitter* clearOnHearing = nullptr;

protected:
    ~CollisionListener() override = default;

private:
    // The receiver is the listener itself and the message data carries the other game object, so
    // an entry reads "hearer of other".
    static void Heard(Object& receiver, int32_t, MessageData& data)
    {
        auto& listener = static_cast<CollisionListener&>(receiver);
        const auto* other = static_cast<Kolvi::GameObject*>(data.GetObject());
        s_Heard.push_back(std::string(listener.GetGameObject().GetName()) + " of " + other->GetName());
        // The note is taken first, so the entry exists even when the emitter is emptied from
        // inside the message.
        if (listener.clearOnHearing)
            listener.clearOnHearing->RemoveAllParticles();
    }
};

void RegisterColliderTestClasses(ClassRegistry& registry)
{
    RegisterParticleTestClasses(registry);
    RegisterClassCallbacksOf<CollisionListener>(registry, &CollisionListener::InitializeClass);
}

class WorldParticleColliderTest : public ::testing::Test
{
protected:
    // The environment is a member, so the classes are registered before the constructor body runs
    // and before a test creates its first object.
    WorldParticleColliderTest() : m_Environment(&RegisterColliderTestClasses)
    {
        ReseedAllLegacyGenerators();
        CollisionListener::s_Heard.clear();
    }
    // This body runs before m_Environment is destroyed, so the objects go while the registry they
    // were made from still stands.
    ~WorldParticleColliderTest() override { DestroyAllLiveObjects(); }

    // The emitter sits on the same game object because the collider's space comes from that
    // object's transform and EmitterOf looks for the emitter there.
    static WorldParticleCollider& NewCollider(const char* name = "Sparks")
    {
        return *CreateGameObject(name, {"Transform", "EllipsoidParticleEmitter", "WorldParticleCollider"})
                    .QueryComponent<WorldParticleCollider>();
    }
    static ParticleEmitter& EmitterOf(WorldParticleCollider& collider)
    {
        return *collider.GetGameObject().QueryComponent<ParticleEmitter>();
    }
    // One pass over particles in world space.
    static void Collide(WorldParticleCollider& collider, LegacyParticleArray& particles, float dt = 0.1f)
    {
        ParticleEmitterInfo info;
        // World space lets the tests state positions and velocities directly, with no transform in
        // between.
        info.worldSpace = true;
        collider.CollideParticles(particles, info, dt);
    }

private:
    ObjectModelEnvironment m_Environment;
};

// With the default step of 0.1 s the particle came from y = -0.05 + 1 * 0.1 = 0.05, so its last
// step crossed the floor at y = 0.
LegacyParticleArray OneFalling(float size = 0.2f, float energy = 1.0f)
{
    LegacyParticleArray particles(kMemParticles);
    particles.push_back(MakeLegacyParticle(Vector3f(0, -0.05f, 0), Vector3f(0, -1, 0), energy, size));
    return particles;
}
} // namespace

TEST_F(WorldParticleColliderTest, AParticleThatCrossedTheFloorBouncesOffItWithHalfItsSpeed)
{
    FloorRaycastDouble floor;
    WorldParticleCollider& collider = NewCollider();
    LegacyParticleArray particles = OneFalling();
    Collide(collider, particles);
    ASSERT_EQ(floor.casts, 1);
    // The ray starts where the step began: -0.05 - (-1 * 0.1) = 0.05.
    ExpectVectorNear(floor.rays[0].m_Origin, Vector3f(0, 0.05f, 0));
    ExpectVectorNear(floor.rays[0].m_Direction, Vector3f(0, -1, 0));
    // A step of 0.1 plus a radius of 0.1.
    EXPECT_FLOAT_EQ(floor.distances[0], 0.2f) << "the step and half the size";
    EXPECT_EQ(floor.lastTriggerInteraction, 0);
    ASSERT_EQ(particles.size(), 1u);
    // The hit point plus 0.51 of the size along the normal: 0 + 0.51 * 0.2 = 0.102, slightly more
    // than the radius, so the particle ends clear of the floor.
    ExpectVectorNear(particles[0].position, Vector3f(0, 0.102f, 0));
    // Reflection turns -1 into 1 and the default bounce factor halves it.
    ExpectVectorNear(particles[0].velocity, Vector3f(0, 0.5f, 0));
}

TEST_F(WorldParticleColliderTest, NoBounceLeavesTheParticleAtRestOffTheSurfaceUnlessTooSlowToLive)
{
    FloorRaycastDouble floor;
    WorldParticleCollider& collider = NewCollider();
    collider.m_BounceFactor = 0.0f;
    LegacyParticleArray particles = OneFalling();
    Collide(collider, particles);
    ASSERT_EQ(particles.size(), 1u);
    ExpectVectorNear(particles[0].position, Vector3f(0, 0.51f * 0.2f, 0));
    EXPECT_EQ(particles[0].velocity, Vector3f::zero);
    // The velocity is now zero, so there is no step to cast along and the count stays at 1.
    Collide(collider, particles);
    EXPECT_EQ(floor.casts, 1) << "a resting particle is never tested";

    // The bounce factor is still 0, so the speed after the hit is 0, below 0.01, and the particle
    // is removed instead of left resting.
    collider.m_MinKillVelocity = 0.01f;
    LegacyParticleArray killed = OneFalling();
    Collide(collider, killed);
    EXPECT_TRUE(killed.empty());
}

TEST_F(WorldParticleColliderTest, AHitTakesTheEnergyLossAndKillsAtTheFirstHitAfterTheMessages)
{
    FloorRaycastDouble floor;
    WorldParticleCollider& collider = NewCollider();
    collider.m_CollisionEnergyLoss = 0.25f;
    LegacyParticleArray survivor = OneFalling(0.2f, 1.0f);
    Collide(collider, survivor);
    ASSERT_EQ(survivor.size(), 1u);
    // 1 - 0.25. The 0.1 s of the pass is not taken off as well: a collision pass does not age
    // particles.
    EXPECT_FLOAT_EQ(survivor[0].energy, 0.75f);

    Kolvi::GameObject& ground = CreateGameObject("Ground", {"Transform", "CollisionListener"});
    // The double reports this object as the one hit from here on, which gives the message a second
    // receiver.
    floor.floor = &ground;
    collider.m_SendCollisionMessage = true;
    // The loss equals the whole energy, so exactly 0 left already counts as spent.
    collider.m_CollisionEnergyLoss = 1.0f;
    LegacyParticleArray spent = OneFalling(0.2f, 1.0f);
    Collide(collider, spent);
    EXPECT_TRUE(spent.empty());
    // Sparks has no listener, so a single entry is expected. It shows that the message still goes
    // out for a particle that this hit kills.
    EXPECT_EQ(CollisionListener::s_Heard, std::vector<std::string>{"Ground of Sparks"});
}

TEST_F(WorldParticleColliderTest, TheMessageGoesToBothGameObjects)
{
    Kolvi::GameObject& b = CreateGameObject("B", {"Transform", "CollisionListener"});
    FloorRaycastDouble floor(&b);
    Kolvi::GameObject& a = CreateGameObject("A", {"Transform", "EllipsoidParticleEmitter", "WorldParticleCollider",
                                                  "CollisionListener"});
    WorldParticleCollider& collider = *a.QueryComponent<WorldParticleCollider>();
    LegacyParticleArray particles = OneFalling();
    Collide(collider, particles);
    EXPECT_TRUE(CollisionListener::s_Heard.empty()) << "messages are off by default";
    collider.m_SendCollisionMessage = true;
    // The first pass left its particle above the floor and moving up, so a new crossing needs a
    // new particle.
    particles = OneFalling();
    Collide(collider, particles);
    // The order matters: the collider's own object hears first, about B, and then the object hit
    // hears about A.
    EXPECT_EQ(CollisionListener::s_Heard, (std::vector<std::string>{"A of B", "B of A"}));
}

TEST_F(WorldParticleColliderTest, AReceiverThatClearsTheEmitterEndsThePass)
{
    Kolvi::GameObject& wall = CreateGameObject("Wall", {"Transform", "CollisionListener"});
    FloorRaycastDouble floor(&wall);
    WorldParticleCollider& collider = NewCollider();
    collider.m_SendCollisionMessage = true;
    ParticleEmitter& emitter = EmitterOf(collider);
    wall.QueryComponent<CollisionListener>()->clearOnHearing = &emitter;
    // All five have crossed the floor, so a pass that ran to its end would cast five rays.
    for (int i = 0; i < 5; ++i)
        emitter.GetParticles().push_back(
            MakeLegacyParticle(Vector3f(float(i), -0.05f, 0), Vector3f(0, -1, 0), 1.0f, 0.2f));
    // The pass works on the emitter's own array, the one the listener empties. After sending a
    // message the loop must look at the array's size again before it touches a particle.
    Collide(collider, emitter.GetParticles());
    EXPECT_EQ(emitter.GetParticleCount(), 0);
    // The first hit's message emptied the array, so the other four were not cast.
    EXPECT_EQ(floor.casts, 1);
}

TEST_F(WorldParticleColliderTest, AnEmptyLayerMaskHitsNothingAndNoPhysicsModuleLetsParticlesPass)
{
    {
        // The double lives only in this block; the second half of the test needs it gone, so that
        // no physics is present.
        FloorRaycastDouble floor;
        WorldParticleCollider& collider = NewCollider();
        collider.m_CollidesWith.m_Bits = 0;
        LegacyParticleArray particles = OneFalling();
        Collide(collider, particles);
        EXPECT_EQ(particles[0].position, Vector3f(0, -0.05f, 0));
    }
    LogCapture log;
    WorldParticleCollider& collider = NewCollider("Unphysical");
    LegacyParticleArray particles = OneFalling();
    Collide(collider, particles);
    // The second pass shows that the notice is logged once per collider and not once per frame.
    Collide(collider, particles);
    EXPECT_EQ(particles[0].position, Vector3f(0, -0.05f, 0));
    EXPECT_EQ(particles[0].velocity, Vector3f(0, -1, 0));
    EXPECT_EQ(log.CountMessage("No physics module: world particle colliders let particles pass"), 1u);
}

TEST_F(WorldParticleColliderTest, ALocalSpaceEmitterCastsInWorldThroughItsRotationAndPositionButNotItsScale)
{
    FloorRaycastDouble floor;
    WorldParticleCollider& collider = NewCollider();
    Transform& transform = *collider.GetGameObject().QueryTransform();
    transform.SetPosition(Vector3f(0, 1, 0));
    // A scale of 3 would move the particle from local y = 1.05 to 3.15 and so to world y = 1 -
    // 3.15 = -2.15; the expected origin below rules that out.
    transform.SetLocalScale(Vector3f(3, 3, 3));
    // Turned half a turn about z: the emitter's +y is the world's -y.
    transform.SetRotation(Quaternionf(0, 0, 1, 0));
    LegacyParticleArray particles(kMemParticles);
    // Through the turn and the position, local y = 1.05 is world 1 - 1.05 = -0.05 and the velocity
    // points down: the same crossing as in OneFalling.
    particles.push_back(MakeLegacyParticle(Vector3f(0, 1.05f, 0), Vector3f(0, 1, 0), 1.0f, 0.2f));
    ParticleEmitterInfo info;
    info.worldSpace = false;
    collider.CollideParticles(particles, info, 0.1f);
    ASSERT_EQ(floor.casts, 1);
    ExpectVectorNear(floor.rays[0].m_Origin, Vector3f(0, 0.05f, 0));
    // World y = 0.102 goes back to local space as 1 - 0.102 = 0.898, and the upward world speed of
    // 0.5 becomes -0.5.
    ExpectVectorNear(particles[0].position, Vector3f(0, 1.0f - 0.102f, 0), 1e-5f);
    ExpectVectorNear(particles[0].velocity, Vector3f(0, -0.5f, 0));
    // The bounds are in the emitter's space and are taken after the bounce; with one particle the
    // low corner is its position.
    EXPECT_EQ(info.boundsLow, particles[0].position);
}
