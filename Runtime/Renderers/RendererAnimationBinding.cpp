/*
 * Lets animation curves drive a renderer's material slots and its material properties. Each
 * binding first turns a curve's attribute text into a number, then readies that number for one
 * bound target, and from then on reads or writes values by it alone. Slot curves store material
 * references in the renderer's list. Property curves write to the renderer's own property sheet,
 * so the materials it shares stay unchanged, and reads fall back to those materials when the sheet
 * lacks the property. Registration must come before use, and the cleanup function deletes both
 * bindings.
 */
#include "Runtime/Renderers/RendererAnimationBinding.h"

#include <cstdlib>
#include <string_view>

#include "Runtime/Animator/IAnimation.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr std::string_view kMaterialSlotPrefix = "m_Materials.Array.data[";
constexpr std::string_view kMaterialPropertyPrefix = "material.";
// A real-time lightmap index at most this names a lightmap; 0xFFFE and 0xFFFF none.
constexpr uint16_t kLastRealtimeLightmapIndex = 0xFFFD;

// Both objects are owned here, from registration to cleanup. This first pointer also serves as the
// sign that registration has been done.
RendererAnimationBinding* s_MaterialReferenceBinding = nullptr;
RendererMaterialAnimationBinding* s_MaterialPropertyBinding = nullptr;

// The unpacked form of a bound attribute: the name identifier in the low 28 bits, two bits of
// component, and the kind in the bits above.
struct MaterialPropertyAttribute
{
    int32_t name;
    int32_t component;
    uint32_t kind;
};

MaterialPropertyAttribute DecodeAttribute(uint32_t attribute)
{
    const uint32_t name = attribute & kMaterialPropertyNameMask;
    // An unmatched name was bound as -1, masked to 28 bits: it stays a name nothing has.
    return {int32_t(name), int32_t((attribute >> kMaterialPropertyComponentShift) & 3u),
            attribute >> kMaterialPropertyKindShift};
}

// The property's index among the sheet's properties of the kind, -1 when absent.
int32_t FindPropertyIndex(const ShaderPropertySheet& sheet, int32_t kind, int32_t name)
{
    // Properties of one kind lie next to each other in the sheet, so the start of the next kind
    // ends the search.
    for (int32_t i = sheet.GetKindStart(kind); i < sheet.GetKindStart(kind + 1); ++i)
        if (sheet.GetNameAt(i) == name)
            return i;
    return -1;
}

// Component 0 for "r" or "x" up to 3 for "a" or "w"; -1 for any other letter.
int32_t ComponentIndex(char c, bool& isColor)
{
    // The letter set matters as well as the position: "b" and "z" both give 2, but only "b" marks
    // the curve as a colour.
    constexpr std::string_view kColor = "rgba", kVector = "xyzw";
    isColor = kColor.find(c) != std::string_view::npos;
    const size_t index = isColor ? kColor.find(c) : kVector.find(c);
    return index == std::string_view::npos ? -1 : int32_t(index);
}

// The bound target as a renderer: a class test on the object's cached class, not a dynamic cast,
// since a property write runs once per animated curve and frame.
Renderer* AsRenderer(Object* target)
{
    return target && IsDerivedFrom(target->GetCachedClassID(), Renderer::kClassID) ? static_cast<Renderer*>(target)
                                                                                   : nullptr;
}

// Tested at every access, since the material list can shrink after binding. An attribute of
// 0x80000000 or more turns negative in the cast and is refused.
bool IsMaterialSlot(const Renderer& renderer, uint32_t attribute)
{
    return int32_t(attribute) >= 0 && int32_t(attribute) < renderer.GetMaterialCount();
}
} // namespace

void RendererAnimationBinding::SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const
{
    Renderer* renderer = AsRenderer(bound.targetObject);
    if (renderer && IsMaterialSlot(*renderer, bound.attribute))
        renderer->SetMaterialPPtr(int32_t(bound.attribute), PPtr<Material>(instanceID));
}

int32_t RendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    // Zero, the identifier of no object, answers for a target that is no renderer and for a slot
    // outside the list.
    const Renderer* renderer = AsRenderer(bound.targetObject);
    return renderer && IsMaterialSlot(*renderer, bound.attribute) ? renderer->GetMaterialID(int32_t(bound.attribute))
                                                                   : 0;
}

bool RendererAnimationBinding::GenerateBinding(const std::string& attribute, bool isReferenceCurve,
                                               GenericBinding& binding) const
{
    if (!attribute.starts_with(kMaterialSlotPrefix) || attribute.find(']') == std::string::npos)
        return false;
    // Leading digits after the "[", as the C library reads them (0 without any).
    const int32_t slot = std::atoi(attribute.c_str() + attribute.find('[') + 1);
    // For example, "m_Materials.Array.data[2]" gives slot 2. Whether the renderer has that slot is
    // not known yet, so the range is left to IsMaterialSlot.
    if (slot == -1 || !isReferenceCurve)
        return false;
    binding.attribute = uint32_t(slot);
    return true;
}

int32_t RendererAnimationBinding::BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const
{
    bound.attribute = binding.attribute;
    // The returned class tells the caller that the curve's values are references to materials.
    return Material::kClassID;
}

float RendererMaterialAnimationBinding::GetFloatValue(const BoundCurve& bound) const
{
    Renderer* renderer = AsRenderer(bound.targetObject);
    if (!renderer)
        return 0.0f;
    const MaterialPropertyAttribute property = DecodeAttribute(bound.attribute);
    const bool isFloat = property.kind == kMaterialPropertyFloat;
    // The sheet is asked first because SetFloatValue writes there: an animated value must read
    // back before the material's own.
    if (const ShaderPropertySheet* sheet = renderer->GetCustomProperties())
    {
        if (isFloat)
        {
            const int32_t index = FindPropertyIndex(*sheet, kShaderPropFloat, property.name);
            if (index >= 0)
                return sheet->GetFloatAt(index);
        }
        else if (property.kind <= kMaterialPropertyColorComponent)
        {
            const int32_t index = FindPropertyIndex(*sheet, kShaderPropVector, property.name);
            if (index >= 0)
            {
                const ShaderVector4 value = sheet->GetVectorAt(index);
                // Indexing from the first member relies on x, y, z and w being four adjacent
                // floats in that order; the colour read below relies on the same for r, g, b and
                // a.
                return (&value.x)[property.component];
            }
        }
    }
    // The first material that has the property answers for the whole renderer; empty slots are
    // passed over. Vectors are read as colours too, so "y" comes from green.
    for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
    {
        Material* material = renderer->GetMaterial(slot).Dereference();
        if (!material || !material->HasProperty(property.name))
            continue;
        if (isFloat)
            return material->GetFloat(property.name);
        const ColorRGBAf color = material->GetColor(property.name);
        return (&color.r)[property.component];
    }
    return 0.0f;
}

void RendererMaterialAnimationBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    Renderer* renderer = AsRenderer(bound.targetObject);
    if (!renderer)
        return;
    const MaterialPropertyAttribute property = DecodeAttribute(bound.attribute);
    // This must be the writable sheet: one shared with render nodes is copied first, so nodes
    // already queued keep their values.
    ShaderPropertySheet& sheet = renderer->GetWritableCustomProperties();
    if (property.kind == kMaterialPropertyFloat)
        sheet.SetFloat(property.name, value);
    else if (property.kind <= kMaterialPropertyColorComponent)
        sheet.SetVectorComponent(property.name, property.component, {0.0f, 0.0f, 0.0f, 0.0f},
                                 property.kind == kMaterialPropertyColorComponent, value);
    else
        return;
    // SetCustomProperties compares content hashes to skip equal sheets, so a stale hash could make
    // it drop a real change.
    sheet.ComputeHash();

    // The whole colour reaches real-time GI once per animated frame, after its blue is written.
    // The name is looked up here, not kept: the name table is made anew with each engine start.
    if (property.component != 2 || renderer->GetLightmapIndex(1) > kLastRealtimeLightmapIndex)
        return;
    const int32_t emissionColor = PropertyNameToId("_EmissionColor");
    IGIKit* giKit = GetIGIKit();
    if (property.name != emissionColor || !giKit)
        return;
    const int32_t index = FindPropertyIndex(sheet, kShaderPropVector, emissionColor);
    if (index < 0)
        return;
    // Reading the colour back from the sheet picks up the red and green that their own curves
    // wrote earlier, not just the blue of this call.
    const ShaderVector4 color = sheet.GetVectorAt(index);
    giKit->UpdateRendererEmissiveColor(renderer->GetInstanceID(), ColorRGBAf(color.x, color.y, color.z, color.w));
}

bool RendererMaterialAnimationBinding::GenerateBinding(const std::string& attribute, bool isReferenceCurve,
                                                       GenericBinding& binding) const
{
    if (isReferenceCurve || !attribute.starts_with(kMaterialPropertyPrefix))
        return false;
    const std::string rest = attribute.substr(kMaterialPropertyPrefix.size());
    const size_t dot = rest.find('.');
    if (dot == std::string::npos)
    {
        // Registered so that binding finds the name by its hash.
        PropertyNameToId(rest.c_str());
        binding.attribute = (kMaterialPropertyFloat << kMaterialPropertyKindShift) | ComputePropertyNameHash(rest.c_str());
        return true;
    }
    const std::string name = rest.substr(0, dot);
    // Exactly one letter must follow the first dot. "_Color.r" passes with 6 + 2 = 8 characters,
    // while "_Color.rg" has 9 and "_Color." has 7. This also ensures that the last character read
    // below is the component letter.
    if (name.size() + 2 != rest.size())
        return false;
    bool isColor = false;
    const int32_t component = ComponentIndex(rest.back(), isColor);
    if (component < 0)
        return false;
    PropertyNameToId(name.c_str());
    const uint32_t kind = isColor ? kMaterialPropertyColorComponent : kMaterialPropertyVectorComponent;
    // For "material._Color.g" this packs the colour kind, component 1 and the hash of "_Color".
    // The hash goes in unmasked, so it must fit the 28 name bits or it would spill into the
    // component.
    binding.attribute = (kind << kMaterialPropertyKindShift) | (uint32_t(component) << kMaterialPropertyComponentShift) |
                        ComputePropertyNameHash(name.c_str());
    return true;
}

int32_t RendererMaterialAnimationBinding::BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const
{
    // The generated binding holds a name hash because identifiers are made anew with each engine
    // start. Here it is exchanged for the current identifier, which the sheet and materials are
    // searched by; component and kind bits carry over unchanged.
    const int32_t name = FindPropertyIdByNameHash(binding.attribute & kMaterialPropertyNameMask);
    bound.attribute = (uint32_t(name) & kMaterialPropertyNameMask) | (binding.attribute & ~kMaterialPropertyNameMask);
    return kAnimationFloatValueType;
}

void RegisterRendererAnimationBindings()
{
    IAnimation* animation = GetIAnimation();
    // Without the animation module there is nothing to register with, and a repeated call must not
    // replace the objects already handed over.
    if (!animation || s_MaterialReferenceBinding)
        return;
    s_MaterialReferenceBinding = new RendererAnimationBinding;
    s_MaterialPropertyBinding = new RendererMaterialAnimationBinding;
    animation->RegisterBinding(Renderer::kClassID, kRendererMaterialReferenceBindingKind, s_MaterialReferenceBinding);
    animation->RegisterBinding(Renderer::kClassID, kRendererMaterialPropertyBindingKind, s_MaterialPropertyBinding);
}

void CleanupRendererAnimationBindings()
{
    // Clearing the pointers lets a later registration create new bindings, and makes a second
    // cleanup harmless, as deleting null does nothing.
    delete s_MaterialReferenceBinding;
    s_MaterialReferenceBinding = nullptr;
    delete s_MaterialPropertyBinding;
    s_MaterialPropertyBinding = nullptr;
}
