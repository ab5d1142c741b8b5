#pragma once
// The attributes the engine reads from script classes, the interface of the serialization
// callbacks, and AttributeHelperEngine, whose queries the engine calls by name to read component
// attributes along a script class's base classes.
//
// The attributes the engine reads (TypeMarkerAttribute, ComponentMenuAttribute,
// AssemblyIsEditorAssembly, DisallowMultipleAttribute, RequiredComponentsAttribute,
// EditModeScriptAttribute; the native-callback marker NativeCallbackMarker (the delegate type it is
// handed through); the serialization markers SerializeField, SerializePrivateVariables,
// KolviEngine.Serialization.FormerlySerializedAsAttribute (a field's former name) and RPC), the
// serialization callbacks' interface ISerializationCallbackReceiver, and AttributeHelperEngine,
// whose three queries the engine calls by name. Each walks the class and its bases up to, not
// including, UserBehaviour, reading only each class's own attributes; the required components of a
// first class directly below UserBehaviour with one attribute keep that attribute's nulls, every
// other chain gives the non-null types in order.
//
// The data-only attributes (ComponentRequirementAttribute, SharedBetweenAnimatorsAttribute,
// PropertyAttribute, SpacingAttribute of 8 by default, TextAreaLinesAttribute, HideInInspector,
// ValueRangeAttribute, FieldTextAttribute, MarkerAttribute, AlignmentAttribute of 1, and
// DefaultArgumentAttribute, equal to another of an equal value).
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

// Carries a type and keeps nothing of it.
class TypeMarkerAttribute : public sr::Attribute
{
    KV_CLASS(TypeMarkerAttribute, sr::Attribute)
public:
    TypeMarkerAttribute() = default;
    explicit TypeMarkerAttribute(sr::RuntimeType*) {}
};

// The menu path under which a component is offered, and its place there.
class ComponentMenuAttribute : public sr::Attribute
{
    KV_CLASS(ComponentMenuAttribute, sr::Attribute)
public:
    ComponentMenuAttribute() = default;
    explicit ComponentMenuAttribute(sr::String* menuPath, int32_t order = 0) : m_MenuPath(menuPath), m_Order(order) {}

    sr::Ref<sr::String> get_componentMenu() const { return m_MenuPath; }
    int32_t get_componentOrder() const { return m_Order; }

private:
    sr::Ref<sr::String> m_MenuPath;
    int32_t m_Order = 0;
};

// Marks an assembly as an editor assembly (the engine knows it by name).
class AssemblyIsEditorAssembly : public sr::Attribute
{
    KV_CLASS(AssemblyIsEditorAssembly, sr::Attribute)
};

// A script component of which a game object may hold one only.
class DisallowMultipleAttribute : public sr::Attribute
{
    KV_CLASS(DisallowMultipleAttribute, sr::Attribute)
};

// A script that runs in edit mode too.
class EditModeScriptAttribute : public sr::Attribute
{
    KV_CLASS(EditModeScriptAttribute, sr::Attribute)
};

// The component types a script component needs on its game object; the second and third stay
// null with the one-type constructor.
class RequiredComponentsAttribute : public sr::Attribute
{
    KV_CLASS(RequiredComponentsAttribute, sr::Attribute)
public:
    RequiredComponentsAttribute() = default;
    explicit RequiredComponentsAttribute(sr::RuntimeType* requiredType) : firstType(requiredType) {}

    sr::Ref<sr::RuntimeType> firstType;
    sr::Ref<sr::RuntimeType> secondType;
    sr::Ref<sr::RuntimeType> thirdType;
};

// A component type a script component requires (one runtime type field).
class ComponentRequirementAttribute : public sr::Attribute
{
    KV_CLASS(ComponentRequirementAttribute, sr::Attribute)
public:
    ComponentRequirementAttribute() = default;
    explicit ComponentRequirementAttribute(sr::RuntimeType* type) : m_Type(type) {}

    sr::Ref<sr::RuntimeType> m_Type;
};

// A state-machine behaviour shared by every animator that uses it (the engine looks it up by name).
class SharedBetweenAnimatorsAttribute : public sr::Attribute
{
    KV_CLASS(SharedBetweenAnimatorsAttribute, sr::Attribute)
};

// The base of the attributes that change how a field is shown.
class PropertyAttribute : public sr::Attribute
{
    KV_CLASS(PropertyAttribute, sr::Attribute)
};

// Space above a field: 8 by default.
class SpacingAttribute : public PropertyAttribute
{
    KV_CLASS(SpacingAttribute, PropertyAttribute)
public:
    static constexpr float kDefaultHeight = 8.0f;
    SpacingAttribute() = default;
    explicit SpacingAttribute(float height) : m_Height(height) {}

    float m_Height = kDefaultHeight;
};

// A text field shown as an area of the given minimum and maximum line counts.
class TextAreaLinesAttribute : public PropertyAttribute
{
    KV_CLASS(TextAreaLinesAttribute, PropertyAttribute)
public:
    TextAreaLinesAttribute() = default;
    TextAreaLinesAttribute(int32_t minimumLines, int32_t maximumLines) : m_MinimumLines(minimumLines), m_MaximumLines(maximumLines) {}

    int32_t m_MinimumLines = 0;
    int32_t m_MaximumLines = 0;
};

// A serialized field the inspector does not show (the engine's class table looks it up by name).
class HideInInspector final : public sr::Attribute
{
    KV_CLASS(HideInInspector, sr::Attribute)
};

// A number field kept between a minimum and a maximum.
class ValueRangeAttribute final : public PropertyAttribute
{
    KV_CLASS(ValueRangeAttribute, PropertyAttribute)
public:
    ValueRangeAttribute() = default;
    ValueRangeAttribute(float min, float max) : m_Min(min), m_Max(max) {}

    float m_Min = 0;
    float m_Max = 0;
};

// A field shown with a text of its own.
class FieldTextAttribute final : public PropertyAttribute
{
    KV_CLASS(FieldTextAttribute, PropertyAttribute)
public:
    FieldTextAttribute() = default;
    explicit FieldTextAttribute(sr::String* text) : m_Text(text) {}

    sr::Ref<sr::String> m_Text;
};

// The value a parameter takes when a call leaves it out.
class DefaultArgumentAttribute final : public sr::Attribute
{
    KV_CLASS(DefaultArgumentAttribute, sr::Attribute)
public:
    DefaultArgumentAttribute() = default;
    explicit DefaultArgumentAttribute(sr::Ref<sr::Object> value) : m_Value(std::move(value)) {}

    sr::Ref<sr::Object> get_Value() const { return m_Value; }
    // False for anything but this attribute; two null values are equal, otherwise the value's Equals.
    bool Equals(sr::Object* other) override;
    // The value's hash, or the attribute's own without a value.
    int32_t GetHashCode() override;

    sr::Ref<sr::Object> m_Value;
};

// Marks a member of the engine's classes; carries nothing.
class MarkerAttribute final : public sr::Attribute
{
    KV_CLASS(MarkerAttribute, sr::Attribute)
};

// The alignment of a member: always 1.
class AlignmentAttribute final : public sr::Attribute
{
    KV_CLASS(AlignmentAttribute, sr::Attribute)
public:
    int32_t m_Alignment = 1;
};

// A private field the engine serializes.
class SerializeField final : public sr::Attribute
{
    KV_CLASS(SerializeField, sr::Attribute)
};

// A static method native code may receive as a plain function pointer, through the delegate type
// it names; a method without it cannot be handed over.
class NativeCallbackMarker final : public sr::Attribute
{
    KV_CLASS(NativeCallbackMarker, sr::Attribute)
public:
    NativeCallbackMarker() = default;
    explicit NativeCallbackMarker(sr::RuntimeType* delegateType) : m_DelegateType(delegateType) {}

    sr::Ref<sr::RuntimeType> get_DelegateType() const { return m_DelegateType; }

private:
    sr::Ref<sr::RuntimeType> m_DelegateType;
};

// A class whose private fields the engine serializes, every one.
class SerializePrivateVariables final : public sr::Attribute
{
    KV_CLASS(SerializePrivateVariables, sr::Attribute)
};

// A field's former serialized name (namespace "KolviEngine.Serialization").
class FormerlySerializedAsAttribute final : public sr::Attribute
{
    KV_CLASS(FormerlySerializedAsAttribute, sr::Attribute)
public:
    FormerlySerializedAsAttribute() = default;
    explicit FormerlySerializedAsAttribute(sr::String* oldName) : m_OldName(oldName) {}

    sr::Ref<sr::String> get_oldName() const { return m_OldName; }

    sr::Ref<sr::String> m_OldName;
};

// A method the legacy networking may call remotely.
class RPC final : public sr::Attribute
{
    KV_CLASS(RPC, sr::Attribute)
};

// An object told before its fields are written and after they are read.
class ISerializationCallbackReceiver
{
    KV_INTERFACE_CLASS(ISerializationCallbackReceiver)
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;
};

// Each query walks a script class and its bases up to, not including, UserBehaviour (or to the
// end of the chain); a null type is an empty chain. Only a class's own attributes count.
class AttributeHelperEngine : public sr::Object
{
    KV_CLASS(AttributeHelperEngine, sr::Object)
public:
    // Of the classes that disallow multiple inclusion, the one closest to UserBehaviour; null.
    static sr::Ref<sr::RuntimeType> GetParentTypeDisallowingMultipleInclusion(sr::RuntimeType* type);
    // The required component types of the chain (see the source for the one-attribute form), or null.
    static sr::Ref<sr::Array<sr::Ref<sr::RuntimeType>>> GetRequiredComponents(sr::RuntimeType* type);
    static bool CheckIsEditorScript(sr::RuntimeType* type);
};

} // namespace KolviEngine
