// Wheel colliders in their body's wheel set, the module's wheel-set registry and vehicles driven
// through the fixed step on Bullet.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Shape.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CollisionFilter.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Physics/WheelSetRegistry.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Builds bodies, wheels and floors for the tests. The wheel-set tests mostly call the registry's
// update directly, while the driving tests step the whole manager through Run.
class WheelSetTest : public PhysicsTimedTest
{
protected:
    // A box body of the mass at the height; its wheels at the corners (four first, then more
    // along the sides), 0.6 below its middle.
    Rigidbody& MakeBody(const char* name, float mass = 1000.0f, Vector3f position = {0, 1.0f, 0})
    {
        Kolvi::GameObject& object = CreateGameObject(name, {"Transform", "Rigidbody", "BoxCollider"});
        object.QueryComponent<BoxCollider>()->SetSize({1.8f, 0.5f, 4.0f});
        object.QueryTransform()->SetPosition(position);
        Rigidbody& body = *object.QueryComponent<Rigidbody>();
        body.SetMass(mass);
        return body;
    }
    // Even indices lie at x -0.8 and odd ones at 0.8, pairs alternate between front and rear, and
    // each further four shift forward by 0.1. Index 3 gives (0.8, -0.6, -1.5), and index 19 gives
    // (0.8, -0.6, -1.1).
    static Vector3f CornerOf(int index)
    {
        const float x = (index % 2) ? 0.8f : -0.8f;
        const float z = (index / 2 % 2) ? -1.5f : 1.5f;
        return {x, -0.6f, z + 0.1f * float(index / 4)};
    }
    WheelCollider& AddWheel(Rigidbody& body, int index)
    {
        Kolvi::GameObject& object = CreateGameObject(("Wheel" + std::to_string(index)).c_str(), {"Transform"});
        object.QueryTransform()->SetParent(body.GetGameObject().QueryTransform(), kSetParentNoOptions);
        object.QueryTransform()->SetLocalPosition(CornerOf(index));
        // The collider is added last, when the object already hangs in place under the body, so it
        // joins that body's set at its final position.
        AddComponentsByName(object, {"WheelCollider"});
        return *object.QueryComponent<WheelCollider>();
    }
    std::vector<WheelCollider*> AddWheels(Rigidbody& body, int count)
    {
        std::vector<WheelCollider*> wheels;
        for (int index = 0; index < count; ++index)
            wheels.push_back(&AddWheel(body, index));
        return wheels;
    }
    static BoxCollider& MakeFloor(const char* name = "Floor", float top = 0.0f)
    {
        Kolvi::GameObject& object = CreateGameObject(name, {"Transform", "BoxCollider"});
        // The box is 1 high, so its centre lies half a unit below the wanted top: top 5 puts the
        // centre at 4.5.
        object.QueryTransform()->SetPosition({0, top - 0.5f, 0});
        BoxCollider& floor = *object.QueryComponent<BoxCollider>();
        floor.SetSize({400, 1, 400});
        return floor;
    }
    // The wheel must be in a set. Without one there is no attached body to ask, and its index is
    // -1.
    static const physicskit::WheelQueryResult& ResultOf(const WheelCollider& wheel)
    {
        return wheel.GetAttachedRigidbody()->GetWheelResults()[size_t(wheel.GetWheelIndex())];
    }
    static physicskit::VehicleNoDrive& SetOf(const Rigidbody& body)
    {
        // ASSERT macros need a function returning void, so this one uses EXPECT. The caller has to
        // be sure that the body has a set.
        EXPECT_NE(body.GetWheelSet(), nullptr);
        return *body.GetWheelSet();
    }
    void Run(int steps, const std::function<void()>& beforeEach = {})
    {
        for (int step = 0; step < steps; ++step)
        {
            // An empty function tests false, so plain runs need no callback. A force given here is
            // applied afresh before each step.
            if (beforeEach)
                beforeEach();
            m_Manager->FixedUpdate();
        }
    }
    // Runs stamping, rays and vehicle update without the manager's fixed step, so a test can look
    // at one raycast by itself.
    static void UpdateWheelSets() { GetWheelSetRegistry().UpdateWheelSets(kTestStepLength, {0, -9.81f, 0}); }

    WheelSetRegistry& m_Registry = GetWheelSetRegistry();
};

// Follows slots and counts while sets come and go: first the last set leaves while still queued,
// then the middle one leaves and the last has to move.
TEST_F(WheelSetTest, TheRegistryCountsRaycastsInFoursAndFillsAFreedSlotWithTheLastSet)
{
    Rigidbody& first = MakeBody("First", 1000, {0, 1, 0});
    AddWheels(first, 4);
    EXPECT_EQ(m_Registry.GetRequiredRaycasts(), 4);
    Rigidbody& second = MakeBody("Second", 1000, {10, 1, 0});
    AddWheels(second, 4);
    EXPECT_EQ(m_Registry.GetRequiredRaycasts(), 8);
    Rigidbody& third = MakeBody("Third", 1000, {20, 1, 0});
    std::vector<WheelCollider*> thirdWheels = AddWheels(third, 3);
    // 4 + 4 + 3 = 11 wheels, rounded up to 12.
    EXPECT_EQ(m_Registry.GetRequiredRaycasts(), 12);
    ASSERT_EQ(m_Registry.GetWheelSets().size(), 3u);
    EXPECT_EQ(first.GetWheelSetIndex(), 0);
    EXPECT_EQ(second.GetWheelSetIndex(), 1);
    EXPECT_EQ(third.GetWheelSetIndex(), 2);
    EXPECT_TRUE(m_Registry.IsDirty(2));

    // The last set leaves before an update: its queued index stays with its bit clear, and the
    // update skips it.
    for (WheelCollider* wheel : thirdWheels)
        wheel->SetEnabled(false);
    // 8 wheels are left, already a multiple of 4. The set goes only when the third of its wheels
    // is disabled.
    EXPECT_EQ(m_Registry.GetRequiredRaycasts(), 8);
    EXPECT_EQ(third.GetWheelSetIndex(), -1);
    EXPECT_EQ(third.GetWheelSet(), nullptr);
    ASSERT_EQ(m_Registry.GetWheelSets().size(), 2u);
    const std::vector<uint32_t>& queue = m_Registry.GetDirtyQueue();
    // The queue itself is not searched when a set leaves, so index 2 is still in it although only
    // slots 0 and 1 remain.
    EXPECT_NE(std::find(queue.begin(), queue.end(), 2u), queue.end());
    EXPECT_FALSE(m_Registry.IsDirty(2));
    UpdateWheelSets();
    EXPECT_TRUE(m_Registry.GetDirtyQueue().empty());

    // The middle set leaves: the last moves into its slot, queued, its body told.
    for (WheelCollider* wheel : thirdWheels)
        wheel->SetEnabled(true);
    ASSERT_EQ(third.GetWheelSetIndex(), 2);
    // Empties the queue, so that what is found in it below can only come from the second set's
    // removal.
    UpdateWheelSets();
    second.GetGameObject().SetActive(false);
    // 4 + 3 = 7 wheels also round up to 8, so the number does not fall although a whole set has
    // left.
    EXPECT_EQ(m_Registry.GetRequiredRaycasts(), 8);
    ASSERT_EQ(m_Registry.GetWheelSets().size(), 2u);
    EXPECT_EQ(m_Registry.GetWheelSets()[1], third.GetWheelSet());
    EXPECT_EQ(third.GetWheelSetIndex(), 1);
    EXPECT_TRUE(m_Registry.IsDirty(1));
    // The moved set is the queue's one entry; the first set kept its slot and needs no new stamp.
    EXPECT_EQ(m_Registry.GetDirtyQueue(), std::vector<uint32_t>{1u});
    // The next update stamps the moved set's shapes and wheels with its new index.
    UpdateWheelSets();
    // Slot 1 is stamped as 1 + 1 = 2 in the high half of word2, on the chassis shape and on the
    // wheel alike.
    EXPECT_EQ(third.GetGameObject().QueryComponent<BoxCollider>()->GetShape()->getQueryFilterData().word2 >> 16, 2u);
    EXPECT_EQ(SetOf(third).mWheelsSimData.getSceneQueryFilterData(0).word2 >> 16, 2u);
}

// The buffer is sized in the update and not at registration, so the capacity is checked on both
// sides of the update.
TEST_F(WheelSetTest, TheRaycastBufferGrowsToTheRequiredRaycastsAndThirtyTwoMore)
{
    EXPECT_EQ(m_Registry.GetRaycastCapacity(), 128u);
    MakeFloor();
    // Seven 20-wheel bodies need 140 rays.
    for (int body = 0; body < 7; ++body)
        AddWheels(MakeBody(("Body" + std::to_string(body)).c_str(), 1000, {float(body) * 10.0f, 1, 0}), 20);
    EXPECT_EQ(m_Registry.GetRequiredRaycasts(), 140);
    EXPECT_EQ(m_Registry.GetRaycastCapacity(), 128u);
    UpdateWheelSets();
    // 140 needed exceeds 128, so the new size is 140 + 32 = 172.
    EXPECT_EQ(m_Registry.GetRaycastCapacity(), 172u);
    // Every wheel was cast: the last set's wheels stand on the floor too.
    const Rigidbody* last = m_Registry.GetWheelSets().back()->getRigidDynamicActor()
                                ? static_cast<const Rigidbody*>(m_Registry.GetWheelSets().back()->getRigidDynamicActor()->userData)
                                : nullptr;
    // The actor's user data leads back to its body, the same link the registry follows when it
    // moves a set.
    ASSERT_NE(last, nullptr);
    for (const physicskit::WheelQueryResult& result : last->GetWheelResults())
        EXPECT_FALSE(result.isInAir);
}

// The wheels have three things in the way besides the floor's layer: their own chassis, a trigger
// and, later, a layer pair that is switched off. Each must be passed over without losing the floor
// behind it.
TEST_F(WheelSetTest, ASuspensionRayMissesItsOwnChassisTriggersAndExcludedLayers)
{
    BoxCollider& floor = MakeFloor();
    // A trigger between the wheels and the floor.
    Kolvi::GameObject& triggerObject = CreateGameObject("Trigger", {"Transform", "BoxCollider"});
    // The trigger fills heights 0 to 0.1, so a ray it stopped would report a contact at 0.1 and
    // not at the floor's 0.
    triggerObject.QueryTransform()->SetPosition({0, 0.05f, 0});
    triggerObject.QueryComponent<BoxCollider>()->SetSize({10, 0.1f, 10});
    triggerObject.QueryComponent<BoxCollider>()->SetIsTrigger(true);
    // The wheels attach at 0.9 - 0.6 = 0.3. The taller box set below reaches from 0.2 to 1.6 and
    // so encloses those points.
    Rigidbody& body = MakeBody("Car", 1000, {0, 0.9f, 0});
    // The wheels' rays start inside the chassis box.
    body.GetGameObject().QueryComponent<BoxCollider>()->SetSize({1.8f, 1.4f, 4.0f});
    std::vector<WheelCollider*> wheels = AddWheels(body, 4);
    UpdateWheelSets();
    for (WheelCollider* wheel : wheels)
    {
        ASSERT_FALSE(ResultOf(*wheel).isInAir);
        EXPECT_EQ(ResultOf(*wheel).tireContactShape, floor.GetShape());
        EXPECT_NEAR(ResultOf(*wheel).tireContactPoint.y, 0.0f, 1e-4f);
    }
    StoredSettings settings;
    // A layer pair has two bits, one in each layer's row. Both are cleared so that the matrix
    // stays symmetric.
    settings.matrix[0] &= ~(1u << 9);
    settings.matrix[9] &= ~1u;
    ReadCheckedFromStoredLayout(*m_Manager, settings);
    // The wheels stay on layer 0, so moving the floor to layer 9 puts the two on the pair just
    // switched off.
    floor.GetGameObject().SetLayer(9);
    // The filter runs during the cast, so the earlier contact lasts until this update casts again.
    UpdateWheelSets();
    for (WheelCollider* wheel : wheels)
        EXPECT_TRUE(ResultOf(*wheel).isInAir) << "the floor's layer does not collide with the wheels'";
}

// Calls the pre-filter directly with hand-made filter words, so no scene query or set is involved
// in the answers.
TEST_F(WheelSetTest, TheFilterAnswersBlockOnlyForAnotherSetsSolidColliderOnACollidingLayer)
{
    BoxCollider& solid = MakeFloor("Solid");
    BoxCollider& trigger = MakeFloor("Trigger", 5);
    trigger.SetIsTrigger(true);
    // The ray's collider only has to be one whose ignore list can be read.
    const uint64_t rayAddress = reinterpret_cast<uintptr_t>(&MakeFloor("RayOwner", 10));
    const uint64_t solidAddress = reinterpret_cast<uintptr_t>(&solid);
    const uint64_t triggerAddress = reinterpret_cast<uintptr_t>(&trigger);
    // A collider's address is split over word1 (low half) and word3 (high half). The high 16 bits
    // of word2 hold the set's stamp, so 3 stands for slot 2.
    const physicskit::FilterData wheel{0, uint32_t(rayAddress), 3u << 16, uint32_t(rayAddress >> 32)};
    struct Case
    {
        const char* what;
        physicskit::FilterData query;
        physicskit::FilterData shape;
        physicskit::QueryHitType expected;
    };
    // The plain static solid is the base case, with stamp 0 for no set. The refused cases each
    // differ from it in one respect: the stamp, a missing ray collider, the trigger or bit 0x10 on
    // either side.
    const Case cases[] = {
        {"another set's solid", wheel, {0, uint32_t(solidAddress), 2u << 16, uint32_t(solidAddress >> 32)}, physicskit::kQueryHitBlock},
        {"a static solid", wheel, {0, uint32_t(solidAddress), 0, uint32_t(solidAddress >> 32)}, physicskit::kQueryHitBlock},
        {"its own set", wheel, {0, uint32_t(solidAddress), 3u << 16, uint32_t(solidAddress >> 32)}, physicskit::kQueryHitNone},
        {"a ray without a collider", {0, 0, 3u << 16, 0}, {0, uint32_t(solidAddress), 0, uint32_t(solidAddress >> 32)}, physicskit::kQueryHitNone},
        {"a trigger", wheel, {0, uint32_t(triggerAddress), 0, uint32_t(triggerAddress >> 32)}, physicskit::kQueryHitNone},
        {"collisions off on the shape", wheel, {0, uint32_t(solidAddress), 0x10, uint32_t(solidAddress >> 32)}, physicskit::kQueryHitNone},
        {"collisions off on the ray", {0, uint32_t(rayAddress), (3u << 16) | 0x10, uint32_t(rayAddress >> 32)}, {0, uint32_t(solidAddress), 0, uint32_t(solidAddress >> 32)}, physicskit::kQueryHitNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WheelSuspensionPreFilter(c.query, c.shape), c.expected) << c.what;
}

// Losing the ground must show in the results as soon as the collider is disabled, since a stale
// shape pointer could otherwise be read before the next cast.
TEST_F(WheelSetTest, AColliderDestroyedUnderAWheelLeavesItWithoutGroundUntilTheNextRaycast)
{
    BoxCollider& floor = MakeFloor();
    Rigidbody& body = MakeBody("Car", 1000, {0, 0.9f, 0});
    std::vector<WheelCollider*> wheels = AddWheels(body, 4);
    UpdateWheelSets();
    ASSERT_EQ(ResultOf(*wheels[0]).tireContactShape, floor.GetShape());
    // No update runs between this and the checks, so the cleared results come from the disabling
    // itself.
    floor.SetEnabled(false);
    for (WheelCollider* wheel : wheels)
    {
        EXPECT_TRUE(ResultOf(*wheel).isInAir);
        EXPECT_EQ(ResultOf(*wheel).tireContactShape, nullptr);
        EXPECT_EQ(ResultOf(*wheel).tireContactActor, nullptr);
    }
    floor.SetEnabled(true);
    UpdateWheelSets();
    // The floor is asked for its shape again here, not compared with a pointer held since before
    // it was disabled.
    EXPECT_EQ(ResultOf(*wheels[0]).tireContactShape, floor.GetShape());
}

// Adding a wheel builds a larger set in place of the old one, so whatever the first wheel had
// gathered must be carried across.
TEST_F(WheelSetTest, ASecondWheelReplacesTheSetKeepingTheFirstWheelsRecordsSpinAndAngle)
{
    Rigidbody& body = MakeBody("Car");
    WheelCollider& first = AddWheel(body, 0);
    physicskit::VehicleNoDrive* oneWheelSet = body.GetWheelSet();
    ASSERT_NE(oneWheelSet, nullptr);
    EXPECT_EQ(oneWheelSet->getNbWheels(), 1u);
    EXPECT_EQ(first.GetWheelIndex(), 0);
    EXPECT_EQ(first.GetAttachedRigidbody(), &body);
    // Spin and angle are set by hand to values a fresh wheel would not have, so finding them later
    // shows they were carried over.
    oneWheelSet->mWheelsDynData.setWheelRotationSpeed(0, 7.5f);
    oneWheelSet->mWheelsDynData.setWheelRotationAngle(0, 1.25f);
    // Copied by value, because the old set is not to be touched once the second wheel has replaced
    // it.
    const physicskit::VehicleSuspensionData suspension = oneWheelSet->mWheelsSimData.getSuspensionData(0);
    const physicskit::Vec3 centre = oneWheelSet->mWheelsSimData.getWheelCentreOffset(0);

    WheelCollider& second = AddWheel(body, 1);
    physicskit::VehicleNoDrive& set = SetOf(body);
    EXPECT_EQ(set.getNbWheels(), 2u);
    EXPECT_EQ(second.GetWheelIndex(), 1);
    EXPECT_EQ(set.mWheelsDynData.getUserData(0), &first);
    EXPECT_EQ(set.mWheelsDynData.getUserData(1), &second);
    EXPECT_EQ(set.mWheelsDynData.getWheelRotationSpeed(0), 7.5f);
    EXPECT_EQ(set.mWheelsDynData.getWheelRotationAngle(0), 1.25f);
    EXPECT_EQ(set.mWheelsSimData.getSuspensionData(0).springStrength, suspension.springStrength);
    EXPECT_EQ(set.mWheelsSimData.getSuspensionData(0).maxCompression, suspension.maxCompression);
    EXPECT_EQ(set.mWheelsSimData.getWheelCentreOffset(0), centre);
    // The addresses are compared, not the contents: the set refers to the tire data inside each
    // wheel collider, so that data must live as long as the wheel is in the set.
    EXPECT_EQ(set.mWheelsDynData.getTireForceShaderData(0), &first.GetTireData());
    EXPECT_EQ(set.mWheelsDynData.getTireForceShaderData(1), &second.GetTireData());
    EXPECT_EQ(body.GetWheelResults().size(), 2u);
    // The old set has left the registry and the new one took its slot, so the body still has index
    // 0.
    ASSERT_EQ(m_Registry.GetWheelSets().size(), 1u);
    EXPECT_EQ(m_Registry.GetWheelSets()[0], &set);
    EXPECT_EQ(body.GetWheelSetIndex(), 0);
    EXPECT_EQ(set.getRigidDynamicActor(), body.GetActor());
}

// Removing a wheel does not shrink the set. The slot is switched off and kept for the next wheel,
// and the set goes once no wheel uses it.
TEST_F(WheelSetTest, ARemovedWheelDisablesItsSlotTheNextReusesItAndTheLastFreesTheSet)
{
    Rigidbody& body = MakeBody("Car");
    WheelCollider& first = AddWheel(body, 0);
    WheelCollider& second = AddWheel(body, 1);
    physicskit::VehicleNoDrive* set = body.GetWheelSet();
    first.SetEnabled(false);
    EXPECT_EQ(first.GetWheelIndex(), -1);
    EXPECT_EQ(first.GetAttachedRigidbody(), nullptr);
    ASSERT_EQ(body.GetWheelSet(), set);
    EXPECT_TRUE(set->mWheelsSimData.getIsWheelDisabled(0));
    EXPECT_EQ(set->mWheelsDynData.getUserData(0), nullptr);
    // The filter data goes back to all zeros, so the empty slot no longer carries the removed
    // collider's address.
    EXPECT_EQ(set->mWheelsSimData.getSceneQueryFilterData(0), physicskit::FilterData{});

    WheelCollider& third = AddWheel(body, 2);
    EXPECT_EQ(body.GetWheelSet(), set);
    EXPECT_EQ(set->getNbWheels(), 2u);
    // The freed slot 0 is taken before the set would grow, so the set stays the same object with 2
    // wheels.
    EXPECT_EQ(third.GetWheelIndex(), 0);
    EXPECT_FALSE(set->mWheelsSimData.getIsWheelDisabled(0));
    EXPECT_TRUE(m_Registry.IsDirty(uint32_t(body.GetWheelSetIndex())));

    second.SetEnabled(false);
    third.SetEnabled(false);
    EXPECT_EQ(body.GetWheelSet(), nullptr);
    EXPECT_EQ(body.GetWheelSetIndex(), -1);
    EXPECT_TRUE(m_Registry.GetWheelSets().empty());
    // No wheels give (0 + 3) & ~3 = 0, so an empty registry asks for no rays.
    EXPECT_EQ(m_Registry.GetRequiredRaycasts(), 0);
}

// 20 wheels is the limit for one body. A refused wheel must leave the set, its wheel count and the
// registry as they were.
TEST_F(WheelSetTest, TheTwentyFirstWheelIsRefusedAndTheSetIsUnchanged)
{
    Rigidbody& body = MakeBody("Car");
    AddWheels(body, 20);
    physicskit::VehicleNoDrive* set = body.GetWheelSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getNbWheels(), 20u);
    // Starts after the 20 accepted wheels, so what it captures comes from the refused one.
    LogCapture capture;
    // Index 20 is the 21st wheel, as indices start at 0.
    WheelCollider& extra = AddWheel(body, 20);
    // Each attempt to make it (adding, awakening) is refused alike.
    ASSERT_FALSE(capture.GetMessages().empty());
    for (const CapturedLogMessage& message : capture.GetMessages())
        EXPECT_EQ(message.message, "Could not create wheel collider.  Maximum number of wheels per actor is 20.");
    EXPECT_EQ(body.GetWheelSet(), set);
    EXPECT_EQ(set->getNbWheels(), 20u);
    EXPECT_EQ(extra.GetWheelIndex(), -1);
    EXPECT_EQ(m_Registry.GetWheelSets().size(), 1u);
}

// Each wheel carries the share of the mass that its place around the centre of mass gives it, and
// the shares must be worked out again when the mass or the centre changes.
TEST_F(WheelSetTest, WheelsAroundTheCentreOfMassShareTheBodysMassAndFollowItsChanges)
{
    Rigidbody& body = MakeBody("Car", 1000);
    AddWheels(body, 4);
    // Fetched after the last wheel was added, since each added wheel may replace the set. The mass
    // changes below update this same set in place.
    physicskit::VehicleNoDrive& set = SetOf(body);
    for (uint32_t wheel = 0; wheel < 4; ++wheel)
        EXPECT_NEAR(set.mWheelsSimData.getSuspensionData(wheel).sprungMass, 250.0f, 0.01f);
    body.SetMass(2000);
    for (uint32_t wheel = 0; wheel < 4; ++wheel)
        EXPECT_NEAR(set.mWheelsSimData.getSuspensionData(wheel).sprungMass, 500.0f, 0.01f);
    // The centre of mass forward: the front wheels carry three quarters.
    body.SetCenterOfMass({0, 0, 0.75f});
    // With axles at z 1.5 and -1.5 and the centre at 0.75, the front share is (0.75 + 1.5) / 3 =
    // 0.75. Of 2000 that is 1500, or 750 per front wheel, which leaves 250 for each rear wheel.
    EXPECT_NEAR(set.mWheelsSimData.getSuspensionData(0).sprungMass, 1500.0f * 0.5f, 0.5f);
    EXPECT_NEAR(set.mWheelsSimData.getSuspensionData(2).sprungMass, 500.0f * 0.5f, 0.5f);
    // Wheel offsets are measured from the centre of mass, so moving it forward by 0.75 shortens
    // the front offset to 0.75.
    EXPECT_NEAR(set.mWheelsSimData.getWheelCentreOffset(0).z, 1.5f - 0.75f, 1e-5f);
}

// Checks the records a new wheel starts with, then each setter in turn. The setters build on one
// another, so every expected value uses what the earlier calls left behind.
TEST_F(WheelSetTest, ANewWheelTakesTheStoredValuesAndEachSetterPushesItsRecords)
{
    Rigidbody& body = MakeBody("Car");
    WheelCollider& wheel = AddWheel(body, 0);
    physicskit::VehicleNoDrive& set = SetOf(body);
    // A reference into the live set, so each read below sees what the last setter wrote.
    const physicskit::VehicleWheelsSimData& sim = set.mWheelsSimData;
    EXPECT_EQ(sim.getWheelData(0).radius, 0.5f);
    EXPECT_EQ(sim.getWheelData(0).width, 0.1f);
    EXPECT_EQ(sim.getWheelData(0).mass, 20.0f);
    // The inertia is that of a solid disc, half the mass times the radius squared: 0.5 * 20 * 0.25
    // = 2.5.
    EXPECT_FLOAT_EQ(sim.getWheelData(0).moi, 0.5f * 20 * 0.25f);
    // The stored damping rate waits for its setter; the brake has its most.
    EXPECT_EQ(sim.getWheelData(0).dampingRate, 0.25f);
    EXPECT_EQ(sim.getWheelData(0).maxBrakeTorque, 1500.0f);
    EXPECT_EQ(sim.getSuspensionData(0).springStrength, 35000.0f);
    EXPECT_EQ(sim.getSuspensionData(0).springDamperRate, 4500.0f);
    // The suspension distance of 0.3 is split by the spring's target position, here one half, into
    // 0.15 up and 0.15 down.
    EXPECT_FLOAT_EQ(sim.getSuspensionData(0).maxCompression, 0.15f);
    EXPECT_FLOAT_EQ(sim.getSuspensionData(0).maxDroop, 0.15f);
    EXPECT_EQ(sim.getTireData(0).latStiffY, 17.90493f);
    EXPECT_EQ(sim.getSuspTravelDirection(0), (physicskit::Vec3{0, -1, 0}));
    EXPECT_EQ(sim.getWheelShapeMapping(0), -1);
    const uint64_t address = reinterpret_cast<uintptr_t>(&wheel);
    // The stamp for slot 0 is already there although no update has run, so a new wheel does not
    // wait for the queue. word0 is the layer, 0 here.
    EXPECT_EQ(sim.getSceneQueryFilterData(0),
              (physicskit::FilterData{0, uint32_t(address), 1u << 16, uint32_t(address >> 32)}));
    // The wheel centre: the attachment point 0.6 below the middle, then the travel to the target.
    EXPECT_NEAR(sim.getWheelCentreOffset(0).y, -0.6f - 0.15f, 1e-5f);
    // The suspension force acts at the wheel's lowest point, one radius below its centre: -0.75 -
    // 0.5 = -1.25.
    EXPECT_NEAR(sim.getSuspForceAppPointOffset(0).y, -0.6f - 0.15f - 0.5f, 1e-5f);

    wheel.SetRadius(0.4f);
    EXPECT_EQ(sim.getWheelData(0).radius, 0.4f);
    // 0.4 squared is 0.16, so the inertia falls to 0.5 * 20 * 0.16 = 1.6. The radius setter has to
    // refresh it along with the contact offsets.
    EXPECT_FLOAT_EQ(sim.getWheelData(0).moi, 0.5f * 20 * 0.16f);
    EXPECT_NEAR(sim.getTireForceAppPointOffset(0).y, -0.75f - 0.4f, 1e-5f);
    wheel.SetForceAppPointDistance(0.1f);
    // The distance lifts the point from the wheel's bottom: 0.4 - 0.1 = 0.3 below the centre, so
    // -1.05.
    EXPECT_NEAR(sim.getSuspForceAppPointOffset(0).y, -0.75f - 0.3f, 1e-5f);
    wheel.SetSuspensionSpring({20000, 3000, 0.25f});
    EXPECT_EQ(sim.getSuspensionData(0).springStrength, 20000.0f);
    EXPECT_EQ(sim.getSuspensionData(0).springDamperRate, 3000.0f);
    // Target 0.25 leaves three quarters of the travel for compression, 0.225, and a quarter for
    // droop, 0.075. The wheel centre therefore moves down too.
    EXPECT_FLOAT_EQ(sim.getSuspensionData(0).maxCompression, 0.3f * 0.75f);
    EXPECT_FLOAT_EQ(sim.getSuspensionData(0).maxDroop, 0.3f * 0.25f);
    EXPECT_NEAR(sim.getWheelCentreOffset(0).y, -0.6f - 0.225f, 1e-5f);
    wheel.SetSuspensionDistance(0.4f);
    // The target stays at 0.25, so 0.4 splits into 0.3 and 0.1.
    EXPECT_FLOAT_EQ(sim.getSuspensionData(0).maxCompression, 0.3f);
    EXPECT_FLOAT_EQ(sim.getSuspensionData(0).maxDroop, 0.1f);
    wheel.SetMass(10);
    EXPECT_EQ(sim.getWheelData(0).mass, 10.0f);
    EXPECT_FLOAT_EQ(sim.getWheelData(0).moi, 0.5f * 10 * 0.16f);
    wheel.SetWheelDampingRate(2);
    EXPECT_EQ(sim.getWheelData(0).dampingRate, 2.0f);
    wheel.SetCenter({0, 0.1f, 0});
    // Raising the centre by 0.1 lifts the attachment from -0.6 to -0.5, and the 0.3 of compression
    // travel below it gives -0.8.
    EXPECT_NEAR(sim.getWheelCentreOffset(0).y, -0.5f - 0.3f, 1e-5f);
    wheel.GetGameObject().SetLayer(5);
    EXPECT_EQ(sim.getSceneQueryFilterData(0).word0, 5u);
}

// A damping rate set while the wheel has no body is stored but not used when the wheel joins a
// set. Awakening pushes it.
TEST_F(WheelSetTest, AStoredDampingRateReachesANewWheelOnlyWithTheNextAwakening)
{
    LogCapture capture;
    Kolvi::GameObject& object = CreateGameObject("Wheel", {"Transform", "WheelCollider"});
    WheelCollider& wheel = *object.QueryComponent<WheelCollider>();
    wheel.SetWheelDampingRate(3);
    Rigidbody& body = MakeBody("Car");
    // The wheel finds its body through the new parent here, unlike in AddWheel, where the parent
    // is in place before the collider exists.
    object.QueryTransform()->SetParent(body.GetGameObject().QueryTransform(), kSetParentNoOptions);
    ASSERT_EQ(wheel.GetAttachedRigidbody(), &body);
    EXPECT_EQ(SetOf(body).mWheelsSimData.getWheelData(0).dampingRate, 0.25f);
    wheel.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(SetOf(body).mWheelsSimData.getWheelData(0).dampingRate, 3.0f);
    // Awakening again must update the wheel in its slot, not add it a second time.
    EXPECT_EQ(wheel.GetWheelIndex(), 0) << "the awakening keeps the wheel";
    EXPECT_EQ(SetOf(body).getNbWheels(), 1u);
}

// A negative scale must count by its size: -1 has to give radius 0.5 and the same travel as 1,
// where a signed product would give -0.5.
TEST_F(WheelSetTest, AMirroredScaleYGivesTheWheelTheSameRadiusAndTravel)
{
    struct Case
    {
        float scaleY;
    };
    float radius[2] = {}, compression[2] = {}, droop[2] = {};
    const Case cases[] = {{1.0f}, {-1.0f}};
    for (int index = 0; index < 2; ++index)
    {
        Rigidbody& body = MakeBody(index ? "Mirrored" : "Plain", 1000, {float(index) * 10, 1, 0});
        WheelCollider& wheel = AddWheel(body, 0);
        // The scale changes after the wheel has joined its set, so the change itself has to reach
        // the wheel's records.
        TransformOf(wheel).SetLocalScale({1, cases[index].scaleY, 1});
        const physicskit::VehicleWheelsSimData& sim = SetOf(body).mWheelsSimData;
        radius[index] = sim.getWheelData(0).radius;
        compression[index] = sim.getSuspensionData(0).maxCompression;
        droop[index] = sim.getSuspensionData(0).maxDroop;
    }
    EXPECT_EQ(radius[0], radius[1]);
    EXPECT_EQ(compression[0], compression[1]);
    EXPECT_EQ(droop[0], droop[1]);
    EXPECT_EQ(radius[1], 0.5f);
}

// Moving a wheel under another body takes it out of one set and into the other in one step. The
// first set held just this wheel, so it goes as well.
TEST_F(WheelSetTest, AWheelUnderAnotherBodyMovesToItsSetWhenReparented)
{
    Rigidbody& first = MakeBody("First", 1000, {0, 1, 0});
    Rigidbody& second = MakeBody("Second", 1000, {10, 1, 0});
    WheelCollider& wheel = AddWheel(first, 0);
    ASSERT_EQ(wheel.GetAttachedRigidbody(), &first);
    TransformOf(wheel).SetParent(&TransformOf(second));
    EXPECT_EQ(wheel.GetAttachedRigidbody(), &second);
    EXPECT_EQ(first.GetWheelSet(), nullptr);
    ASSERT_NE(second.GetWheelSet(), nullptr);
    EXPECT_EQ(second.GetWheelSet()->mWheelsDynData.getUserData(0), &wheel);
    EXPECT_EQ(m_Registry.GetWheelSets().size(), 1u);
}

// A wheel belongs to the nearest body above it. The test first puts a body between wheel and
// owner, then takes that body's actor away.
TEST_F(WheelSetTest, ABodyAddedLaterTakesTheWheelAndReleasingItsActorHandsTheWheelsOnUpwards)
{
    Kolvi::GameObject& outer = CreateGameObject("Outer", {"Transform", "Rigidbody"});
    Kolvi::GameObject& inner = CreateGameObject("Inner", {"Transform"});
    inner.QueryTransform()->SetParent(outer.QueryTransform(), kSetParentNoOptions);
    Kolvi::GameObject& wheelObject = CreateGameObject("Wheel", {"Transform"});
    wheelObject.QueryTransform()->SetParent(inner.QueryTransform(), kSetParentNoOptions);
    AddComponentsByName(wheelObject, {"WheelCollider"});
    WheelCollider& wheel = *wheelObject.QueryComponent<WheelCollider>();
    Rigidbody& outerBody = *outer.QueryComponent<Rigidbody>();
    ASSERT_EQ(wheel.GetAttachedRigidbody(), &outerBody);

    // The wheel itself is not touched here; the new body has to claim it from the outer one.
    AddComponentsByName(inner, {"Rigidbody"});
    Rigidbody& innerBody = *inner.QueryComponent<Rigidbody>();
    EXPECT_EQ(wheel.GetAttachedRigidbody(), &innerBody) << "the nearer body takes it";
    EXPECT_EQ(outerBody.GetWheelSet(), nullptr);
    ASSERT_NE(innerBody.GetWheelSet(), nullptr);

    // The inner component still exists after this. Without an actor it cannot hold wheels, so they
    // pass to the next body up.
    innerBody.ReleaseActor(true);
    EXPECT_EQ(innerBody.GetWheelSet(), nullptr);
    EXPECT_EQ(innerBody.GetWheelSetIndex(), -1);
    EXPECT_EQ(wheel.GetAttachedRigidbody(), &outerBody);
    ASSERT_NE(outerBody.GetWheelSet(), nullptr);
    EXPECT_EQ(outerBody.GetWheelSet()->mWheelsDynData.getUserData(0), &wheel);
    EXPECT_EQ(m_Registry.GetWheelSets().size(), 1u);
}

// Four default wheels under a 1,000 kg body on a plane, through the fixed step.
class VehicleOnBulletTest : public WheelSetTest
{
protected:
    // From 1.6 the wheels attach at 1.0. With 0.3 of travel and a radius of 0.5 they reach down to
    // 0.2 above a floor at 0, so the car starts in the air and drops.
    Rigidbody& MakeCar(float x = 0.0f)
    {
        Rigidbody& body = MakeBody("Car", 1000, {x, 1.6f, 0});
        m_Wheels = AddWheels(body, 4);
        return body;
    }
    std::vector<WheelCollider*> m_Wheels;
};

// At rest each spring carries a quarter of the weight: 250 * 9.81 / 35000 = 0.07, which is the
// expected jounce.
TEST_F(VehicleOnBulletTest, ACarDroppedOnAPlaneSettlesAtItsWeightOverTheSpringPerWheel)
{
    MakeFloor();
    Rigidbody& car = MakeCar();
    Run(100);
    for (WheelCollider* wheel : m_Wheels)
    {
        const physicskit::WheelQueryResult& result = ResultOf(*wheel);
        EXPECT_FALSE(result.isInAir);
        EXPECT_NEAR(result.suspJounce, 0.07f, 0.01f);
    }
    EXPECT_NEAR(car.GetVelocity().y, 0.0f, 0.02f);
    // It stands on its wheels, the box clear of the plane.
    EXPECT_GT(car.GetPosition().y - 0.25f, 0.3f);
}

// The car settles first, then is pushed along its rolling direction. 3000 on 1000 kg is 3 per
// second squared.
TEST_F(VehicleOnBulletTest, APushedCarRollsWithItsWheelsTurningAtSpeedOverRadius)
{
    MakeFloor();
    Rigidbody& car = MakeCar();
    Run(50);
    Run(100, [&] { car.AddForce({0, 0, 3000}, 0); });
    const float speed = car.GetVelocity().z;
    EXPECT_GT(speed, 3.0f);
    // Rolling without slip means spin times radius equals speed: with radius 0.5, a car at 6
    // should have wheels turning at 12. The margin is 5 percent.
    for (WheelCollider* wheel : m_Wheels)
        EXPECT_NEAR(SetOf(car).mWheelsDynData.getWheelRotationSpeed(uint32_t(wheel->GetWheelIndex())) * 0.5f, speed,
                    0.05f * speed);
}

// Compares the car with a body of the same mass and without wheels under the same push, so the
// difference comes from the tires on the floor.
TEST_F(VehicleOnBulletTest, TheTiresResistASidewaysPush)
{
    MakeFloor();
    Rigidbody& car = MakeCar();
    // The same body without wheels, free of the floor and of gravity.
    Rigidbody& free = MakeBody("Free", 1000, {10, 5, 0});
    free.SetUseGravity(false);
    // Lets the car land and settle. The free body has no gravity and keeps its place meanwhile.
    Run(50);
    // Below what tips the car over its outer wheels.
    Run(50, [&] {
        car.AddForce({5000, 0, 0}, 0);
        free.AddForce({5000, 0, 0}, 0);
    });
    const float freeSpeed = free.GetVelocity().x;
    // 5000 / 1000 = 5 per second squared reaches 5 after 50 steps, so those steps make up one
    // second. It also shows that the push had its full effect.
    EXPECT_NEAR(freeSpeed, 5.0f, 0.1f);
    // The car may reach at most a tenth of the free body's speed, about 0.5.
    EXPECT_LT(std::fabs(car.GetVelocity().x), 0.1f * freeSpeed);
    EXPECT_LT(std::fabs(car.GetAngularVelocity().z), 0.1f) << "it stays on its wheels";
}

// The same car with the same forces must end in exactly the same state, including the landing
// after the drop, so nothing left by the first run may influence the second.
TEST_F(VehicleOnBulletTest, TwoRunsOfTheSameCarEndBitIdentical)
{
    MakeFloor();
    Vector3f ends[2];
    float spins[2] = {};
    for (int run = 0; run < 2; ++run)
    {
        Rigidbody& car = MakeCar();
        Run(60, [&] { car.AddForce({500, 0, 2000}, 0); });
        ends[run] = car.GetPosition();
        spins[run] = SetOf(car).mWheelsDynData.getWheelRotationSpeed(0);
        for (WheelCollider* wheel : m_Wheels)
            DestroyObjectChecked(&wheel->GetGameObject());
        // Wheels and car are destroyed before the next run, so the second car starts as the first
        // did, with just the floor in the scene.
        DestroyObjectChecked(&car.GetGameObject());
    }
    // The bits are compared rather than the values, so even 0 and -0 would count as different.
    EXPECT_EQ(std::bit_cast<uint32_t>(ends[0].x), std::bit_cast<uint32_t>(ends[1].x));
    EXPECT_EQ(std::bit_cast<uint32_t>(ends[0].y), std::bit_cast<uint32_t>(ends[1].y));
    EXPECT_EQ(std::bit_cast<uint32_t>(ends[0].z), std::bit_cast<uint32_t>(ends[1].z));
    EXPECT_EQ(std::bit_cast<uint32_t>(spins[0]), std::bit_cast<uint32_t>(spins[1]));
    // Makes sure the car really moved, since two cars that stood still would match as well.
    EXPECT_GT(ends[0].z, 0.5f);
}
} // namespace
