// The ray queries of a started player with no collider in the scene find nothing, and the array
// forms still answer with an array; the 2D queries have only their defaults. (The script API's own
// tests register a small world of spheres for these rows instead.)
#include <gtest/gtest.h>

#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/Collisions.h"

namespace
{
namespace KE = KolviEngine;

TEST(PhysicsQueryDefaults, WithoutCollidersTheRayQueriesFindNothing)
{
    LinkPlayerInternalCalls();
    RegisterAllInternalCalls();
    sr::RegisterAllClasses();
    sr::PoolScope pool;
    const KE::Ray ray(KE::Vector3(0, 0, -5), KE::Vector3(0, 0, 1));
    KE::RaycastHit hit;
    EXPECT_FALSE(KE::Physics::Raycast(ray, hit, 100, -1));
    const sr::Ref<sr::Array<KE::RaycastHit>> hits = KE::Physics::RaycastAll(ray, 100, -1);
    ASSERT_TRUE(hits);
    EXPECT_EQ(hits->Length(), 0u);
    const KE::RaycastHit2D hit2D = KE::Physics2D::Raycast(KE::Vector2(0, 0), KE::Vector2(1, 0), 10, -1, -1e9f, 1e9f);
    EXPECT_FALSE(hit2D.get_collider());
    const sr::Ref<sr::Array<KE::RaycastHit2D>> hits2D = KE::Physics2D::GetRayIntersectionAll(ray, 100, -1);
    ASSERT_TRUE(hits2D);
    EXPECT_EQ(hits2D->Length(), 0u);
}
}  // namespace
