#pragma once
// Reflection type objects: one immortal System.RuntimeType object (a System.Type) per class,
// made on first request, with the queries script code makes of types: names, the base type,
// subclass and assignability tests, and the custom attributes of a class.
#include "Host/ScriptRuntime/Core/ICallTable.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace sr {

class RuntimeType;

// System.Type: the abstract base of type objects.
class Type : public Object
{
    KV_CLASS(Type, Object)
public:
    virtual ~Type() override = 0;
};

class RuntimeType final : public Type
{
    KV_CLASS(RuntimeType, Type)
public:
    const ClassInfo* TypeClass() const { return m_Type; }
    Ref<String> get_Name();
    Ref<String> get_Namespace();
    Ref<String> get_FullName();
    // Null for System.Object and for interfaces.
    Ref<RuntimeType> get_BaseType();
    bool get_IsValueType() { return m_Type->isValueType; }
    bool get_IsEnum() { return m_Type->isEnum; }
    bool get_IsInterface() { return m_Type->typeFlags & kTypeInterface; }
    bool get_IsAbstract() { return m_Type->typeFlags & kTypeAbstract; }
    bool get_IsSealed() { return m_Type->typeFlags & kTypeSealed; }
    bool get_IsArray() { return m_Type->kind == TypeKind::SzArray; }
    bool get_IsGenericType() { return m_Type->isInflated || m_Type->isGenericDef; }
    Ref<RuntimeType> GetElementType(); // arrays only; null otherwise
    // True for a class below `other` in the base chain (not for the type itself, nor for
    // interfaces it implements, as the runtime answers).
    bool IsSubclassOf(RuntimeType* other);
    // True when a value of `other` can be stored in a variable of this type (interfaces included).
    bool IsAssignableFrom(RuntimeType* other);
    bool IsInstanceOfType(Object* object);
    // The class's own custom attributes of the attribute type (and with `inherit` those of its
    // bases), as an array of that attribute type (Cast it to Array<Ref<A>>); a null attribute
    // type raises ArgumentNullException.
    Ref<ArrayBase> GetCustomAttributes(RuntimeType* attributeType, bool inherit);
    bool IsDefined(RuntimeType* attributeType, bool inherit);
    String* ToString() override;

private:
    friend Object* GetTypeObject(const ClassInfo& cls);
    const ClassInfo* m_Type = nullptr; // immortal metadata, not a reference
};

// The class's type object (null for null); the class of a type object (null for null or for an
// object that is not one).
Object* GetTypeObject(const ClassInfo* cls);
Object* GetTypeObject(const ClassInfo& cls);
const ClassInfo* ClassFromTypeObject(Object* type);
// typeof(T) and object.GetType().
template <class T>
RuntimeType* TypeOf()
{
    return static_cast<RuntimeType*>(GetTypeObject(ClassOf<T>()));
}
RuntimeType* GetType(Object* object); // null object: NullReferenceException

} // namespace sr

KV_SCRIPT_TYPE_NAME(sr::Type, "System.Type")
KV_SCRIPT_TYPE_NAME(sr::RuntimeType, "System.Type")
