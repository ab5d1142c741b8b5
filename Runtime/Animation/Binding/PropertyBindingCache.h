#pragma once
// Turns a curve's generic binding, for the transform found at its path, into a CurveTarget, and
// builds generic bindings from a curve's path and attribute texts. It keeps the registry of
// custom bindings (in registration order, each for a class and its subclasses, at its custom
// type 0 to 25), per native class the animatable field table of the first component bound
// under that class, and per script class met the table of its script objects' fields (dropped
// after every replacing scene load, and when the scripting module's field access goes). One
// process-wide cache, made by the animation module's start and freed at its end. Binding never
// logs: a failure is -1 with the target unchanged (no component, custom binding missing or
// refusing, class not bindable), of kind 0 (no such field, no behaviour of the script) or
// cleared (a field of the wrong kind for the curve). Main thread only, no lock.
#include <cstdint>
#include <string_view>

#include "Runtime/Animation/Binding/AnimatableFieldTable.h"
#include "Runtime/Animation/Binding/CurveTarget.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/ClassIDs.h"

class Transform;

// Humanoid muscles (class 95, custom type 8) are the animator's to bind.
inline constexpr uint8_t kHumanoidMuscleCustomType = 8;
inline constexpr int32_t kCustomBindingTypeCount = 26;

class PropertyBindingCache
{
public:
    PropertyBindingCache();
    ~PropertyBindingCache();
    PropertyBindingCache(const PropertyBindingCache&) = delete;
    PropertyBindingCache& operator=(const PropertyBindingCache&) = delete;

    // A custom type outside 0 to 25 is refused (logged).
    void RegisterBinding(int32_t classID, int32_t customType, IAnimationBinding* binding);
    IAnimationBinding* GetCustomBinding(int32_t customType) const;
    int32_t GetRegistrationCount() const { return int32_t(m_Registry.size()); }

    // Hashes the texts; an animator attribute naming a humanoid curve becomes that curve's number
    // with custom type 8; otherwise the first registered binding for the class (or a base) that
    // accepts the attribute classifies it.
    void CreateGenericBinding(std::string_view path, int32_t classID, int32_t scriptInstanceID,
                              std::string_view attribute, bool isPPtrCurve, GenericBinding& binding) const;
    // The value class, or -1. Class 95 curves answer FloatValueClass and leave the target as it
    // was: they feed the animator itself. An active-flag curve binds everywhere but at the
    // animated root (path 0), which its own curves cannot deactivate. A script curve (class 114)
    // binds a field of the script object of the first behaviour of its script's class.
    int32_t BindFloatCurve(const GenericBinding& binding, Transform& transform, CurveTarget& target);
    // Only custom bindings and the engine-object fields of scripts (answering the field's engine
    // class) take object-reference curves. Transform curves (class 4, whose custom type is their
    // rotation order) are the hierarchy binding's: -1 here.
    int32_t BindObjectReferenceCurve(const GenericBinding& binding, Transform& transform, CurveTarget& target);

    // Frees every script class's table; the next curve of a script builds its table again.
    void ClearScriptFieldTables();

    // Field tables made so far (one type tree each), and the script tables held now.
    int32_t GetFieldTableCount() const { return m_FieldTableCount; }
    int32_t GetScriptFieldTableCount() const { return int32_t(m_ScriptTables.size()); }

private:
    struct Registration
    {
        int32_t classID;
        int32_t customType;
    };
    int32_t BindCustom(const GenericBinding& binding, Transform& transform, CurveTarget& target) const;
    int32_t BindNativeField(const GenericBinding& binding, Transform& transform, CurveTarget& target);
    int32_t BindScriptField(const GenericBinding& binding, Transform& transform, CurveTarget& target,
                            bool referenceCurve);

    dynamic_array<Registration> m_Registry{kMemAnimation};
    IAnimationBinding* m_CustomBindings[kCustomBindingTypeCount] = {};
    AnimatableFieldTable* m_NativeTables[kClassIDCount] = {};
    // Searched in order by script class.
    dynamic_array<AnimatableFieldTable*> m_ScriptTables{kMemAnimation};
    int32_t m_FieldTableCount = 0;
    uint32_t m_IsActiveHash;
};

bool IsMuscleBinding(const GenericBinding& binding);

// Null before the animation module's start and after its end.
PropertyBindingCache* GetPropertyBindingCache();
void CreatePropertyBindingCache();
void DestroyPropertyBindingCache();
