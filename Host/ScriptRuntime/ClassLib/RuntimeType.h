#pragma once
// Reflection type objects: one immortal System.Type object per class, made on first request.
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace sr {

class RuntimeType final : public Object
{
    KV_CLASS(RuntimeType, Object)
public:
    const ClassInfo* TypeClass() const { return m_Type; }
    Ref<String> get_Name() { return String::FromUtf8(m_Type->name); }
    Ref<String> get_FullName() { return String::FromUtf8(GetFullName(*m_Type)); }
    bool IsSubclassOf(RuntimeType* other) { return other && sr::IsSubclassOf(m_Type, other->m_Type) && other != this; }

private:
    friend Object* GetTypeObject(const ClassInfo& cls);
    const ClassInfo* m_Type = nullptr; // immortal metadata, not a reference
};

// The class's type object (null for null); the class of a type object (null for null or for an
// object that is not one).
Object* GetTypeObject(const ClassInfo* cls);
Object* GetTypeObject(const ClassInfo& cls);
const ClassInfo* ClassFromTypeObject(Object* type);

} // namespace sr
