/*
 * Lets float curves read and switch a script behaviour's enabled flag. GenerateBinding accepts the
 * attribute, BindValue reports a stepped value, and the float getter and setter then act on the
 * bound behaviour. The create and destroy functions manage the one shared instance.
 */
#include "Runtime/Scripting/Behaviours/UserBehaviourPropertyBinding.h"

#include "Runtime/Animator/IAnimation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"

namespace
{
constexpr int32_t kDiscreteValueType = 100001;
UserBehaviourPropertyBinding* s_Binding = nullptr;
} // namespace

float UserBehaviourPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    return static_cast<const UserBehaviour*>(bound.targetObject)->GetEnabled() ? 1.0f : 0.0f;
}

void UserBehaviourPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    // Both comparisons are strict, so exactly 0.001 or -0.001 disables the behaviour; NaN fails
    // both and disables it too.
    static_cast<UserBehaviour*>(bound.targetObject)->SetEnabled(value > 0.001f || value < -0.001f);
}

bool UserBehaviourPropertyBinding::GenerateBinding(const std::string& attribute, bool isReferenceCurve,
                                                   GenericBinding&) const
{
    return !isReferenceCurve && attribute == "m_Enabled";
}

int32_t UserBehaviourPropertyBinding::BindValue(Object&, const GenericBinding&, BoundCurve&) const
{
    // The cache chose the behaviour of the curve's script class already.
    return kDiscreteValueType;
}

void CreateUserBehaviourPropertyBinding()
{
    IAnimation* animation = GetIAnimation();
    // Without an animation module nothing is allocated, and a repeated call keeps the instance
    // already registered.
    if (!animation || s_Binding)
        return;
    s_Binding = KV_NEW(UserBehaviourPropertyBinding, kMemDefault);
    animation->RegisterBinding(UserBehaviour::kClassID, UserBehaviourPropertyBinding::kBindingKind, s_Binding);
}

void DestroyUserBehaviourPropertyBinding()
{
    KV_DELETE(s_Binding, kMemDefault);
    s_Binding = nullptr;
}
