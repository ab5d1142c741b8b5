/*
 * Follows friction and bounciness from a material's stored numbers to the Box2D fixtures and on to
 * the mixed values of a contact. The tests create materials by hand and destroy them by hand as
 * well. A collider's fixtures hold their own copy of the two values, taken when they are built, so
 * a test calls Recreate after changing a material and before looking at a fixture.
 */
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

#include <cmath>

#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DTestSupport.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"

namespace
{
// Supplies the saved form of a material to the range test, so numbers outside the permitted range
// can arrive by the loading path instead of through the setters.
struct StoredMaterial
{
    static constexpr const char* kClassName = "PhysicsMaterial2D";
    std::string name = "Ice";
    float friction = 0.4f;
    float bounciness = 0.0f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(friction, "friction");
        transfer.Transfer(bounciness, "bounciness");
    }
};

using PhysicsMaterial2DTest = Physics2DTest;

PhysicsMaterial2D& MakeMaterial(float friction, float bounciness)
{
    // Reset has to come before the setters, since it writes 0.4 and 0 over both values. The caller
    // owns the result and ends it with Object::DestroySingle.
    PhysicsMaterial2D* material = CreateObject<PhysicsMaterial2D>(kMemBaseObject);
    material->Reset();
    material->SetFriction(friction);
    material->SetBounciness(bounciness);
    return *material;
}

// Asked again for each check rather than kept, because a Recreate in between can replace the
// fixture.
const b2Fixture& FirstFixture(const Collider2D& collider)
{
    EXPECT_FALSE(collider.GetFixtures().empty());
    return *collider.GetFixtures()[0];
}
} // namespace

// The floor's top lies at -0.5 + 0.5 = 0, below a ball centred at 0.5. Friction mixes as a
// geometric mean, sqrt(0.4 * 0.9) = sqrt(0.36) = 0.6, while the larger bounciness, 0.5, wins over
// 0.2.
TEST_F(PhysicsMaterial2DTest, TouchingFixturesMixTheirFrictionsAndTakeTheLargerBounciness)
{
    PhysicsMaterial2D& rough = MakeMaterial(0.4f, 0.2f);
    PhysicsMaterial2D& grip = MakeMaterial(0.9f, 0.5f);
    Kolvi::GameObject& floor = Make("Floor", {"Transform", "BoxCollider2D"}, Vector3f(0.0f, -0.5f, 0.0f));
    Kolvi::GameObject& ball = Make("Ball", {"Transform", "Rigidbody2D", "CircleCollider2D"}, Vector3f(0, 0.5f, 0));
    BoxCollider2D& box = Get<BoxCollider2D>(floor);
    box.SetSize(Vector2f(10.0f, 1.0f));
    box.SetMaterial(&rough);
    box.Recreate(true, nullptr);
    CircleCollider2D& circle = Get<CircleCollider2D>(ball);
    circle.SetMaterial(&grip);
    circle.Recreate(true, nullptr);
    Step(2);
    const ContactRecord2D* record = GetCollisionListener2D().FindRecord(box, circle);
    ASSERT_NE(record, nullptr);
    EXPECT_NEAR(record->manifold.friction, 0.6f, 1e-6f);
    EXPECT_FLOAT_EQ(record->manifold.restitution, 0.5f);
    // The objects go first, so no collider still refers to a material when that material is
    // destroyed.
    DestroyRootHierarchies();
    Object::DestroySingle(&rough);
    Object::DestroySingle(&grip);
}

TEST_F(PhysicsMaterial2DTest, ANewMaterialHasFrictionPointFourAndNoBounce)
{
    // Starting from 1 and 1 makes sure the values checked below come from Reset and not from what
    // was there before.
    PhysicsMaterial2D& material = MakeMaterial(1.0f, 1.0f);
    material.Reset();
    EXPECT_FLOAT_EQ(material.GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(material.GetBounciness(), 0.0f);
    Object::DestroySingle(&material);
}

TEST_F(PhysicsMaterial2DTest, StoredValuesAreKeptWithinZeroToOneHundredThousand)
{
    struct Case
    {
        float friction, bounciness, expectedFriction, expectedBounciness;
    };
    // The first case breaks both limits at once: -1 rises to 0 and 250000 drops to 100000. The
    // second lies inside the range and must come through unchanged.
    const Case cases[] = {{-1.0f, 250000.0f, 0.0f, 100000.0f}, {0.7f, 0.3f, 0.7f, 0.3f}};
    for (const Case& c : cases)
    {
        PhysicsMaterial2D& material = MakeMaterial(0.4f, 0.0f);
        StoredMaterial stored;
        stored.friction = c.friction;
        stored.bounciness = c.bounciness;
        ReadCheckedFromStoredLayout(material, stored);
        material.CheckConsistency();
        EXPECT_FLOAT_EQ(material.GetFriction(), c.expectedFriction);
        EXPECT_FLOAT_EQ(material.GetBounciness(), c.expectedBounciness);
        EXPECT_EQ(material.GetName(), std::string("Ice"));
        Object::DestroySingle(&material);
    }
    // NaN compares false with both limits, so it needs treatment of its own: the expected result
    // is the default 0.4, not one of the bounds.
    PhysicsMaterial2D& nan = MakeMaterial(std::nanf(""), 0.0f);
    nan.CheckConsistency();
    EXPECT_FLOAT_EQ(nan.GetFriction(), 0.4f);
    Object::DestroySingle(&nan);
}

TEST_F(PhysicsMaterial2DTest, ACollidersFixturesTakeItsMaterialThenTheDefaultThenTheBuiltInValues)
{
    PhysicsMaterial2D& own = MakeMaterial(0.9f, 0.5f);
    PhysicsMaterial2D& fallback = MakeMaterial(0.2f, 0.1f);
    Kolvi::GameObject& object = Make("Box", {"Transform", "BoxCollider2D"});
    BoxCollider2D& box = Get<BoxCollider2D>(object);

    // With neither an own nor a default material, the fixtures fall back to 0.4 and 0.
    EXPECT_FLOAT_EQ(Box2DLayer::GetFriction(FirstFixture(box)), 0.4f);
    EXPECT_FLOAT_EQ(Box2DLayer::GetRestitution(FirstFixture(box)), 0.0f);

    m_Settings->SetDefaultMaterial(&fallback);
    box.Recreate(true, nullptr);
    EXPECT_FLOAT_EQ(Box2DLayer::GetFriction(FirstFixture(box)), 0.2f);
    EXPECT_FLOAT_EQ(Box2DLayer::GetRestitution(FirstFixture(box)), 0.1f);

    box.SetMaterial(&own);
    box.Recreate(true, nullptr);
    EXPECT_FLOAT_EQ(Box2DLayer::GetFriction(FirstFixture(box)), 0.9f);
    EXPECT_FLOAT_EQ(Box2DLayer::GetRestitution(FirstFixture(box)), 0.5f);

    // A change reaches the fixtures only at their next rebuild.
    own.SetFriction(0.1f);
    EXPECT_FLOAT_EQ(Box2DLayer::GetFriction(FirstFixture(box)), 0.9f);
    box.Recreate(true, nullptr);
    EXPECT_FLOAT_EQ(Box2DLayer::GetFriction(FirstFixture(box)), 0.1f);

    // The collider still had this material assigned. Once it is destroyed, the next rebuild must
    // pass over it and take the default's 0.2 again.
    Object::DestroySingle(&own);
    box.Recreate(true, nullptr);
    EXPECT_FLOAT_EQ(Box2DLayer::GetFriction(FirstFixture(box)), 0.2f);
    // The settings let go of the default material before it is destroyed.
    m_Settings->SetDefaultMaterial(nullptr);
    Object::DestroySingle(&fallback);
}
