#pragma once
// The machinery behind the one internal-call table file. Each row
//
//   KV_ICALL(kind, ClassId, "ClassPath", Method, "(ParamList)", Ret, (CppParams))
//
// expands, by defining KV_ICALL as one of the expansions below before including the table:
//   KV_ICALL_DECLARE   Ret ICALL_<ClassId>_<Method> CppParams;   (a definition of another
//                      signature does not link)
//   KV_ICALL_GENERATE  the generated bodies: MODULE/MODULE_I a weak default raising "not
//                      implemented", MODULE_EMPTY a weak default finding nothing (false, zero,
//                      or an empty array), ZERO `return Ret();`, NOOP an empty body
//   KV_ICALL_REGISTER  RegisterInternalCall("KolviEngine." ClassPath "::" #Method, &ICALL_...)
//   KV_ICALL_SLOT      the script-side slot, with a compile-time check that the parameter list
//                      written in the row is the one the C++ parameters give
//   KV_ICALL_TEST_ROW  {ClassPath, Method, ParamList, kind} for table-driven tests
// Kinds: BIND/BIND_I (hand-written in the bridge), MODULE/MODULE_I (hand-written in the owning
// module), MODULE_EMPTY (a query of a module that may be absent: until its definition is linked
// the query finds nothing), ZERO, NOOP, LATER/LATER_I (declared only and registered by nothing yet, so its slot
// raises MissingMethodException until the row gets another kind); the _I kinds take the script object as an implicit first parameter that
// the parameter list does not show.
#include <cstddef>
#include <string_view>
#include <tuple>

#include "Host/ScriptRuntime/Core/Array.h"
#include "Host/ScriptRuntime/Core/ICall.h"

namespace sr {

// The script name of a C++ type in internal-call parameter lists. Types of other modules are
// named with KV_SCRIPT_TYPE_NAME at global scope.
template <class T>
struct ScriptTypeName;

template <size_t N>
struct FixedString
{
    char data[N + 1]{};
    constexpr std::string_view View() const { return {data, N}; }
};

template <size_t N>
constexpr FixedString<N> Concat(std::string_view a, std::string_view b)
{
    FixedString<N> out;
    size_t i = 0;
    for (char c : a)
        out.data[i++] = c;
    for (char c : b)
        out.data[i++] = c;
    return out;
}

template <class T>
struct ScriptTypeName<Array<T>>
{
    static constexpr std::string_view element = ScriptTypeName<typename IsRefType<T>::ElementClass>::value;
    static constexpr auto storage = Concat<element.size() + 2>(element, "[]");
    static constexpr std::string_view value = storage.View();
};

namespace detail {

// A parameter's name without "&", and whether it crosses by address.
template <class T>
struct ParameterName
{
    static constexpr std::string_view name = ScriptTypeName<T>::value;
    static constexpr bool byAddress = false;
};
template <class T>
struct ParameterName<T*>
{
    using U = std::remove_cv_t<T>;
    static constexpr bool managed = std::derived_from<U, Object>;
    static constexpr bool slot = std::is_pointer_v<U>; // Object** : a reference by address
    using Named = std::conditional_t<slot, std::remove_pointer_t<U>, U>;
    static constexpr std::string_view name = ScriptTypeName<std::remove_cv_t<Named>>::value;
    static constexpr bool byAddress = !managed;
};

template <>
struct ParameterName<void*>
{
    static constexpr std::string_view name = "System.IntPtr";
    static constexpr bool byAddress = false;
};

template <class... A>
constexpr size_t ParameterListLength()
{
    size_t length = 2 + (sizeof...(A) ? sizeof...(A) - 1 : 0);
    ((length += ParameterName<A>::name.size() + ParameterName<A>::byAddress), ...);
    return length;
}

template <class... A>
constexpr auto MakeParameterList()
{
    FixedString<ParameterListLength<A...>()> out;
    size_t i = 0;
    out.data[i++] = '(';
    bool first = true;
    auto append = [&](std::string_view name, bool byAddress) {
        if (!first)
            out.data[i++] = ',';
        first = false;
        for (char c : name)
            out.data[i++] = c;
        if (byAddress)
            out.data[i++] = '&';
    };
    (append(ParameterName<A>::name, ParameterName<A>::byAddress), ...);
    (void)append; // unused without parameters
    out.data[i++] = ')';
    return out;
}

template <class F, bool hasSelf>
struct ParameterList;
template <class R, class... A>
struct ParameterList<R(A...), false>
{
    static constexpr auto value = MakeParameterList<A...>();
};
template <class R, class Self, class... A>
struct ParameterList<R(Self, A...), true>
{
    static constexpr auto value = MakeParameterList<A...>();
};

} // namespace detail

// The parameter list a C++ signature gives, as the script side writes it.
template <class F, bool hasSelf>
constexpr std::string_view ParamListOf()
{
    return detail::ParameterList<F, hasSelf>::value.View();
}

struct ICallKindBIND
{
    static constexpr bool hasSelf = false;
};
struct ICallKindBIND_I
{
    static constexpr bool hasSelf = true;
};
using ICallKindMODULE = ICallKindBIND;
using ICallKindMODULE_I = ICallKindBIND_I;
using ICallKindMODULE_EMPTY = ICallKindBIND;
using ICallKindZERO = ICallKindBIND;
using ICallKindNOOP = ICallKindBIND;
using ICallKindLATER = ICallKindBIND;
using ICallKindLATER_I = ICallKindBIND_I;

// The zero, false or null result of a ZERO row (nothing for void).
template <class T>
T ZeroOf()
{
    if constexpr (!std::is_void_v<T>)
        return T{};
}

template <class T>
struct IsArrayPointer : std::false_type
{
};
template <class E>
struct IsArrayPointer<Array<E>*> : std::true_type
{
    using Element = E;
};

// What a query finds when its module is absent: false, zero or null, and an empty array where
// the query answers with one (so callers walk it as they walk any answer).
template <class T>
T EmptyResultOf()
{
    if constexpr (IsArrayPointer<T>::value)
        return Autorelease(Array<typename IsArrayPointer<T>::Element>::New(0));
    else
        return ZeroOf<T>();
}

struct ICallTableRow
{
    const char* classPath;
    const char* method;
    const char* parameters;
    const char* kind;
};

} // namespace sr

#define KV_SCRIPT_TYPE_NAME(Type_, Name_)                                                                         \
    template <>                                                                                                   \
    struct sr::ScriptTypeName<Type_>                                                                              \
    {                                                                                                             \
        static constexpr std::string_view value = Name_;                                                          \
    };

#define KV_ICALL_NAME(ClassPath_, Method_) "KolviEngine." ClassPath_ "::" #Method_

#define KV_ICALL_DECLARE(Kind_, ClassId_, ClassPath_, Method_, Params_, Ret_, CppParams_)                         \
    Ret_ ICALL_##ClassId_##_##Method_ CppParams_;

#define KV_ICALL_GENERATE(Kind_, ClassId_, ClassPath_, Method_, Params_, Ret_, CppParams_)                        \
    KV_ICALL_GENERATE_##Kind_(ClassId_, ClassPath_, Method_, Ret_, CppParams_)
#define KV_ICALL_GENERATE_BIND(ClassId_, ClassPath_, Method_, Ret_, CppParams_)
#define KV_ICALL_GENERATE_BIND_I(ClassId_, ClassPath_, Method_, Ret_, CppParams_)
#define KV_ICALL_GENERATE_MODULE(ClassId_, ClassPath_, Method_, Ret_, CppParams_)                                 \
    __attribute__((weak)) Ret_ ICALL_##ClassId_##_##Method_ CppParams_                                            \
    {                                                                                                             \
        ::sr::ThrowNotImplemented();                                                                              \
    }
#define KV_ICALL_GENERATE_MODULE_I(ClassId_, ClassPath_, Method_, Ret_, CppParams_)                               \
    KV_ICALL_GENERATE_MODULE(ClassId_, ClassPath_, Method_, Ret_, CppParams_)
#define KV_ICALL_GENERATE_MODULE_EMPTY(ClassId_, ClassPath_, Method_, Ret_, CppParams_)                           \
    __attribute__((weak)) Ret_ ICALL_##ClassId_##_##Method_ CppParams_                                            \
    {                                                                                                             \
        return ::sr::EmptyResultOf<Ret_>();                                                                       \
    }
#define KV_ICALL_GENERATE_ZERO(ClassId_, ClassPath_, Method_, Ret_, CppParams_)                                   \
    Ret_ ICALL_##ClassId_##_##Method_ CppParams_                                                                  \
    {                                                                                                             \
        return ::sr::ZeroOf<Ret_>();                                                                              \
    }
#define KV_ICALL_GENERATE_NOOP(ClassId_, ClassPath_, Method_, Ret_, CppParams_)                                   \
    Ret_ ICALL_##ClassId_##_##Method_ CppParams_ {}
#define KV_ICALL_GENERATE_LATER(ClassId_, ClassPath_, Method_, Ret_, CppParams_)
#define KV_ICALL_GENERATE_LATER_I(ClassId_, ClassPath_, Method_, Ret_, CppParams_)

#define KV_ICALL_REGISTER(Kind_, ClassId_, ClassPath_, Method_, Params_, Ret_, CppParams_)                        \
    KV_ICALL_REGISTER_##Kind_(ClassId_, ClassPath_, Method_)
#define KV_ICALL_REGISTER_ROW(ClassId_, ClassPath_, Method_)                                                      \
    ::sr::RegisterInternalCall(KV_ICALL_NAME(ClassPath_, Method_), &ICALL_##ClassId_##_##Method_);
#define KV_ICALL_REGISTER_BIND KV_ICALL_REGISTER_ROW
#define KV_ICALL_REGISTER_BIND_I KV_ICALL_REGISTER_ROW
#define KV_ICALL_REGISTER_MODULE KV_ICALL_REGISTER_ROW
#define KV_ICALL_REGISTER_MODULE_I KV_ICALL_REGISTER_ROW
#define KV_ICALL_REGISTER_MODULE_EMPTY KV_ICALL_REGISTER_ROW
#define KV_ICALL_REGISTER_ZERO KV_ICALL_REGISTER_ROW
#define KV_ICALL_REGISTER_NOOP KV_ICALL_REGISTER_ROW
#define KV_ICALL_REGISTER_LATER(ClassId_, ClassPath_, Method_)
#define KV_ICALL_REGISTER_LATER_I(ClassId_, ClassPath_, Method_)

#define KV_ICALL_SLOT(Kind_, ClassId_, ClassPath_, Method_, Params_, Ret_, CppParams_)                            \
    inline ::sr::ICallSlot<Ret_ CppParams_> ClassId_##_##Method_{KV_ICALL_NAME(ClassPath_, Method_) Params_};     \
    static_assert(::sr::ParamListOf<Ret_ CppParams_, ::sr::ICallKind##Kind_::hasSelf>() == std::string_view(Params_), \
                  "the parameter list of " KV_ICALL_NAME(ClassPath_, Method_) " disagrees with its C++ parameters");

#define KV_ICALL_TEST_ROW(Kind_, ClassId_, ClassPath_, Method_, Params_, Ret_, CppParams_)                        \
    {ClassPath_, #Method_, Params_, #Kind_},

// The primitive and core names.
KV_SCRIPT_TYPE_NAME(bool, "System.Boolean")
KV_SCRIPT_TYPE_NAME(char16_t, "System.Char")
KV_SCRIPT_TYPE_NAME(int8_t, "System.SByte")
KV_SCRIPT_TYPE_NAME(uint8_t, "System.Byte")
KV_SCRIPT_TYPE_NAME(int16_t, "System.Int16")
KV_SCRIPT_TYPE_NAME(uint16_t, "System.UInt16")
KV_SCRIPT_TYPE_NAME(int32_t, "System.Int32")
KV_SCRIPT_TYPE_NAME(uint32_t, "System.UInt32")
KV_SCRIPT_TYPE_NAME(int64_t, "System.Int64")
KV_SCRIPT_TYPE_NAME(uint64_t, "System.UInt64")
KV_SCRIPT_TYPE_NAME(float, "System.Single")
KV_SCRIPT_TYPE_NAME(double, "System.Double")
KV_SCRIPT_TYPE_NAME(sr::IntPtr, "System.IntPtr")
KV_SCRIPT_TYPE_NAME(sr::String, "System.String")
KV_SCRIPT_TYPE_NAME(sr::Object, "System.Object")
KV_SCRIPT_TYPE_NAME(sr::ArrayBase, "System.Array")
