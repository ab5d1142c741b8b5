#pragma once
// What animation clips animate on every renderer: the material references of the material list
// (binding kind 21, "m_Materials.Array.data[N]") and one value of a shader property of its
// materials (binding kind 22, "material.<name>" or "material.<name>.<component>"), written into
// the renderer's own property sheet, never into the shared materials. An animated emission colour
// of a renderer with a real-time lightmap goes straight to real-time GI. Main thread.
#include <cstdint>

#include "Runtime/Player/Modules/ModuleInterfaces.h"

constexpr int32_t kRendererMaterialReferenceBindingKind = 21;
constexpr int32_t kRendererMaterialPropertyBindingKind = 22;

// The attribute of a material property binding: bits 0-27 the property name's hash (generic) or
// its identifier (bound), bits 28-29 the component, bits 30-31 the kind.
enum RendererMaterialPropertyKind : uint32_t
{
    kMaterialPropertyVectorComponent = 0,
    kMaterialPropertyColorComponent = 1,
    kMaterialPropertyFloat = 2,
};
constexpr uint32_t kMaterialPropertyNameMask = 0x0FFFFFFFu;
constexpr int32_t kMaterialPropertyComponentShift = 28;
constexpr int32_t kMaterialPropertyKindShift = 30;
// The value type a bound float curve answers.
constexpr int32_t kAnimationFloatValueType = 100002;

class RendererAnimationBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bound) const override;
    bool GenerateBinding(const std::string& attribute, bool isReferenceCurve, GenericBinding& binding) const override;
    int32_t BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    std::string PropertyPathToAttribute(Object&, const char*) const override { return {}; }
    std::string AttributeToPropertyPath(const BoundCurve&) const override { return {}; }
};

class RendererMaterialAnimationBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& attribute, bool isReferenceCurve, GenericBinding& binding) const override;
    int32_t BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    std::string PropertyPathToAttribute(Object&, const char*) const override { return {}; }
    std::string AttributeToPropertyPath(const BoundCurve&) const override { return {}; }
};

// Renderer class start-up and clean-up: both bindings registered for class 25 when the animation
// module answers.
void RegisterRendererAnimationBindings();
void CleanupRendererAnimationBindings();
