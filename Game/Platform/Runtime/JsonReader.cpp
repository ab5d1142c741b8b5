#include "Game/Platform/Runtime/JsonReader.h"

#include <charconv>
#include <cstdlib>

#include "Host/ScriptRuntime/Core/Exception.h"

namespace GamePlatform {
namespace {

// The runtime's white-space test: the separators and the control characters 9-13 and 0x85.
bool IsJsonWhiteSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The characters that end a number or keyword word besides white space.
bool IsJsonWordBreak(char16_t c)
{
    switch (c)
    {
    case u'{': case u'}': case u'[': case u']': case u',': case u':': case u'"':
        return true;
    default:
        return IsJsonWhiteSpace(c);
    }
}

// The character a one-letter escape stands for, or 0 for none.
char16_t SimpleEscape(char16_t c)
{
    switch (c)
    {
    case u'"': case u'\\': case u'/':
        return c;
    case u'b':
        return u'\b';
    case u'f':
        return u'\f';
    case u'n':
        return u'\n';
    case u'r':
        return u'\r';
    case u't':
        return u'\t';
    default:
        return 0;
    }
}

int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The word as ASCII, or empty when it holds anything else (such a word never parses).
std::string AsciiWord(std::u16string_view word)
{
    std::string ascii;
    ascii.reserve(word.size());
    for (char16_t c : word)
    {
        if (c > 0x7F)
            return {};
        ascii.push_back(char(c));
    }
    return ascii;
}

// A decimal number with an optional sign, fraction and exponent; at least one digit before the
// exponent.
bool IsDecimalNumber(const std::string& text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        size_t exponentDigits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    return i == text.size();
}

} // namespace

const JsonValue* JsonValue::Find(std::u16string_view key) const
{
    const JsonObject* object = As<JsonObject>();
    if (!object)
        return nullptr;
    const auto found = object->find(std::u16string(key));
    return found == object->end() ? nullptr : &found->second;
}

std::u16string JsonValue::StringAt(std::u16string_view key) const
{
    const JsonValue* member = Find(key);
    const std::u16string* text = member ? member->As<std::u16string>() : nullptr;
    return text ? *text : std::u16string();
}

JsonValue JsonReader::Parse(const std::u16string* text)
{
    return text ? Parse(std::u16string_view(*text)) : JsonValue();
}

JsonValue JsonReader::Parse(std::u16string_view text)
{
    JsonReader reader(text);
    return reader.ParseValue(reader.NextToken());
}

void JsonReader::SkipWhiteSpace()
{
    while (!AtEnd() && IsJsonWhiteSpace(Peek()))
        ++m_Position;
}

std::u16string_view JsonReader::ReadWord()
{
    const size_t start = m_Position;
    while (!AtEnd() && !IsJsonWordBreak(Peek()))
        ++m_Position;
    return m_Text.substr(start, m_Position - start);
}

JsonToken JsonReader::NextToken()
{
    SkipWhiteSpace();
    if (AtEnd())
        return JsonToken::None;
    switch (Peek())
    {
    case u'{':
        return JsonToken::ObjectOpen;
    case u'}':
        ++m_Position;
        return JsonToken::ObjectClose;
    case u'[':
        return JsonToken::ArrayOpen;
    case u']':
        ++m_Position;
        return JsonToken::ArrayClose;
    case u',':
        ++m_Position;
        return JsonToken::Comma;
    case u'"':
        return JsonToken::String;
    case u':':
        return JsonToken::Colon;
    default:
        break;
    }
    if (Peek() == u'-' || (Peek() >= u'0' && Peek() <= u'9'))
        return JsonToken::Number;
    const std::u16string_view word = ReadWord();
    if (word == u"false")
        return JsonToken::False;
    if (word == u"true")
        return JsonToken::True;
    if (word == u"null")
        return JsonToken::Null;
    return JsonToken::None;
}

JsonValue JsonReader::ParseValue(JsonToken token)
{
    switch (token)
    {
    case JsonToken::ObjectOpen:
        return ParseObject();
    case JsonToken::ArrayOpen:
        return ParseArray();
    case JsonToken::String:
        return ParseString();
    case JsonToken::Number:
        return ParseNumber();
    case JsonToken::True:
        return true;
    case JsonToken::False:
        return false;
    default:
        return {};
    }
}

JsonValue JsonReader::ParseObject()
{
    ++m_Position; // '{'
    JsonObject object;
    for (;;)
    {
        const JsonToken token = NextToken();
        if (token == JsonToken::None)
            return {};
        if (token == JsonToken::Comma)
            continue;
        if (token == JsonToken::ObjectClose)
            return object;
        std::u16string key = ParseString();
        if (NextToken() != JsonToken::Colon)
            return {};
        ++m_Position; // ':'
        object.insert_or_assign(std::move(key), ParseValue(NextToken()));
    }
}

JsonValue JsonReader::ParseArray()
{
    ++m_Position; // '['
    JsonArray array;
    for (;;)
    {
        const JsonToken token = NextToken();
        if (token == JsonToken::None || token == JsonToken::Colon)
            return {};
        if (token == JsonToken::Comma)
            continue;
        if (token == JsonToken::ArrayClose)
            return array;
        array.push_back(ParseValue(token));
    }
}

std::u16string JsonReader::ParseString()
{
    if (!AtEnd())
        ++m_Position; // the opening quote, whatever character stands there
    std::u16string text;
    while (!AtEnd())
    {
        const char16_t c = m_Text[m_Position++];
        if (c == u'"')
            break;
        if (c != u'\\')
        {
            text.push_back(c);
            continue;
        }
        if (AtEnd())
            break;
        const char16_t escaped = m_Text[m_Position++];
        if (const char16_t simple = SimpleEscape(escaped))
            text.push_back(simple);
        else if (escaped == u'u')
        {
            if (m_Text.size() - m_Position < 4)
                sr::Throw<sr::FormatException>("The \\u escape runs past the end of the text.");
            char16_t unit = 0;
            for (int i = 0; i < 4; ++i)
            {
                const int digit = HexDigitValue(m_Text[m_Position++]);
                if (digit < 0)
                    sr::Throw<sr::FormatException>("The \\u escape is not four hexadecimal digits.");
                unit = char16_t(unit * 16 + digit);
            }
            text.push_back(unit);
        }
        // any other escaped character is dropped with its backslash
    }
    return text;
}

JsonValue JsonReader::ParseNumber()
{
    const std::string word = AsciiWord(ReadWord());
    if (word.find('.') == std::string::npos)
    {
        int64_t integer = 0;
        const char* first = word.data() + (word.size() > 1 && word[0] == '+' ? 1 : 0);
        const auto [end, error] = std::from_chars(first, word.data() + word.size(), integer);
        if (word.empty() || error != std::errc() || end != word.data() + word.size())
            integer = 0;
        return integer;
    }
    if (!IsDecimalNumber(word))
        return 0.0;
    return std::strtod(word.c_str(), nullptr);
}

} // namespace GamePlatform
