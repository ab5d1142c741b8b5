#pragma once
// How animation clips drive a light: twelve properties named by their attribute paths, hashed
// once with the engine's CRC-32 (the hash every animation binding uses for attribute names).
// One instance per process, made by the light's class start-up while an animation module is
// present. Main thread only.
#include <cstdint>

#include "Runtime/Player/Modules/ModuleInterfaces.h"

class LightPropertyBinding final : public IAnimationBinding
{
public:
    // The light's binding kind with the animation module.
    static constexpr int32_t kBindingKind = 25;
    static constexpr int32_t kPropertyCount = 12;
    static constexpr int32_t kFloatValueType = 100002;
    static constexpr int32_t kBoolValueType = 100001;
    static constexpr int32_t kNoValueType = -1;
    // The attribute names, in property order.
    static const char* const kPropertyNames[kPropertyCount];

    LightPropertyBinding();

    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    // The attribute is the name's hash whether or not the name is a light property.
    bool GenerateBinding(const std::string& attribute, bool isReferenceCurve, GenericBinding& binding) const override;
    int32_t BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    std::string PropertyPathToAttribute(Object&, const char*) const override { return {}; }
    std::string AttributeToPropertyPath(const BoundCurve&) const override { return {}; }

    uint32_t GetPropertyHash(int32_t property) const { return m_Hashes[property]; }

private:
    // -1 for a hash that names no property.
    int32_t FindProperty(uint32_t hash) const;

    uint32_t m_Hashes[kPropertyCount];
};

// Made and registered with the animation module for lights (class start-up), freed at clean-up.
void CreateLightPropertyBinding();
void DestroyLightPropertyBinding();
// Null while there is none.
LightPropertyBinding* GetLightPropertyBinding();
