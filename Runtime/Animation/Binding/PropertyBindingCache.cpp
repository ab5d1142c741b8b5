/*
 * Resolves a hashed curve binding to a concrete value and moves values through the result.
 * CreateGenericBinding turns path and attribute texts into hashes or a custom type; the two bind
 * methods then choose between a custom binding, the active flag and a field table, and fill a
 * CurveTarget. The free read and write functions work from that target without the cache;
 * engine-object fields of scripts also need the scripting module's field access. Field tables are
 * built by the first bind that needs them and shared by later ones. The process-wide cache sits in
 * g_Cache, but a cache can also be made directly.
 */
#include "Runtime/Animation/Binding/PropertyBindingCache.h"

#include <string>

#include "Runtime/Animator/Evaluation/HumanoidCurveTable.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
PropertyBindingCache* g_Cache = nullptr;

uint32_t HashOf(std::string_view text)
{
    return ComputeCRC32(text.data(), text.size());
}

// Exactly 0.001f still counts as unset. A NaN fails both comparisons, so it is unset too: written
// to a bool field it stores 0, written to an active flag it deactivates the object.
bool IsSet(float value)
{
    return value > 0.001f || value < -0.001f;
}

// The field of the curve's attribute in the table, at its place in the object at base. A float
// curve takes a float or bool field, a reference curve an engine-object field; a field of the
// other sort clears the target.
int32_t BindFieldFromTable(const AnimatableFieldTable& table, const GenericBinding& binding, Object& targetObject,
                           void* base, bool referenceCurve, CurveTarget& target)
{
    const AnimatableField* field = table.Find(binding.attribute);
    if (!field)
    {
        // Only the kind is reset. The other members keep what the target held before, so they mean
        // nothing until the kind has been checked.
        target.kind = kCurveTargetUnbound;
        return kUnboundValueClass;
    }
    // Offsets count from the start of the object that holds the fields: the component for native
    // fields, the script object for script fields.
    target.value = static_cast<uint8_t*>(base) + field->offset;
    target.kind = field->kind;
    target.binding = nullptr;
    // The owner and base can differ: for a script field the owner is the behaviour, while base is
    // its script object.
    target.bound.targetObject = &targetObject;
    if (!referenceCurve && field->kind == kCurveTargetBoolField)
        return kDiscreteValueClass;
    if (!referenceCurve && field->kind == kCurveTargetFloatField)
        return kFloatValueClass;
    if (referenceCurve && field->kind == kCurveTargetObjectField)
        return field->classID;
    // The members above were filled before the sort of field was checked, so a mismatch, such as a
    // float curve on an engine-object field, must wipe them all. What the caller had in the target
    // before is lost.
    target = CurveTarget();
    return kUnboundValueClass;
}

// The callback carries no cache pointer, so it reaches only the cache in g_Cache; one made
// directly keeps its script tables across a scene load.
void ClearScriptFieldTablesAfterSceneLoad()
{
    if (g_Cache)
        g_Cache->ClearScriptFieldTables();
}
} // namespace

// Hashed once here, since BindFloatCurve compares it with the attribute hash of game object
// curves.
PropertyBindingCache::PropertyBindingCache() : m_IsActiveHash(HashOf("m_IsActive")) {}

PropertyBindingCache::~PropertyBindingCache()
{
    for (AnimatableFieldTable*& table : m_NativeTables)
        DestroyAnimatableFieldTable(table);
    ClearScriptFieldTables();
}

// Bound targets hold field addresses and no table pointers, so they do not refer to what is freed
// here. The list must be emptied along with the tables, or BindScriptField would search freed
// ones. The count of tables made is not lowered.
void PropertyBindingCache::ClearScriptFieldTables()
{
    for (AnimatableFieldTable* table : m_ScriptTables)
        DestroyAnimatableFieldTable(table);
    m_ScriptTables.clear();
}

void PropertyBindingCache::RegisterBinding(int32_t classID, int32_t customType, IAnimationBinding* binding)
{
    if (customType < 0 || customType >= kCustomBindingTypeCount)
    {
        KV_LOG_ERROR("An animation binding's custom type must lie in 0 to 25");
        return;
    }
    // The registry stores the custom type, not the pointer. Registering a second binding at a type
    // already used therefore adds an entry and also redirects the earlier entry to the new
    // binding.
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
        // The lookup takes the attribute's hash, and a negative answer means no humanoid curve.
        // The name of curve 20 leaves with attribute 20 and custom type 8; the hash is gone from
        // the binding then, and registered bindings are not asked.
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
        // The slot is looked up for each entry, and one that holds null is passed over.
        IAnimationBinding* custom = m_CustomBindings[registration.customType];
        if (!custom || !IsDerivedFrom(classID, registration.classID))
            continue;
        // A binding that refuses leaves the binding as it was.
        GenericBinding parsed = binding;
        // Custom bindings get a copy because they may write to it before they refuse. The custom
        // type is set after the copy back, so a value the binding put there does not survive.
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
    // Tested before the class switch, so the Animator and UserBehaviour cases below see only
    // curves with custom type 0.
    if (binding.customType != 0)
        return BindCustom(binding, transform, target);
    switch (binding.classID)
    {
        case kClassID_Animator: return kFloatValueClass;
        case kClassID_GameObject:
            // Both tests come before the first write to the target, so a refused curve leaves it
            // unchanged.
            if (binding.attribute != m_IsActiveHash || binding.path == 0)
                return kUnboundValueClass;
            target.value = nullptr;
            target.kind = kCurveTargetActiveFlag;
            target.binding = nullptr;
            target.bound.targetObject = &transform.GetGameObject();
            return kDiscreteValueClass;
        case kClassID_UserBehaviour: return BindScriptField(binding, transform, target, false);
        default: return BindNativeField(binding, transform, target);
    }
}

int32_t PropertyBindingCache::BindObjectReferenceCurve(const GenericBinding& binding, Transform& transform,
                                                       CurveTarget& target)
{
    if (binding.classID == kClassID_Transform)
        return kUnboundValueClass;
    if (binding.customType != 0)
        return BindCustom(binding, transform, target);
    return binding.classID == kClassID_UserBehaviour ? BindScriptField(binding, transform, target, true)
                                                     : kUnboundValueClass;
}

int32_t PropertyBindingCache::BindCustom(const GenericBinding& binding, Transform& transform, CurveTarget& target) const
{
    // A script curve binds the behaviour of its script's class, any other the first component of
    // the class.
    Kolvi::GameObject& gameObject = transform.GetGameObject();
    Kolvi::Component* component = nullptr;
    if (binding.classID == kClassID_UserBehaviour)
    {
        IScriptFieldAccess* access = GetScriptFieldAccess();
        component = access ? access->FindBehaviourWithScript(gameObject, binding.script) : nullptr;
    }
    else
        component = gameObject.QueryComponentDerivedFrom(binding.classID);
    // The slot is checked again at bind time: a binding's custom type may have no binding
    // registered in this cache.
    IAnimationBinding* custom = GetCustomBinding(binding.customType);
    if (!component || !custom)
        return kUnboundValueClass;
    // Filled in a local and copied only on success, because BindValue may write to its bound curve
    // and then refuse. The value class passes through as the binding gives it, whether the curve
    // is a float or a reference curve.
    CurveTarget bound;
    bound.kind = binding.customType;
    bound.binding = custom;
    bound.bound.targetObject = component;
    const int32_t valueClass = custom->BindValue(*component, binding, bound.bound);
    if (valueClass != kUnboundValueClass)
        target = bound;
    return valueClass;
}

int32_t PropertyBindingCache::BindNativeField(const GenericBinding& binding, Transform& transform, CurveTarget& target)
{
    Kolvi::Component* component = transform.GetGameObject().QueryComponentDerivedFrom(binding.classID);
    // The class number indexes m_NativeTables below, so it must be in range before the slot is
    // taken.
    if (!component || binding.classID >= kClassIDCount)
        return kUnboundValueClass;
    // A class's table comes from the first component bound under it and serves every later one.
    AnimatableFieldTable*& table = m_NativeTables[binding.classID];
    // The table is kept by the class asked for, not by the component's own class: a MeshRenderer
    // bound as Renderer fills the Renderer slot, and a SkinnedMeshRenderer bound as Renderer
    // reuses it.
    if (!table)
    {
        table = BuildAnimatableFieldTable(binding.classID, *component);
        ++m_FieldTableCount;
    }
    return BindFieldFromTable(*table, binding, *component, component, false, target);
}

int32_t PropertyBindingCache::BindScriptField(const GenericBinding& binding, Transform& transform,
                                              CurveTarget& target, bool referenceCurve)
{
    IScriptFieldAccess* access = GetScriptFieldAccess();
    Kolvi::Component* behaviour =
        access ? access->FindBehaviourWithScript(transform.GetGameObject(), binding.script) : nullptr;
    // An empty owner covers three failures at once: no field access, no behaviour of that script,
    // or a behaviour that has no script object.
    const ScriptFieldOwner owner = behaviour ? access->GetScriptFieldOwner(*behaviour) : ScriptFieldOwner();
    if (!owner.object)
    {
        target.kind = kCurveTargetUnbound;
        return kUnboundValueClass;
    }
    AnimatableFieldTable* table = nullptr;
    // Searched by script class, so two behaviours of one class share a table; their different
    // script objects enter only as the base address below.
    for (AnimatableFieldTable* scriptTable : m_ScriptTables)
        if (scriptTable->scriptClass == owner.scriptClass)
        {
            table = scriptTable;
            break;
        }
    if (!table)
    {
        table = BuildAnimatableFieldTable(binding.classID, *behaviour, owner);
        m_ScriptTables.push_back(table);
        ++m_FieldTableCount;
    }
    return BindFieldFromTable(*table, binding, *behaviour, owner.object, referenceCurve, target);
}

bool IsMuscleBinding(const GenericBinding& binding)
{
    // Both tests are needed: 8 is also a valid custom type for bindings of other classes.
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
        // Custom types land here, as do kinds without a float reading, such as an engine-object
        // field; those have no binding and read 0.
        default: return target.binding ? target.binding->GetFloatValue(target.bound) : 0.0f;
    }
}

bool WriteFloatValue(CurveTarget& target, float value)
{
    switch (target.kind)
    {
        case kCurveTargetUnbound: return false;
        case kCurveTargetActiveFlag:
            // SetActive is called on every write, even when the flag already has that state.
            static_cast<Kolvi::GameObject*>(target.bound.targetObject)->SetActive(IsSet(value));
            return false;
        case kCurveTargetBoolField:
        {
            // The byte is compared as stored, not as read. A byte of 5 reads as 1.0, yet writing
            // 1.0 turns it into 1 and reports a change. Storing just 0 or 1 also keeps a real bool
            // field valid.
            uint8_t& stored = *static_cast<uint8_t*>(target.value);
            const uint8_t written = IsSet(value) ? 1 : 0;
            const bool changed = stored != written;
            stored = written;
            return changed;
        }
        case kCurveTargetFloatField:
        {
            float& stored = *static_cast<float*>(target.value);
            // Nothing compares equal to a NaN, so writing one over another still reports a change.
            // Zero and negative zero do compare equal: the new sign is stored but no change is
            // reported.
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
    if (target.kind == kCurveTargetObjectField)
    {
        IScriptFieldAccess* access = GetScriptFieldAccess();
        // Script references are read through the field access, which gets both the behaviour and
        // the field address. Without the scripting module the answer is 0, as for an empty field.
        return access ? access->ReadEngineObjectField(*static_cast<Kolvi::Component*>(target.bound.targetObject),
                                                      target.value)
                      : 0;
    }
    return target.kind != kCurveTargetUnbound && target.binding ? target.binding->GetPPtrValue(target.bound) : 0;
}

bool WriteObjectReferenceValue(CurveTarget& target, int32_t instanceID)
{
    if (target.kind == kCurveTargetObjectField)
    {
        IScriptFieldAccess* access = GetScriptFieldAccess();
        return access && access->WriteEngineObjectField(*static_cast<Kolvi::Component*>(target.bound.targetObject),
                                                        target.value, instanceID);
    }
    // The write goes through to the custom binding, but false is returned all the same.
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
    // A second call keeps the first cache with its registrations, and does not register the
    // scene-load callback twice.
    if (g_Cache)
        return;
    g_Cache = KV_NEW(PropertyBindingCache, kMemAnimation);
    // Animators bind again after a replacing scene load, and the script classes of the scenes
    // before may be gone.
    GlobalCallbacks::Get().resetAfterSceneLoad.Register(&ClearScriptFieldTablesAfterSceneLoad);
}

void DestroyPropertyBindingCache()
{
    // Unregistered first, so no scene load can call back once the cache is gone. The pointer is
    // then cleared because the callback and this function's users test it for null.
    GlobalCallbacks::Get().resetAfterSceneLoad.Unregister(&ClearScriptFieldTablesAfterSceneLoad);
    KV_DELETE(g_Cache, kMemAnimation);
    g_Cache = nullptr;
}
