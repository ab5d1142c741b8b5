#pragma once
// For tests that call internal calls through their script-side slots with neutral arguments:
// zero, false and null, and a zeroed local behind each value passed by address (the script side
// always passes one there, so a null address is not a neutral argument).
#include <concepts>
#include <tuple>
#include <type_traits>

#include "Host/ScriptRuntime/Core/ICall.h"

template <class T>
struct NeutralArgument
{
    T Get() { return T{}; }
};

// A script object crosses as a plain pointer and gets null; anything else behind a pointer is a
// value by address (a reference slot included).
template <class T>
    requires(!std::derived_from<std::remove_cv_t<T>, sr::Object> && !std::is_void_v<T>)
struct NeutralArgument<T*>
{
    std::remove_cv_t<T> value{};
    T* Get() { return &value; }
};

template <class R, class... A>
sr::ScriptResult<R> CallWithNeutralArguments(sr::ICallSlot<R(A...)>& slot)
{
    std::tuple<NeutralArgument<A>...> arguments;
    return std::apply([&](auto&... argument) { return slot(argument.Get()...); }, arguments);
}
