// Character controllers on Bullet: a step below the step offset is climbed, a slope steeper than
// the limit stops the capsule and a gentler one is walked up, walls are slid along and reported
// once per move, a displacement that is not finite moves nothing, controllers meet each other
// unless their filter says otherwise, and descriptions are checked.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Host/PhysicsKit/Controller.h"
#include "Host/PhysicsKit/KitTestSupport.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Scene.h"

namespace physicskit
{
namespace
{
constexpr float kSkin = 0.08f;

class RecordedHits final : public UserControllerHitReport
{
public:
    void onShapeHit(const ControllerShapeHit& hit) override { shapes.push_back(hit); }
    void onControllerHit(const ControllersHit& hit) override { controllers.push_back(hit); }
    std::vector<ControllerShapeHit> shapes;
    std::vector<ControllersHit> controllers;
};

class NeverTogether final : public ControllerFilterCallback
{
public:
    bool filter(const Controller&, const Controller&) override { return false; }
};

class ControllerTest : public KitSceneTest
{
protected:
    void SetUp() override
    {
        KitSceneTest::SetUp();
        m_Manager = CreateControllerManager(*m_Scene);
        ASSERT_NE(m_Manager, nullptr);
        // The floor's top at y 0.
        AddStaticBox(At(0, -0.5f, 0), {30, 0.5f, 30});
    }
    void TearDown() override
    {
        m_Manager->release();
        KitSceneTest::TearDown();
    }
    // Radius 0.5, core 1 (2 high), standing on the floor at x, a skin above it.
    Controller* Stand(float x, float z = 0)
    {
        CapsuleControllerDesc desc;
        desc.position = {x, 1.0 + kSkin, z};
        desc.radius = 0.5f;
        desc.height = 1.0f;
        desc.contactOffset = kSkin;
        desc.stepOffset = 0.3f;
        desc.slopeLimit = std::cos(45.0f * float(M_PI) / 180.0f);
        desc.material = m_Material;
        desc.reportCallback = &m_Hits;
        return m_Manager->createController(desc);
    }
    // Walks along x at 1 m/s for the seconds, falling at up to 2 m/s.
    uint8_t Walk(Controller& controller, float seconds, const ControllerFilters& filters = {})
    {
        uint8_t flags = 0;
        for (int step = 0; step < int(seconds / 0.02f + 0.5f); ++step)
            flags = controller.move({0.02f, -0.04f, 0}, 0.001f, 0.02f, filters);
        return flags;
    }
    // A ramp rising along +x at the angle whose surface leaves the floor at x 1.
    void AddRamp(float degrees, float z)
    {
        const float angle = degrees * float(M_PI) / 180.0f;
        const Transform pose{{1 + 4 * std::cos(angle) + 0.5f * std::sin(angle), 4 * std::sin(angle) - 0.5f * std::cos(angle), z},
                             {0, 0, std::sin(angle / 2), std::cos(angle / 2)}};
        AddStaticBox(pose, {5, 0.5f, 5});
    }
    static float Bottom(const Controller& controller) { return float(controller.getPosition().y) - 1.0f; }

    ControllerManager* m_Manager = nullptr;
    RecordedHits m_Hits;
};

TEST_F(ControllerTest, AStepBelowTheStepOffsetIsClimbed)
{
    AddStaticBox(At(6, 0.125f, 0), {5, 0.125f, 5});
    Controller* controller = Stand(-1);
    ASSERT_NE(controller, nullptr);
    const uint8_t flags = Walk(*controller, 4);
    EXPECT_GT(controller->getPosition().x, 2.5) << "past the step's edge at x 1";
    EXPECT_GE(Bottom(*controller), 0.25f);
    EXPECT_LE(Bottom(*controller), 0.34f);
    EXPECT_TRUE(flags & kControllerCollisionDown);
}

TEST_F(ControllerTest, ASlopeSteeperThanTheLimitStopsTheCapsuleAndAGentlerOneIsWalkedUp)
{
    struct Case
    {
        float degrees;
        bool climbs;
        float z;
    };
    for (const Case c : {Case{50, false, 0}, Case{30, true, 12}})
    {
        SCOPED_TRACE(c.degrees);
        AddRamp(c.degrees, c.z);
        Controller* controller = Stand(-1, c.z);
        ASSERT_NE(controller, nullptr);
        Walk(*controller, 4);
        const float angle = c.degrees * float(M_PI) / 180.0f;
        // The bottom sphere's distance from the ramp's plane through (1, 0).
        const double sphereX = controller->getPosition().x, sphereY = controller->getPosition().y - 0.5;
        const double gap = -std::sin(angle) * (sphereX - 1) + std::cos(angle) * sphereY - 0.5;
        if (c.climbs)
        {
            EXPECT_GT(Bottom(*controller), 1.0f) << "up the ramp";
            EXPECT_NEAR(gap, kSkin, 0.05);
        }
        else
        {
            EXPECT_LT(Bottom(*controller), 0.15f) << "not up the ramp";
            EXPECT_LT(gap, 0.1) << "stopped against it";
            EXPECT_GT(gap, 0.0);
        }
    }
}

TEST_F(ControllerTest, AWallIsSlidAlongAndReportedOncePerMoveInOrder)
{
    // A wall across x at 1 turned 30 degrees about y, so walking along x slides along it.
    const float turn = 30.0f * float(M_PI) / 180.0f;
    RigidStatic* wall = AddStaticBox({{2, 1, 0}, {0, std::sin(turn / 2), 0, std::cos(turn / 2)}}, {0.5f, 1, 10});
    Controller* controller = Stand(0);
    m_Hits.shapes.clear();
    uint8_t flags = 0;
    for (int step = 0; step < 100; ++step)
        flags |= controller->move({0.05f, -0.04f, 0}, 0.001f, 0.02f, {});
    EXPECT_TRUE(flags & kControllerCollisionSides);
    // The capsule's centre from the wall's face (its normal turned from -x): the radius and the skin.
    const ExtendedVec3 at = controller->getPosition();
    const double fromFace = -std::cos(turn) * (at.x - 2) + std::sin(turn) * at.z - 0.5;
    EXPECT_NEAR(fromFace, 0.5 + kSkin, 0.02) << "held by the wall";
    EXPECT_GT(at.z, 1.0) << "slid along it";
    size_t wallHits = 0;
    for (const ControllerShapeHit& hit : m_Hits.shapes)
    {
        EXPECT_EQ(hit.controller, controller);
        EXPECT_NEAR(hit.length, std::sqrt(0.05f * 0.05f + 0.04f * 0.04f), 1e-5f);
        if (hit.actor == wall)
        {
            ++wallHits;
            EXPECT_LT(hit.worldNormal.x, -0.5f) << "the wall faces the capsule";
        }
    }
    EXPECT_GT(wallHits, 10u);
    EXPECT_LE(m_Hits.shapes.size(), 200u) << "at most the floor and the wall each move";

    const ExtendedVec3 before = controller->getPosition();
    EXPECT_EQ(controller->move({std::numeric_limits<float>::quiet_NaN(), 0, 0}, 0.001f, 0.02f, {}), 0);
    EXPECT_EQ(controller->getPosition().x, before.x);
    EXPECT_EQ(controller->getPosition().y, before.y);
}

TEST_F(ControllerTest, ControllersMeetUnlessTheirFilterKeepsThemApart)
{
    Controller* walker = Stand(0);
    Controller* standing = Stand(3);
    Walk(*walker, 3);
    EXPECT_LT(walker->getPosition().x, 2.0 + 0.01) << "stopped by the other capsule";
    ASSERT_FALSE(m_Hits.controllers.empty());
    EXPECT_EQ(m_Hits.controllers[0].other, standing);

    NeverTogether apart;
    ControllerFilters filters;
    filters.cctFilterCallback = &apart;
    Walk(*walker, 3, filters);
    EXPECT_GT(walker->getPosition().x, 4.0) << "through it";
}

TEST_F(ControllerTest, ADescriptionIsCheckedBeforeAControllerIsMade)
{
    struct Case
    {
        float radius, height, stepOffset, contactOffset, slopeLimit;
        bool valid;
    };
    const Case cases[] = {
        {0.5f, 1, 0.3f, 0.08f, 0.7f, true},  {0.5f, 1, 0, 0.08f, 0.7f, true},    {0.5f, 1, 2, 0.08f, 0.7f, true},
        {0.5f, 1, 2.01f, 0.08f, 0.7f, false}, {0.5f, 1, 0.3f, 0, 0.7f, false},    {0, 1, 0.3f, 0.08f, 0.7f, false},
        {0.5f, 0, 0.3f, 0.08f, 0.7f, false}, {0.5f, 1, -1, 0.08f, 0.7f, false},  {0.5f, 1, 0.3f, 0.08f, -0.1f, false},
    };
    for (const Case& c : cases)
    {
        CapsuleControllerDesc desc;
        desc.radius = c.radius;
        desc.height = c.height;
        desc.stepOffset = c.stepOffset;
        desc.contactOffset = c.contactOffset;
        desc.slopeLimit = c.slopeLimit;
        desc.material = m_Material;
        m_Errors.reports.clear();
        Controller* controller = m_Manager->createController(desc);
        EXPECT_EQ(controller != nullptr, c.valid) << c.radius << " " << c.height << " " << c.stepOffset;
        EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), c.valid ? 0u : 1u);
        if (controller)
            controller->release();
    }
    EXPECT_EQ(m_Manager->getNbControllers(), 0u);
}
} // namespace
} // namespace physicskit
