#pragma once
// The declaration half of class registration: one macro inside each script class, struct or
// interface. The reflection half (KV_REFLECT, KV_STRUCT, KV_INTERFACE, KV_ENUM) is in Reflect.h.
#include "Host/ScriptRuntime/Core/Object.h"

namespace sr {
template <class T>
class ClassBuilder;
}

#define KV_CAT_INNER(a, b) a##b
#define KV_CAT(a, b) KV_CAT_INNER(a, b)

// Inside a script class deriving (first) from Base_.
#define KV_CLASS(Self_, Base_)                                                                                    \
public:                                                                                                           \
    using Self = Self_;                                                                                           \
    using Super = Base_;                                                                                          \
    static const ::sr::ClassInfo& Class();                                                                        \
                                                                                                                  \
private:                                                                                                          \
    template <class>                                                                                              \
    friend class ::sr::ClassBuilder;                                                                              \
    static void Reflect(::sr::ClassBuilder<Self_>& b);                                                            \
                                                                                                                  \
public:

// Inside a plain struct registered as a script value type; the layout is unchanged.
#define KV_VALUE_TYPE(Self_)                                                                                      \
public:                                                                                                           \
    using Self = Self_;                                                                                           \
    static constexpr bool kIsScriptValueType = true;                                                              \
    static const ::sr::ClassInfo& Class();                                                                        \
    static void Reflect(::sr::ClassBuilder<Self_>& b);

// Inside a script interface (a C++ class of pure virtual methods, not derived from Object).
#define KV_INTERFACE_CLASS(Self_)                                                                                 \
public:                                                                                                           \
    using Self = Self_;                                                                                           \
    static constexpr bool kIsScriptInterface = true;                                                              \
    static const ::sr::ClassInfo& Class();                                                                        \
    static void Reflect(::sr::ClassBuilder<Self_>& b);                                                            \
    virtual ~Self_() = default;

// Beside a registered enumeration, in its namespace.
#define KV_ENUM_DECL(Enum_) const ::sr::ClassInfo& KvEnumClass(Enum_*)
