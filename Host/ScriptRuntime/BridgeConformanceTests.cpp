// Each function the scripting bridge puts over the runtime, written here as the bridge would:
// one or two lines over the runtime's API. The tests check the results callers rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/GCHandle.h"
#include "Host/ScriptRuntime/Core/ICall.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/Threads.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace Bridge {

using ScriptingObjectPtr = sr::Object*;
using ScriptingClassPtr = const sr::ClassInfo*;
using ScriptingMethodPtr = const sr::MethodInfo*;
using ScriptingFieldPtr = const sr::FieldInfo*;
using ScriptingTypePtr = const sr::TypeRef*;
using ScriptingStringPtr = sr::String*;
using ScriptingArrayPtr = sr::ArrayBase*;
using ScriptingImagePtr = const sr::Image*;

// Script objects and twins (the twin's identifier at +16, its native address at +24).
inline void* ScriptingObjectToObject(ScriptingObjectPtr o) { return o ? *reinterpret_cast<void**>(reinterpret_cast<char*>(o) + 24) : nullptr; }
// Needs a real object, while the matching reader accepts null. The raw write at +24 lands on
// m_CachedPtr in EngineObject: 16 bytes of header, 4 of identifier, 4 of padding. A class laid out
// differently would have some other field overwritten.
inline void SetScriptingObjectNativePointer(ScriptingObjectPtr o, void* p) { *reinterpret_cast<void**>(reinterpret_cast<char*>(o) + 24) = p; }
// Null reads as 0, the same answer as a twin whose identifier was never set, so 0 alone does not
// tell the two apart.
inline int32_t ScriptingObjectToInstanceID(ScriptingObjectPtr o) { return o ? *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(o) + 16) : 0; }
inline void SetScriptingObjectInstanceID(ScriptingObjectPtr o, int32_t id) { *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(o) + 16) = id; }
// Detach gives up the new object's reference and Autorelease hands it to the current pool, so the
// caller gets a borrowed pointer and must store a counted reference or a handle to keep the object
// past that pool. Any C++ exception during creation becomes nullptr. No script constructor runs
// here; callers that need one ask for it separately.
inline ScriptingObjectPtr NewScriptingObject(ScriptingClassPtr c) { try { return sr::Autorelease(sr::NewObject(*c).Detach()); } catch (...) { return nullptr; } }
inline ScriptingClassPtr GetObjectClass(ScriptingObjectPtr o) { return o->GetClass(); }
// The lookup starts from the object's own class, so m may come from a base class and still lead to
// the override that this object uses.
inline ScriptingMethodPtr GetVirtualMethod(ScriptingObjectPtr o, ScriptingMethodPtr m) { return sr::GetVirtualMethod(o->GetClass(), m); }
inline void RunObjectConstructor(ScriptingObjectPtr o) { sr::RunObjectConstructor(o); }
// Reports a throwing constructor through exc, where RunObjectConstructor lets the ManagedException
// travel up to the caller as a C++ exception.
inline void RunObjectConstructorChecked(ScriptingObjectPtr o, ScriptingObjectPtr* exc) { sr::RunObjectConstructorChecked(o, exc); }
// Declared ahead of its body because the inline function below already calls it; the body near the
// end of the tests records the exceptions instead of printing them.
void LogScriptingException(ScriptingObjectPtr exception, int32_t contextInstanceID, const char* prefix); // the bridge's log
// The comma operator fixes the order: the constructor runs first, and only then is e tested. A
// null object stops at the first operand, so nothing runs and nothing is logged. The log gets
// context 0 and no prefix.
inline void RunDefaultConstructorLogged(ScriptingObjectPtr o) { ScriptingObjectPtr e = nullptr; if (o && (sr::RunObjectConstructorChecked(o, &e), e)) LogScriptingException(e, 0, nullptr); }
// Takes a value type's class and the address of a plain value. The copy goes through the class's
// own copyValue because a void pointer carries no size, and it lands just past the box's header.
inline ScriptingObjectPtr BoxValue(ScriptingClassPtr c, void* data) { ScriptingObjectPtr box = NewScriptingObject(c); c->copyValue(sr::UnboxValue(box), data); return box; }
// Returns an address inside the box, 16 bytes from its start, and not a copy, so it is good only
// as long as the box lives.
inline void* UnboxValue(ScriptingObjectPtr o) { return sr::UnboxValue(o); }

// Strings.
inline ScriptingStringPtr NewScriptingString(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }
// n counts UTF-8 bytes, not characters, and the text needs no terminator at that point: "abcdef"
// with 3 gives "abc".
inline ScriptingStringPtr NewScriptingStringLength(const char* text, size_t n) { return sr::Autorelease(sr::String::FromUtf8({text, n})); }
// A null string and an empty one both come back as an empty std::string, so callers cannot tell
// them apart afterwards.
inline std::string ScriptingStringToEngineString(ScriptingStringPtr s) { return s ? s->ToUtf8() : std::string(); }

// Arrays.
inline uintptr_t GetScriptingArraySize(ScriptingArrayPtr a) { return a ? a->Length() : 0; }
// Requires an array, where GetScriptingArraySize answers 0 for null.
inline uintptr_t GetScriptingArrayLength(ScriptingArrayPtr a) { return a->Length(); }
// The unnamed element size is ignored, since the element class already determines it; the tests
// pass both 0 and 8. A length of 0 still gives a real array and not null. The pool owns the
// result, as with new objects.
inline ScriptingArrayPtr NewScriptingArray(ScriptingClassPtr element, int32_t, uintptr_t n) { return sr::Autorelease(sr::NewArray(*element, n)); }
inline ScriptingClassPtr GetArrayClass(ScriptingClassPtr element, int32_t) { return &sr::GetArrayClass(*element); }
// The caller supplies the stride, and it must match the element class: GetClassArrayElementSize
// gives the right one. Index 2 with size 12 lies 24 bytes past the first element.
inline void* ScriptingArrayElementAddress(ScriptingArrayPtr a, uintptr_t i, size_t size) { return a->ElementAddress(i, size); }
// For arrays of references only, whose slots are 8-byte pointers. The result is borrowed from the
// array; no reference is added for the caller.
inline ScriptingObjectPtr GetScriptingArrayElement(ScriptingArrayPtr a, uintptr_t i) { return *static_cast<ScriptingObjectPtr*>(a->ElementAddress(i, 8)); }
// Goes through StoreRef so that the array's hold on the object is counted. A bare pointer write
// would leave the count short by one, and the object could die while the array still points to it.
inline void SetScriptingArrayElement(ScriptingArrayPtr a, uintptr_t i, ScriptingObjectPtr o) { sr::StoreRef(a->ElementAddress(i, 8), o); }
// Expects the array's class, as GetArrayClass returns it; the function below takes the element's
// class instead. For Vector3 both ways give 12.
inline int32_t GetArrayElementSize(ScriptingClassPtr arrayClass) { return arrayClass->elementSize; }
// The stride an element of class c has in an array: a value type is stored in place at its own
// size, anything else as an 8-byte pointer.
inline int32_t GetClassArrayElementSize(ScriptingClassPtr c) { return c->isValueType ? c->elementSize : 8; }

// Classes.
inline ScriptingClassPtr FindScriptingClass(const char*, const char* ns, const char* name) { return sr::FindClassAnywhere(ns, name); }
inline ScriptingClassPtr FindClassInImage(ScriptingImagePtr image, const char* ns, const char* name) { return image ? sr::FindClass(*image, ns, name) : nullptr; }
inline ScriptingImagePtr GetCoreLibraryImage() { return &sr::GetCoreImage(); }
inline ScriptingImagePtr GetClassImage(ScriptingClassPtr c) { return c->image; }
// The name comes without the file extension, "Game" for "Game.dll", and the pointer is borrowed
// from the image's own string.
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
// True for Behaviour because of its list field. EngineObject gives false: its integer and its raw
// native address are not references the runtime follows.
inline bool ClassHasReferences(ScriptingClassPtr c) { return c->hasRefs; }
inline bool ClassHasAttribute(ScriptingClassPtr c, ScriptingClassPtr a) { return sr::ClassHasAttribute(c, a); }
inline uint32_t GetClassFlags(ScriptingClassPtr c) { return c->typeFlags; }
// Counts the 16-byte header and is not rounded up: Vector3 gives 16 + 12 = 28, EngineObject 16 + 4
// + 4 of padding + 8 = 32.
inline int32_t GetClassInstanceSize(ScriptingClassPtr c) { return c->instanceSize; }
// Null for a class that is no enum, so callers can use it as the test for one.
inline ScriptingTypePtr GetEnumBaseType(ScriptingClassPtr c) { return c->enumBase ? &c->enumBase->ownType : nullptr; }
inline ScriptingTypePtr GetClassType(ScriptingClassPtr c) { return &c->ownType; }
// Asking again for the same class gives the same object, so type objects can be compared by
// pointer. A null class gives null, and ClassFromSystemType maps back with the same rule for null.
inline ScriptingObjectPtr GetClassTypeObject(ScriptingClassPtr c) { return sr::GetTypeObject(c); }
inline ScriptingClassPtr ClassFromSystemType(ScriptingObjectPtr t) { return sr::ClassFromTypeObject(t); }
// Appends without clearing out, so a caller can gather several classes into one vector. Inherited
// methods are not included: walk GetParentClass to get those as well.
inline void CollectClassMethods(ScriptingClassPtr c, std::vector<ScriptingMethodPtr>& out) { out.insert(out.end(), c->methods.begin(), c->methods.end()); }
inline void CollectClassFields(ScriptingClassPtr c, std::vector<ScriptingFieldPtr>& out) { out.insert(out.end(), c->fields.begin(), c->fields.end()); }

// Methods, fields and types.
inline ScriptingMethodPtr FindMethod(ScriptingClassPtr c, const char* name, int32_t count, int32_t flags) { return sr::FindMethod(c, name, count, flags); }
inline const char* GetMethodName(ScriptingMethodPtr m) { return m->name; }
inline int32_t GetMethodParameterCount(ScriptingMethodPtr m) { return m->ParameterCount(); }
// i must lie between 0 and GetMethodParameterCount(m) - 1; the index is not checked. The returned
// address points into the method's own data.
inline ScriptingTypePtr GetMethodParameterType(ScriptingMethodPtr m, int32_t i) { return &m->params[size_t(i)]; }
inline ScriptingTypePtr GetMethodReturnType(ScriptingMethodPtr m) { return &m->ret; }
inline ScriptingClassPtr GetMethodClass(ScriptingMethodPtr m) { return m->owner; }
inline bool IsInstanceMethod(ScriptingMethodPtr m) { return !m->IsStatic(); }
inline bool MethodHasAttribute(ScriptingMethodPtr m, ScriptingClassPtr a) { return sr::HasAttribute(m->attrs, a); }
// A method handle is the runtime's MethodInfo pointer itself, so wrapping is only a cast. The
// pointer must really be a MethodInfo, as the void type lets anything through.
inline ScriptingMethodPtr MethodHandleFromPointer(const void* method) { return static_cast<ScriptingMethodPtr>(method); }
// Also finds inherited fields: "blend" asked of RefusingState is found on NativeState, and the
// field's owner names that declaring class. A missing name gives null.
inline ScriptingFieldPtr FindFieldByName(ScriptingClassPtr c, const char* name) { return sr::FindField(c, name); }
inline const char* GetFieldName(ScriptingFieldPtr f) { return f->name; }
inline ScriptingClassPtr GetFieldParent(ScriptingFieldPtr f) { return f->owner; }
inline uint16_t GetFieldFlags(ScriptingFieldPtr f) { return f->flags; }
// Measured from the start of the object, header included, so it can be added directly to the
// object's address.
inline int32_t GetFieldOffset(ScriptingFieldPtr f) { return f->offset; }
inline ScriptingTypePtr GetFieldType(ScriptingFieldPtr f) { return &f->type; }
inline bool FieldHasAttribute(ScriptingFieldPtr f, ScriptingClassPtr a) { return sr::HasAttribute(f->attrs, a); }
// The low four bits hold the access level as one number, so they are compared whole and not tested
// bit by bit. Flags 0x16 are public, since 0x16 & 0xF is 6, while 7 is not, although it contains
// the same bits.
inline bool IsPublicField(uint16_t flags) { return (flags & 0xF) == 6; }
// The numbers are the element type codes of the CLI metadata format, which callers compare
// directly: 2 for a bool, 8 for a 32-bit int, 18 for a class, 29 for a one-dimensional array.
inline int32_t GetTypeKind(ScriptingTypePtr t) { return int32_t(t->kind); }
inline ScriptingClassPtr ClassFromType(ScriptingTypePtr t) { return t->cls; }
// Looks through one level of array: the type of a list's _items field gives the element class, and
// any other type gives its own class.
inline ScriptingClassPtr ClassOrElementClassFromType(ScriptingTypePtr t) { return t->kind == sr::TypeKind::SzArray ? t->cls->element : t->cls; }
inline std::string GetTypeName(ScriptingTypePtr t) { return sr::GetFullName(*t->cls) + (t->byRef ? "&" : ""); }
// Both checks matter: the name alone would also accept a List`1 from another image. The name holds
// only the arity, so lists of every element type match.
inline bool IsGenericListClass(ScriptingClassPtr c) { return c->image == &sr::GetCoreImage() && std::strcmp(c->name, "List`1") == 0; }
// Picks _items by position, so it depends on the order in which the list class registers its
// fields; a new field ahead of it would shift the index. With fewer than two fields, at() throws.
inline ScriptingFieldPtr GetGenericListItemsField(ScriptingClassPtr c) { return IsGenericListClass(c) ? c->fields.at(1) : nullptr; }
// The std::string from GetTypeName is a temporary that lives until the whole call ends, so its
// c_str() stays valid while the message is formatted. The field's type is given with its
// namespace, the owning class without.
inline std::string FormatUnsupportedEnumTypeMessage(ScriptingFieldPtr f) { return FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'", GetTypeName(&f->type).c_str(), f->name, f->owner->name); }

// GC handles, collection, domain, threads, invocation, internal calls.
inline uint32_t NewGCHandle(ScriptingObjectPtr o) { return sr::NewGCHandle(o); }
// The pool holds the returned target, so the pointer stays usable after the handle is freed, for
// as long as the pool is open. A freed handle gives null.
inline ScriptingObjectPtr GetGCHandleTarget(uint32_t h) { return sr::Autorelease(sr::GetGCHandleTarget(h)); }
inline void FreeGCHandle(uint32_t h) { sr::FreeGCHandle(h); }
// A native record that is no engine object keeps a handle to its wrapper in its first field; the
// wrapper keeps the record's address in its first field.
inline ScriptingObjectPtr GetOrCreateNativeWrapper(uint32_t* record, ScriptingClassPtr c)
{
    // The record's handle decides the outcome. A live target is returned as is, so script code
    // sees one wrapper per record. Otherwise a wrapper is made and its handle is stored in the
    // record, ready for the next call.
    if (!record) return nullptr;
    if (ScriptingObjectPtr alive = Bridge::GetGCHandleTarget(*record)) return alive;
    // Reached when the handle has no target, including a fresh record that still holds
    // kInvalidGCHandle. The old handle is let go before the record's only copy of it is
    // overwritten.
    Bridge::FreeGCHandle(*record);
    // Made without running a constructor. Class c must have an address-sized first field, since
    // the record's address is then written at +16. That address is raw: the wrapper does not keep
    // the record alive.
    ScriptingObjectPtr wrapper = NewScriptingObject(c);
    *record = Bridge::NewGCHandle(wrapper);
    *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16) = record;
    return wrapper;
}
inline void CollectScriptingGarbage() { sr::CollectGarbage(); }
inline sr::Domain* GetScriptingDomain() { return sr::GetScriptingDomain(); }
// args holds one pointer per parameter, to the value itself for an int, and may be null for a
// method without parameters. A result such as a bool comes back boxed. If the method throws, the
// exception is put in exc and the result is null.
inline ScriptingObjectPtr InvokeScriptMethod(ScriptingMethodPtr m, ScriptingObjectPtr self, void** args, ScriptingObjectPtr* exc) { return m->invoke(m, self, args, exc); }
// The untyped pointer drops the function's signature, so nothing here can check it: the slot that
// later calls this name must be declared with the matching type.
inline void RegisterInternalCall(const char* name, void* fn) { sr::RegisterInternalCall(name, fn); }

} // namespace Bridge

namespace ConformanceTypes {

using namespace sr;

constexpr const char* kEngineImage = "KolviEngine.dll";

// A marker without data. Behaviour puts it on one field and one method but not on the class
// itself, so the attribute queries can be checked for both answers.
class SerializeField : public Attribute
{
    KV_CLASS(SerializeField, Attribute)
};

// KolviEngine.Object: the twin of an engine object.
class EngineObject : public Object
{
    KV_CLASS(EngineObject, Object)
public:
    // The order of these two fields is part of the bridge's contract: the identifier must sit at
    // +16 and the address at +24, because the accessors reach them by offset and not by name. A
    // field added before them would break every twin.
    int32_t m_InstanceID = 0;
    IntPtr m_CachedPtr{};
};

class Behaviour : public EngineObject
{
    KV_CLASS(Behaviour, EngineObject)
public:
    float speed = 1;
    // The one counted reference in this class, and also the sample of a generic list field for the
    // type queries.
    Ref<List<Ref<EngineObject>>> targets;
    // Public to C++ but registered as private, so the flags read through reflection come from the
    // registration and not from the C++ access.
    int32_t hidden = 0;
    bool Check(int32_t value) { return value > 0; }
    void Throws() { Throw<ArgumentException>("bad"); }
};

struct Vector3
{
    KV_VALUE_TYPE(Vector3)
    float x = 0, y = 0, z = 0;
};

// The 64-bit underlying type is one the unsupported enum message is tested with.
enum class Blend : int64_t
{
    Add = 1,
};
KV_ENUM_DECL(Blend);

// A wrapper of a native record (an animation state): the record's address in its first field.
class NativeState : public Object
{
    KV_CLASS(NativeState, Object)
public:
    // Must stay the first field, as GetOrCreateNativeWrapper writes the record's address at +16
    // whatever the class declares there.
    IntPtr m_Record{};
    Blend blend = Blend::Add;
    // Counts constructor runs, which lets the tests tell an object that was merely created (0)
    // from one constructed once or twice.
    int32_t constructed = 0;
    void Construct() { ++constructed; }
};

// Inherits its fields but always throws from its own constructor, which gives the tests a failing
// case for each way of running one.
class RefusingState : public NativeState
{
    KV_CLASS(RefusingState, NativeState)
public:
    void Construct() { Throw<sr::InvalidOperationException>("refused"); }
};

KV_REFLECT(SerializeField, "KolviEngine", "SerializeField", kEngineImage) {}
KV_REFLECT(EngineObject, "KolviEngine", "Object", kEngineImage)
{
    KV_F(m_InstanceID).Private();
    KV_F(m_CachedPtr).Private();
}
KV_REFLECT(Behaviour, "Game", "Behaviour", "Game.dll")
{
    // The tests index the fields in this order: speed is 0, targets 1, hidden 2. Keep them in step
    // when adding one.
    KV_F(speed);
    KV_F(targets);
    KV_F(hidden).Private().Attr<SerializeField>();
    KV_M(Check).Attr<SerializeField>();
    KV_M(Throws);
}
KV_STRUCT(Vector3, "KolviEngine", "Vector3", kEngineImage)
{
    KV_F(x);
    KV_F(y);
    KV_F(z);
}
KV_ENUM(Blend, "KolviEngine", "Blend", kEngineImage)
{
    e.Member("Add", Blend::Add);
}
KV_REFLECT(NativeState, "KolviEngine", "NativeState", kEngineImage)
{
    KV_F(m_Record).Private();
    KV_F(blend);
    // Construct becomes reachable under the runtime's constructor name, so reflection reports it
    // as ".ctor" and not by its C++ name.
    KV_CTOR(Construct);
}
KV_REFLECT(RefusingState, "KolviEngine", "RefusingState", kEngineImage)
{
    KV_CTOR(Construct);
}

} // namespace ConformanceTypes

namespace {

using namespace Bridge;
using namespace ConformanceTypes;

class BridgeConformance : public ::testing::Test
{
protected:
    // Runs before each test, so registration is repeated many times in one process.
    void SetUp() override { sr::RegisterAllClasses(); }
    // As a member, the pool opens before SetUp and closes after the test body. The borrowed
    // pointers from the bridge therefore stay valid for a whole test, and the objects behind them
    // are released between tests.
    sr::PoolScope pool;
};

TEST_F(BridgeConformance, TwinsCarryIdentifierAndNativeAddress)
{
    ScriptingObjectPtr twin = NewScriptingObject(&EngineObject::Class());
    ASSERT_NE(twin, nullptr);
    // Serves only as a distinct address to store and read back; nothing looks inside it.
    int engineObject = 0;
    SetScriptingObjectInstanceID(twin, -42);
    SetScriptingObjectNativePointer(twin, &engineObject);
    EXPECT_EQ(ScriptingObjectToInstanceID(twin), -42);
    EXPECT_EQ(ScriptingObjectToObject(twin), &engineObject);
    // Ties the raw offset to the declared field: the value written at +16 must be the one that C++
    // reads as m_InstanceID.
    EXPECT_EQ(static_cast<EngineObject*>(twin)->m_InstanceID, -42);
    EXPECT_EQ(ScriptingObjectToInstanceID(nullptr), 0);
    EXPECT_EQ(ScriptingObjectToObject(nullptr), nullptr);
    EXPECT_EQ(GetObjectClass(twin), &EngineObject::Class());
}

TEST_F(BridgeConformance, BoxesAndStrings)
{
    Vector3 v{1, 2, 3};
    ScriptingObjectPtr box = BoxValue(&Vector3::Class(), &v);
    EXPECT_EQ(static_cast<Vector3*>(Bridge::UnboxValue(box))->z, 3);
    EXPECT_EQ(Bridge::UnboxValue(box), reinterpret_cast<char*>(box) + 16);
    // The accented letter takes two bytes in UTF-8, so the round trip shows that text is converted
    // and not copied byte for byte into characters.
    EXPECT_EQ(ScriptingStringToEngineString(NewScriptingString("h\xc3\xa9")), "h\xc3\xa9");
    EXPECT_EQ(ScriptingStringToEngineString(NewScriptingStringLength("abcdef", 3)), "abc");
    EXPECT_EQ(ScriptingStringToEngineString(nullptr), "");
    EXPECT_EQ(ScriptingStringToEngineString(NewScriptingString("")), "");
}

TEST_F(BridgeConformance, ArraysOfValuesAndReferences)
{
    ScriptingArrayPtr values = NewScriptingArray(&Vector3::Class(), 0, 3);
    EXPECT_EQ(GetScriptingArrayLength(values), 3u);
    // The elements start 32 bytes into the array, and element 2 lies 2 * 12 = 24 further on.
    EXPECT_EQ(ScriptingArrayElementAddress(values, 2, 12), reinterpret_cast<char*>(values) + 32 + 24);
    EXPECT_EQ(GetArrayElementSize(Bridge::GetArrayClass(&Vector3::Class(), 1)), 12);
    EXPECT_EQ(GetClassArrayElementSize(&Vector3::Class()), 12);
    EXPECT_EQ(GetClassArrayElementSize(&EngineObject::Class()), 8);
    EXPECT_EQ(GetScriptingArraySize(nullptr), 0u);
    ScriptingArrayPtr empty = NewScriptingArray(&EngineObject::Class(), 8, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GetScriptingArraySize(empty), 0u);

    ScriptingArrayPtr objects = NewScriptingArray(&EngineObject::Class(), 8, 2);
    ScriptingObjectPtr twin = NewScriptingObject(&EngineObject::Class());
    SetScriptingArrayElement(objects, 1, twin);
    EXPECT_EQ(GetScriptingArrayElement(objects, 1), twin);
    EXPECT_EQ(sr::GetReferenceCount(twin), 2); // the pool's and the array's
    EXPECT_EQ(GetScriptingArrayElement(objects, 0), nullptr);
}

TEST_F(BridgeConformance, ClassQueries)
{
    ScriptingClassPtr behaviour = FindScriptingClass("Game.dll", "Game", "Behaviour");
    // Compares pointers, as each class has a single ClassInfo that every lookup must return.
    ASSERT_EQ(behaviour, &Behaviour::Class());
    EXPECT_EQ(FindClassInImage(GetClassImage(behaviour), "Game", "Behaviour"), behaviour);
    EXPECT_EQ(FindClassInImage(GetCoreLibraryImage(), "Game", "Behaviour"), nullptr);
    EXPECT_STREQ(GetClassAssemblyName(behaviour), "Game");
    EXPECT_STREQ(GetClassName(behaviour), "Behaviour");
    EXPECT_STREQ(GetClassNamespace(behaviour), "Game");
    EXPECT_EQ(GetParentClass(behaviour), &EngineObject::Class());
    EXPECT_EQ(GetDeclaringClass(behaviour), nullptr);
    EXPECT_TRUE(Bridge::IsSubclassOf(behaviour, &EngineObject::Class()));
    EXPECT_TRUE(Bridge::ClassHasParent(behaviour, &sr::Object::Class()));
    EXPECT_FALSE(IsAbstractClass(behaviour));
    EXPECT_FALSE(IsInterfaceClass(behaviour));
    EXPECT_FALSE(IsValueTypeClass(behaviour));
    EXPECT_TRUE(IsValueTypeClass(&Vector3::Class()));
    EXPECT_TRUE(ClassHasReferences(behaviour));
    EXPECT_FALSE(ClassHasReferences(&EngineObject::Class()));
    EXPECT_FALSE(Bridge::ClassHasAttribute(behaviour, &SerializeField::Class()));
    EXPECT_EQ(GetClassInstanceSize(&EngineObject::Class()), 32);
    EXPECT_EQ(GetClassInstanceSize(&Vector3::Class()), 28);
    EXPECT_EQ(GetTypeKind(GetClassType(behaviour)), 18);
    EXPECT_EQ(GetEnumBaseType(behaviour), nullptr);
    ScriptingObjectPtr type = GetClassTypeObject(behaviour);
    EXPECT_EQ(GetClassTypeObject(behaviour), type);
    EXPECT_EQ(ClassFromSystemType(type), behaviour);
    EXPECT_EQ(ClassFromSystemType(nullptr), nullptr);
    EXPECT_EQ(GetClassTypeObject(nullptr), nullptr);
}

TEST_F(BridgeConformance, MembersFieldsAndTypes)
{
    ScriptingClassPtr behaviour = &Behaviour::Class();
    std::vector<ScriptingFieldPtr> fields;
    CollectClassFields(behaviour, fields);
    ASSERT_EQ(fields.size(), 3u); // declared fields only, base classes not visited
    // speed begins where the base class ends, at EngineObject's 32 bytes.
    EXPECT_EQ(GetFieldOffset(fields[0]), 32);
    EXPECT_TRUE(IsPublicField(GetFieldFlags(fields[0])));
    EXPECT_FALSE(IsPublicField(GetFieldFlags(fields[2])));
    EXPECT_TRUE(FieldHasAttribute(fields[2], &SerializeField::Class()));
    EXPECT_EQ(FindFieldByName(behaviour, "missing"), nullptr);
    EXPECT_EQ(GetTypeName(GetFieldType(fields[0])), "System.Single");

    ScriptingTypePtr listType = GetFieldType(FindFieldByName(behaviour, "targets"));
    ScriptingClassPtr listClass = ClassFromType(listType);
    EXPECT_TRUE(Bridge::IsGenericListClass(listClass));
    EXPECT_TRUE(IsInflatedClass(listClass));
    EXPECT_FALSE(Bridge::IsGenericListClass(behaviour));
    ScriptingFieldPtr items = GetGenericListItemsField(listClass);
    // Guards the fixed index inside GetGenericListItemsField: a reordered list class fails here.
    EXPECT_STREQ(items->name, "_items");
    EXPECT_EQ(GetTypeKind(GetFieldType(items)), 29);
    EXPECT_EQ(ClassOrElementClassFromType(GetFieldType(items)), &EngineObject::Class());
    EXPECT_EQ(GetGenericListItemsField(behaviour), nullptr);

    std::vector<ScriptingMethodPtr> methods;
    CollectClassMethods(behaviour, methods);
    ASSERT_EQ(methods.size(), 2u);
    ScriptingMethodPtr check = Bridge::FindMethod(behaviour, "Check", 1, 0);
    EXPECT_STREQ(GetMethodName(check), "Check");
    EXPECT_EQ(GetMethodParameterCount(check), 1);
    EXPECT_EQ(GetTypeKind(GetMethodParameterType(check, 0)), 8);
    EXPECT_EQ(GetTypeKind(GetMethodReturnType(check)), 2);
    EXPECT_EQ(GetMethodClass(check), behaviour);
    EXPECT_TRUE(IsInstanceMethod(check));
    EXPECT_TRUE(MethodHasAttribute(check, &SerializeField::Class()));
}

TEST_F(BridgeConformance, InvocationHandlesAndCollection)
{
    ScriptingObjectPtr behaviour = NewScriptingObject(&Behaviour::Class());
    int32_t value = 3;
    void* args[] = {&value};
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr result = InvokeScriptMethod(Bridge::FindMethod(&Behaviour::Class(), "Check", 1, 0), behaviour, args, &exception);
    EXPECT_TRUE(*static_cast<bool*>(Bridge::UnboxValue(result)));
    EXPECT_EQ(InvokeScriptMethod(Bridge::FindMethod(&Behaviour::Class(), "Throws", 0, 0), behaviour, nullptr, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(GetObjectClass(exception), &sr::ArgumentException::Class());
    // Check is not virtual, so the lookup must give back the same class's method.
    EXPECT_EQ(Bridge::GetVirtualMethod(behaviour, Bridge::FindMethod(&Behaviour::Class(), "Check", 1, 0))->owner, &Behaviour::Class());

    uint32_t handle = Bridge::NewGCHandle(behaviour);
    EXPECT_EQ(Bridge::GetGCHandleTarget(handle), behaviour);
    Bridge::FreeGCHandle(handle);
    // Freeing a handle a second time must do no harm; GetOrCreateNativeWrapper relies on that when
    // the handle in a record has already been freed.
    Bridge::FreeGCHandle(handle);
    EXPECT_EQ(Bridge::GetGCHandleTarget(handle), nullptr);
    CollectScriptingGarbage();
    EXPECT_NE(Bridge::GetScriptingDomain(), nullptr);
}

TEST_F(BridgeConformance, NativeWrappersAreMadeOnceAndRemadeWhenTheirHandleIsDead)
{
    struct AnimationStateRecord
    {
        // Must come first: the wrapper stores the address of this handle, and the test compares it
        // with the address of the whole record.
        uint32_t handle = sr::kInvalidGCHandle;
        int32_t other = 0;
    } record;
    EXPECT_EQ(GetOrCreateNativeWrapper(nullptr, &NativeState::Class()), nullptr);
    ScriptingObjectPtr wrapper = GetOrCreateNativeWrapper(&record.handle, &NativeState::Class());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(GetObjectClass(wrapper), &NativeState::Class());
    EXPECT_EQ(reinterpret_cast<void*>(static_cast<NativeState*>(wrapper)->m_Record), &record);
    EXPECT_EQ(GetOrCreateNativeWrapper(&record.handle, &NativeState::Class()), wrapper);
    EXPECT_EQ(static_cast<NativeState*>(wrapper)->constructed, 0); // made without a constructor

    // The old number is kept because the next call overwrites the record. The new handle must
    // differ from it, so a freed number may not be handed out again at once.
    uint32_t old = record.handle;
    Bridge::FreeGCHandle(old); // the wrapper's handle is gone: a new wrapper and a new handle
    ScriptingObjectPtr remade = GetOrCreateNativeWrapper(&record.handle, &NativeState::Class());
    EXPECT_NE(record.handle, old);
    EXPECT_EQ(Bridge::GetGCHandleTarget(record.handle), remade);
    Bridge::FreeGCHandle(record.handle);
}

// Shared by the log function below and the constructor test, which clears it before counting
// entries.
std::vector<std::pair<std::string, int32_t>> g_LoggedExceptions;

} // namespace

// Defined outside the unnamed namespace because it belongs to Bridge; that is why the unnamed
// namespace is closed before it and opened again after.
void Bridge::LogScriptingException(ScriptingObjectPtr exception, int32_t contextInstanceID, const char*)
{
    g_LoggedExceptions.emplace_back(sr::GetFullName(*exception->GetClass()), contextInstanceID);
}

namespace {

TEST_F(BridgeConformance, ConstructorsRunWhenAskedInEachForm)
{
    ScriptingObjectPtr state = NewScriptingObject(&NativeState::Class());
    Bridge::RunObjectConstructor(state);
    EXPECT_EQ(static_cast<NativeState*>(state)->constructed, 1);

    ScriptingObjectPtr refusing = NewScriptingObject(&RefusingState::Class());
    EXPECT_THROW(Bridge::RunObjectConstructor(refusing), sr::ManagedException);
    ScriptingObjectPtr exception = nullptr;
    // Uses the same object whose constructor has just thrown: a failed run does not stop another
    // attempt.
    Bridge::RunObjectConstructorChecked(refusing, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(GetObjectClass(exception), &sr::InvalidOperationException::Class());

    g_LoggedExceptions.clear();
    RunDefaultConstructorLogged(nullptr);
    RunDefaultConstructorLogged(state);
    EXPECT_TRUE(g_LoggedExceptions.empty());
    // One run from the direct call at the start and one from the logged form; the null call adds
    // none.
    EXPECT_EQ(static_cast<NativeState*>(state)->constructed, 2);
    RunDefaultConstructorLogged(refusing);
    ASSERT_EQ(g_LoggedExceptions.size(), 1u);
    EXPECT_EQ(g_LoggedExceptions[0], std::make_pair(std::string("System.InvalidOperationException"), 0));
}

TEST_F(BridgeConformance, FieldsNameTheirClassAndMethodHandlesWrapRuntimePointers)
{
    ScriptingFieldPtr blend = FindFieldByName(&RefusingState::Class(), "blend");
    ASSERT_NE(blend, nullptr);
    EXPECT_STREQ(GetFieldName(blend), "blend");
    EXPECT_EQ(GetFieldParent(blend), &NativeState::Class()); // the declaring class, not the one asked
    EXPECT_EQ(FormatUnsupportedEnumTypeMessage(blend),
              "Unsupported enum type 'KolviEngine.Blend' used for field 'blend' in class 'NativeState'");

    const sr::MethodInfo* fromRuntime = sr::FindMethod(&NativeState::Class(), sr::kConstructorName, 0, 0);
    ScriptingMethodPtr handle = MethodHandleFromPointer(fromRuntime);
    EXPECT_EQ(handle, fromRuntime);
    EXPECT_STREQ(GetMethodName(handle), ".ctor");
    EXPECT_EQ(GetMethodClass(handle), &NativeState::Class());
}

int32_t Seven()
{
    return 7;
}

TEST_F(BridgeConformance, InternalCallsRegisteredUntypedResolveByTheirCutName)
{
    Bridge::RegisterInternalCall("KolviEngine.Conformance::Seven", reinterpret_cast<void*>(&Seven));
    // The slot's name carries a parameter list that the registered name lacks. It is cut at the
    // parenthesis before the lookup, which is how the two meet.
    sr::ICallSlot<int32_t()> slot{"KolviEngine.Conformance::Seven()"};
    EXPECT_EQ(slot(), 7);
}

} // namespace

namespace {

using namespace Bridge;

// The common class table's lookups in the core library, in the order the script manager makes
// them, then its methods and the array of System.Single.
TEST_F(BridgeConformance, TheCommonScriptingClassesAreAllInTheCoreLibrary)
{
    const char* const classes[][2] = {
        {"System.Collections", "IEnumerator"}, {"System", "Object"},   {"System", "String"},
        {"System", "Int32"},                   {"System", "Single"},   {"System", "Double"},
        {"System", "Byte"},                    {"System", "Char"},     {"System", "IntPtr"},
        {"System", "UInt16"},                  {"System", "UInt32"},   {"System", "Int16"},
        {"System", "Int64"},                   {"System", "Boolean"},  {"System", "MulticastDelegate"},
        {"System.Collections", "Hashtable"},   {"System.Collections", "ArrayList"},
        {"System.Collections", "IList"},       {"System.Collections", "IDictionary"},
        {"System", "DateTime"},                {"System", "Enum"},     {"System", "IDisposable"},
    };
    for (const auto& name : classes)
        EXPECT_NE(FindClassInImage(GetCoreLibraryImage(), name[0], name[1]), nullptr) << name[0] << "." << name[1];
    ScriptingClassPtr enumerator = FindClassInImage(GetCoreLibraryImage(), "System.Collections", "IEnumerator");
    // The count of -1 leaves the number of parameters open, so the method is found by name alone.
    EXPECT_NE(FindMethod(enumerator, "MoveNext", -1, 0), nullptr);
    EXPECT_NE(FindMethod(enumerator, "get_Current", -1, 0), nullptr);
    EXPECT_NE(FindMethod(FindClassInImage(GetCoreLibraryImage(), "System", "IDisposable"), "Dispose", -1, 0), nullptr);
    ScriptingClassPtr singles = GetArrayClass(FindClassInImage(GetCoreLibraryImage(), "System", "Single"), 1);
    EXPECT_EQ(GetArrayElementSize(singles), 4);
}

} // namespace
