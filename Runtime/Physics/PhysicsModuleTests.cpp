// The module object behind GetIPhysics: absent before its start and after its clean-up; the
// gravity the settings hold and a body's velocity.
#include <gtest/gtest.h>

#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

namespace
{
class PhysicsModuleTest : public PhysicsComponentTest
{
};

TEST_F(PhysicsModuleTest, TheModuleAnswersBetweenItsStartAndItsCleanUpOnly)
{
    ASSERT_EQ(GetIPhysics(), nullptr);
    CreatePhysicsModule();
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);

    m_Manager->SetGravity(Vector3f(1, -4, 2));
    EXPECT_EQ(physics->GetGravity(), Vector3f(1, -4, 2));
    Rigidbody& body = Make<Rigidbody>("Ball");
    body.SetVelocity(Vector3f(3, 0, -1));
    EXPECT_EQ(physics->GetRigidbodyVelocity(body), Vector3f(3, 0, -1));

    DestroyPhysicsModule();
    EXPECT_EQ(GetIPhysics(), nullptr);
}
} // namespace
