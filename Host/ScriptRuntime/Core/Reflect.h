#pragma once
// The reflection half of class registration: the builder behind KV_REFLECT/KV_F/KV_M, the type
// traits that turn C++ types into type references, boxing, and the generated uniform invoker.
//
//   KV_REFLECT(TipBubble, "Game.Hall", "TipBubble", kGameImage) {
//       KV_F(showSeconds); KV_F(group).Private().Attr<SerializeField>();
//       KV_M(Awake); b.Method<static_cast<void (TipBubble::*)(int)>(&TipBubble::Set)>("Set");
//   }
#include <array>
#include <cstring>
#include <functional>
#include <concepts>
#include <deque>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Host/ScriptRuntime/Core/Array.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/ScriptRuntime/Core/Metadata.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"

namespace sr {

// System.Attribute: base of every custom attribute class.
class Attribute : public Object
{
    KV_CLASS(Attribute, Object)
};

// --- Kinds of C++ types ---------------------------------------------------------------------

template <class T>
struct PrimitiveKind;
#define KV_PRIMITIVE_KIND(Type_, Kind_)                                                                           \
    template <>                                                                                                   \
    struct PrimitiveKind<Type_>                                                                                   \
    {                                                                                                             \
        static constexpr TypeKind value = TypeKind::Kind_;                                                        \
    };
KV_PRIMITIVE_KIND(bool, Boolean)
KV_PRIMITIVE_KIND(char16_t, Char)
KV_PRIMITIVE_KIND(int8_t, I1)
KV_PRIMITIVE_KIND(uint8_t, U1)
KV_PRIMITIVE_KIND(int16_t, I2)
KV_PRIMITIVE_KIND(uint16_t, U2)
KV_PRIMITIVE_KIND(int32_t, I4)
KV_PRIMITIVE_KIND(uint32_t, U4)
KV_PRIMITIVE_KIND(int64_t, I8)
KV_PRIMITIVE_KIND(uint64_t, U8)
KV_PRIMITIVE_KIND(float, R4)
KV_PRIMITIVE_KIND(double, R8)
KV_PRIMITIVE_KIND(IntPtr, IntPtr)
KV_PRIMITIVE_KIND(void*, IntPtr)
#undef KV_PRIMITIVE_KIND

template <class T>
concept Primitive = requires { PrimitiveKind<T>::value; };
template <class T>
concept ManagedClass = std::derived_from<T, Object>;
// (the markers are inherited, so a class implementing an interface must not count as one)
template <class T>
concept ScriptValueStruct =
    std::is_class_v<T> && !std::derived_from<T, Object> && requires { requires T::kIsScriptValueType; };
template <class T>
concept ScriptInterface =
    std::is_class_v<T> && !std::derived_from<T, Object> && requires { requires T::kIsScriptInterface; };
template <class T>
concept ScriptEnum = std::is_enum_v<T> && requires(T* e) { KvEnumClass(e); };
// Types that map themselves (the coroutine enumerator): static ScriptTypeRef(), a Ref<Object>
// member `object` and construction from Ref<Object>.
template <class T>
concept SelfDescribing = requires { { T::ScriptTypeRef() } -> std::same_as<TypeRef>; };
template <class T>
concept ScriptValue = Primitive<T> || ScriptValueStruct<T> || ScriptEnum<T>;

const ClassInfo& GetPrimitiveClass(TypeKind kind);
const ClassInfo& GetVoidClass();
const ClassInfo& GetValueTypeClass();
const ClassInfo& GetEnumClass();

template <class T>
const ClassInfo& ClassOf()
{
    if constexpr (ManagedClass<T> || ScriptValueStruct<T> || ScriptInterface<T>)
        return T::Class();
    else if constexpr (ScriptEnum<T>)
        return KvEnumClass(static_cast<T*>(nullptr));
    else if constexpr (Primitive<T>)
        return GetPrimitiveClass(PrimitiveKind<T>::value);
    else
        static_assert(sizeof(T) == 0, "type is not registered with the script runtime");
}

template <class T>
TypeKind KindOfClass()
{
    if constexpr (std::is_same_v<T, String>)
        return TypeKind::String;
    else if constexpr (std::is_same_v<T, Object>)
        return TypeKind::Object;
    else if constexpr (std::derived_from<T, ArrayBase>)
        return TypeKind::SzArray;
    else
        return TypeKind::Class;
}

template <class T>
ClassInfo& ClassSlot();
template <class T>
class Array;

// Runs `build` once the outermost class build of this thread is complete (at once outside any).
void DeferBuild(void (*build)());

// The metadata record of a class for a type reference, without building it now: classes refer
// to each other (and to themselves) freely, and each is built after the class that names it.
template <class C>
const ClassInfo* ClassRefOf()
{
    if constexpr (std::derived_from<C, ArrayBase> && !std::is_same_v<C, ArrayBase> && !std::is_same_v<C, RefArray>)
    {
        DeferBuild([] { C::Class(); });
        return &GetArrayClassShell(*ClassRefOf<typename C::ElementClassType>());
    }
    else if constexpr (ManagedClass<C> || ScriptValueStruct<C> || ScriptInterface<C>)
    {
        ClassInfo& slot = ClassSlot<C>();
        if (slot.buildState.load(std::memory_order_acquire) != 2)
            DeferBuild([] { C::Class(); });
        return &slot;
    }
    else
        return &ClassOf<C>();
}

// The type reference of a field, parameter or result type.
template <class T>
TypeRef TypeRefOf()
{
    using U = std::remove_cvref_t<T>;
    constexpr bool byRef = std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>;
    if constexpr (std::is_void_v<U>)
        return {&GetVoidClass(), TypeKind::Void, false};
    else if constexpr (SelfDescribing<U>)
        return U::ScriptTypeRef();
    else if constexpr (IsRefType<U>::value)
    {
        using C = typename IsRefType<U>::ElementClass;
        return {ClassRefOf<C>(), KindOfClass<C>(), byRef};
    }
    else if constexpr (std::is_pointer_v<U> && !Primitive<U>)
    {
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (ManagedClass<P>)
            return {ClassRefOf<P>(), KindOfClass<P>(), false}; // a borrowed object argument
        else if constexpr (std::is_pointer_v<P>)
        {
            using C = std::remove_pointer_t<P>; // Object** slot: a by-reference reference
            return {ClassRefOf<C>(), KindOfClass<C>(), true};
        }
        else
        {
            TypeRef ref = TypeRefOf<P>();
            ref.byRef = true;
            return ref;
        }
    }
    else if constexpr (Primitive<U>)
        return {&ClassOf<U>(), PrimitiveKind<U>::value, byRef};
    else if constexpr (ScriptValueStruct<U> || ScriptEnum<U>)
        return {ClassRefOf<U>(), TypeKind::ValueType, byRef};
    else
        static_assert(sizeof(U) == 0, "type has no script form");
}

// --- Boxing -----------------------------------------------------------------------------------

int32_t HashBytes(const void* data, size_t size);

// A boxed value. Boxes compare by class and value (boxed enumerations are event keys), and
// hash by value.
template <class T>
class Box : public Object
{
public:
    explicit Box(const T& v) : value(v) {}
    Box() = default;
    T value{};

    bool Equals(Object* other) override
    {
        if (!other || other->GetClass() != GetClass())
            return false;
        const T& theirs = static_cast<Box*>(other)->value;
        if constexpr (requires { value == theirs; })
            return value == theirs;
        else
            return std::memcmp(&value, &theirs, sizeof(T)) == 0;
    }
    int32_t GetHashCode() override
    {
        if constexpr (std::is_enum_v<T>)
            return int32_t(std::hash<std::underlying_type_t<T>>()(std::underlying_type_t<T>(value)));
        else if constexpr (requires { std::hash<T>()(value); })
            return int32_t(std::hash<T>()(value));
        else if constexpr (requires { value == value; })
            return int32_t(sizeof(T)); // equal values must hash alike; the bytes may differ (padding)
        else
            return HashBytes(&value, sizeof(T));
    }
};

template <class T>
Ref<Box<T>> BoxValue(const T& value)
{
    static_assert(sizeof(Box<T>) >= 16 + sizeof(T));
    return NewWithClass<Box<T>>(ClassOf<T>(), sizeof(Box<T>), value);
}

// The data of a box (right after the header).
inline void* UnboxValue(Object* box)
{
    return reinterpret_cast<char*>(box) + sizeof(Object);
}

// Reads a box of T: InvalidCastException when the box holds another class (null gives T{}).
template <class T>
T Unbox(Object* box)
{
    if (!box)
        ThrowNullReference();
    if (box->GetClass() != &ClassOf<T>())
        Throw<InvalidCastException>("Specified cast is not valid.");
    return *static_cast<T*>(UnboxValue(box));
}

// Checked downcast: null stays null; a wrong class raises InvalidCastException.
template <class T, class U>
Ref<T> Cast(const Ref<U>& object)
{
    if (!object.Get())
        return nullptr;
    if (!IsSubclassOf(object.Get()->GetClass(), &T::Class()))
        Throw<InvalidCastException>("Specified cast is not valid.");
    return Ref<T>(static_cast<T*>(static_cast<Object*>(object.Get())));
}

// Unchecked test-and-cast: null when the object is not a T.
template <class T, class U>
T* As(U* object)
{
    if (!object || !IsSubclassOf(static_cast<Object*>(object)->GetClass(), &T::Class()))
        return nullptr;
    return static_cast<T*>(static_cast<Object*>(object));
}

// --- Tracing of C++ members -------------------------------------------------------------------
// What a traced member holds is traced to the bottom: references, script value types (at the
// offsets their registration recorded), pairs and containers of them. An element the tracer cannot
// look into must be trivially copyable, which a type holding a Ref never is; anything else fails
// to compile here, so no reference hides in a traced member.

void TraceRefOffsets(const ClassInfo& cls, char* base, Visitor& visitor);

template <class T>
void TraceMember(Ref<T>& ref, Visitor& visitor);
template <class C>
    requires requires(C& c) { c.begin(); c.clear(); }
void TraceMember(C& container, Visitor& visitor);
template <class A, class B>
void TraceMember(std::pair<A, B>& pair, Visitor& visitor);
template <class V>
    requires ScriptValueStruct<V>
void TraceMember(V& value, Visitor& visitor);

// One value inside a traced member (a map's key is const; tracing only reads it).
template <class T>
void TraceValue(T& value, Visitor& visitor)
{
    using Plain = std::remove_const_t<T>;
    Plain& plain = const_cast<Plain&>(value);
    if constexpr (requires { TraceMember(plain, visitor); })
        TraceMember(plain, visitor);
    else
        static_assert(std::is_trivially_copyable_v<Plain>,
                      "a traced member holds a type the tracer cannot look into: hold references as Ref, in "
                      "script value types, pairs or the runtime's containers, or give the type a TraceMember");
}

template <class T>
void TraceMember(Ref<T>& ref, Visitor& visitor)
{
    if (ref.Get())
        visitor.Visit(ref.Get());
}
template <class T>
void ClearMember(Ref<T>& ref)
{
    ref = nullptr;
}
template <class C>
    requires requires(C& c) { c.begin(); c.clear(); }
void TraceMember(C& container, Visitor& visitor)
{
    using Element = std::remove_cvref_t<decltype(*container.begin())>;
    if constexpr (ScriptValueStruct<Element>)
    {
        if (!Element::Class().hasRefs)
            return;
    }
    else if constexpr (std::is_trivially_copyable_v<Element>)
        return; // plain values hold no references
    for (auto& element : container)
        TraceValue(element, visitor);
}
template <class C>
    requires requires(C& c) { c.begin(); c.clear(); }
void ClearMember(C& container)
{
    C taken;
    std::swap(taken, container); // releases after the container is already empty
}
template <class A, class B>
void TraceMember(std::pair<A, B>& pair, Visitor& visitor)
{
    TraceValue(pair.first, visitor);
    TraceValue(pair.second, visitor);
}
template <class V>
    requires ScriptValueStruct<V>
void TraceMember(V& value, Visitor& visitor)
{
    // the recorded offsets count from a boxed value's start, the header before the data
    TraceRefOffsets(V::Class(), const_cast<char*>(reinterpret_cast<const char*>(&value)) - sizeof(Object), visitor);
}

// --- Functions and the invoker ------------------------------------------------------------

template <class F>
struct FunctionTraits;
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...)>
{
    using Class = C;
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr bool isStatic = false;
    static constexpr size_t arity = sizeof...(A);
};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (C::*)(A...)>
{
};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : FunctionTraits<R (C::*)(A...)>
{
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...)>
{
    using Class = void;
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr bool isStatic = true;
    static constexpr size_t arity = sizeof...(A);
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)>
{
};

namespace detail {

// Turns one argument pointer into the C++ argument of parameter type P.
template <class P>
struct ArgHolder
{
    using V = std::remove_cvref_t<P>;
    explicit ArgHolder(void* arg) : value(Make(arg)) {}
    static V Make(void* arg)
    {
        if constexpr (IsRefType<V>::value)
            return V(static_cast<typename IsRefType<V>::ElementClass*>(static_cast<Object*>(arg)));
        else if constexpr (SelfDescribing<V>)
            return V(Ref<Object>(static_cast<Object*>(arg)));
        else if constexpr (std::is_pointer_v<V> && ManagedClass<std::remove_pointer_t<V>>)
            return static_cast<V>(static_cast<Object*>(arg));
        else if constexpr (std::is_pointer_v<V>)
            return static_cast<V>(arg);
        else
            return arg ? *static_cast<V*>(arg) : V{}; // null argument pointers read as zero
    }
    V& Get() { return value; }
    void Finish() {}
    V value;
};

// A non-const lvalue reference: the argument is the address of the caller's variable, or for
// references (out string) a raw Object** slot that receives the result through the pool.
template <class V>
struct ArgHolder<V&>
{
    explicit ArgHolder(void* arg) : slot(arg)
    {
        if constexpr (IsRefType<V>::value)
        {
            if (slot)
                value = V(static_cast<typename IsRefType<V>::ElementClass*>(*static_cast<Object**>(slot)));
        }
        else if (slot)
            value = *static_cast<V*>(slot);
    }
    V& Get() { return value; }
    void Finish()
    {
        if (!slot)
            return;
        if constexpr (IsRefType<V>::value)
            *static_cast<Object**>(slot) = value.Get() ? AutoreleaseRetained(value.Get()) : nullptr;
        else
            *static_cast<V*>(slot) = value;
    }
    void* slot;
    V value{};
};
template <class V>
struct ArgHolder<const V&> : ArgHolder<V>
{
    using ArgHolder<V>::ArgHolder;
};

// The target of an instance call, checked against the method's class. (The invoker's frame
// keeps it alive for the call.)
template <class C>
struct SelfHolder
{
    explicit SelfHolder(Object* self)
    {
        if constexpr (ScriptValueStruct<C>)
            target = reinterpret_cast<C*>(self); // value types receive the boxed data's address
        else
        {
            if (!self)
                Throw<NullReferenceException>();
            if constexpr (ScriptInterface<C>)
                target = dynamic_cast<C*>(self);
            else
            {
                static const ClassInfo* const cls = &C::Class();
                const ClassInfo* actual = self->GetClass();
                if (actual == cls || IsSubclassOf(actual, cls) || actual->codeClass == cls)
                    target = static_cast<C*>(self);
            }
            if (!target)
                Throw<InvalidCastException>("Object does not match target type.");
        }
    }
    C* target = nullptr;
};

// The object an invocation's frame keeps alive: the target of a call on a script object.
template <auto F>
Object* FrameTarget(Object* self)
{
    using Traits = FunctionTraits<decltype(F)>;
    if constexpr (Traits::isStatic)
        return nullptr;
    else if constexpr (ScriptValueStruct<typename Traits::Class>)
        return nullptr; // self is the address of boxed data, not an object
    else
        return self;
}

template <class R>
Object* WrapResult(R&& result)
{
    using V = std::remove_cvref_t<R>;
    if constexpr (IsRefType<V>::value)
    {
        Ref<Object> object = std::move(result);
        return object.Get() ? Autorelease(std::move(object)) : nullptr;
    }
    else if constexpr (SelfDescribing<V>)
        return result.object.Get() ? Autorelease(std::move(result.object)) : nullptr;
    else if constexpr (std::is_pointer_v<V> && ManagedClass<std::remove_pointer_t<V>>)
        return result ? AutoreleaseRetained(result) : nullptr;
    else
        return Autorelease(BoxValue<V>(result));
}

// Whether a result of type R is stored as a value (no box): primitives, enumerations, structures.
template <class R>
constexpr bool kIsValueResult = [] {
    using V = std::remove_cvref_t<R>;
    if constexpr (std::is_void_v<V>)
        return true;
    else
        return !IsRefType<V>::value && !SelfDescribing<V> && !(std::is_pointer_v<V> && ManagedClass<std::remove_pointer_t<V>>);
}();

// Calls F with the unpacked arguments and hands its result (if any) to `deliver`.
template <auto F, class Deliver, size_t... I>
void InvokeUnpacked(Object* self, void* const* args, Deliver&& deliver, std::index_sequence<I...>)
{
    using Traits = FunctionTraits<decltype(F)>;
    using Args = typename Traits::Args;
    std::tuple<ArgHolder<std::tuple_element_t<I, Args>>...> holders{
        ArgHolder<std::tuple_element_t<I, Args>>(args ? args[I] : nullptr)...};
    auto call = [&]() -> decltype(auto) {
        if constexpr (Traits::isStatic)
            return F(std::get<I>(holders).Get()...);
        else
        {
            SelfHolder<typename Traits::Class> target(self);
            return (target.target->*F)(std::get<I>(holders).Get()...);
        }
    };
    if constexpr (std::is_void_v<typename Traits::Result>)
    {
        call();
        (std::get<I>(holders).Finish(), ...);
    }
    else
    {
        auto&& result = call();
        (std::get<I>(holders).Finish(), ...);
        deliver(std::forward<decltype(result)>(result));
    }
}

// Converts the exception in flight into the exception out (pooled).
Object* CatchIntoOut(Object** exception) noexcept;

} // namespace detail

namespace detail {

// The call inside its frame, with a script exception caught into the exception out.
template <auto F, class Deliver>
void InvokeGuarded(const MethodInfo* method, Object* self, void* const* args, Object** exception, Deliver&& deliver)
{
    if (exception)
        *exception = nullptr;
    try
    {
        FrameScope frame(method, FrameTarget<F>(self));
        InvokeUnpacked<F>(self, args, deliver, std::make_index_sequence<FunctionTraits<decltype(F)>::arity>{});
    }
    catch (...)
    {
        CatchIntoOut(exception);
    }
}

} // namespace detail

// The uniform entry point generated for one function or member function.
template <auto F>
Object* MemberInvoker(const MethodInfo* method, Object* self, void* const* args, Object** exception)
{
    Object* boxed = nullptr;
    detail::InvokeGuarded<F>(method, self, args, exception,
                             [&](auto&& result) { boxed = detail::WrapResult(std::forward<decltype(result)>(result)); });
    return boxed;
}

// The entry point that stores a value result at `result` instead of boxing it.
template <auto F>
void MemberValueInvoker(const MethodInfo* method, Object* self, void* const* args, void* result, Object** exception)
{
    detail::InvokeGuarded<F>(method, self, args, exception, [result](auto&& value) {
        using V = std::remove_cvref_t<decltype(value)>;
        ::new (result) V(std::forward<decltype(value)>(value));
    });
}

// One method record per function: the same record whatever registers or binds it.
template <auto F>
MethodInfo& MethodRecord()
{
    using Traits = FunctionTraits<decltype(F)>;
    static MethodInfo* const record = [] {
        auto* info = new MethodInfo();
        static std::array<TypeRef, Traits::arity> params = []<size_t... I>(std::index_sequence<I...>) {
            return std::array<TypeRef, Traits::arity>{TypeRefOf<std::tuple_element_t<I, typename Traits::Args>>()...};
        }(std::make_index_sequence<Traits::arity>{});
        info->params = params;
        info->ret = TypeRefOf<typename Traits::Result>();
        info->flags = kMethodPublic | (Traits::isStatic ? kMethodStatic : 0);
        info->invoke = &MemberInvoker<F>;
        if constexpr (detail::kIsValueResult<typename Traits::Result>)
            info->invokeValue = &MemberValueInvoker<F>;
        return info;
    }();
    return *record;
}

// --- The builder ---------------------------------------------------------------------------

void AddAttribute(std::vector<AttrEntry>& attrs, const ClassInfo& cls, Ref<Object> instance);

template <class Target>
class AttributeTarget
{
public:
    template <class A, class... Args>
    Target& Attr(Args&&... args)
    {
        AddAttribute(m_Attrs, A::Class(), New<A>(std::forward<Args>(args)...));
        return static_cast<Target&>(*this);
    }

protected:
    explicit AttributeTarget(std::vector<AttrEntry>& attrs) : m_Attrs(attrs) {}
    std::vector<AttrEntry>& m_Attrs;
};

class FieldBuilder : public AttributeTarget<FieldBuilder>
{
public:
    explicit FieldBuilder(FieldInfo& field) : AttributeTarget(field.attrs), m_Field(field) {}
    FieldBuilder& Private()
    {
        m_Field.flags = uint16_t((m_Field.flags & ~kFieldAccessMask) | kFieldPrivate);
        return *this;
    }
    FieldBuilder& NonSerialized()
    {
        m_Field.flags |= kFieldNotSerialized;
        return *this;
    }
    FieldBuilder& InitOnly()
    {
        m_Field.flags |= kFieldInitOnly;
        return *this;
    }

private:
    FieldInfo& m_Field;
};

class MethodBuilder : public AttributeTarget<MethodBuilder>
{
public:
    explicit MethodBuilder(MethodInfo& method) : AttributeTarget(method.attrs), m_Method(method) {}
    MethodBuilder& Private()
    {
        m_Method.flags &= uint16_t(~kMethodPublic);
        return *this;
    }
    MethodBuilder& Virtual()
    {
        m_Method.flags |= kMethodVirtual;
        return *this;
    }

private:
    MethodInfo& m_Method;
};

FieldInfo& AddField(ClassInfo& cls, const char* name, TypeRef type, int32_t offset, uint16_t flags);
void AddMethod(ClassInfo& cls, MethodInfo& method, const char* name);
void AddInterface(ClassInfo& cls, const ClassInfo& iface, int32_t offset);
// A registered struct field embedded in an object: its references become the owner's.
void AddEmbeddedReferences(ClassInfo& owner, const ClassInfo& valueClass, int32_t fieldOffset);

template <class T>
class ClassBuilder : public AttributeTarget<ClassBuilder<T>>
{
public:
    explicit ClassBuilder(ClassInfo& cls) : AttributeTarget<ClassBuilder<T>>(cls.attrs), m_Class(cls) {}

    // An instance field; offsets count from the object start (+16 for value types).
    template <class M, class C>
    FieldBuilder Field(M C::*member, const char* name)
    {
        static_assert(!std::is_pointer_v<M>, "script fields hold references as Ref<T>, never raw pointers");
        int32_t offset = MemberOffset(member);
        if constexpr (ScriptValueStruct<T>)
            offset += int32_t(sizeof(Object));
        FieldInfo& field = AddField(m_Class, name, TypeRefOf<M>(), offset, kFieldPublic);
        if constexpr (IsRefType<M>::value)
            m_Class.refOffsets.push_back(offset);
        else if constexpr (ScriptValueStruct<M>)
            AddEmbeddedReferences(m_Class, ClassOf<M>(), offset);
        return FieldBuilder(field);
    }

    // A static field; a StaticRef static is a root of its own.
    template <class M>
    FieldBuilder Static(const char* name, M* address)
    {
        static_assert(!std::is_pointer_v<M>, "script fields hold references as Ref<T>, never raw pointers");
        FieldInfo& field = AddField(m_Class, name, TypeRefOf<typename StaticFieldValue<M>::type>(), 0,
                                    kFieldPublic | kFieldStatic);
        field.staticAddress = address;
        return FieldBuilder(field);
    }

    template <auto F>
    MethodBuilder Method(const char* name)
    {
        MethodInfo& method = MethodRecord<F>();
        AddMethod(m_Class, method, name);
        return MethodBuilder(method);
    }

    // The script constructor (".ctor"): an instance member function returning void, run by
    // RunObjectConstructor after the constructors of the bases. Its parameters are the
    // constructor's; the parameterless one is the default constructor.
    template <auto F>
    MethodBuilder Constructor()
    {
        using Traits = FunctionTraits<decltype(F)>;
        static_assert(!Traits::isStatic && std::is_void_v<typename Traits::Result>,
                      "a script constructor is an instance member function returning void");
        return Method<F>(kConstructorName);
    }

    // A C++ member that holds counted references but is no script field.
    template <class M, class C>
    void Trace(M C::*member)
    {
        int32_t offset = MemberOffset(member);
        m_Class.tracers.push_back({&TraceThunk<M>::Trace, &TraceThunk<M>::Clear, offset});
        m_Class.tracedRanges.emplace_back(offset, int32_t(sizeof(M)));
    }

    template <class I>
    void Implements()
    {
        static_assert(std::is_base_of_v<I, T>);
        alignas(T) unsigned char probe[sizeof(T)];
        T* object = reinterpret_cast<T*>(probe);
        auto offset = reinterpret_cast<unsigned char*>(static_cast<I*>(object)) - probe;
        AddInterface(m_Class, I::Class(), int32_t(offset));
    }

    void Flags(uint32_t typeFlags) { m_Class.typeFlags |= typeFlags; }
    void DeclaredIn(const ClassInfo& outer) { m_Class.declaring = &outer; }

    // Enumerations: one member.
    FieldBuilder Member(const char* name, T value)
        requires std::is_enum_v<T>
    {
        FieldInfo& field = AddField(m_Class, name, {&m_Class, TypeKind::ValueType, false}, 0,
                                    kFieldPublic | kFieldStatic | kFieldLiteral);
        field.literal = int64_t(value);
        return FieldBuilder(field);
    }

    ClassInfo& Info() { return m_Class; }

private:
    template <class M>
    struct StaticFieldValue
    {
        using type = M;
    };
    template <class M>
        requires requires { typename M::element_type; } && std::derived_from<M, Ref<typename M::element_type>>
    struct StaticFieldValue<M>
    {
        using type = Ref<typename M::element_type>;
    };

    template <class M, class C>
    static int32_t MemberOffset(M C::*member)
    {
        alignas(T) unsigned char probe[sizeof(T)];
        T* object = reinterpret_cast<T*>(probe);
        return int32_t(reinterpret_cast<unsigned char*>(&(object->*member)) - probe);
    }

    template <class M>
    struct TraceThunk
    {
        static M& At(Object* object, int32_t offset)
        {
            return *reinterpret_cast<M*>(reinterpret_cast<char*>(object) + offset);
        }
        static void Trace(Object* object, int32_t offset, Visitor& visitor) { TraceMember(At(object, offset), visitor); }
        static void Clear(Object* object, int32_t offset) { ClearMember(At(object, offset)); }
    };

    ClassInfo& m_Class;
};

// --- Script constructors -------------------------------------------------------------------

// Runs the default script constructors (".ctor" without parameters) of the object's class, the
// root's first, as each constructor runs its base's; a class without one adds nothing. NewObject
// runs none: the engine makes an object, sets what it must, then runs its constructor. A raised
// exception propagates as ManagedException; a null object raises NullReferenceException.
void RunObjectConstructor(Object* object);
// The same, with the raised exception in the out parameter (null on success) and nothing thrown.
void RunObjectConstructorChecked(Object* object, Object** exception);

// --- Building a class ----------------------------------------------------------------------

// Class building is serialised by one recursive lock; a class that refers to itself (or to a
// class that refers back) sees its own record while it is being built.
class ClassBuildLock
{
public:
    ClassBuildLock();
    ~ClassBuildLock();
    ClassBuildLock(const ClassBuildLock&) = delete;
    ClassBuildLock& operator=(const ClassBuildLock&) = delete;
};

template <class T>
ClassInfo& ClassSlot()
{
    static ClassInfo* const slot = new ClassInfo(); // metadata is immortal
    return *slot;
}

// The array factory of an element class: arrays are made as the Array<E> they are used as.
template <class E>
ArrayBase* MakeArrayOf(const ClassInfo& arrayClass, uintptr_t length)
{
    size_t size = ArrayBase::kElementsOffset + length * size_t(arrayClass.elementSize);
    return NewWithClass<Array<E>>(arrayClass, size, length).Detach();
}

template <class T>
void FillNativeParts(ClassInfo& c)
{
    if constexpr (ScriptInterface<T>)
    {
        c.typeFlags |= kTypeInterface | kTypeAbstract;
        c.instanceSize = 0;
        c.newArray = &MakeArrayOf<Ref<Object>>;
    }
    else if constexpr (ManagedClass<T>)
    {
        c.kind = KindOfClass<T>();
        c.instanceSize = c.allocationSize = int32_t(sizeof(T));
        if constexpr (std::is_abstract_v<T>)
            c.typeFlags |= kTypeAbstract;
        else if constexpr (std::is_default_constructible_v<T>)
            c.rawConstruct = [](void* memory) -> Object* { return ::new (memory) T(); };
        if constexpr (std::is_final_v<T>)
            c.typeFlags |= kTypeSealed;
        c.finalizable = !std::is_same_v<decltype(&T::Finalize), void (Object::*)()>;
        c.newArray = &MakeArrayOf<Ref<T>>;
    }
    else
    {
        // value types and enumerations: a box is made by default construction
        if constexpr (Primitive<T>)
            c.kind = PrimitiveKind<T>::value;
        else
            c.kind = TypeKind::ValueType;
        c.isValueType = true;
        c.isEnum = std::is_enum_v<T>;
        c.typeFlags |= kTypeSealed;
        c.instanceSize = int32_t(sizeof(Object) + sizeof(T));
        c.allocationSize = int32_t(sizeof(Box<T>));
        c.elementSize = int32_t(sizeof(T));
        c.rawConstruct = [](void* memory) -> Object* { return ::new (memory) Box<T>(); };
        c.copyValue = [](void* dst, const void* src) { *static_cast<T*>(dst) = *static_cast<const T*>(src); };
        c.newArray = &MakeArrayOf<T>;
        if constexpr (std::is_enum_v<T>)
            c.enumBase = &ClassOf<std::underlying_type_t<T>>();
    }
}

const ClassInfo* ParentOfNative(bool isEnum); // System.ValueType or System.Enum

template <class T>
const ClassInfo& BuildClass(const char* ns, const char* name, const char* image, void (*reflect)(ClassBuilder<T>&))
{
    ClassInfo& c = ClassSlot<T>();
    if (c.buildState.load(std::memory_order_acquire) == 2)
        return c;
    ClassBuildLock lock;
    if (c.buildState.load(std::memory_order_relaxed) != 0)
        return c; // built meanwhile, or being built further up this thread's stack
    c.buildState.store(1, std::memory_order_relaxed);
    c.name = name;
    c.ns = ns;
    c.image = &GetOrCreateImage(image);
    FillNativeParts<T>(c);
    if constexpr (ManagedClass<T>)
    {
        if constexpr (!std::is_void_v<typename T::Super>)
            c.parent = &T::Super::Class();
    }
    else if constexpr (!ScriptInterface<T>)
        c.parent = ParentOfNative(std::is_enum_v<T>);
    PrepareClass(c);
    ClassBuilder<T> builder(c);
    reflect(builder);
    FinishClass(c);
    AddClassToImage(c);
    c.buildState.store(2, std::memory_order_release);
    return c;
}

// Classes registered with KV_REFLECT are built by RegisterAllClasses at start-up (and lazily
// on first use before that).
struct AutoRegister
{
    explicit AutoRegister(const ClassInfo& (*build)());
};
void RegisterAllClasses();

} // namespace sr

// In the .cpp of a script class, struct or interface; the body is the reflection function
// with the builder `b`.
#define KV_REFLECT(Self_, Ns_, Name_, Image_)                                                                     \
    const ::sr::ClassInfo& Self_::Class() { return ::sr::BuildClass<Self_>(Ns_, Name_, Image_, &Self_::Reflect); } \
    static const ::sr::AutoRegister KV_CAT(kvRegister_, __COUNTER__){&Self_::Class};                               \
    void Self_::Reflect([[maybe_unused]] ::sr::ClassBuilder<Self_>& b)
#define KV_STRUCT(Self_, Ns_, Name_, Image_) KV_REFLECT(Self_, Ns_, Name_, Image_)
#define KV_INTERFACE(Self_, Ns_, Name_, Image_) KV_REFLECT(Self_, Ns_, Name_, Image_)

// In the .cpp, inside the enumeration's namespace; the body registers members with `e`. The helpers
// are named after the enumeration, so files compiled together never share a name.
#define KV_ENUM(Enum_, Ns_, Name_, Image_)                                                                        \
    static void KV_CAT(kvEnumReflect_, Enum_)(::sr::ClassBuilder<Enum_> & e);                                     \
    const ::sr::ClassInfo& KvEnumClass(Enum_*)                                                                    \
    {                                                                                                             \
        return ::sr::BuildClass<Enum_>(Ns_, Name_, Image_, &KV_CAT(kvEnumReflect_, Enum_));                       \
    }                                                                                                             \
    static const ::sr::AutoRegister KV_CAT(kvEnumRegister_, Enum_){                                               \
        []() -> const ::sr::ClassInfo& { return KvEnumClass(static_cast<Enum_*>(nullptr)); }};                    \
    static void KV_CAT(kvEnumReflect_, Enum_)([[maybe_unused]] ::sr::ClassBuilder<Enum_> & e)

#define KV_F(member) b.Field(&Self::member, #member)
#define KV_M(member) b.Method<&Self::member>(#member)
#define KV_CTOR(member) b.Constructor<&Self::member>()
