#pragma once
// For the joint tests: components added at run time as a script adds them, and a body with a
// box and one joint of a class.
#include <string>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Physics2D/Physics2DTestSupport.h"

template <class T>
T& AddAtRunTime(Kolvi::GameObject& gameObject)
{
    std::string error;
    return *static_cast<T*>(ProduceAndAttachComponent(gameObject, T::kClassID, error));
}

// Gravity off unless asked.
template <class Joint>
Joint& JointedBody(const char* name, const Vector3f& position, bool gravity = false)
{
    Kolvi::GameObject& object =
        Physics2DTest::Make(name, {"Transform", "Rigidbody2D", "BoxCollider2D", Joint::kClassName}, position);
    if (!gravity)
        object.QueryComponent<Rigidbody2D>()->SetGravityScale(0.0f);
    return *object.QueryComponent<Joint>();
}
