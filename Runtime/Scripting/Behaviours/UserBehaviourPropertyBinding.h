#pragma once
// How animation clips drive a script behaviour: its enabled flag, by the attribute "m_Enabled"
// of float curves, as a value that changes in steps. The curve's script chooses the behaviour:
// the first whose script object is of the script's class (or derives from it). One instance per
// process, made by the behaviour's class start-up while an animation module is present. Main
// thread only.
#include "Runtime/Player/Modules/ModuleInterfaces.h"

class UserBehaviourPropertyBinding final : public IAnimationBinding
{
public:
    // The behaviour's binding kind with the animation module.
    static constexpr int32_t kBindingKind = 24;

    // 1 for an enabled behaviour, else 0; a write enables it when the value lies outside
    // [-0.001, 0.001], else disables it.
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& attribute, bool isReferenceCurve, GenericBinding& binding) const override;
    int32_t BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    std::string PropertyPathToAttribute(Object&, const char*) const override { return {}; }
    std::string AttributeToPropertyPath(const BoundCurve&) const override { return {}; }
};

// Made and registered with the animation module (class start-up), freed at clean-up.
void CreateUserBehaviourPropertyBinding();
void DestroyUserBehaviourPropertyBinding();
