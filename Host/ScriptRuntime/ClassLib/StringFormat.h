#pragma once
// Composite formatting as scripts use it: String::Format(u"{0} has {1:N0} coins", name, coins).
// Items are "{index[,alignment][:format]}" with "{{" and "}}" for braces. Numbers take the
// standard formats D, X, N and F with an optional precision; floats without a format print with
// 7 (float) or 15 (double) significant digits; booleans print True/False, enumerations their
// member name, other objects their ToString(), null nothing. A malformed format raises
// FormatException.
#include <initializer_list>
#include <span>
#include <string_view>

#include "Host/ScriptRuntime/Core/Reflect.h"

namespace sr {

Ref<String> FormatObjects(std::u16string_view format, std::span<Object* const> arguments);
// One value as its item would print it.
std::u16string FormatValue(Object* value, std::u16string_view formatSpec);

template <class T>
Ref<Object> ToFormatArgument(const T& value)
{
    if constexpr (IsRefType<T>::value)
        return Ref<Object>(value);
    else if constexpr (std::is_convertible_v<const T&, std::u16string_view>)
        return String::New(value);
    else
        return BoxValue(value);
}

template <class... A>
Ref<String> Format(std::u16string_view format, const A&... arguments)
{
    Ref<Object> boxed[sizeof...(A) + 1] = {ToFormatArgument(arguments)...};
    Object* raw[sizeof...(A) + 1] = {};
    for (size_t i = 0; i < sizeof...(A); ++i)
        raw[i] = boxed[i].Get();
    return FormatObjects(format, std::span<Object* const>(raw, sizeof...(A)));
}

// Concatenation; a null operand counts as empty.
Ref<String> Concat(const Ref<String>& a, const Ref<String>& b);
inline Ref<String> operator+(const Ref<String>& a, const Ref<String>& b)
{
    return Concat(a, b);
}

} // namespace sr
