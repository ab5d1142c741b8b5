/*
 * Drives a four-wheeled car over a static ground box and checks the suspension, the tires, the ray
 * batch and the sprung-mass split against numbers worked out by hand. The fixture owns the ground,
 * the batch query with its result buffer and the friction table, and MakeCar adds the car for the
 * tests that need one. Each pass of VehicleStep casts the rays, turns their hits into impulses and
 * only then steps the scene. The sprung-mass test needs no scene and runs from a table of cases.
 */
#include "Host/PhysicsKit/Vehicle.h"

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "Host/PhysicsKit/KitTestSupport.h"

namespace physicskit
{
namespace
{
// A plain tire: force proportional to slip up to the load, no ellipse.
TireForceOutput LinearTire(const void*, float longitudinalSlip, float lateralSlip, float radius, float load)
{
    // Both forces reach the full load at a slip of 0.2, since 0.2 * 5 = 1, and stay there. A slip
    // of 0.1 at a load of 2,450 and a radius of 0.4 gives a longitudinal force of 1,225 and a
    // wheel torque of -490, which works against the spin that caused the slip.
    TireForceOutput out;
    out.longitudinal = std::clamp(longitudinalSlip * 5.0f, -1.0f, 1.0f) * load;
    out.lateral = -std::clamp(lateralSlip * 5.0f, -1.0f, 1.0f) * load;
    out.wheelTorque = -out.longitudinal * radius;
    return out;
}

// Rays of a wheel never meet shapes of the same vehicle (the upper half of word 2).
QueryHitType OtherVehiclesOnly(const FilterData& query, const FilterData& shape)
{
    // An upper half of zero belongs to no vehicle, so it never hides a shape. The chassis and its
    // wheels both carry 1 << 16 and skip each other, while a shape with another upper half blocks.
    return (query.word2 >> 16) != 0 && (query.word2 >> 16) == (shape.word2 >> 16) ? kQueryHitNone : kQueryHitBlock;
}

class VehicleTest : public KitSceneTest
{
protected:
    void SetUp() override
    {
        KitSceneTest::SetUp();
        // The box is centred at -0.5 with a half height of 0.5, so the ground's surface lies at y
        // = 0.
        AddStaticBox(At(0, -0.5f, 0), {200, 0.5f, 200});
        m_Buffer.resize(64);
        BatchQueryDesc desc;
        desc.userRaycastResultBuffer = m_Buffer.data();
        desc.raycastCapacity = uint32_t(m_Buffer.size());
        // The query writes its hits into m_Buffer through the raw pointer, so the vector must not
        // be resized after this.
        desc.preFilterShader = &OtherVehiclesOnly;
        m_Query = CreateBatchQuery(*m_Scene, desc);
        m_Friction.emplace().setup(1, 1);
    }
    void TearDown() override
    {
        // Tests that never call MakeCar leave this null. The vehicle and the query go before the
        // base class takes down the scene they refer to.
        if (m_Vehicle)
            m_Vehicle->free();
        m_Query->release();
        m_Friction.reset();
        KitSceneTest::TearDown();
    }
    // A 1,000 kg box chassis at height y with four wheels at its corners.
    void MakeCar(float y, bool withTires = true)
    {
        m_Chassis = m_Physics->createRigidDynamic(At(0, y, 0));
        Shape* shape = m_Chassis->createShape(BoxGeometry{{0.9f, 0.25f, 2.0f}}, *m_Material);
        // Word 2 must match the wheels' filter data below, or the suspension rays would stop at
        // the car's own box.
        shape->setQueryFilterData({0, 0, 1u << 16, 0});
        m_Chassis->setMassAndUpdateInertia(1000.0f);
        m_Scene->addActor(*m_Chassis);
        m_Vehicle = VehicleNoDrive::allocate(4);
        ASSERT_NE(m_Vehicle, nullptr);
        VehicleWheelsSimData& sim = m_Vehicle->mWheelsSimData;
        const float xs[4] = {-0.8f, 0.8f, -0.8f, 0.8f}, zs[4] = {1.5f, 1.5f, -1.5f, -1.5f};
        for (uint32_t wheel = 0; wheel < 4; ++wheel)
        {
            VehicleSuspensionData suspension;
            suspension.springStrength = 35000.0f;
            suspension.springDamperRate = 4500.0f;
            suspension.maxCompression = 0.15f;
            suspension.maxDroop = 0.15f;
            // Four wheels of 250 kg make up the chassis's 1,000 kg.
            suspension.sprungMass = 250.0f;
            sim.setSuspensionData(wheel, suspension);
            VehicleWheelData data;
            data.radius = 0.4f;
            data.mass = 20.0f;
            // The inertia of a solid disc, half the mass times the radius squared: 1.6 here.
            data.moi = 0.5f * 20.0f * 0.4f * 0.4f;
            sim.setWheelData(wheel, data);
            // The wheel centre sits 0.4 below the centre of mass and the radius is another 0.4, so
            // the tire's lowest point, where the forces apply, is at -0.8.
            sim.setWheelCentreOffset(wheel, {xs[wheel], -0.4f, zs[wheel]});
            sim.setSuspForceAppPointOffset(wheel, {xs[wheel], -0.8f, zs[wheel]});
            sim.setTireForceAppPointOffset(wheel, {xs[wheel], -0.8f, zs[wheel]});
            sim.setSceneQueryFilterData(wheel, {0, 1, 1u << 16, 0});
        }
        // Five sub-steps below a forward speed of 5, one above it.
        sim.setSubStepCount(5.0f, 5, 1);
        m_Vehicle->setup(*m_Physics, m_Chassis, sim);
        m_Vehicle->setToRestState();
        if (withTires)
            m_Vehicle->mWheelsDynData.setTireForceShaderFunction(&LinearTire);
    }
    void VehicleStep(int count)
    {
        for (int index = 0; index < count; ++index)
        {
            // The update works on the last ray hits, so the rays come first, and the scene step
            // then moves the body by the velocities the update changed.
            VehicleSuspensionRaycasts(*m_Query, 1, &m_Vehicle);
            VehicleWheelQueryResult results{m_Results, 4};
            VehicleUpdates(0.02f, m_Scene->getGravity(), *m_Friction, 1, &m_Vehicle, &results);
            Step();
        }
    }

    std::vector<RaycastQueryResult> m_Buffer;
    BatchQuery* m_Query = nullptr;
    std::optional<VehicleFrictionPairs> m_Friction;
    RigidDynamic* m_Chassis = nullptr;
    VehicleNoDrive* m_Vehicle = nullptr;
    WheelQueryResult m_Results[4];
};

TEST_F(VehicleTest, ACarSettlesOnItsSpringsAtTheWeightOverTheStiffness)
{
    MakeCar(1.5f);
    VehicleStep(150);
    for (const WheelQueryResult& result : m_Results)
    {
        EXPECT_FALSE(result.isInAir);
        // At rest each spring carries 250 * 9.81 = 2,452.5 N, and divided by 35,000 N/m that is a
        // jounce of about 0.07 m.
        EXPECT_NEAR(result.suspJounce, 250.0f * 9.81f / 35000.0f, 0.01f);
        EXPECT_NEAR(result.suspSpringForce, 250.0f * 9.81f, 100.0f);
        EXPECT_EQ(result.tireContactNormal.y, 1.0f);
    }
    // The chassis rides on its wheels, not on its box.
    EXPECT_GT(m_Chassis->getGlobalPose().p.y - 0.25f, 0.1f);
    EXPECT_NEAR(m_Chassis->getLinearVelocity().y, 0.0f, 0.05f);
}

TEST_F(VehicleTest, DriveTorqueRollsTheCarAndBrakeTorqueStopsIt)
{
    MakeCar(0.9f);
    VehicleStep(60);
    // A torque of 300 at a radius of 0.4 pushes with 750 N per wheel, 3,000 N in all, or about 3
    // m/s² for the car. That is well under the tire's limit, so the wheels grip.
    for (uint32_t wheel = 0; wheel < 4; ++wheel)
        m_Vehicle->setDriveTorque(wheel, 300.0f);
    VehicleStep(100);
    const float speed = m_Chassis->getLinearVelocity().z;
    EXPECT_GT(speed, 2.0f);
    for (uint32_t wheel = 0; wheel < 4; ++wheel)
        EXPECT_NEAR(m_Vehicle->mWheelsDynData.getWheelRotationSpeed(wheel) * 0.4f, speed, 0.15f * speed);
    for (uint32_t wheel = 0; wheel < 4; ++wheel)
    {
        m_Vehicle->setDriveTorque(wheel, 0.0f);
        m_Vehicle->setBrakeTorque(wheel, 1500.0f);
    }
    // With the drive torque at zero only the brakes act, and both the car and its wheels must come
    // to rest without being driven backwards.
    VehicleStep(150);
    EXPECT_NEAR(m_Chassis->getLinearVelocity().z, 0.0f, 0.05f);
    for (uint32_t wheel = 0; wheel < 4; ++wheel)
        EXPECT_NEAR(m_Vehicle->mWheelsDynData.getWheelRotationSpeed(wheel), 0.0f, 0.05f);
}

TEST_F(VehicleTest, RaysSkipTheirOwnChassisAndDisabledWheelsCastNone)
{
    // At 0.9 the tires hang 0.1 above the ground, within the 0.15 of droop, so the rays reach it
    // before any step has run.
    MakeCar(0.9f);
    m_Vehicle->mWheelsSimData.disableWheel(3);
    VehicleSuspensionRaycasts(*m_Query, 1, &m_Vehicle);
    // Results follow wheel order and wheel 3 queues no ray, so only the first three slots are
    // filled.
    for (uint32_t wheel = 0; wheel < 3; ++wheel)
    {
        ASSERT_TRUE(m_Buffer[wheel].hasBlock);
        EXPECT_NE(m_Buffer[wheel].block.actor, m_Chassis);
        EXPECT_NEAR(m_Buffer[wheel].block.position.y, 0.0f, 1e-4f);
    }
    VehicleWheelQueryResult results{m_Results, 4};
    VehicleUpdates(0.02f, m_Scene->getGravity(), *m_Friction, 1, &m_Vehicle, &results);
    EXPECT_FALSE(m_Results[0].isInAir);
    EXPECT_TRUE(m_Results[3].isInAir);
    EXPECT_EQ(m_Results[3].tireContactShape, nullptr);
}

TEST_F(VehicleTest, AFullBufferRefusesFurtherRaysWithOneReport)
{
    // The refused ray must not disturb the queued one, which still runs and meets the ground 1
    // below its origin.
    std::vector<RaycastQueryResult> small(1);
    BatchQueryDesc desc;
    desc.userRaycastResultBuffer = small.data();
    desc.raycastCapacity = 1;
    BatchQuery* query = CreateBatchQuery(*m_Scene, desc);
    EXPECT_TRUE(query->raycast({0, 1, 0}, {0, -1, 0}, 2.0f, {}));
    EXPECT_FALSE(query->raycast({0, 1, 0}, {0, -1, 0}, 2.0f, {}));
    EXPECT_EQ(m_Errors.count(kErrorInvalidOperation), 1u);
    query->execute();
    EXPECT_TRUE(small[0].hasBlock);
    EXPECT_NEAR(small[0].block.distance, 1.0f, 1e-4f);
    query->release();
}

TEST_F(VehicleTest, ZeroOrTwentyOneWheelsAreRefused)
{
    // The valid range is 1 to 20. Each refusal gives one report, hence two.
    EXPECT_EQ(VehicleNoDrive::allocate(0), nullptr);
    EXPECT_EQ(VehicleNoDrive::allocate(21), nullptr);
    EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), 2u);
    VehicleNoDrive* twenty = VehicleNoDrive::allocate(20);
    ASSERT_NE(twenty, nullptr);
    EXPECT_EQ(twenty->getNbWheels(), 20u);
    twenty->free();
}

struct SprungMassCase
{
    const char* name;
    std::vector<Vec3> wheels;
    Vec3 centre;
    std::vector<float> expected;
};

TEST(VehicleSprungMassTest, WheelsCarrySharesThatBalanceTheCentreOfMass)
{
    // The shares satisfy the moments about the centre. In "two along z", 750 * 1 equals 250 * 3;
    // with the centre 0.5 forward, 750 in front less 250 behind gives 500, which is 1,000 * 0.5.
    // Gravity runs along y, so the heights of the wheels play no part.
    const SprungMassCase cases[] = {
        {"four symmetric", {{-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, -1}}, {}, {250, 250, 250, 250}},
        {"one", {{0.3f, -0.5f, 2}}, {}, {1000}},
        {"two along z", {{0, 0, 1}, {0, 0, -3}}, {}, {750, 250}},
        {"three", {{0, 0, 2}, {-1, 0, -1}, {1, 0, -1}}, {}, {1000.0f / 3, 1000.0f / 3, 1000.0f / 3}},
        {"four, centre forward", {{-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, -1}}, {0, 0, 0.5f}, {375, 375, 125, 125}},
    };
    for (const SprungMassCase& c : cases)
    {
        std::vector<float> masses(c.wheels.size());
        ASSERT_TRUE(VehicleComputeSprungMasses(uint32_t(c.wheels.size()), c.wheels.data(), c.centre, 1000.0f, 1,
                                               masses.data()))
            << c.name;
        float sum = 0.0f;
        for (size_t i = 0; i < masses.size(); ++i)
        {
            EXPECT_NEAR(masses[i], c.expected[i], 0.01f) << c.name << " wheel " << i;
            sum += masses[i];
        }
        EXPECT_NEAR(sum, 1000.0f, 0.01f) << c.name;
    }
}
} // namespace
} // namespace physicskit
