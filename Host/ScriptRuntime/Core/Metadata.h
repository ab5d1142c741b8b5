#pragma once
// Runtime metadata: classes, fields, methods, images and the domain, and the queries the
// engine makes of them (lookup by namespace and name, methods by name and parameter count,
// subclass tests through an ancestor display).
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Host/ScriptRuntime/Core/Object.h"

namespace sr {

// The uniform entry point of every registered method: target (the boxed data's address for
// value types, null for static methods), argument pointers, exception out. Returns the result
// (boxed for value results, null for none), owned by the calling thread's pool.
using Invoker = Object* (*)(const MethodInfo* method, Object* self, void* const* args, Object** exception);
// The same call for a method whose result is not a reference (or none): the result is stored at
// `result` (the return type's size, left alone on an exception) instead of being boxed.
using ValueInvoker = void (*)(const MethodInfo* method, Object* self, void* const* args, void* result,
                              Object** exception);

struct MethodInfo
{
    const char* name = "";
    uint32_t nameLength = 0; // so that a search by name rejects most candidates without reading theirs
    const ClassInfo* owner = nullptr;
    uint16_t flags = 0;
    TypeRef ret;
    std::span<const TypeRef> params;
    Invoker invoke = nullptr;
    ValueInvoker invokeValue = nullptr; // null for reference results and methods not made by reflection
    std::vector<AttrEntry> attrs;

    bool IsStatic() const { return flags & kMethodStatic; }
    int32_t ParameterCount() const { return int32_t(params.size()); }
};

struct FieldInfo
{
    const char* name = "";
    const ClassInfo* owner = nullptr;
    uint16_t flags = kFieldPublic;
    TypeRef type;
    int32_t offset = 0;        // from the object start, header included (+16 for value types)
    void* staticAddress = nullptr; // static fields only
    int64_t literal = 0;           // enumeration members
    std::vector<AttrEntry> attrs;

    bool IsStatic() const { return flags & kFieldStatic; }
};

struct InterfaceImpl
{
    const ClassInfo* iface = nullptr;
    int32_t offset = 0; // C++ subobject offset of the interface in the implementing class
};

// A member that the tracer visits besides the registered Ref fields (a traced C++ container,
// array elements, a coroutine's current value).
struct MemberTracer
{
    void (*trace)(Object* object, int32_t offset, Visitor& visitor) = nullptr;
    void (*clear)(Object* object, int32_t offset) = nullptr;
    int32_t offset = 0;
};

struct ClassInfo
{
    const char* name = "";
    const char* ns = "";
    const Image* image = nullptr;
    const ClassInfo* parent = nullptr;
    const ClassInfo* declaring = nullptr;
    uint32_t typeFlags = kTypePublic;
    TypeKind kind = TypeKind::Class;
    bool isValueType = false;
    bool isEnum = false;
    bool isGenericDef = false;
    bool isInflated = false;
    bool hasRefs = false;
    bool finalizable = false;
    const ClassInfo* enumBase = nullptr;
    const ClassInfo* element = nullptr; // arrays: the element class
    std::vector<const ClassInfo*> genericArgs;
    std::string ownedName; // storage for names made at run time (arrays, generic instances)
    const ClassInfo* genericDef = nullptr;
    // A class made at run time over the C++ type of a compiled class (a list made by reflection
    // is a List<Ref<Object>>): that class's methods accept its instances.
    const ClassInfo* codeClass = nullptr;
    int32_t instanceSize = 16;  // reported size, header included
    int32_t allocationSize = 16; // bytes NewObject allocates
    int32_t elementSize = 8; // size one value of the class takes as an array element

    std::vector<const FieldInfo*> fields;   // declared, in registration order
    std::vector<const MethodInfo*> methods; // declared, in registration order
    std::vector<AttrEntry> attrs;
    std::vector<InterfaceImpl> interfaces; // including those of the bases

    // Tracing: the offsets of every counted reference (bases' included) and extra tracers.
    std::vector<int32_t> refOffsets;
    std::vector<MemberTracer> tracers;

    // Construction in place (NewScriptingObject); null for abstract classes and interfaces.
    Object* (*rawConstruct)(void* memory) = nullptr;
    void (*copyValue)(void* dst, const void* src) = nullptr;
    // Makes an array of this element class (the C++ type matching the element): +1 for the caller.
    ArrayBase* (*newArray)(const ClassInfo& arrayClass, uintptr_t length) = nullptr;
    // Liveness walk only: memory scanned conservatively for object addresses (coroutine frames).
    std::span<const std::byte> (*conservativeRange)(Object* object) = nullptr;

    TypeRef ownType; // the class's own type descriptor (GetClassType)
    mutable std::atomic<Object*> typeObject{nullptr}; // the immortal System.Type object, made on request
    mutable std::atomic<const ClassInfo*> arrayClass{nullptr};

    // Ancestor display: ancestors[depth] is this class; depth 0 is the root.
    std::vector<const ClassInfo*> ancestors;
    // Offset ranges of Trace()d members (the coverage check accepts Refs inside them).
    std::vector<std::pair<int32_t, int32_t>> tracedRanges;
    mutable std::atomic<bool> coverageChecked{false};
    std::atomic<uint8_t> buildState{0}; // 0 unbuilt, 1 being built, 2 built
};

// Name of an enumeration member by value; null when none has that value.
const char* EnumMemberName(const ClassInfo& enumClass, int64_t value);

// An assembly image: a named set of classes compiled into the program.
struct Image
{
    std::string name;        // file name, for example "KolviEngine.dll"
    std::string assemblyName; // name without the extension
    std::vector<const ClassInfo*> classes;
    std::unordered_map<std::string, const ClassInfo*> byName; // namespace + '\0' + name
};

// The images: opened by file name; the core image holds the class library.
constexpr const char* kCoreImage = "corelib.dll";
Image& GetOrCreateImage(const char* fileName);
const Image* OpenImage(std::string_view fileName); // null when no such image is compiled in
const Image& GetCoreImage();
void AddClassToImage(const ClassInfo& cls);

const ClassInfo* FindClass(const Image& image, std::string_view ns, std::string_view name);
// The core image first, then every other image in the order they were opened.
const ClassInfo* FindClassAnywhere(std::string_view ns, std::string_view name);

// True when cls equals, derives from or implements candidate.
bool IsSubclassOf(const ClassInfo* cls, const ClassInfo* candidate);
// True when candidate is in cls's base chain (cls itself included).
bool ClassHasParent(const ClassInfo* cls, const ClassInfo* candidate);
bool ClassHasAttribute(const ClassInfo* cls, const ClassInfo* attribute);
bool HasAttribute(const std::vector<AttrEntry>& attrs, const ClassInfo* attribute);
const InterfaceImpl* FindInterface(const ClassInfo* cls, const ClassInfo* iface);

// The method name of script constructors.
constexpr const char* kConstructorName = ".ctor";

// Method search flags.
enum FindMethodFlags : int32_t
{
    kFindSkipStatic = 1,
    kFindSkipInstance = 2,
    kFindSkipWithParameters = 4,
    kFindDeclaredOnly = 8,
};
namespace detail {

constexpr size_t kShortMethodName = 16; // compared in place; longer names through memcmp

template <class Word>
[[gnu::always_inline]] inline Word LoadWord(const char* bytes)
{
    Word word;
    std::memcpy(&word, bytes, sizeof(Word));
    return word;
}

// `stored` has at least name.size() bytes. A short name is compared as two words a side that
// overlap where the name is shorter than both (reading no byte past either name), which rejects
// or accepts in a few instructions whatever the length.
[[gnu::always_inline]] inline bool SameMethodName(const char* stored, std::string_view name)
{
    const size_t size = name.size();
    const char* asked = name.data();
    if (size >= 8)
    {
        if (size > kShortMethodName)
            return std::memcmp(stored, asked, size) == 0;
        return LoadWord<uint64_t>(stored) == LoadWord<uint64_t>(asked) &&
               LoadWord<uint64_t>(stored + size - 8) == LoadWord<uint64_t>(asked + size - 8);
    }
    if (size >= 4)
        return LoadWord<uint32_t>(stored) == LoadWord<uint32_t>(asked) &&
               LoadWord<uint32_t>(stored + size - 4) == LoadWord<uint32_t>(asked + size - 4);
    if (size == 0)
        return true;
    return stored[0] == asked[0] && stored[size / 2] == asked[size / 2] && stored[size - 1] == asked[size - 1];
}

// The calling thread's last look-ups by name that found a method, in places chosen by the class
// and the name's length and outer bytes. Only look-ups through built classes are kept: a built
// class's methods never change, so a place whose class, count and flags match and whose method
// has the very name asked for holds the walk's answer. Engine code looking a method up by name on
// every call then compares one name instead of walking the class. A short name is kept in the
// place itself, so that a kept answer is checked without reaching the method and its name.
struct FoundMethod
{
    const ClassInfo* cls;
    const MethodInfo* method;
    int32_t parameterCount;
    int32_t flags;
    uint32_t nameLength;
    char name[kShortMethodName]; // the first nameLength bytes when nameLength <= kShortMethodName
};
constexpr size_t kFoundMethodPlaces = 64;
inline constinit thread_local std::array<FoundMethod, kFoundMethodPlaces> tl_FoundMethods{};

inline FoundMethod& FoundMethodPlace(const ClassInfo* cls, std::string_view name)
{
    const size_t mixed = (reinterpret_cast<uintptr_t>(cls) >> 4) ^ (name.size() * 0x9E37u) ^
                         (name.empty() ? 0u : (uint8_t(name.front()) << 3) ^ (uint8_t(name.back()) << 9));
    return tl_FoundMethods[(mixed ^ (mixed >> 7)) % kFoundMethodPlaces];
}

inline bool IsKeptFor(const FoundMethod& place, const ClassInfo* cls, std::string_view name, int32_t parameterCount,
                      int32_t flags)
{
    return place.cls == cls && cls && place.parameterCount == parameterCount && place.flags == flags &&
           place.nameLength == name.size();
}

// The walk through the class and its parents, keeping a found answer in the place; a long name's
// kept answer is compared here.
const MethodInfo* WalkAndKeep(FoundMethod& place, const ClassInfo* cls, std::string_view name, int32_t parameterCount,
                              int32_t flags);

} // namespace detail

// Inlined into every caller, so that a constant name folds into the kept answer's check (its
// length, place and words are known where it is called); the walk's set-up stays out of line.
[[gnu::always_inline]] inline const MethodInfo* FindMethod(const ClassInfo* cls, std::string_view name,
                                                          int32_t parameterCount, int32_t flags)
{
    detail::FoundMethod& place = detail::FoundMethodPlace(cls, name);
    if (name.size() <= detail::kShortMethodName && detail::IsKeptFor(place, cls, name, parameterCount, flags) &&
        detail::SameMethodName(place.name, name))
        return place.method;
    return detail::WalkAndKeep(place, cls, name, parameterCount, flags);
}
const FieldInfo* FindField(const ClassInfo* cls, std::string_view name);
// For an interface method: the method itself when the object's class implements its
// interface (its invoker makes the virtual call); for a class method, the most derived
// declaration of that name and the same signature (static or not, parameter and result types);
// null otherwise. A caller that asks by parameter count uses FindMethod on the object's class.
const MethodInfo* GetVirtualMethod(const ClassInfo* objectClass, const MethodInfo* method);
bool SameSignature(const MethodInfo& a, const MethodInfo& b);

// "Namespace.Name" (or "Name"), with "+" between nested classes, and "[]" for arrays.
std::string GetFullName(const ClassInfo& cls);
// "Namespace.Class:Method (T1, T2)", the form stack traces use.
std::string DescribeMethod(const MethodInfo& method);

// The array class of an element class (rank 1), made on first request.
const ClassInfo& GetArrayClass(const ClassInfo& element);

// Builds the ancestor display (before the class's own reflection runs) and the inherited data
// (after it).
void PrepareClass(ClassInfo& cls);
void FinishClass(ClassInfo& cls);

// The array class shell of an element whose metadata may still be incomplete; GetArrayClass
// completes it.
const ClassInfo& GetArrayClassShell(const ClassInfo& element);

// Makes an instance of the class with its default constructor (NewScriptingObject); classes
// without one (abstract classes, interfaces) give null.
Ref<Object> NewObject(const ClassInfo& cls);

} // namespace sr
