#pragma once
// A lenient reader of JSON texts (the native side's replies, web answers, a few hall messages)
// into plain nested values. Most malformed input reads as null instead of raising; a "\u" escape
// that is not four hexadecimal digits raises System.FormatException. Text after the first value
// is ignored; containers nested deeper than the tokenizer's limit make the whole text null.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Game/Platform/Runtime/JsonTokenizer.h"

namespace GamePlatform {

class JsonValue;
using JsonArray = std::vector<JsonValue>;

// An object's members in one list sorted by key, each key once: a read object costs one
// allocation instead of one a member, and a look-up is a binary search that builds no key text.
class JsonObject
{
public:
    using Member = std::pair<std::u16string, JsonValue>;
    using const_iterator = std::vector<Member>::const_iterator;

    JsonObject() = default;
    // Of equal keys the first is kept, as when inserting them one by one.
    JsonObject(std::initializer_list<Member> members);
    // Members in text order, moved from; of equal keys the last is kept, as a later member
    // replaces one read before.
    static JsonObject FromTextOrder(std::span<Member> members);

    // The member's value, or null when there is no such key.
    const JsonValue* Find(std::u16string_view key) const;
    // These are defined below JsonValue, which the member list needs complete.
    const_iterator begin() const;
    const_iterator end() const;
    size_t size() const;
    bool empty() const;
    bool operator==(const JsonObject& other) const;

private:
    enum class Keep
    {
        First,
        Last
    };
    static JsonObject Sorted(std::span<Member> members, Keep keep);

    std::vector<Member> m_Members;
};

class JsonValue
{
public:
    using Storage = std::variant<std::monostate, bool, int64_t, double, std::u16string, JsonArray, JsonObject>;

    JsonValue() = default;
    template <class T>
    JsonValue(T value) : m_Value(std::move(value))
    {
    }
    // Made in place, as a text from a view without a text in between.
    template <class T, class... Arguments>
    explicit JsonValue(std::in_place_type_t<T> kind, Arguments&&... arguments)
        : m_Value(kind, std::forward<Arguments>(arguments)...)
    {
    }

    bool IsNull() const { return std::holds_alternative<std::monostate>(m_Value); }
    template <class T>
    bool Is() const
    {
        return std::holds_alternative<T>(m_Value);
    }
    // The value as T, or null when it holds another kind.
    template <class T>
    const T* As() const
    {
        return std::get_if<T>(&m_Value);
    }
    // The member of an object, or null when this is no object or has no such key.
    const JsonValue* Find(std::u16string_view key) const;
    // The text of a string member, or the empty text.
    std::u16string StringAt(std::u16string_view key) const;

    const Storage& Value() const { return m_Value; }
    bool operator==(const JsonValue& other) const = default;

private:
    Storage m_Value;
};

inline JsonObject::const_iterator JsonObject::begin() const { return m_Members.begin(); }
inline JsonObject::const_iterator JsonObject::end() const { return m_Members.end(); }
inline size_t JsonObject::size() const { return m_Members.size(); }
inline bool JsonObject::empty() const { return m_Members.empty(); }
inline bool JsonObject::operator==(const JsonObject& other) const { return m_Members == other.m_Members; }

class JsonReader
{
public:
    // Null for a missing text (a null pointer), an empty one, or one whose first value fails.
    static JsonValue Parse(const std::u16string* text);
    static JsonValue Parse(std::u16string_view text);

private:
    // The reader's white space, words and escapes (JsonReader.cpp).
    struct Dialect;

    explicit JsonReader(std::u16string_view text) : m_Tokens(text) {}

    JsonToken NextToken();
    JsonValue ParseValue(JsonToken token);
    // Reads the value of the token and makes it with `place(arguments of a JsonValue)`, so that a
    // scalar is made where it is kept instead of being moved there.
    template <class Place>
    void PlaceValue(JsonToken token, Place&& place);
    template <class Place>
    void PlaceNumber(Place&& place);
    JsonValue ParseObject();
    JsonValue ParseArray();

    JsonTokenizer<Dialect> m_Tokens;
    // The strings with escapes are decoded here, one buffer for the whole text.
    std::u16string m_Decoded;
    // The elements of the arrays and the members of the objects being read, innermost last.
    std::vector<JsonValue> m_PendingElements;
    std::vector<JsonObject::Member> m_PendingMembers;
};

} // namespace GamePlatform
