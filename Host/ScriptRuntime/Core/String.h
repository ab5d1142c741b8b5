#pragma once
// Script strings: immutable UTF-16 with a signed 32-bit length at +16 and the code units at +20,
// followed by one NUL. Null stays distinct from empty everywhere.
#include <string>
#include <string_view>

#include "Host/ScriptRuntime/Core/Declare.h"

namespace sr {

class String final : public Object
{
    KV_CLASS(String, Object)
public:
    static Ref<String> New(std::u16string_view text);
    static Ref<String> FromUtf8(std::string_view text);
    static Ref<String> Empty();

    int32_t Length() const { return m_Length; }
    const char16_t* Chars() const { return m_Chars; }
    std::u16string_view View() const { return {m_Chars, size_t(m_Length)}; }
    std::string ToUtf8() const;

    bool Equals(Object* other) override;
    int32_t GetHashCode() override;
    String* ToString() override;

    explicit String(int32_t length) : m_Length(length) {}

private:
    int32_t m_Length;
    char16_t m_Chars[2]; // the allocation holds m_Length units and the NUL
};

// Size of the allocation of a string of `length` code units.
constexpr size_t StringAllocationSize(int32_t length)
{
    return 20 + 2 * (size_t(length) + 1);
}

// UTF-8 to UTF-16 and back. Ill-formed input becomes U+FFFD; lone surrogates in UTF-16 become
// the three-byte form of U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// An interned immortal literal, made once per call site.
String* InternLiteral(std::u16string_view text);
bool StringEquals(const String* a, const String* b); // null equals only null

} // namespace sr

#define KV_STR(literal)                                                                                           \
    ([]() -> ::sr::String* {                                                                                      \
        static ::sr::String* const interned = ::sr::InternLiteral(literal);                                       \
        return interned;                                                                                          \
    }())
