#pragma once
// The platform's string and dictionary objects: a string is a sequence of UTF-16 units, made from
// UTF-8 only when the bytes are well formed, and giving its UTF-8 form only when it holds no
// unpaired surrogate. A dictionary maps strings to strings.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace uikit
{

// Whether `length` (1 to 4) bytes form one well-formed UTF-8 sequence of the Unicode Standard.
bool IsLegalUTF8Sequence(const uint8_t* bytes, int32_t length);
// The length of a sequence from its lead byte (0x00-0xBF: 1, up to 0xFC-0xFF: 6).
int32_t UTF8SequenceLength(uint8_t lead);
// The code point of a well-formed sequence of `length` bytes.
char32_t DecodeUTF8Sequence(const uint8_t* bytes, int32_t length);
// Writes the 1 to 4 bytes of a code point below 0x110000 (surrogates encode like any other
// value) and answers their number.
int32_t EncodeUTF8(char32_t codePoint, uint8_t* out);

// The halves of a UTF-16 surrogate pair.
constexpr bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

class String
{
public:
    String() = default;
    explicit String(std::u16string units) : m_Units(std::move(units)) {}

    // None when the bytes are not well-formed UTF-8.
    static std::optional<String> FromUTF8(std::string_view bytes);
    // None when the string holds an unpaired surrogate.
    std::optional<std::string> UTF8() const;

    const std::u16string& Units() const { return m_Units; }
    bool operator==(const String&) const = default;
    bool operator<(const String& other) const { return m_Units < other.m_Units; }

private:
    std::u16string m_Units;
};

class MutableDictionary
{
public:
    // The capacity is only a hint, as on the platform.
    explicit MutableDictionary(size_t capacity = 0) { (void)capacity; }

    void SetObject(const String& value, const String& key) { m_Entries[key] = value; }
    const String* ObjectForKey(const String& key) const;
    size_t Count() const { return m_Entries.size(); }

private:
    std::map<String, String> m_Entries;
};

} // namespace uikit
