#pragma once
// For the effector tests: an effector's game object with one box collider used by it (on the
// ground body unless it has a rigidbody), free boxes without gravity or drag, and steps of the
// manager with their lengths.
#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Joint2DTestSupport.h"

constexpr float kEffectorTestStep = 0.02f;

// A box of the size used by the effector of the class, a trigger when asked, on a rigidbody of
// its own (without gravity) when asked.
template <class Effector>
Effector& MakeEffector(const Vector3f& position, const Vector2f& size, bool trigger, bool withBody = false)
{
    Kolvi::GameObject& object = Physics2DTest::Make(Effector::kClassName, {"Transform"}, position);
    if (withBody)
        AddAtRunTime<Rigidbody2D>(object).SetGravityScale(0.0f);
    BoxCollider2D& box = AddAtRunTime<BoxCollider2D>(object);
    Effector& effector = AddAtRunTime<Effector>(object);
    box.SetSize(size);
    box.SetIsTrigger(trigger);
    box.SetUsedByEffector(true);
    box.Recreate(true, nullptr);
    return effector;
}

// A dynamic unit box (mass 1) without gravity.
inline Rigidbody2D& MakeFreeBox(const Vector3f& position, const char* name = "Box")
{
    Kolvi::GameObject& object = Physics2DTest::Make(name, {"Transform", "Rigidbody2D", "BoxCollider2D"}, position);
    Rigidbody2D& body = *object.QueryComponent<Rigidbody2D>();
    body.SetGravityScale(0.0f);
    return body;
}

inline Vector2f VelocityOf(const Rigidbody2D& body)
{
    return Box2DLayer::GetLinearVelocity(*body.GetBody());
}

inline void StepBy(float timeStep, int32_t count = 1)
{
    for (int32_t i = 0; i < count; ++i)
        GetPhysics2DManager()->Step(timeStep);
}
