// The script side of the physics queries and bodies. The physics module is not part of this
// system yet, so every test here registers its rows: the queries over a small
// world of spheres (the engine's rules for hit records: the collider cleared first, no hit for a
// direction of length 1e-05 or less, an endless ray cut to the largest float, triggers by mode),
// the bodies as recording engine sides.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "Host/ScriptRuntime/Core/ICall.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/Collisions.h"

namespace {

namespace KE = KolviEngine;

// The member order matters, since AddSphere fills this by position. The layer is a bit index from
// 0 to 31, not a mask, and the reference keeps the collider alive while the world holds the
// sphere.
struct Sphere
{
    KE::Vector3 center;
    float radius;
    int32_t layer;
    bool trigger;
    sr::Ref<KE::Collider> collider;
};

// The world the query rows see, and what the last query was asked.
struct TestWorld
{
    sr::Vector<Sphere> spheres;
    bool queriesHitTriggers = true;
    float maxDistance = 0;
    int32_t layerMask = 0;
    // Stays -1 until a query runs, so a test that reads 0 knows that a row wrote it.
    int32_t triggerMode = -1;
    float minDepth = 0;
    float maxDepth = 0;
    int queries = 0;
};
TestWorld g_World;

// The rows call this before they search, so the arguments are on record even when the query finds
// nothing.
void Note(float maxDistance, int32_t layerMask, KE::QueryTriggerInteraction mode)
{
    ++g_World.queries;
    g_World.maxDistance = maxDistance;
    g_World.layerMask = layerMask;
    g_World.triggerMode = int32_t(mode);
}

bool Searched(const Sphere& sphere, int32_t layerMask, KE::QueryTriggerInteraction mode)
{
    // The mask holds one bit per layer. With mask -5 a sphere on layer 2 gives -5 & 4 == 0 and is
    // skipped, while one on layer 0 gives -5 & 1 == 1 and goes on to the trigger check.
    if ((layerMask & (1 << sphere.layer)) == 0)
        return false;
    if (!sphere.trigger)
        return true;
    return mode == KE::QueryTriggerInteraction::Collide ||
           (mode == KE::QueryTriggerInteraction::UseGlobal && g_World.queriesHitTriggers);
}

// The distance along the unit direction to the sphere's near side, or a negative value.
float Entry(const Sphere& sphere, const KE::Vector3& origin, const KE::Vector3& direction)
{
    const KE::Vector3 toCenter = sphere.center - origin;
    const float along = KE::Vector3::Dot(toCenter, direction);
    // By Pythagoras this is the squared distance from the centre to the ray's line, which holds
    // only for a direction of length 1. A centre at z 50 with radius 2, seen from the origin along
    // z, gives along 50, apart 0 and an entry at 48. An origin inside the sphere gives a negative
    // entry, which the caller treats as a miss.
    const float apart = toCenter.get_sqrMagnitude() - along * along;
    const float squaredRadius = sphere.radius * sphere.radius;
    if (apart > squaredRadius)
        return -1;
    return along - std::sqrt(squaredRadius - apart);
}

// Shared by the nearest and the every-hit rows. The hits come in the order the spheres were added,
// not by distance, so a caller that wants the nearest has to compare them.
sr::Vector<KE::RaycastHit> Hits(const KE::Vector3& origin, const KE::Vector3& direction, float maxDistance,
                                 int32_t layerMask, KE::QueryTriggerInteraction mode)
{
    sr::Vector<KE::RaycastHit> hits;
    if (direction.get_magnitude() <= 1e-05f)
        return hits;
    const KE::Vector3 unit = KE::Vector3::Normalize(direction);
    const float reach = std::isinf(maxDistance) ? FLT_MAX : maxDistance;
    for (const Sphere& sphere : g_World.spheres)
    {
        const float distance = Entry(sphere, origin, unit);
        // The negative test drops three cases at once: a line that passes the sphere by, a sphere
        // behind the origin and an origin inside the sphere. A hit exactly at the reach still
        // counts.
        if (!Searched(sphere, layerMask, mode) || distance < 0 || distance > reach)
            continue;
        KE::RaycastHit hit;
        const KE::Vector3 point = origin + unit * distance;
        const KE::Vector3 normal = KE::Vector3::Normalize(point - sphere.center);
        // The record keeps its point and normal as indexed components rather than vectors, so they
        // are copied one at a time.
        for (int i = 0; i < 3; ++i)
        {
            hit.m_Point[i] = point.get_Item(i);
            hit.m_Normal[i] = normal.get_Item(i);
        }
        hit.m_Distance = distance;
        hit.m_Collider = sphere.collider;
        hits.push_back(hit);
    }
    return hits;
}

bool WorldRaycast(KE::Vector3* origin, KE::Vector3* direction, KE::RaycastHit* hit,
                                                  float maxDistance, int32_t layerMask,
                                                  KE::QueryTriggerInteraction mode)
{
    Note(maxDistance, layerMask, mode);
    // Done before the search, so a record reused from an earlier hit shows no collider after a
    // miss. The other fields keep their old values then.
    hit->m_Collider = nullptr;
    const sr::Vector<KE::RaycastHit> hits = Hits(*origin, *direction, maxDistance, layerMask, mode);
    const KE::RaycastHit* nearest = nullptr;
    // The strict comparison keeps the sphere added first when two lie at the same distance. The
    // pointer refers into the local list, so the record is copied out before the function returns.
    for (const KE::RaycastHit& candidate : hits)
        if (!nearest || candidate.m_Distance < nearest->m_Distance)
            nearest = &candidate;
    if (!nearest)
        return false;
    *hit = *nearest;
    return true;
}

sr::Array<KE::RaycastHit>* WorldRaycastAll(KE::Vector3* origin, KE::Vector3* direction,
                                                                  float maxDistance, int32_t layerMask,
                                                                  KE::QueryTriggerInteraction mode)
{
    Note(maxDistance, layerMask, mode);
    const sr::Vector<KE::RaycastHit> hits = Hits(*origin, *direction, maxDistance, layerMask, mode);
    sr::Ref<sr::Array<KE::RaycastHit>> array = sr::Array<KE::RaycastHit>::New(hits.size());
    for (size_t i = 0; i < hits.size(); ++i)
        (*array)[i] = hits[i];
    // A raw pointer is returned, so the local reference is handed to the autorelease pool instead
    // of being dropped here; the fixture's pool scope covers the tests.
    return sr::Autorelease(std::move(array));
}

sr::Array<sr::Ref<KE::Collider>>* WorldOverlapSphere(KE::Vector3* position, float radius,
                                                                             int32_t layerMask,
                                                                             KE::QueryTriggerInteraction mode)
{
    Note(0, layerMask, mode);
    // Plain pointers are enough, since the world's spheres hold the references until the array has
    // taken its own.
    std::vector<KE::Collider*> inside;
    // Two spheres meet when their centres are no farther apart than both radii together, and
    // touching counts. A centre 2 away with radius 0.5 meets a query of radius 2, as 2 <= 2.5.
    for (const Sphere& sphere : g_World.spheres)
        if (Searched(sphere, layerMask, mode) && (sphere.center - *position).get_magnitude() <= radius + sphere.radius)
            inside.push_back(sphere.collider.Get());
    sr::Ref<sr::Array<sr::Ref<KE::Collider>>> array = sr::Array<sr::Ref<KE::Collider>>::New(inside.size());
    for (size_t i = 0; i < inside.size(); ++i)
        (*array)[i] = inside[i];
    return sr::Autorelease(std::move(array));
}

// No 2D world is searched. The distance is echoed into the record as a mark by which a test can
// tell that the caller gets back the very record filled here.
void WorldRaycast2D(KE::Vector2*, KE::Vector2*, float distance, int32_t layerMask,
                                                    float minDepth, float maxDepth, KE::RaycastHit2D* hit)
{
    Note(distance, layerMask, KE::QueryTriggerInteraction::UseGlobal);
    g_World.minDepth = minDepth;
    g_World.maxDepth = maxDepth;
    hit->m_Distance = distance;
}

sr::Array<KE::RaycastHit2D>* WorldRayIntersectionAll(KE::Ray*, float distance,
                                                                                  int32_t layerMask)
{
    Note(distance, layerMask, KE::QueryTriggerInteraction::UseGlobal);
    return sr::Autorelease(sr::Array<KE::RaycastHit2D>::New(0));
}

// The body rows' recording engine sides.
struct ForceRecord
{
    KE::Rigidbody* body = nullptr;
    KE::Vector3 force;
    KE::Vector3 position;
    int32_t mode = -1;
    int calls = 0;
};
ForceRecord g_Force;

void RecordForceAtPosition(KE::Rigidbody* body, KE::Vector3* force, KE::Vector3* position, KE::ForceMode mode)
{
    // The braces build the whole new record before it is assigned, so the count read here is still
    // the old one and goes up by one per call.
    g_Force = {body, *force, *position, int32_t(mode), g_Force.calls + 1};
}

void RecordForce(KE::Rigidbody* body, KE::Vector3* force, KE::ForceMode mode)
{
    // The empty position overwrites that of an earlier positioned force, so a test cannot mistake
    // a leftover for a new value.
    g_Force = {body, *force, KE::Vector3(), int32_t(mode), g_Force.calls + 1};
}

// One slot shared by all joints, whichever joint is passed. It holds no reference, so the test has
// to keep the body alive while it reads it back.
KE::Rigidbody* g_ConnectedBody = nullptr;
void RecordConnectedBody(KE::Joint*, KE::Rigidbody* body)
{
    g_ConnectedBody = body;
}
KE::Rigidbody* ConnectedBody(KE::Joint*)
{
    return g_ConnectedBody;
}

// Points the engine calls at the recording rows above and gives every test an empty world. The
// state is global, so what a test adds or records is reached through g_World and not through the
// fixture.
class PhysicsQueriesTest : public ::testing::Test
{
protected:
    PhysicsQueriesTest()
    {
        // Only these rows: registering the whole table again would replace other tests' stand-ins.
        sr::RegisterInternalCall("KolviEngine.Physics::INTERNAL_CALL_Internal_Raycast", &WorldRaycast);
        sr::RegisterInternalCall("KolviEngine.Physics::INTERNAL_CALL_RaycastAll", &WorldRaycastAll);
        sr::RegisterInternalCall("KolviEngine.Physics::INTERNAL_CALL_OverlapSphere", &WorldOverlapSphere);
        sr::RegisterInternalCall("KolviEngine.Physics2D::INTERNAL_CALL_Internal_Raycast", &WorldRaycast2D);
        sr::RegisterInternalCall("KolviEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll",
                                 &WorldRayIntersectionAll);
        sr::RegisterInternalCall("KolviEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition", &RecordForceAtPosition);
        sr::RegisterInternalCall("KolviEngine.Rigidbody::INTERNAL_CALL_AddForce", &RecordForce);
        sr::RegisterInternalCall("KolviEngine.Joint::set_connectedBody", &RecordConnectedBody);
        sr::RegisterInternalCall("KolviEngine.Joint::get_connectedBody", &ConnectedBody);
        sr::RegisterAllClasses();
        g_World = {};
    }
    // The destructor body runs before the members go, so the world drops its colliders while the
    // pool scope is still open.
    ~PhysicsQueriesTest() override { g_World = {}; }

    // The world owns the collider, and the returned pointer holds no reference. It stays good when
    // further spheres make the list grow, because only the references move, but not after the
    // world is reset.
    KE::Collider* AddSphere(KE::Vector3 center, float radius, int32_t layer = 0, bool trigger = false)
    {
        g_World.spheres.push_back({center, radius, layer, trigger, sr::New<KE::SphereCollider>()});
        return g_World.spheres.back().collider.Get();
    }

    sr::PoolScope m_Pool;
};

TEST_F(PhysicsQueriesTest, ARayWithoutSettingsIsEndlessSkipsLayerTwoAndLetsTheSettingsDecideTriggers)
{
    KE::Collider* near = AddSphere(KE::Vector3(0, 0, 10), 1, 2);
    KE::Collider* far = AddSphere(KE::Vector3(0, 0, 50), 2, 0);
    const KE::Ray ray(KE::Vector3(0, 0, 0), KE::Vector3(0, 0, 1));

    KE::RaycastHit hit;
    // Called without distance, mask or mode, so the next three checks pin the defaults. The mask
    // -5 has every bit set but bit 2, which is why the closer sphere is passed over and the far
    // one is met at 50 - 2 = 48.
    ASSERT_TRUE(KE::Physics::Raycast(ray, hit));
    EXPECT_TRUE(std::isinf(g_World.maxDistance) && g_World.maxDistance > 0);
    EXPECT_EQ(g_World.layerMask, -5);
    EXPECT_EQ(g_World.triggerMode, 0);
    EXPECT_EQ(hit.get_collider().Get(), far) << "the sphere on layer 2 is not searched";
    EXPECT_FLOAT_EQ(hit.get_distance(), 48);

    // Mask -1 includes layer 2, so the closer sphere now wins, with its near side at 10 - 1 = 9.
    ASSERT_TRUE(KE::Physics::Raycast(ray, hit, 100, -1));
    EXPECT_EQ(hit.get_collider().Get(), near);
    EXPECT_FLOAT_EQ(hit.get_point().z, 9);
    EXPECT_EQ(g_World.triggerMode, 0);

    // The default mask skips the closer sphere and the far one starts at 48, beyond 20. The record
    // still holds the previous hit, so the null collider below proves that it was cleared.
    EXPECT_FALSE(KE::Physics::Raycast(ray, hit, 20)) << "only layer 2 lies within 20";
    EXPECT_EQ(hit.get_collider().Get(), nullptr);
}

TEST_F(PhysicsQueriesTest, ARayWithoutDirectionHitsNothingAndLeavesNoCollider)
{
    KE::Collider* sphere = AddSphere(KE::Vector3(0, 0, 0), 5);
    KE::RaycastHit hit;
    // Set beforehand, so that the null seen after the miss must come from the query.
    hit.m_Collider = sphere;
    const KE::Ray still(KE::Vector3(0, 0, -10), KE::Vector3(0, 0, 0));
    EXPECT_FALSE(KE::Physics::Raycast(still, hit));
    EXPECT_EQ(hit.get_collider().Get(), nullptr);
    EXPECT_EQ(KE::Physics::RaycastAll(still, 100, -1)->Length(), 0u);
    // The control case: the same origin with a real direction meets the sphere at 10 - 5 = 5, so
    // the empty result above is due to the missing direction alone.
    EXPECT_EQ(KE::Physics::RaycastAll(KE::Ray(KE::Vector3(0, 0, -10), KE::Vector3(0, 0, 1)), 100, -1)->Length(), 1u);
}

TEST_F(PhysicsQueriesTest, TriggersAreHitByModeAndByTheSettingsWithoutOne)
{
    KE::Collider* trigger = AddSphere(KE::Vector3(0, 0, 5), 1, 0, true);
    const KE::Ray ray(KE::Vector3(0, 0, 0), KE::Vector3(0, 0, 1));
    KE::RaycastHit hit;
    struct Case
    {
        KE::QueryTriggerInteraction mode;
        bool settingsHitTriggers;
        bool hits;
    };
    // Ignore and Collide are each paired with the opposite setting, which shows that an explicit
    // mode overrules it; the two UseGlobal rows differ in the setting only.
    const Case cases[] = {{KE::QueryTriggerInteraction::UseGlobal, true, true},
                          {KE::QueryTriggerInteraction::UseGlobal, false, false},
                          {KE::QueryTriggerInteraction::Ignore, true, false},
                          {KE::QueryTriggerInteraction::Collide, false, true}};
    for (const Case& c : cases)
    {
        g_World.queriesHitTriggers = c.settingsHitTriggers;
        EXPECT_EQ(KE::Physics::Raycast(ray, hit, 10, -1, c.mode), c.hits) << int32_t(c.mode);
        EXPECT_EQ(g_World.triggerMode, int32_t(c.mode));
        // The record is shared by all cases, so a miss that follows a hit also checks that the old
        // collider is gone.
        EXPECT_EQ(hit.get_collider().Get(), c.hits ? trigger : nullptr);
    }
}

TEST_F(PhysicsQueriesTest, AnOverlapSearchesEveryLayerAndGivesANewArrayEachTime)
{
    const sr::Ref<sr::Array<sr::Ref<KE::Collider>>> none = KE::Physics::OverlapSphere(KE::Vector3(0, 0, 0), 1);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Length(), 0u);
    EXPECT_EQ(g_World.layerMask, -1);
    EXPECT_EQ(g_World.triggerMode, 0);

    // Layer 2 is the one that a default ray leaves out, so finding this sphere shows that the
    // overlap's default mask differs from the ray's.
    KE::Collider* hidden = AddSphere(KE::Vector3(2, 0, 0), 0.5f, 2);
    const sr::Ref<sr::Array<sr::Ref<KE::Collider>>> first = KE::Physics::OverlapSphere(KE::Vector3(0, 0, 0), 2);
    const sr::Ref<sr::Array<sr::Ref<KE::Collider>>> second = KE::Physics::OverlapSphere(KE::Vector3(0, 0, 0), 2);
    ASSERT_EQ(first->Length(), 1u);
    EXPECT_EQ((*first)[0].Get(), hidden);
    // Both arrays are still referenced here, so different addresses really mean two arrays and not
    // one address used again.
    EXPECT_NE(first.Get(), second.Get());
}

TEST_F(PhysicsQueriesTest, A2DRaySearchesEveryDepth)
{
    // The depth limits are left out, so the infinities below are the defaults. The origin and
    // direction do not affect the outcome, as the row ignores them.
    const KE::RaycastHit2D hit = KE::Physics2D::Raycast(KE::Vector2(1, 2), KE::Vector2(0, 1), 30, 7);
    EXPECT_EQ(g_World.minDepth, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(g_World.maxDepth, std::numeric_limits<float>::infinity());
    EXPECT_EQ(g_World.layerMask, 7);
    EXPECT_EQ(hit.m_Distance, 30) << "the record the engine filled";
}

TEST_F(PhysicsQueriesTest, AForceAtAPositionIsAlwaysAPlainForce)
{
    const sr::Ref<KE::Rigidbody> body = sr::New<KE::Rigidbody>();
    // A mode other than 0 goes first, so the 0 seen after the positioned force was written by that
    // call and is not left from the start.
    body->AddForce(KE::Vector3(1, 0, 0), KE::ForceMode(5));
    EXPECT_EQ(g_Force.mode, 5);
    body->AddForceAtPosition(KE::Vector3(0, 3, 0), KE::Vector3(4, 5, 6));
    EXPECT_EQ(g_Force.body, body.Get());
    EXPECT_EQ(g_Force.mode, 0);
    EXPECT_EQ(g_Force.force.y, 3);
    EXPECT_EQ(g_Force.position.z, 6);

    const sr::Ref<KE::SpringJoint> spring = sr::New<KE::SpringJoint>();
    spring->set_connectedBody(body.Get());
    EXPECT_EQ(spring->get_connectedBody().Get(), body.Get());
}

} // namespace
