#pragma once
// The engine's one layer over the script runtime: every contact with script objects, classes,
// methods, fields, strings, arrays, GC handles, invocation, threads and the internal-call table
// goes through these functions, each a line or two over the runtime's API. The names are the
// engine's; callers rely on the results documented in the tests beside this file.
#include <cstring>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/GCHandle.h"
#include "Host/ScriptRuntime/Core/ICall.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/Threads.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "ScriptAPI/ScriptTypes.h"

namespace scripting
{

using ScriptingObjectPtr = sr::Object*;
using ScriptingClassPtr = const sr::ClassInfo*;
using ScriptingMethodPtr = const sr::MethodInfo*;
using ScriptingFieldPtr = const sr::FieldInfo*;
using ScriptingTypePtr = const sr::TypeRef*;
using ScriptingStringPtr = sr::String*;
using ScriptingArrayPtr = sr::ArrayBase*;
using ScriptingImagePtr = const sr::Image*;

// Script objects and twins. The twin's layout (instance identifier, then the engine object's
// address, right after the header) is KolviEngine::Object's: every reader goes through these.
inline KolviEngine::Object* TwinOf(ScriptingObjectPtr o) { return static_cast<KolviEngine::Object*>(o); }
inline void* ScriptingObjectToObject(ScriptingObjectPtr o)
{
    return o ? reinterpret_cast<void*>(intptr_t(TwinOf(o)->m_CachedPtr)) : nullptr;
}
inline void SetScriptingObjectNativePointer(ScriptingObjectPtr o, void* p)
{
    TwinOf(o)->m_CachedPtr = sr::IntPtr(reinterpret_cast<intptr_t>(p));
}
inline int32_t ScriptingObjectToInstanceID(ScriptingObjectPtr o) { return o ? TwinOf(o)->m_InstanceID : 0; }
inline void SetScriptingObjectInstanceID(ScriptingObjectPtr o, int32_t id) { TwinOf(o)->m_InstanceID = id; }
inline ScriptingObjectPtr NewScriptingObject(ScriptingClassPtr c)
{
    try
    {
        return sr::Autorelease(sr::NewObject(*c).Detach());
    }
    catch (...)
    {
        return nullptr;
    }
}
inline ScriptingClassPtr GetObjectClass(ScriptingObjectPtr o) { return o->GetClass(); }
inline ScriptingMethodPtr GetVirtualMethod(ScriptingObjectPtr o, ScriptingMethodPtr m)
{
    return sr::GetVirtualMethod(o->GetClass(), m);
}
inline void RunObjectConstructor(ScriptingObjectPtr o) { sr::RunObjectConstructor(o); }
inline void RunObjectConstructorChecked(ScriptingObjectPtr o, ScriptingObjectPtr* exc)
{
    sr::RunObjectConstructorChecked(o, exc);
}
inline void RunDefaultConstructorLogged(ScriptingObjectPtr o)
{
    ScriptingObjectPtr e = nullptr;
    if (o && (sr::RunObjectConstructorChecked(o, &e), e)) ::LogScriptingException(e, 0, nullptr);
}
inline ScriptingObjectPtr BoxValue(ScriptingClassPtr c, void* data)
{
    ScriptingObjectPtr box = NewScriptingObject(c);
    c->copyValue(sr::UnboxValue(box), data);
    return box;
}
inline void* UnboxValue(ScriptingObjectPtr o) { return sr::UnboxValue(o); }

// Strings.
inline ScriptingStringPtr NewScriptingString(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }
inline ScriptingStringPtr NewScriptingStringLength(const char* text, size_t n)
{
    return sr::Autorelease(sr::String::FromUtf8({text, n}));
}
inline std::string ScriptingStringToEngineString(ScriptingStringPtr s) { return s ? s->ToUtf8() : std::string(); }

// Arrays.
inline uintptr_t GetScriptingArraySize(ScriptingArrayPtr a) { return a ? a->Length() : 0; }
inline uintptr_t GetScriptingArrayLength(ScriptingArrayPtr a) { return a->Length(); }
inline ScriptingArrayPtr NewScriptingArray(ScriptingClassPtr element, int32_t, uintptr_t n)
{
    return sr::Autorelease(sr::NewArray(*element, n));
}
inline ScriptingClassPtr GetArrayClass(ScriptingClassPtr element, int32_t) { return &sr::GetArrayClass(*element); }
inline void* ScriptingArrayElementAddress(ScriptingArrayPtr a, uintptr_t i, size_t size)
{
    return a->ElementAddress(i, size);
}
inline ScriptingObjectPtr GetScriptingArrayElement(ScriptingArrayPtr a, uintptr_t i)
{
    return *static_cast<ScriptingObjectPtr*>(a->ElementAddress(i, 8));
}
inline void SetScriptingArrayElement(ScriptingArrayPtr a, uintptr_t i, ScriptingObjectPtr o)
{
    sr::StoreRef(a->ElementAddress(i, 8), o);
}
inline int32_t GetArrayElementSize(ScriptingClassPtr arrayClass) { return arrayClass->elementSize; }
inline int32_t GetClassArrayElementSize(ScriptingClassPtr c) { return c->isValueType ? c->elementSize : 8; }

// Classes.
inline ScriptingClassPtr FindScriptingClass(const char*, const char* ns, const char* name)
{
    return sr::FindClassAnywhere(ns, name);
}
inline ScriptingClassPtr FindClassInImage(ScriptingImagePtr image, const char* ns, const char* name)
{
    return image ? sr::FindClass(*image, ns, name) : nullptr;
}
inline ScriptingImagePtr GetCoreLibraryImage() { return &sr::GetCoreImage(); }
inline ScriptingImagePtr GetClassImage(ScriptingClassPtr c) { return c->image; }
inline const char* GetClassAssemblyName(ScriptingClassPtr c) { return c->image->assemblyName.c_str(); }
inline const char* GetClassName(ScriptingClassPtr c) { return c->name; }
inline const char* GetClassNamespace(ScriptingClassPtr c) { return c->ns; }
inline ScriptingClassPtr GetParentClass(ScriptingClassPtr c) { return c->parent; }
inline ScriptingClassPtr GetDeclaringClass(ScriptingClassPtr c) { return c->declaring; }
inline bool IsSubclassOf(ScriptingClassPtr c, ScriptingClassPtr base) { return sr::IsSubclassOf(c, base); }
inline bool ClassHasParent(ScriptingClassPtr c, ScriptingClassPtr base) { return sr::ClassHasParent(c, base); }
inline bool IsAbstractClass(ScriptingClassPtr c) { return c->typeFlags & sr::kTypeAbstract; }
inline bool IsInterfaceClass(ScriptingClassPtr c) { return c->typeFlags & sr::kTypeInterface; }
inline bool IsGenericClass(ScriptingClassPtr c) { return c->isGenericDef; }
inline bool IsInflatedClass(ScriptingClassPtr c) { return c->isInflated; }
inline bool IsValueTypeClass(ScriptingClassPtr c) { return c->isValueType; }
inline bool ClassHasReferences(ScriptingClassPtr c) { return c->hasRefs; }
inline bool ClassHasAttribute(ScriptingClassPtr c, ScriptingClassPtr a) { return sr::ClassHasAttribute(c, a); }
inline uint32_t GetClassFlags(ScriptingClassPtr c) { return c->typeFlags; }
inline int32_t GetClassInstanceSize(ScriptingClassPtr c) { return c->instanceSize; }
inline ScriptingTypePtr GetEnumBaseType(ScriptingClassPtr c) { return c->enumBase ? &c->enumBase->ownType : nullptr; }
inline ScriptingTypePtr GetClassType(ScriptingClassPtr c) { return &c->ownType; }
inline ScriptingObjectPtr GetClassTypeObject(ScriptingClassPtr c) { return sr::GetTypeObject(c); }
inline ScriptingClassPtr ClassFromSystemType(ScriptingObjectPtr t) { return sr::ClassFromTypeObject(t); }
inline void CollectClassMethods(ScriptingClassPtr c, std::vector<ScriptingMethodPtr>& out)
{
    out.insert(out.end(), c->methods.begin(), c->methods.end());
}
inline void CollectClassFields(ScriptingClassPtr c, std::vector<ScriptingFieldPtr>& out)
{
    out.insert(out.end(), c->fields.begin(), c->fields.end());
}

// Methods, fields and types.
inline ScriptingMethodPtr FindMethod(ScriptingClassPtr c, const char* name, int32_t count, int32_t flags)
{
    return sr::FindMethod(c, name, count, flags);
}
inline const char* GetMethodName(ScriptingMethodPtr m) { return m->name; }
inline int32_t GetMethodParameterCount(ScriptingMethodPtr m) { return m->ParameterCount(); }
inline ScriptingTypePtr GetMethodParameterType(ScriptingMethodPtr m, int32_t i) { return &m->params[size_t(i)]; }
inline ScriptingTypePtr GetMethodReturnType(ScriptingMethodPtr m) { return &m->ret; }
inline ScriptingClassPtr GetMethodClass(ScriptingMethodPtr m) { return m->owner; }
inline bool IsInstanceMethod(ScriptingMethodPtr m) { return !m->IsStatic(); }
inline bool MethodHasAttribute(ScriptingMethodPtr m, ScriptingClassPtr a) { return sr::HasAttribute(m->attrs, a); }
inline ScriptingMethodPtr MethodHandleFromPointer(const void* method)
{
    return static_cast<ScriptingMethodPtr>(method);
}
inline ScriptingFieldPtr FindFieldByName(ScriptingClassPtr c, const char* name) { return sr::FindField(c, name); }
inline const char* GetFieldName(ScriptingFieldPtr f) { return f->name; }
inline ScriptingClassPtr GetFieldParent(ScriptingFieldPtr f) { return f->owner; }
inline uint16_t GetFieldFlags(ScriptingFieldPtr f) { return f->flags; }
inline int32_t GetFieldOffset(ScriptingFieldPtr f) { return f->offset; }
inline ScriptingTypePtr GetFieldType(ScriptingFieldPtr f) { return &f->type; }
inline bool FieldHasAttribute(ScriptingFieldPtr f, ScriptingClassPtr a) { return sr::HasAttribute(f->attrs, a); }
inline bool IsPublicField(uint16_t flags) { return (flags & 0xF) == 6; }
inline int32_t GetTypeKind(ScriptingTypePtr t) { return int32_t(t->kind); }
inline ScriptingClassPtr ClassFromType(ScriptingTypePtr t) { return t->cls; }
inline ScriptingClassPtr ClassOrElementClassFromType(ScriptingTypePtr t)
{
    return t->kind == sr::TypeKind::SzArray ? t->cls->element : t->cls;
}
inline std::string GetTypeName(ScriptingTypePtr t) { return sr::GetFullName(*t->cls) + (t->byRef ? "&" : ""); }
inline bool IsGenericListClass(ScriptingClassPtr c)
{
    return c->image == &sr::GetCoreImage() && std::strcmp(c->name, "List`1") == 0;
}
inline ScriptingFieldPtr GetGenericListItemsField(ScriptingClassPtr c)
{
    return IsGenericListClass(c) ? c->fields.at(1) : nullptr;
}
inline std::string FormatUnsupportedEnumTypeMessage(ScriptingFieldPtr f)
{
    return FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'", GetTypeName(&f->type).c_str(),
                        f->name, f->owner->name);
}

// GC handles, collection, domain, threads, invocation, internal calls.
inline uint32_t NewGCHandle(ScriptingObjectPtr o) { return sr::NewGCHandle(o); }
inline ScriptingObjectPtr GetGCHandleTarget(uint32_t h) { return sr::Autorelease(sr::GetGCHandleTarget(h)); }
inline void FreeGCHandle(uint32_t h) { sr::FreeGCHandle(h); }
// A native record that is no engine object keeps a handle to its wrapper in its first field; the
// wrapper keeps the record's address in its first field.
inline ScriptingObjectPtr GetOrCreateNativeWrapper(uint32_t* record, ScriptingClassPtr c)
{
    if (!record) return nullptr;
    if (ScriptingObjectPtr alive = scripting::GetGCHandleTarget(*record)) return alive;
    scripting::FreeGCHandle(*record);
    ScriptingObjectPtr wrapper = NewScriptingObject(c);
    *record = scripting::NewGCHandle(wrapper);
    *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16) = record;
    return wrapper;
}
// The engine's collection: put off to a later frame while a worker is busy in script code.
inline void CollectScriptingGarbage() { sr::CollectGarbageOrDefer(); }
inline sr::Domain* GetScriptingDomain() { return sr::GetScriptingDomain(); }
inline ScriptingObjectPtr InvokeScriptMethod(ScriptingMethodPtr m, ScriptingObjectPtr self, void** args,
                                             ScriptingObjectPtr* exc)
{
    return m->invoke(m, self, args, exc);
}
inline void RegisterInternalCall(const char* name, void* fn) { sr::RegisterInternalCall(name, fn); }

} // namespace scripting
