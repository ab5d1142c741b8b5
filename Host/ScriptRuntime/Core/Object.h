#pragma once
// The managed object model: the 16-byte object header, the hidden allocation prefix with the
// reference count, the counted reference Ref<T>, static roots, the counted store, allocation
// through New<T>, and the per-thread deferred-release pool.
#include <array>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "Host/ScriptRuntime/Core/Types.h"

namespace sr {

// Hidden prefix in front of every object (not part of the script layout). The links chain the
// object into its heap shard's list of live objects (and, once dead, into the release worklist).
struct alignas(16) ObjectPrefix
{
    ObjectPrefix* next;
    ObjectPrefix* prev;
    std::atomic<int32_t> count;
    std::atomic<uint16_t> flags;
    uint8_t shard;
    uint8_t reserved;
    int32_t scratch; // cycle collector: count minus internal references
    uint32_t epoch;  // liveness walk: last walk that reached the object
};
static_assert(sizeof(ObjectPrefix) == 32);

enum ObjectFlags : uint16_t
{
    kObjectTracked = 0x1,     // the class holds references (the collector looks at it)
    kObjectFinalizable = 0x2, // the class overrides Finalize
    kObjectHasWeak = 0x4,     // a weak handle may name the object
    kObjectImmortal = 0x8,    // interned literals, type and attribute objects
    kObjectFinalized = 0x10,  // Finalize has run
    kObjectInCollection = 0x20,
    kObjectReachable = 0x40,
    kObjectCachedBlock = 0x80, // a small box in a per-thread block cache, not in the shard lists
    kObjectSlabBlock = 0x100,  // a slot of one of the heap's pages of small objects
};

// Count given to immortal objects: no sequence of retains and releases brings it to zero.
constexpr int32_t kImmortalCount = 1 << 30;

template <class T>
class ClassBuilder;

class Object
{
public:
    using Self = Object;
    using Super = void;

    virtual ~Object() = default; // releases member references only
    virtual void Finalize() {}   // script finaliser, run on the main thread
    virtual bool Equals(Object* other) { return other == this; }
    virtual int32_t GetHashCode();
    virtual String* ToString(); // a new pooled string: the class's full name by default

    const ClassInfo* GetClass() const noexcept { return m_Class; }
    static const ClassInfo& Class();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

protected:
    Object() noexcept; // class taken from the allocation in progress

private:
    template <class T>
    friend class ClassBuilder;
    static void Reflect(ClassBuilder<Object>& builder);

    const ClassInfo* m_Class;
};
static_assert(sizeof(Object) == 16);

inline ObjectPrefix* PrefixOf(const Object* object) noexcept
{
    return reinterpret_cast<ObjectPrefix*>(const_cast<Object*>(object)) - 1;
}

[[noreturn]] void ThrowNullReference();
void ReleaseLastReference(Object* object) noexcept;

inline void Retain(Object* object) noexcept
{
    PrefixOf(object)->count.fetch_add(1, std::memory_order_relaxed);
}

inline void Release(Object* object) noexcept
{
    if (PrefixOf(object)->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ReleaseLastReference(object);
}

inline int32_t GetReferenceCount(const Object* object) noexcept
{
    return PrefixOf(object)->count.load(std::memory_order_relaxed);
}
// The class library's GC.SuppressFinalize: the object's finaliser will not run.
void SuppressFinalize(Object* object) noexcept;
void MakeImmortal(Object* object) noexcept;

namespace detail {
// Records which offsets of an object under its first construction hold a Ref (coverage check).
struct CoverageRecorder;
extern constinit thread_local CoverageRecorder* tl_Coverage;
// The slot goes as an address only: it is often a member still under construction, never read.
void NoteRefMember(CoverageRecorder* recorder, std::uintptr_t slot) noexcept;
inline void NoteRef(const void* slot) noexcept
{
    if (CoverageRecorder* recorder = tl_Coverage) [[unlikely]]
        NoteRefMember(recorder, reinterpret_cast<std::uintptr_t>(slot));
}
} // namespace detail

// Customisation of the null test and equality: a class may define `bool IsScriptNull() const`
// (an engine object handle is null once its engine object is gone) and a static
// `ScriptEquals(const T*, const T*)`.
template <class T>
bool IsScriptNull(const T* object)
{
    if constexpr (requires(const T* p) { p->IsScriptNull(); })
        return object == nullptr || object->IsScriptNull();
    else
        return object == nullptr;
}

template <class T, class U>
bool ScriptObjectsEqual(const T* a, const U* b)
{
    if constexpr (requires { T::ScriptEquals(a, a); })
        return T::ScriptEquals(a, b);
    else if constexpr (requires { U::ScriptEquals(b, b); })
        return U::ScriptEquals(a, b);
    else
        return static_cast<const void*>(a) == static_cast<const void*>(b);
}

// An intrusive atomic strong reference. Copies retain, destruction releases; dereferencing
// null raises NullReferenceException. The null test follows the class's IsScriptNull rule;
// Get() and ReferenceEquals give the raw pointer test.
template <class T>
class Ref
{
public:
    using element_type = T;

    Ref() noexcept { detail::NoteRef(this); }
    Ref(std::nullptr_t) noexcept { detail::NoteRef(this); }
    Ref(T* object) noexcept : m_Ptr(object)
    {
        detail::NoteRef(this);
        if (m_Ptr)
            Retain(Base());
    }
    Ref(const Ref& other) noexcept : Ref(other.m_Ptr) {}
    Ref(Ref&& other) noexcept : m_Ptr(std::exchange(other.m_Ptr, nullptr)) { detail::NoteRef(this); }
    template <class U>
        requires std::convertible_to<U*, T*>
    Ref(const Ref<U>& other) noexcept : Ref(other.Get())
    {
    }
    template <class U>
        requires std::convertible_to<U*, T*>
    Ref(Ref<U>&& other) noexcept : m_Ptr(other.Detach())
    {
        detail::NoteRef(this);
    }
    ~Ref()
    {
        if (m_Ptr)
            Release(Base());
    }

    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_Ptr, other.m_Ptr);
        return *this;
    }

    // Takes over a reference the caller already owns (no retain).
    static Ref Adopt(T* object) noexcept
    {
        Ref ref;
        ref.m_Ptr = object;
        return ref;
    }
    // Gives up ownership without releasing.
    T* Detach() noexcept { return std::exchange(m_Ptr, nullptr); }

    T* Get() const noexcept { return m_Ptr; }
    T* operator->() const
    {
        if (!m_Ptr) [[unlikely]]
            ThrowNullReference();
        return m_Ptr;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return !IsScriptNull(m_Ptr); }

    friend bool operator==(const Ref& a, std::nullptr_t) { return IsScriptNull(a.m_Ptr); }
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b)
    {
        return ScriptObjectsEqual(a.Get(), b.Get());
    }

private:
    Object* Base() const noexcept { return static_cast<Object*>(m_Ptr); }
    T* m_Ptr = nullptr;
};

template <class T, class U>
bool ReferenceEquals(const Ref<T>& a, const Ref<U>& b)
{
    return static_cast<const void*>(a.Get()) == static_cast<const void*>(b.Get());
}

// A static root: a Ref that registers itself for the liveness walk. Never release one from a
// destructor of another static; it is a root for the life of the process.
template <class T>
class StaticRef : public Ref<T>
{
public:
    StaticRef() { RegisterStaticRoot(this); }
    explicit StaticRef(T* object) : Ref<T>(object) { RegisterStaticRoot(this); }
    ~StaticRef() { UnregisterStaticRoot(this); }
    StaticRef& operator=(Ref<T> other)
    {
        Ref<T>::operator=(std::move(other));
        return *this;
    }
    StaticRef(const StaticRef&) = delete;
    StaticRef& operator=(const StaticRef&) = delete;
};
void RegisterStaticRoot(void* slot);
void UnregisterStaticRoot(void* slot);

// The one counted store into script memory: retains the new value, releases the old one.
void StoreRef(void* slot, Object* value) noexcept;

// Deferred release: the calling thread's pool takes over one reference the caller owns and drops
// it when the pool drains. Returns the object, so that a raw pointer can be handed to engine code
// for the current phase.
Object* Autorelease(Object* object);
// Same, for an object the caller does not own a reference to (the pool retains it).
Object* AutoreleaseRetained(Object* object);
template <class T>
T* Autorelease(Ref<T> object)
{
    T* raw = object.Detach();
    if (raw)
        Autorelease(static_cast<Object*>(raw)); // the pool now owns the reference Detach gave up
    return raw;
}
// Releases everything the calling thread's pool holds.
void DrainPool();

namespace detail {
// A plain thread-local (no initialisation guard on the hot path), grown on demand.
struct ThreadPool
{
    Object** entries;
    size_t size;
    size_t capacity;
};
extern constinit thread_local ThreadPool tl_Pool;
void ReleasePoolDownTo(size_t mark) noexcept;
} // namespace detail

// Entries added to the pool while a scope is open are released when it closes.
class PoolScope
{
public:
    PoolScope() noexcept : m_Mark(detail::tl_Pool.size) {}
    ~PoolScope()
    {
        if (detail::tl_Pool.size > m_Mark)
            detail::ReleasePoolDownTo(m_Mark);
    }
    PoolScope(const PoolScope&) = delete;
    PoolScope& operator=(const PoolScope&) = delete;

private:
    size_t m_Mark;
};

// Allocation. AllocateObject reserves zeroed memory for an object of the class with one
// reference owned by the caller and makes the class current for the Object() constructor;
// CommitObject publishes the constructed object; AbandonObject frees memory whose constructor
// threw.
void* AllocateObject(const ClassInfo& cls, size_t size);
void CommitObject(Object* object) noexcept;
void AbandonObject(void* memory) noexcept;

// Constructs a T (with the class's metadata as runtime class) and returns the first reference.
template <class T, class... A>
Ref<T> NewWithClass(const ClassInfo& cls, size_t size, A&&... args)
{
    void* memory = AllocateObject(cls, size);
    T* object;
    try
    {
        object = ::new (memory) T(std::forward<A>(args)...);
    }
    catch (...)
    {
        AbandonObject(memory);
        throw;
    }
    CommitObject(object);
    return Ref<T>::Adopt(object);
}

template <class T, class... A>
Ref<T> New(A&&... args)
{
    static_assert(std::derived_from<T, Object>, "only script objects are made with New");
    return NewWithClass<T>(T::Class(), sizeof(T), std::forward<A>(args)...);
}

} // namespace sr

// References never sit in a standard container with the standard allocator: such a container
// inside a script object would hide them from the tracer and the coverage check. Use sr::Vector,
// sr::Deque, sr::Map or sr::UnorderedMap (RefContainers.h), and register the member with
// `b.Trace`. The refusal reaches through pairs, tuples, optionals, arrays, nested containers and
// the fields of plain structs (aggregates). A struct that holds a Ref is a script value type
// (KV_VALUE_TYPE), which the tracer looks into, or declares its references with a `TraceMember`
// found beside it, which the tracer calls.
// (An "incomplete type std::allocator<...>" error points here.)
namespace sr::detail {
template <class T>
struct HoldsRefs;

// The fields of an aggregate are found by brace initialisation: a stand-in converts to any field
// type, and an aggregate takes as many stand-ins as it has fields (an array field takes one per
// element). A field the stand-in cannot initialise (a reference, a type constructible from
// anything) ends the count there, and the fields after it go unchecked; so does a struct of more
// than kMaxFieldSlots slots.
struct AnyField
{
    template <class U>
    operator U() const;
};
// Converts only to types that hold no references.
struct RefFreeField
{
    template <class U>
        requires(!HoldsRefs<std::remove_cv_t<U>>::value)
    operator U() const;
};
template <class F, size_t>
using Repeat = F;
template <class T, class... F>
concept BracedFrom = requires { T{std::declval<F>()...}; };

template <class T, size_t... I>
constexpr bool TakesFields(std::index_sequence<I...>)
{
    return BracedFrom<T, Repeat<AnyField, I>...>;
}
// Beyond this many slots (a wire record of byte arrays) a struct goes unchecked.
constexpr size_t kMaxFieldSlots = 64;
template <class T, size_t N = 0>
constexpr size_t FieldSlots()
{
    if constexpr (N <= kMaxFieldSlots && TakesFields<T>(std::make_index_sequence<N + 1>{}))
        return FieldSlots<T, N + 1>();
    else
        return N;
}
template <class T, size_t Slot, size_t... I>
constexpr bool TakesRefFreeAt(std::index_sequence<I...>)
{
    return BracedFrom<T, std::conditional_t<I == Slot, RefFreeField, AnyField>...>;
}
// The slot's field takes a reference-free stand-in as it is. A field that holds references but is
// an aggregate itself would take the stand-in into its first field instead (brace elision); it
// then has room for one initialiser more than the count, which a field taken whole has not.
template <class T, size_t N, size_t Slot>
constexpr bool SlotIsRefFree()
{
    return TakesRefFreeAt<T, Slot>(std::make_index_sequence<N>{}) &&
           !TakesRefFreeAt<T, Slot>(std::make_index_sequence<N + 1>{});
}
template <class T, size_t N, size_t... S>
constexpr bool SlotsAreRefFree(std::index_sequence<S...>)
{
    return (SlotIsRefFree<T, N, S>() && ...);
}
// A type still incomplete here (a struct holding a container of itself) counts as free.
template <class T>
constexpr bool FieldsHoldRefs()
{
    if constexpr (!std::is_class_v<T> || !requires { sizeof(T); })
        return false;
    else if constexpr (!std::is_aggregate_v<T> || std::is_empty_v<T>)
        return false;
    else
    {
        constexpr size_t slots = FieldSlots<T>();
        if constexpr (slots > kMaxFieldSlots)
            return false;
        else
            return !SlotsAreRefFree<T, slots>(std::make_index_sequence<slots>{});
    }
}

template <class T>
struct FieldsHoldRefsTrait : std::bool_constant<FieldsHoldRefs<T>()>
{
};

template <class T>
struct HoldsRefs : FieldsHoldRefsTrait<T>
{
};
template <class T>
struct HoldsRefs<const T> : HoldsRefs<T>
{
};
template <class T, size_t N>
struct HoldsRefs<T[N]> : HoldsRefs<T>
{
};
template <class T, size_t N>
struct HoldsRefs<std::array<T, N>> : HoldsRefs<T>
{
};
template <class T>
struct HoldsRefs<Ref<T>> : std::true_type
{
};
template <template <class...> class C, class... A>
struct HoldsRefs<C<A...>> : std::disjunction<HoldsRefs<A>..., FieldsHoldRefsTrait<C<A...>>>
{
};
} // namespace sr::detail

namespace std {
template <class T>
    requires sr::detail::HoldsRefs<T>::value
class allocator<T>;
} // namespace std
