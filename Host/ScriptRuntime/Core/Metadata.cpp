// Metadata: images, class building support, the built-in classes (Object, ValueType, Enum, the
// primitives, arrays), and the lookups the engine makes.
#include "Host/ScriptRuntime/Core/Metadata.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace sr {

namespace {

struct ImageTable
{
    // Guards the list of images and also each image's classes and byName, which AddClassToImage
    // fills and FindClass reads.
    std::mutex mutex;
    // Images are held by pointer so that their addresses stay valid when the vector grows; classes
    // and callers keep references to them.
    std::vector<std::unique_ptr<Image>> images; // in the order they were made
};

// The table is made on first use and never destroyed, so it can be reached from static
// initialisers and also while statics are torn down.
ImageTable& Images()
{
    static ImageTable* const table = new ImageTable();
    return *table;
}

// Recursive because building one class can require another on the same thread: GetArrayClass, for
// one, asks for ArrayBase::Class() while it holds this lock.
std::recursive_mutex& BuildMutex()
{
    static std::recursive_mutex* const mutex = new std::recursive_mutex();
    return *mutex;
}

// Counts the ClassBuildLocks this thread holds. Zero tells DeferBuild to run a build at once; one
// tells the lock's destructor that it is the outermost.
thread_local int tl_BuildDepth = 0;
thread_local std::vector<void (*)()>* tl_DeferredBuilds = nullptr;

// The zero character keeps the two parts apart: namespace "A" with name "BC" and namespace "AB"
// with name "C" would otherwise give the same key.
std::string ImageKey(std::string_view ns, std::string_view name)
{
    std::string key(ns);
    key.push_back('\0');
    key.append(name);
    return key;
}

// A function-local static, so the list exists whenever an AutoRegister object is constructed,
// whatever the order in which source files are initialised.
std::vector<const ClassInfo& (*)()>& AutoRegistered()
{
    static auto* const list = new std::vector<const ClassInfo& (*)()>();
    return *list;
}

// System.ValueType and System.Enum: bases of value types, never instantiated themselves.
class ValueTypeBase : public Object
{
    KV_CLASS(ValueTypeBase, Object)
};
class EnumBase : public ValueTypeBase
{
    KV_CLASS(EnumBase, ValueTypeBase)
};
struct VoidType
{
    KV_VALUE_TYPE(VoidType)
};

template <class T>
void NoMembers(ClassBuilder<T>&)
{
}

template <class T>
const ClassInfo& BuildPrimitive(const char* name)
{
    return BuildClass<T>("System", name, kCoreImage, &NoMembers<T>);
}

} // namespace

KV_REFLECT(ValueTypeBase, "System", "ValueType", kCoreImage)
{
    // The abstract flag makes NewObject return null for this class.
    b.Flags(kTypeAbstract);
}
KV_REFLECT(EnumBase, "System", "Enum", kCoreImage)
{
    b.Flags(kTypeAbstract);
}
KV_STRUCT(VoidType, "System", "Void", kCoreImage) {}

const ClassInfo& Object::Class()
{
    return BuildClass<Object>("System", "Object", kCoreImage, &Object::Reflect);
}
static const AutoRegister kObjectRegistration{&Object::Class};

void Object::Reflect(ClassBuilder<Object>& b)
{
    b.Method<&Object::Equals>("Equals").Virtual();
    b.Method<&Object::GetHashCode>("GetHashCode").Virtual();
    b.Method<&Object::ToString>("ToString").Virtual();
    b.Method<&Object::Finalize>("Finalize").Virtual();
}

KV_REFLECT(Attribute, "System", "Attribute", kCoreImage)
{
    b.Flags(kTypeAbstract | kTypeSerializable);
}

const ClassInfo* ParentOfNative(bool isEnum)
{
    return isEnum ? &EnumBase::Class() : &ValueTypeBase::Class();
}

const ClassInfo& GetValueTypeClass()
{
    return ValueTypeBase::Class();
}

const ClassInfo& GetEnumClass()
{
    return EnumBase::Class();
}

const ClassInfo& GetVoidClass()
{
    return VoidType::Class();
}

const ClassInfo& GetPrimitiveClass(TypeKind kind)
{
    switch (kind)
    {
    case TypeKind::Boolean: return BuildPrimitive<bool>("Boolean");
    case TypeKind::Char: return BuildPrimitive<char16_t>("Char");
    case TypeKind::I1: return BuildPrimitive<int8_t>("SByte");
    case TypeKind::U1: return BuildPrimitive<uint8_t>("Byte");
    case TypeKind::I2: return BuildPrimitive<int16_t>("Int16");
    case TypeKind::U2: return BuildPrimitive<uint16_t>("UInt16");
    case TypeKind::I4: return BuildPrimitive<int32_t>("Int32");
    case TypeKind::U4: return BuildPrimitive<uint32_t>("UInt32");
    case TypeKind::I8: return BuildPrimitive<int64_t>("Int64");
    case TypeKind::U8: return BuildPrimitive<uint64_t>("UInt64");
    case TypeKind::R4: return BuildPrimitive<float>("Single");
    case TypeKind::R8: return BuildPrimitive<double>("Double");
    case TypeKind::IntPtr: return BuildPrimitive<IntPtr>("IntPtr");
    // Any kind not listed above, not just void, ends up as System.Void rather than null.
    default: return GetVoidClass();
    }
}

// --- Building ---------------------------------------------------------------------------

ClassBuildLock::ClassBuildLock()
{
    BuildMutex().lock();
    ++tl_BuildDepth;
}

ClassBuildLock::~ClassBuildLock()
{
    // Only the outermost lock runs the deferred builds. The depth stays at 1 meanwhile, so a lock
    // taken inside a build reaches 2 and does not start a second drain, and a DeferBuild call from
    // there still appends to this list.
    if (tl_BuildDepth == 1 && tl_DeferredBuilds)
    {
        // each deferred build may defer more; all run before the lock is given up
        while (!tl_DeferredBuilds->empty())
        {
            // The entry is copied out and removed before it runs, since the build may push to the
            // vector and move its storage. The last one deferred runs first.
            void (*build)() = tl_DeferredBuilds->back();
            tl_DeferredBuilds->pop_back();
            build();
        }
        delete std::exchange(tl_DeferredBuilds, nullptr);
    }
    // Lowered only after the drain; at zero, DeferBuild would run nested builds immediately
    // instead of queueing them.
    --tl_BuildDepth;
    BuildMutex().unlock();
}

// Postpones a build until the outermost ClassBuildLock of this thread is released, so that it does
// not run in the middle of the class now being built. The list is per thread and needs no lock of
// its own.
void DeferBuild(void (*build)())
{
    if (tl_BuildDepth == 0)
    {
        build();
        return;
    }
    if (!tl_DeferredBuilds)
        tl_DeferredBuilds = new std::vector<void (*)()>();
    tl_DeferredBuilds->push_back(build);
}

// Only records the function. The class itself is built when RegisterAllClasses walks the list, not
// during static initialisation.
AutoRegister::AutoRegister(const ClassInfo& (*build)())
{
    AutoRegistered().push_back(build);
}

namespace detail {
void BuildClassLibrary(); // the class library's classes found only by name (ClassLib)
}

void RegisterAllClasses()
{
    detail::BuildClassLibrary();
    // A primitive is otherwise built on its first use as a field or parameter type: built here,
    // every one is found by name, also those no reflected member uses.
    for (TypeKind kind : {TypeKind::Boolean, TypeKind::Char, TypeKind::I1, TypeKind::U1, TypeKind::I2, TypeKind::U2,
                          TypeKind::I4, TypeKind::U4, TypeKind::I8, TypeKind::U8, TypeKind::R4, TypeKind::R8,
                          TypeKind::IntPtr})
        GetPrimitiveClass(kind);
    for (auto build : AutoRegistered())
        build();
}

// Makes the ancestor list run from the root down to the class itself, as [Object, ValueType, Enum]
// does for System.Enum. ClassHasParent relies on a class standing at the same index in the lists
// of all its descendants. The parent must already be prepared.
void PrepareClass(ClassInfo& cls)
{
    if (cls.parent)
        cls.ancestors = cls.parent->ancestors;
    cls.ancestors.push_back(&cls);
}

// Merges what the parent holds into the class, so that tracing and interface searches need not
// climb the parent chain. The parent must be finished first because its lists are copied as they
// are now, and a second call would insert them twice.
void FinishClass(ClassInfo& cls)
{
    if (const ClassInfo* parent = cls.parent)
    {
        // The parent's entries go in front, which keeps base members ahead of derived ones.
        cls.refOffsets.insert(cls.refOffsets.begin(), parent->refOffsets.begin(), parent->refOffsets.end());
        cls.tracers.insert(cls.tracers.begin(), parent->tracers.begin(), parent->tracers.end());
        cls.tracedRanges.insert(cls.tracedRanges.begin(), parent->tracedRanges.begin(), parent->tracedRanges.end());
        cls.interfaces.insert(cls.interfaces.begin(), parent->interfaces.begin(), parent->interfaces.end());
        cls.finalizable = cls.finalizable || parent->finalizable;
    }
    // Computed after the merge, so a class without references of its own still counts as holding
    // them when its base does.
    cls.hasRefs = !cls.refOffsets.empty() || !cls.tracers.empty();
    cls.ownType = {&cls, cls.kind, false};
}

// The field is allocated here and stays with the class. The name is kept as a pointer, so its text
// must outlive the class.
FieldInfo& AddField(ClassInfo& cls, const char* name, TypeRef type, int32_t offset, uint16_t flags)
{
    auto* field = new FieldInfo();
    field->name = name;
    field->owner = &cls;
    field->type = type;
    field->offset = offset;
    field->flags = flags;
    cls.fields.push_back(field);
    return *field;
}

void AddMethod(ClassInfo& cls, MethodInfo& method, const char* name)
{
    method.name = name;
    // Stored once so that WalkForMethod can reject candidates of another length without reading
    // their names.
    method.nameLength = uint32_t(std::strlen(name));
    method.owner = &cls;
    cls.methods.push_back(&method);
}

// The offset is where the interface lies inside the class. If it is at 24 and extends another that
// lies 8 bytes into it, the extended one is recorded at 32. The interface must be complete,
// because its own list is copied here.
void AddInterface(ClassInfo& cls, const ClassInfo& iface, int32_t offset)
{
    cls.interfaces.push_back({&iface, offset});
    // Implementing an interface implements the ones it extends, at their places inside it (its
    // own list already holds all of them), so a search by the extended one finds the class.
    for (const InterfaceImpl& extended : iface.interfaces)
        if (!FindInterface(&cls, extended.iface))
            cls.interfaces.push_back({extended.iface, offset + extended.offset});
}

// Flattens a value field's references into the owner's list. For a field at 24 whose value holds a
// reference 8 bytes in, the value class lists 8 + 16 = 24, and the owner gets 24 + 24 - 16 = 32.
void AddEmbeddedReferences(ClassInfo& owner, const ClassInfo& valueClass, int32_t fieldOffset)
{
    // a value type's own offsets count from its box's start (+16); inside the owner they count
    // from the field
    for (int32_t offset : valueClass.refOffsets)
        owner.refOffsets.push_back(fieldOffset + offset - int32_t(sizeof(Object)));
}

void AddAttribute(std::vector<AttrEntry>& attrs, const ClassInfo& cls, Ref<Object> instance)
{
    // The list keeps a plain pointer taken from the Ref and nothing here releases it, so the
    // instance is made immortal first.
    MakeImmortal(instance.Get());
    attrs.push_back({&cls, instance.Detach()});
}

int32_t HashBytes(const void* data, size_t size)
{
    uint32_t hash = 2166136261u; // FNV-1a
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<const unsigned char*>(data)[i]) * 16777619u;
    // The hash wraps in 32 unsigned bits and is then read as signed. With a size of zero the loop
    // does not run and the result is the starting value, -2128831035.
    return int32_t(hash);
}

// Returns null for abstract classes and for those without rawConstruct, so callers have to check.
// This runs only the C++ construction; the reflected constructors are run by RunObjectConstructor.
Ref<Object> NewObject(const ClassInfo& cls)
{
    if (!cls.rawConstruct || (cls.typeFlags & kTypeAbstract))
        return nullptr;
    void* memory = AllocateObject(cls, size_t(cls.allocationSize));
    Object* object;
    try
    {
        object = cls.rawConstruct(memory);
    }
    catch (...)
    {
        // Memory whose construction threw was never committed as an object, so it is handed back
        // through AbandonObject before the exception goes on.
        AbandonObject(memory);
        throw;
    }
    // Commit comes only after construction has succeeded; from here on the memory is a complete
    // object.
    CommitObject(object);
    return Ref<Object>::Adopt(object);
}

// Runs the parameterless constructor of each class from the root down to the object's own,
// skipping classes that declare none, and stops at the first that raises. The exception is passed
// out instead of thrown, and a null object is reported as a null reference exception in the same
// way.
void RunObjectConstructorChecked(Object* object, Object** exception)
{
    Object* raised = nullptr;
    if (!object)
    {
        try
        {
            ThrowNullReference();
        }
        catch (...)
        {
            detail::CatchIntoOut(&raised);
        }
    }
    else
    {
        const ClassInfo& cls = *object->GetClass();
        // Constructors of a value type work on the value itself, so a box is stepped past its
        // header.
        Object* self = cls.isValueType ? static_cast<Object*>(UnboxValue(object)) : object;
        for (const ClassInfo* declaring : cls.ancestors)
        {
            // Without kFindDeclaredOnly, a class that declares no constructor would find its
            // base's, and that one would run a second time.
            const MethodInfo* constructor =
                FindMethod(declaring, kConstructorName, 0, kFindDeclaredOnly | kFindSkipStatic);
            // The comma discards what invoke returns and tests the exception slot instead.
            if (constructor && (constructor->invoke(constructor, self, nullptr, &raised), raised))
                break;
        }
    }
    // Written on success too, so the caller's variable becomes null when nothing was raised.
    if (exception)
        *exception = raised;
}

// The throwing form: it turns the exception reported by the checked form back into a C++ throw.
void RunObjectConstructor(Object* object)
{
    Object* raised = nullptr;
    RunObjectConstructorChecked(object, &raised);
    if (raised)
        ThrowException(Ref<Exception>(static_cast<Exception*>(raised)));
}

// --- Arrays -----------------------------------------------------------------------------

KV_REFLECT(ArrayBase, "System", "Array", kCoreImage)
{
    b.Flags(kTypeAbstract);
}

namespace {

// A value element is laid out as a box without its header, so the element class's reference
// offsets (which count from a box's start) apply from the element's address minus 16: value
// elements are traced and released as boxes and embedded fields are.
template <class F>
void ForEachElementBase(ArrayBase& array, F&& visit)
{
    const ClassInfo& element = array.ElementClass();
    // With 32-byte elements, element 1 starts at data + 32 and its base is data + 16. A reference
    // 8 bytes into the element has offset 24, which gives data + 40, the right place.
    char* base = static_cast<char*>(array.Data()) - sizeof(Object);
    for (uintptr_t i = 0, n = array.Length(); i < n; ++i, base += element.elementSize)
        visit(element, base);
}

// The unnamed argument is the offset registered with the tracer; it is 0 for arrays and not
// needed, since the elements are found through the array itself.
void TraceValueArray(Object* object, int32_t, Visitor& visitor)
{
    ForEachElementBase(*static_cast<ArrayBase*>(object),
                       [&](const ClassInfo& element, char* base) { TraceRefOffsets(element, base, visitor); });
}

void ClearValueArray(Object* object, int32_t)
{
    ForEachElementBase(*static_cast<ArrayBase*>(object), ClearRefOffsets);
}

// Arrays of plain values such as Int32 have no reference offsets, so they get no tracer and their
// destructor skips the element loop.
bool ElementsHoldValueRefs(const ClassInfo& element)
{
    return element.isValueType && !element.refOffsets.empty();
}

} // namespace

// Value elements are never constructed or destroyed as C++ values (arrays are zero-filled), so
// the array releases the references they hold.
ArrayBase::~ArrayBase()
{
    // For an array of references this condition is false; the slots were already released by
    // ~RefArray, which runs first.
    const ClassInfo* element = GetClass()->element;
    if (element && ElementsHoldValueRefs(*element))
        ClearValueArray(this, 0);
}

RefArray::~RefArray()
{
    Object** slots = Slots();
    // The slot is emptied before the release, because releasing the last reference can run other
    // code, which then finds null instead of an object being destroyed.
    for (uintptr_t i = 0, n = Length(); i < n; ++i)
        if (Object* element = std::exchange(slots[i], nullptr))
            Release(element);
}

namespace {

void TraceRefArray(Object* object, int32_t, Visitor& visitor)
{
    auto* array = static_cast<RefArray*>(object);
    Object** slots = array->Slots();
    for (uintptr_t i = 0, n = array->Length(); i < n; ++i)
        if (slots[i])
            visitor.Visit(slots[i]);
}

// Drops the references while the array itself stays alive: its length is unchanged and its
// elements read as null afterwards.
void ClearRefArray(Object* object, int32_t)
{
    auto* array = static_cast<RefArray*>(object);
    Object** slots = array->Slots();
    for (uintptr_t i = 0, n = array->Length(); i < n; ++i)
        StoreRef(&slots[i], nullptr);
}

} // namespace

// Gives the array class a fixed address before it is built. A shell has only its element and kind
// set, so code that needs the name, parent or tracers must call GetArrayClass.
const ClassInfo& GetArrayClassShell(const ClassInfo& element)
{
    if (const ClassInfo* existing = element.arrayClass.load(std::memory_order_acquire))
        return *existing;
    ClassBuildLock lock;
    // Looked up again because another thread may have made the shell while this one waited. The
    // lock already orders the accesses, so a relaxed load is enough.
    if (const ClassInfo* existing = element.arrayClass.load(std::memory_order_relaxed))
        return *existing;
    auto* array = new ClassInfo();
    array->element = &element;
    array->kind = TypeKind::SzArray;
    // Pairs with the acquire load at the top: a thread that sees the pointer also sees the element
    // and kind written before it.
    element.arrayClass.store(array, std::memory_order_release);
    return *array;
}

// Fills in the shell once. buildState is 0 before the build, 1 during it and 2 when the class is
// complete, and only 2 is accepted without taking the lock.
const ClassInfo& GetArrayClass(const ClassInfo& element)
{
    auto& array = const_cast<ClassInfo&>(GetArrayClassShell(element));
    if (array.buildState.load(std::memory_order_acquire) == 2)
        return array;
    ClassBuildLock lock;
    // State 2 here means another thread finished while this one waited. State 1 can only be this
    // same thread re-entering during the build, and it gets the partly filled class rather than
    // endless recursion.
    if (array.buildState.load(std::memory_order_relaxed) != 0)
        return array;
    array.buildState.store(1, std::memory_order_relaxed);
    array.ownedName = std::string(element.name) + "[]";
    // Points into ownedName, which therefore must not change afterwards. For Int32 the name is
    // "Int32[]".
    array.name = array.ownedName.c_str();
    array.ns = element.ns;
    array.image = element.image;
    array.parent = &ArrayBase::Class();
    array.typeFlags = kTypePublic | kTypeSealed | kTypeSerializable;
    // Covers only the part before the elements; NewArray adds length times elementSize for each
    // array.
    array.instanceSize = array.allocationSize = int32_t(ArrayBase::kElementsOffset);
    array.elementSize = element.isValueType ? element.elementSize : int32_t(sizeof(Object*));
    PrepareClass(array);
    if (!element.isValueType)
        array.tracers.push_back({&TraceRefArray, &ClearRefArray, 0});
    else if (ElementsHoldValueRefs(element))
        array.tracers.push_back({&TraceValueArray, &ClearValueArray, 0});
    // Has to follow the tracers, since hasRefs is computed from them.
    FinishClass(array);
    // Stored last, so a thread that reads 2 without the lock sees every field set above.
    array.buildState.store(2, std::memory_order_release);
    return array;
}

Ref<ArrayBase> NewArray(const ClassInfo& elementClass, uintptr_t length)
{
    const ClassInfo& arrayClass = GetArrayClass(elementClass);
    // An element class can supply its own function for making arrays; the general path below
    // serves the classes that have none.
    if (elementClass.newArray)
        return Ref<ArrayBase>::Adopt(elementClass.newArray(arrayClass, length));
    // Three elements of 32 bytes take kElementsOffset + 96 bytes.
    size_t size = ArrayBase::kElementsOffset + length * size_t(arrayClass.elementSize);
    // The C++ type picks the destructor: RefArray releases every slot as an object pointer, which
    // would be wrong for the raw bytes of value elements.
    if (elementClass.isValueType)
        return NewWithClass<ArrayBase>(arrayClass, size, length);
    return NewWithClass<RefArray>(arrayClass, size, length);
}

// --- Images -----------------------------------------------------------------------------

Image& GetOrCreateImage(const char* fileName)
{
    ImageTable& table = Images();
    // Held from the search to the insertion, so two threads asking for the same new name get one
    // image.
    std::lock_guard lock(table.mutex);
    for (auto& image : table.images)
        if (image->name == fileName)
            return *image;
    auto image = std::make_unique<Image>();
    image->name = fileName;
    std::string_view name(fileName);
    // "LifetimeTests.dll" gives the assembly name "LifetimeTests"; a name without that exact
    // ending is kept whole.
    image->assemblyName = std::string(name.ends_with(".dll") ? name.substr(0, name.size() - 4) : name);
    table.images.push_back(std::move(image));
    return *table.images.back();
}

// Matches the whole file name exactly, and returns null for an unknown one rather than creating
// it.
const Image* OpenImage(std::string_view fileName)
{
    ImageTable& table = Images();
    std::lock_guard lock(table.mutex);
    for (auto& image : table.images)
        if (image->name == fileName)
            return image.get();
    return nullptr;
}

const Image& GetCoreImage()
{
    return GetOrCreateImage(kCoreImage);
}

void AddClassToImage(const ClassInfo& cls)
{
    auto& image = const_cast<Image&>(*cls.image);
    std::lock_guard lock(Images().mutex);
    image.classes.push_back(&cls);
    // Inflated classes are listed but cannot be found by name. When two classes share a key,
    // emplace keeps the first.
    if (!cls.isInflated)
        image.byName.emplace(ImageKey(cls.ns, cls.name), &cls);
}

const ClassInfo* FindClass(const Image& image, std::string_view ns, std::string_view name)
{
    std::lock_guard lock(Images().mutex);
    auto it = image.byName.find(ImageKey(ns, name));
    return it == image.byName.end() ? nullptr : it->second;
}

// The core image wins over the others, which are then searched in the order they were made.
const ClassInfo* FindClassAnywhere(std::string_view ns, std::string_view name)
{
    if (const ClassInfo* cls = FindClass(GetCoreImage(), ns, name))
        return cls;
    // The pointers are copied out because FindClass takes the same mutex, which is not recursive;
    // calling it with the lock held would deadlock.
    std::vector<const Image*> images;
    {
        std::lock_guard lock(Images().mutex);
        for (auto& image : Images().images)
            images.push_back(image.get());
    }
    for (const Image* image : images)
        if (const ClassInfo* cls = FindClass(*image, ns, name))
            return cls;
    return nullptr;
}

// --- Queries ----------------------------------------------------------------------------

bool ClassHasParent(const ClassInfo* cls, const ClassInfo* candidate)
{
    // The empty check also protects the subtraction below: an array shell that is not built yet
    // has no ancestors, and its size minus one would wrap around.
    if (!cls || !candidate || candidate->ancestors.empty())
        return false;
    // One comparison instead of a climb: System.Enum has depth 2, so a class derives from it
    // exactly when entry 2 of its list is System.Enum. A class therefore counts as its own parent.
    size_t depth = candidate->ancestors.size() - 1;
    return cls->ancestors.size() > depth && cls->ancestors[depth] == candidate;
}

// One list is enough, since FinishClass copied in the parent's interfaces and AddInterface added
// the extended ones.
const InterfaceImpl* FindInterface(const ClassInfo* cls, const ClassInfo* iface)
{
    if (!cls)
        return nullptr;
    for (const InterfaceImpl& impl : cls->interfaces)
        if (impl.iface == iface)
            return &impl;
    return nullptr;
}

bool IsSubclassOf(const ClassInfo* cls, const ClassInfo* candidate)
{
    if (!cls || !candidate)
        return false;
    if (candidate->typeFlags & kTypeInterface)
        return cls == candidate || FindInterface(cls, candidate) != nullptr;
    return ClassHasParent(cls, candidate);
}

bool HasAttribute(const std::vector<AttrEntry>& attrs, const ClassInfo* attribute)
{
    // An attribute derived from the requested one matches as well.
    return std::any_of(attrs.begin(), attrs.end(),
                       [&](const AttrEntry& entry) { return IsSubclassOf(entry.cls, attribute); });
}

bool ClassHasAttribute(const ClassInfo* cls, const ClassInfo* attribute)
{
    return cls && HasAttribute(cls->attrs, attribute);
}

namespace {

// Searches from the class up to the root, so a derived method hides a base's. A parameterCount of
// -1 accepts any count, and open generic methods are never returned. throughBuiltClasses stays
// true only if every class visited was complete, which tells the caller whether the answer can be
// kept.
const MethodInfo* WalkForMethod(const ClassInfo* cls, std::string_view name, int32_t parameterCount, int32_t flags,
                                bool& throughBuiltClasses)
{
    throughBuiltClasses = true;
    for (; cls; cls = cls->parent)
    {
        throughBuiltClasses = throughBuiltClasses && cls->buildState.load(std::memory_order_acquire) == 2;
        for (const MethodInfo* method : cls->methods)
        {
            // Length and the name's outer words reject most candidates; the usual short names
            // are compared in place rather than through a call to memcmp.
            if (method->nameLength != name.size() || !detail::SameMethodName(method->name, name) ||
                (parameterCount != -1 && parameterCount != method->ParameterCount()) ||
                (method->flags & kMethodOpenGeneric))
                continue;
            if ((flags & kFindSkipInstance) && !method->IsStatic())
                continue;
            if ((flags & kFindSkipStatic) && method->IsStatic())
                continue;
            if ((flags & kFindSkipWithParameters) && method->ParameterCount() > 0)
                continue;
            return method;
        }
        if (flags & kFindDeclaredOnly)
            return nullptr;
    }
    return nullptr;
}

} // namespace

namespace detail {

// Looks the method up and remembers it in the given place for the next call with the same class,
// name, count and flags.
[[gnu::noinline]] const MethodInfo* WalkAndKeep(FoundMethod& place, const ClassInfo* cls, std::string_view name,
                                                int32_t parameterCount, int32_t flags)
{
    // Names longer than kShortMethodName are not copied into the place, so a match on the rest is
    // confirmed against the kept method's own name.
    if (name.size() > kShortMethodName && IsKeptFor(place, cls, name, parameterCount, flags) &&
        SameMethodName(place.method->name, name))
        return place.method;
    bool throughBuiltClasses = false;
    const MethodInfo* method = WalkForMethod(cls, name, parameterCount, flags, throughBuiltClasses);
    // A miss is not kept, nor a hit that passed a class still being built: its method list may
    // still grow and change the answer.
    if (method && throughBuiltClasses)
    {
        // The trailing braces zero the name buffer, so the bytes after a short name are zero
        // rather than left over from an earlier entry.
        place = {cls, method, parameterCount, flags, uint32_t(name.size()), {}};
        if (name.size() <= kShortMethodName)
            std::memcpy(place.name, name.data(), name.size());
    }
    return method;
}

} // namespace detail

const FieldInfo* FindField(const ClassInfo* cls, std::string_view name)
{
    // The most derived class comes first, so a field that reuses a base's name hides the base's.
    for (; cls; cls = cls->parent)
        for (const FieldInfo* field : cls->fields)
            if (name == field->name)
                return field;
    return nullptr;
}

namespace {

bool SameType(const TypeRef& a, const TypeRef& b)
{
    return a.cls == b.cls && a.kind == b.kind && a.byRef == b.byRef;
}

} // namespace

bool SameSignature(const MethodInfo& a, const MethodInfo& b)
{
    // The return type counts too. The four-iterator form of equal also yields false when the
    // parameter counts differ.
    return a.IsStatic() == b.IsStatic() && SameType(a.ret, b.ret) &&
           std::equal(a.params.begin(), a.params.end(), b.params.begin(), b.params.end(), SameType);
}

const MethodInfo* GetVirtualMethod(const ClassInfo* objectClass, const MethodInfo* method)
{
    if (!objectClass || !method)
        return nullptr;
    // An interface method is returned as it is when the class implements the interface, not
    // replaced by the implementing method.
    if (method->owner->typeFlags & kTypeInterface)
        return FindInterface(objectClass, method->owner) ? method : nullptr;
    if (!ClassHasParent(objectClass, method->owner))
        return nullptr;
    // the most derived declaration with the method's whole signature: an overload of the same
    // name and parameter count is another method
    for (const ClassInfo* cls = objectClass; cls != method->owner; cls = cls->parent)
        for (const MethodInfo* candidate : cls->methods)
            if (!(candidate->flags & kMethodOpenGeneric) && std::strcmp(candidate->name, method->name) == 0 &&
                SameSignature(*candidate, *method))
                return candidate;
    // No class below the owner redeclares it, so the declaration passed in is the one that
    // applies.
    return method;
}

const char* EnumMemberName(const ClassInfo& enumClass, int64_t value)
{
    // When several members share a value the first declared gives the name; a value without a
    // member of its own, such as a combination of flags, gives null.
    for (const FieldInfo* field : enumClass.fields)
        if ((field->flags & kFieldLiteral) && field->literal == value)
            return field->name;
    return nullptr;
}

std::string GetFullName(const ClassInfo& cls)
{
    // Nested classes take their namespace from the outermost one: Inner within Tests.Outer becomes
    // "Tests.Outer+Inner".
    if (cls.declaring)
        return GetFullName(*cls.declaring) + "+" + cls.name;
    if (!cls.ns || !*cls.ns)
        return cls.name;
    return std::string(cls.ns) + "." + cls.name;
}

// A method Find of Tests.Node taking an Int32 and an Int32 by reference reads "Tests.Node:Find
// (System.Int32, System.Int32&)". The return type is left out.
std::string DescribeMethod(const MethodInfo& method)
{
    std::string text = method.owner ? GetFullName(*method.owner) : std::string("<unknown>");
    text += ":";
    text += method.name;
    text += " (";
    for (size_t i = 0; i < method.params.size(); ++i)
    {
        if (i)
            text += ", ";
        const TypeRef& param = method.params[i];
        text += param.cls ? GetFullName(*param.cls) : std::string("?");
        if (param.byRef)
            text += "&";
    }
    text += ")";
    return text;
}

} // namespace sr
