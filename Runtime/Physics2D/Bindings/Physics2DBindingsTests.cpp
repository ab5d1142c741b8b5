// The 2D physics calls through their script-side slots: one ray hit with its collider's twin, a
// camera ray's hits as an array (empty, never null), and a collider's attached rigidbody found up
// the hierarchy before any fixture exists.
#include <gtest/gtest.h>

#include <cmath>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/Bindings/Physics2DBindings.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "ScriptAPI/Collisions.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/InternalCalls.h"

namespace
{
namespace Calls = KolviEngine::InternalCalls;
namespace KE = KolviEngine;

// All 32 bits are set once the call casts it to uint32_t, so the mask leaves no layer out.
constexpr int32_t kEveryLayer = -1;

// Adds the 2D module and its settings to the script API's test environment. The registration
// function is handed to the base, which is built before this constructor's body creates the
// settings.
class Physics2DBindingsTest : public ScriptApiTesting::EngineTest
{
protected:
    Physics2DBindingsTest() : EngineTest(&RegisterClasses, {})
    {
        LinkPhysics2DInternalCalls();
        m_Settings = CreateObject<Physics2DSettings>(kMemManager);
        m_Settings->Reset();
        SetManagerAt(kPhysics2DSettingsSlot, m_Settings);
    }
    ~Physics2DBindingsTest() override
    {
        // Destroyed before the settings and the module that the scene's colliders were built on.
        DestroyRootHierarchies();
        SetManagerAt(kPhysics2DSettingsSlot, nullptr);
        Object::DestroySingle(m_Settings);
        CleanupPhysics2DModule();
    }
    // The module starts before the classes initialise, as at engine start.
    static void RegisterClasses(ClassRegistry& registry)
    {
        InitializePhysics2DModule();
        RegisterScriptingClasses(registry);
        RegisterPhysics2DClasses(registry);
    }
    // The size is left at its default, whose half width of 0.5 shows in the hit at 2.5 on a box
    // centred at 3.
    static BoxCollider2D& NewBox(const char* name, const Vector3f& position)
    {
        Kolvi::GameObject& object = CreateGameObject(name, {"Transform", "BoxCollider2D"});
        object.QueryTransform()->SetPosition(position);
        return *object.QueryComponent<BoxCollider2D>();
    }
    static KE::Collider2D* TwinOf(Collider2D& collider)
    {
        return static_cast<KE::Collider2D*>(ToScriptObject(&collider));
    }

    Physics2DSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(Physics2DBindingsTest, ARayHitCarriesTheCollidersTwinAndAMissLeavesTheHitAlone)
{
    BoxCollider2D& box = NewBox("Box", Vector3f(3.0f, 0.0f, 0.0f));
    KE::Vector2 origin(0.0f, 0.0f), direction(1.0f, 0.0f);
    KE::RaycastHit2D hit;
    Calls::Physics2D_INTERNAL_CALL_Internal_Raycast(&origin, &direction, INFINITY, kEveryLayer, -INFINITY, INFINITY,
                                                    &hit);
    EXPECT_EQ(hit.m_Collider.Get(), TwinOf(box));
    // With an infinite distance the fraction is not a share between 0 and 1: the direction has
    // length 1, so the expected value is the 2.5 units travelled, from 0 to the near face at 3 -
    // 0.5.
    EXPECT_NEAR(hit.m_Fraction, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.m_Point[0], 2.5f, 1e-3f);
    EXPECT_EQ(hit.m_Normal[0], -1.0f);

    KE::RaycastHit2D untouched;
    // A marker: the call writes a hit only when the ray cast returns 1, so a miss must leave the 7
    // in place.
    untouched.m_Distance = 7.0f;
    KE::Vector2 up(0.0f, 1.0f);
    Calls::Physics2D_INTERNAL_CALL_Internal_Raycast(&origin, &up, 10.0f, kEveryLayer, -INFINITY, INFINITY, &untouched);
    EXPECT_EQ(untouched.m_Distance, 7.0f);
    EXPECT_EQ(untouched.m_Collider.Get(), nullptr);
}

TEST_F(Physics2DBindingsTest, ACameraRayGivesItsHitsInDepthOrderAndAnEmptyArrayForNone)
{
    // The boxes differ only in z, so a ray along z from -10 meets them at distances 10 and 15.
    BoxCollider2D& near = NewBox("Near", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D& far = NewBox("Far", Vector3f(0.0f, 0.0f, 5.0f));
    KE::Ray ray;
    ray.m_Origin[2] = -10.0f;
    ray.m_Direction[2] = 1.0f;
    sr::Ref<sr::Array<KE::RaycastHit2D>> hits(Calls::Physics2D_INTERNAL_CALL_GetRayIntersectionAll(&ray, INFINITY, kEveryLayer));
    ASSERT_NE(hits.Get(), nullptr);
    ASSERT_EQ(hits->Length(), 2u);
    EXPECT_EQ((*hits)[0].m_Collider.Get(), TwinOf(near));
    EXPECT_EQ((*hits)[1].m_Collider.Get(), TwinOf(far));
    EXPECT_FLOAT_EQ((*hits)[0].m_Distance, 10.0f);

    // Far beside both boxes, which are centred on x = 0; the call still makes an array, of length
    // 0.
    ray.m_Origin[0] = 50.0f;
    sr::Ref<sr::Array<KE::RaycastHit2D>> none(Calls::Physics2D_INTERNAL_CALL_GetRayIntersectionAll(&ray, INFINITY, kEveryLayer));
    ASSERT_NE(none.Get(), nullptr);
    EXPECT_EQ(none->Length(), 0u);
}

TEST_F(Physics2DBindingsTest, TheAttachedRigidbodyIsFoundUpTheHierarchyBeforeAnyFixture)
{
    Kolvi::GameObject& body = CreateGameObject("Body", {"Transform", "Rigidbody2D"});
    Kolvi::GameObject& part = CreateGameObject("Part", {"Transform"});
    part.QueryTransform()->SetParent(body.QueryTransform(), 0);
    // Done before the collider is added, so that it gets no fixtures, as asserted below, and the
    // body has to be found through the parent.
    part.Deactivate(kNormalDeactivate);
    std::string error;
    auto& collider = static_cast<BoxCollider2D&>(*AddComponentByName(part, "BoxCollider2D", error));
    ASSERT_TRUE(collider.GetFixtures().empty());
    const void* twin = ToScriptObject(body.QueryComponent<Rigidbody2D>());
    // Compared as plain addresses, because the twin need not be of the script class that the
    // call's type names.
    EXPECT_EQ(static_cast<const void*>(Calls::Collider2D_get_attachedRigidbody(TwinOf(collider)).Get()), twin);

    BoxCollider2D& alone = NewBox("Alone", Vector3f::zero);
    EXPECT_EQ(Calls::Collider2D_get_attachedRigidbody(TwinOf(alone)), nullptr);

    // The twin is taken while the collider lives; once the collider is destroyed, the call must
    // raise instead of returning null as it did above.
    KE::Collider2D* gone = TwinOf(alone);
    DestroyGameObjectHierarchy(alone.GetGameObject());
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::Collider2D_get_attachedRigidbody(gone); }),
              "System.NullReferenceException");
}
