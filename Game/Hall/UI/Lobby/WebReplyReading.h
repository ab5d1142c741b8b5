#pragma once
// Reading the web service's JSON replies on the request's thread: a member that is missing, of
// another kind or out of range raises std::invalid_argument naming it, so a reader stops at the
// first bad element.
#include <charconv>
#include <limits>
#include <stdexcept>
#include <string>

#include "Game/Platform/Runtime/JsonReader.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace GameHall::UI::WebReplyReading
{
inline const GamePlatform::JsonValue& MemberOf(const GamePlatform::JsonValue& object, const char16_t* key)
{
    if (!object.Is<GamePlatform::JsonObject>())
        throw std::invalid_argument("a value that should be an object is none");
    const GamePlatform::JsonValue* member = object.Find(key);
    if (!member)
        throw std::invalid_argument("no member " + sr::Utf16ToUtf8(key));
    return *member;
}

// The array under the key of the root object.
inline const GamePlatform::JsonArray& ListOf(const GamePlatform::JsonValue& root, const char16_t* key)
{
    const GamePlatform::JsonArray* list = MemberOf(root, key).As<GamePlatform::JsonArray>();
    if (!list)
        throw std::invalid_argument("the member " + sr::Utf16ToUtf8(key) + " is no list");
    return *list;
}

inline std::u16string TextOf(const GamePlatform::JsonValue& object, const char16_t* key)
{
    const std::optional<std::u16string_view> text = MemberOf(object, key).AsText();
    if (!text)
        throw std::invalid_argument("the member " + sr::Utf16ToUtf8(key) + " is no text");
    return std::u16string(*text);
}

template<class Integer>
Integer InRange(int64_t value, const char16_t* key)
{
    if (value < int64_t(std::numeric_limits<Integer>::min()) || value > int64_t(std::numeric_limits<Integer>::max()))
        throw std::invalid_argument("the member " + sr::Utf16ToUtf8(key) + " is out of range");
    return Integer(value);
}

// A JSON integer.
template<class Integer>
Integer NumberOf(const GamePlatform::JsonValue& object, const char16_t* key)
{
    const int64_t* number = MemberOf(object, key).As<int64_t>();
    if (!number)
        throw std::invalid_argument("the member " + sr::Utf16ToUtf8(key) + " is no whole number");
    return InRange<Integer>(*number, key);
}

// A whole number written as a text ("42").
template<class Integer>
Integer NumberInText(const GamePlatform::JsonValue& object, const char16_t* key)
{
    const std::string digits = sr::Utf16ToUtf8(TextOf(object, key));
    Integer value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw std::invalid_argument("the member " + sr::Utf16ToUtf8(key) + " is no whole number text");
    return value;
}
} // namespace GameHall::UI::WebReplyReading
