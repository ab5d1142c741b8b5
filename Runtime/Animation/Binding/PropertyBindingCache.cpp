#include "Runtime/Animation/Binding/PropertyBindingCache.h"

#include <string>

#include "Runtime/Animator/Evaluation/HumanoidCurveTable.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
PropertyBindingCache* g_Cache = nullptr;

uint32_t HashOf(std::string_view text)
{
    return ComputeCRC32(text.data(), text.size());
}

bool IsSet(float value)
{
    return value > 0.001f || value < -0.001f;
}

} // namespace

PropertyBindingCache::PropertyBindingCache() : m_IsActiveHash(HashOf("m_IsActive")) {}

PropertyBindingCache::~PropertyBindingCache()
{
    for (AnimatableFieldTable*& table : m_NativeTables)
        DestroyAnimatableFieldTable(table);
}

void PropertyBindingCache::RegisterBinding(int32_t classID, int32_t customType, IAnimationBinding* binding)
{
    if (customType < 0 || customType >= kCustomBindingTypeCount)
    {
        KV_LOG_ERROR("An animation binding's custom type must lie in 0 to 25");
        return;
    }
    m_Registry.push_back({classID, customType});
    m_CustomBindings[customType] = binding;
}

IAnimationBinding* PropertyBindingCache::GetCustomBinding(int32_t customType) const
{
    return customType >= 0 && customType < kCustomBindingTypeCount ? m_CustomBindings[customType] : nullptr;
}

void PropertyBindingCache::CreateGenericBinding(std::string_view path, int32_t classID, int32_t scriptInstanceID,
                                                std::string_view attribute, bool isPPtrCurve,
                                                GenericBinding& binding) const
{
    binding.path = HashOf(path);
    binding.attribute = HashOf(attribute);
    binding.classID = uint16_t(classID);
    binding.script = PPtr<Object>(scriptInstanceID);
    binding.isPPtrCurve = isPPtrCurve ? 1 : 0;
    binding.customType = 0;
    if (classID == kClassID_Animator && !isPPtrCurve)
    {
        const int32_t humanoidCurve = pelvaro::animation::FindHumanoidCurve(binding.attribute);
        if (humanoidCurve >= 0)
        {
            binding.attribute = uint32_t(humanoidCurve);
            binding.customType = kHumanoidMuscleCustomType;
            return;
        }
    }
    const std::string text(attribute);
    for (const Registration& registration : m_Registry)
    {
        IAnimationBinding* custom = m_CustomBindings[registration.customType];
        if (!custom || !IsDerivedFrom(classID, registration.classID))
            continue;
        // A binding that refuses leaves the binding as it was.
        GenericBinding parsed = binding;
        if (custom->GenerateBinding(text, isPPtrCurve, parsed))
        {
            binding = parsed;
            binding.customType = uint8_t(registration.customType);
            return;
        }
    }
}

int32_t PropertyBindingCache::BindFloatCurve(const GenericBinding& binding, Transform& transform, CurveTarget& target)
{
    // A transform's custom type is its Euler rotation order; the hierarchy binding binds it.
    if (binding.classID == kClassID_Transform)
        return kUnboundValueClass;
    if (binding.customType != 0)
        return BindCustom(binding, transform, target);
    switch (binding.classID)
    {
        case kClassID_Animator: return kFloatValueClass;
        case kClassID_GameObject:
            if (binding.attribute != m_IsActiveHash || binding.path == 0)
                return kUnboundValueClass;
            target.value = nullptr;
            target.kind = kCurveTargetActiveFlag;
            target.binding = nullptr;
            target.bound.targetObject = &transform.GetGameObject();
            return kDiscreteValueClass;
        // A script's own fields have no table yet: such a curve stays unbound.
        case kClassID_UserBehaviour: target.kind = kCurveTargetUnbound; return kUnboundValueClass;
        default: return BindNativeField(binding, transform, target);
    }
}

int32_t PropertyBindingCache::BindObjectReferenceCurve(const GenericBinding& binding, Transform& transform,
                                                       CurveTarget& target)
{
    return binding.customType != 0 && binding.classID != kClassID_Transform ? BindCustom(binding, transform, target)
                                                                             : kUnboundValueClass;
}

int32_t PropertyBindingCache::BindCustom(const GenericBinding& binding, Transform& transform, CurveTarget& target) const
{
    IAnimationBinding* custom = GetCustomBinding(binding.customType);
    if (!custom)
        return kUnboundValueClass;
    // Other classes bind their first component of the class; a script curve asks each behaviour
    // until the one of its script binds.
    const bool eachBehaviour = binding.classID == kClassID_UserBehaviour;
    Kolvi::GameObject& gameObject = transform.GetGameObject();
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Kolvi::Component& component = gameObject.GetComponentAtIndex(i);
        if (!IsDerivedFrom(component.GetClassID(), binding.classID))
            continue;
        CurveTarget bound;
        bound.kind = binding.customType;
        bound.binding = custom;
        bound.bound.targetObject = &component;
        const int32_t valueClass = custom->BindValue(component, binding, bound.bound);
        if (valueClass != kUnboundValueClass)
        {
            target = bound;
            return valueClass;
        }
        if (!eachBehaviour)
            break;
    }
    return kUnboundValueClass;
}

int32_t PropertyBindingCache::BindNativeField(const GenericBinding& binding, Transform& transform, CurveTarget& target)
{
    Kolvi::Component* component = transform.GetGameObject().QueryComponentDerivedFrom(binding.classID);
    if (!component || binding.classID >= kClassIDCount)
        return kUnboundValueClass;
    // A class's table comes from the first component bound under it and serves every later one.
    AnimatableFieldTable*& table = m_NativeTables[binding.classID];
    if (!table)
    {
        table = BuildAnimatableFieldTable(binding.classID, *component);
        ++m_FieldTableCount;
    }
    const AnimatableField* field = table->Find(binding.attribute);
    if (!field)
    {
        target.kind = kCurveTargetUnbound;
        return kUnboundValueClass;
    }
    target.value = reinterpret_cast<uint8_t*>(component) + field->offset;
    target.kind = field->kind;
    target.binding = nullptr;
    target.bound.targetObject = component;
    return field->kind == kCurveTargetBoolField ? kDiscreteValueClass : kFloatValueClass;
}

bool IsMuscleBinding(const GenericBinding& binding)
{
    return binding.classID == kClassID_Animator && binding.customType == kHumanoidMuscleCustomType;
}

float ReadFloatValue(const CurveTarget& target)
{
    switch (target.kind)
    {
        case kCurveTargetFloatField: return *static_cast<const float*>(target.value);
        case kCurveTargetBoolField: return *static_cast<const uint8_t*>(target.value) ? 1.0f : 0.0f;
        case kCurveTargetActiveFlag:
            return static_cast<const Kolvi::GameObject*>(target.bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
        default: return target.binding ? target.binding->GetFloatValue(target.bound) : 0.0f;
    }
}

bool WriteFloatValue(CurveTarget& target, float value)
{
    switch (target.kind)
    {
        case kCurveTargetUnbound: return false;
        case kCurveTargetActiveFlag:
            static_cast<Kolvi::GameObject*>(target.bound.targetObject)->SetActive(IsSet(value));
            return false;
        case kCurveTargetBoolField:
        {
            uint8_t& stored = *static_cast<uint8_t*>(target.value);
            const uint8_t written = IsSet(value) ? 1 : 0;
            const bool changed = stored != written;
            stored = written;
            return changed;
        }
        case kCurveTargetFloatField:
        {
            float& stored = *static_cast<float*>(target.value);
            const bool changed = !(stored == value);
            stored = value;
            return changed;
        }
        default:
            if (target.binding)
                target.binding->SetFloatValue(target.bound, value);
            return false;
    }
}

int32_t ReadObjectReferenceValue(const CurveTarget& target)
{
    return target.kind != kCurveTargetUnbound && target.binding ? target.binding->GetPPtrValue(target.bound) : 0;
}

bool WriteObjectReferenceValue(CurveTarget& target, int32_t instanceID)
{
    if (target.kind != kCurveTargetUnbound && target.binding)
        target.binding->SetPPtrValue(target.bound, instanceID);
    return false;
}

PropertyBindingCache* GetPropertyBindingCache()
{
    return g_Cache;
}

void CreatePropertyBindingCache()
{
    if (!g_Cache)
        g_Cache = KV_NEW(PropertyBindingCache, kMemAnimation);
}

void DestroyPropertyBindingCache()
{
    KV_DELETE(g_Cache, kMemAnimation);
    g_Cache = nullptr;
}
