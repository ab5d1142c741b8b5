#pragma once
// The attributes the engine reads from script classes, and AttributeHelperEngine, whose queries
// the engine calls by name to read component attributes along a script class's base classes.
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
