// Script strings: allocation, interning of literals, value equality and hash, UTF-8 conversion.
#include "Host/ScriptRuntime/Core/String.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/Utilities/UnicodeConversion.h"

namespace sr {

// A string holds no references to other objects, so only the length getter is registered here.
KV_REFLECT(String, "System", "String", kCoreImage)
{
    b.Method<&String::Length>("get_Length");
}

Ref<String> String::New(std::u16string_view text)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // View, Chars and the size from StringAllocationSize all rest on these two offsets, so a
    // changed header or field order stops the build here.
    static_assert(offsetof(String, m_Length) == 16, "string length at +16");
    static_assert(offsetof(String, m_Chars) == 20, "UTF-16 code units at +20");
#pragma GCC diagnostic pop
    auto length = int32_t(text.size());
    // The size covers header, units and NUL: for 5 units it is 20 + 2 * 6 = 32 bytes. The same
    // length goes to the constructor, so m_Length matches the room allocated.
    Ref<String> string = NewWithClass<String>(Class(), StringAllocationSize(length), length);
    // An empty view may carry a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (length)
        std::memcpy(string->m_Chars, text.data(), text.size() * sizeof(char16_t));
    return string; // the terminating NUL comes from the zeroed allocation
}

Ref<String> String::FromUtf8(std::string_view text)
{
    return New(Utf8ToUtf16(text));
}

Ref<String> String::Empty()
{
    // KV_STR keeps a static pointer at this one call site, so all calls share one immortal object.
    return KV_STR(u"");
}

std::string String::ToUtf8() const
{
    return Utf16ToUtf8(View());
}

bool String::Equals(Object* other)
{
    // String is final, so an exact class match is enough to make the cast valid; null and objects
    // of other classes compare unequal.
    return other && other->GetClass() == &Class() && static_cast<String*>(other)->View() == View();
}

int32_t String::GetHashCode()
{
    uint32_t hash = 2166136261u; // FNV-1a over the code units
    for (char16_t unit : View())
    {
        // The low byte goes in before the high one, whatever the machine's byte order: U+4E2D
        // feeds 0x2D, then 0x4E. Equal contents therefore hash alike, as Equals requires.
        hash = (hash ^ (unit & 0xFF)) * 16777619u;
        hash = (hash ^ (unit >> 8)) * 16777619u;
    }
    return int32_t(hash);
}

String* String::ToString()
{
    // Hands back this same object through the autorelease helper instead of making a copy.
    return static_cast<String*>(AutoreleaseRetained(this));
}

bool StringEquals(const String* a, const String* b)
{
    if (!a || !b)
        return a == b;
    return a->View() == b->View();
}

String* InternLiteral(std::u16string_view text)
{
    // Mutex and table are allocated once and not destroyed, so literals can still be looked up
    // while static objects are torn down at exit.
    static std::mutex* const mutex = new std::mutex();
    static auto* const table = new std::unordered_map<std::u16string, String*>();
    std::lock_guard lock(*mutex);
    // The lookup is by content, so two call sites with the same text get the same pointer. The
    // lock spans lookup and insertion, which keeps two threads from each making a string for one
    // text.
    auto it = table->find(std::u16string(text));
    if (it != table->end())
        return it->second;
    String* string = String::New(text).Detach();
    MakeImmortal(string);
    Release(string); // the table's pointer is immortal; no reference of its own is needed
    table->emplace(std::u16string(text), string);
    return string;
}

// --- UTF conversion ---------------------------------------------------------------------

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Picks the shortest form that holds the code point: U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29
// = A9. Surrogates are not checked here; Utf16ToUtf8 replaces them beforehand.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80)
        out.push_back(char(cp));
    else if (cp < 0x800)
    {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
    else if (cp < 0x10000)
    {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
    else
    {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view text)
{
    // One unit per input byte is always room enough: sequences of one to three bytes give one
    // unit, those of four give two.
    std::u16string out(text.size(), u'\0');
    size_t count = 0;
    if (ConvertUTF8toUTF16(text.data(), text.size(), out.data(), count))
    {
        out.resize(count);
        return out;
    }
    // ill-formed somewhere: convert sequence by sequence, each bad byte becoming U+FFFD
    out.clear();
    for (size_t i = 0; i < text.size();)
    {
        auto lead = uint8_t(text[i]);
        size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A sequence cut off by the end of the text must not be read past it. For a final E4 B8
        // the length drops from 3 to 2, the conversion fails, and each byte ends up as its own
        // U+FFFD.
        length = std::min(length, text.size() - i);
        char16_t units[4];
        size_t converted = 0;
        if (ConvertUTF8toUTF16(text.data() + i, length, units, converted))
        {
            out.append(units, converted);
            i += length;
        }
        else
        {
            out.push_back(char16_t(kReplacement));
            // Moves on by one byte, not by the announced length, so a valid character right after
            // a bad lead byte survives.
            ++i;
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i skips
            // the low half already used.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            AppendUtf8(out, kReplacement);
        else
            AppendUtf8(out, unit);
    }
    return out;
}

} // namespace sr
