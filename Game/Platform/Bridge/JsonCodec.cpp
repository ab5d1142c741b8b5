#include "Game/Platform/Bridge/JsonCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

#include "Game/Platform/Runtime/JsonTokenizer.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "Host/ScriptRuntime/Core/Array.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace GamePlatform {

int32_t JsonCodec::s_LastErrorIndex = -1;

namespace {

constexpr std::string_view kCodecTag = "JsonCodec";
constexpr std::u16string_view kPositiveInfinityText = u"1e999";
constexpr std::u16string_view kNegativeInfinityText = u"-1e999";

sr::StaticRef<sr::String>& LastDecodedText()
{
    static sr::StaticRef<sr::String> text;
    return text;
}

// Four white-space characters; numbers are runs of digits, signs, points and exponent marks;
// keywords need no break after them; "\u" escapes are kept as written.
struct CodecDialect
{
    static bool IsWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
    static bool IsWordCharacter(char16_t c)
    {
        return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
    }
    static constexpr bool kKeywordsAreWholeWords = false;
    static constexpr bool kDecodesUnicodeEscapes = false;
    static constexpr std::u16string_view kUnicodeEscapePrefix = JsonCodec::kUnicodeEscapePrefix;
    static constexpr std::u16string_view kUnicodeEscapeSuffix = JsonCodec::kUnicodeEscapeSuffix;
};

// Four code units of a text as one number.
uint64_t LoadFourUnits(const char16_t* units)
{
    uint64_t word;
    std::memcpy(&word, units, sizeof(word));
    return word;
}

// Equal texts, compared four characters at a time and inline: the character traits compare a
// 16-bit text one ordered character at a time, and a library call costs more than the compare
// of a key or a number's word. A last group overlaps the one before it.
bool SameText(std::u16string_view a, std::u16string_view b)
{
    const size_t size = a.size();
    if (size != b.size())
        return false;
    if (size < 4)
    {
        for (size_t i = 0; i < size; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    for (size_t i = 0; i + 4 < size; i += 4)
        if (LoadFourUnits(a.data() + i) != LoadFourUnits(b.data() + i))
            return false;
    return LoadFourUnits(a.data() + size - 4) == LoadFourUnits(b.data() + size - 4);
}

// The hash a text or a number's word is looked up by among those read last: its length and its
// first and last four characters (all of them up to eight), read at once instead of one by one;
// two texts alike there only share a set.
uint64_t TextHash(std::u16string_view text)
{
    const size_t size = text.size();
    if (size < 4)
    {
        uint64_t hash = size;
        for (const char16_t c : text)
            hash = (hash << 16) | c;
        return hash;
    }
    const uint64_t last = LoadFourUnits(text.data() + size - 4);
    return (LoadFourUnits(text.data()) * 0xFF51AFD7ED558CCDu) ^ ((last << 29) | (last >> 35)) ^ size;
}

// The immutable values a decoding read last, kept so that a value read again is handed out again
// instead of being made anew: 64 sets of two places, chosen by the high bits of a mixed hash. A
// value not found takes its set's first place and moves the one there to the second, so two
// values that share a set and alternate, as two keys of every record may, are both kept. Each
// place may keep a key beside its value, which `matches(value, key)` is also given; a null
// value (a failed make) is never found.
template <class T, class Key = std::monostate>
class RecentValues
{
public:
    template <class Matches, class Make>
    sr::Ref<T> Find(uint64_t hash, const Key& key, Matches&& matches, Make&& make)
    {
        const size_t first = size_t((hash * 0x9E3779B97F4A7C15u) >> 58) * 2;
        for (size_t place = first; place < first + 2; ++place)
            if (m_Places[place] && matches(*m_Places[place], m_Keys[place]))
                return m_Places[place];
        m_Places[first + 1] = std::move(m_Places[first]);
        m_Keys[first + 1] = m_Keys[first];
        m_Places[first] = make();
        m_Keys[first] = key;
        return m_Places[first];
    }

private:
    sr::Ref<T> m_Places[128];
    Key m_Keys[128];
};

// One decoding: the tokens and the success flag.
class CodecReader
{
public:
    explicit CodecReader(std::u16string_view text) : m_Tokens(text) {}

    sr::Ref<sr::Object> ParseValue() { return ParseValue(m_Tokens.Peek()); }

    bool Succeeded() const { return m_Success; }
    size_t Position() const { return m_Tokens.Position(); }

private:
    // The value whose token `Peek` told, nothing having moved since.
    sr::Ref<sr::Object> ParseValue(JsonToken token)
    {
        switch (token)
        {
        case JsonToken::String:
            return ParseString();
        case JsonToken::Number:
            return ParseNumber();
        case JsonToken::ObjectOpen:
            return ParseObject();
        case JsonToken::ArrayOpen:
            return ParseArray();
        case JsonToken::True:
        case JsonToken::False:
        {
            // A box is immutable: one a decoding serves every true, one every false.
            m_Tokens.TakePeeked(token);
            sr::Ref<sr::Box<bool>>& box = token == JsonToken::True ? m_True : m_False;
            if (!box)
                box = sr::BoxValue(token == JsonToken::True);
            return box;
        }
        case JsonToken::Null:
            m_Tokens.TakePeeked(token);
            return nullptr;
        default:
            m_Success = false;
            return nullptr;
        }
    }

    // The members of a container from its open token up to its close token; commas anywhere are
    // skipped. `readMember` reads one member from its peeked first token and answers false on a
    // failure. A container nested too deep fails where it opens.
    template <class ReadMember>
    bool ParseMembers(JsonToken close, ReadMember&& readMember)
    {
        const JsonTokenizer<CodecDialect>::Nesting nesting(m_Tokens);
        if (!nesting.Entered())
        {
            m_Success = false;
            return false;
        }
        m_Tokens.Next(); // the open token
        for (;;)
        {
            const JsonToken token = m_Tokens.Peek();
            if (token == JsonToken::None)
            {
                m_Success = false;
                return false;
            }
            if (token == JsonToken::Comma || token == close)
            {
                m_Tokens.TakePeeked(token);
                if (token == close)
                    return true;
            }
            else if (!readMember(token))
                return false;
        }
    }

    // A container's members wait on the pending stack until it closes, so that its table or list
    // is made once at its size; members are stored in the order read, a repeated key's last
    // value winning as it does when set one by one.
    sr::Ref<sr::Object> ParseObject()
    {
        const size_t first = m_Pending.size();
        const bool read = ParseMembers(JsonToken::ObjectClose, [&](JsonToken) {
            sr::Ref<sr::String> key = ParseString();
            if (!key || m_Tokens.Next() != JsonToken::Colon)
            {
                m_Success = false;
                return false;
            }
            sr::Ref<sr::Object> value = ParseValue();
            if (!m_Success)
                return false;
            m_Pending.push_back(std::move(key));
            m_Pending.push_back(std::move(value));
            return true;
        });
        if (!read)
            return DropPending(first);
        sr::Ref<sr::Hashtable> table = sr::New<sr::Hashtable>();
        table->Reserve((m_Pending.size() - first) / 2);
        for (size_t i = first; i < m_Pending.size(); i += 2)
            table->set_Item(std::move(m_Pending[i]), std::move(m_Pending[i + 1]));
        DropPending(first);
        return table;
    }

    sr::Ref<sr::Object> ParseArray()
    {
        const size_t first = m_Pending.size();
        const bool read = ParseMembers(JsonToken::ArrayClose, [&](JsonToken first) {
            sr::Ref<sr::Object> value = ParseValue(first);
            if (!m_Success)
                return false;
            m_Pending.push_back(std::move(value));
            return true;
        });
        if (!read)
            return DropPending(first);
        sr::Ref<sr::ArrayList> list = sr::New<sr::ArrayList>();
        list->Reserve(m_Pending.size() - first);
        for (size_t i = first; i < m_Pending.size(); ++i)
            list->Add(std::move(m_Pending[i]));
        DropPending(first);
        return list;
    }

    // Drops the pending members from `first` on; null, for a container that failed.
    sr::Ref<sr::Object> DropPending(size_t first)
    {
        m_Pending.erase(m_Pending.begin() + ptrdiff_t(first), m_Pending.end());
        return nullptr;
    }

    // Null when the text ends before the closing quote or inside a "\u" escape (the success flag
    // stays). A document's records repeat their keys and many of their short texts: a short text
    // read before is the same immutable text, so it is taken from a small cache of the texts read
    // last instead of being made again.
    sr::Ref<sr::String> ParseString()
    {
        m_Tokens.SkipWhiteSpace();
        const auto read = m_Tokens.ReadString(m_Decoded);
        if (!read.complete)
            return nullptr;
        constexpr size_t kLongestCached = 32;
        if (read.text.size() > kLongestCached)
            return sr::String::New(read.text);
        return m_RecentTexts.Find(
            TextHash(read.text), {}, [&](sr::String& text, std::monostate) { return SameText(text.View(), read.text); },
            [&] { return sr::String::New(read.text); });
    }

    // The longest run of number characters as a double; a run that is no number fails the
    // decoding instead of raising. Records repeat their numbers as well: a number spelt as one
    // read before is the same immutable box, found by its word (a view of the decoded text)
    // before any conversion.
    sr::Ref<sr::Object> ParseNumber()
    {
        m_Tokens.SkipWhiteSpace();
        const std::u16string_view word = m_Tokens.ReadWord();
        sr::Ref<sr::Box<double>> box = m_RecentNumbers.Find(
            TextHash(word), word, [&](sr::Box<double>&, std::u16string_view kept) { return SameText(kept, word); },
            [&]() -> sr::Ref<sr::Box<double>> {
                double value = 0.0;
                if (!ParsePlainJsonDecimal(word, value) && !ParseJsonDouble(JsonAsciiWord(word), value))
                    return nullptr;
                return sr::BoxValue(value);
            });
        if (!box)
            m_Success = false;
        return box;
    }

    JsonTokenizer<CodecDialect> m_Tokens;
    // The strings with escapes are decoded here, one buffer for the whole text.
    std::u16string m_Decoded;
    // The short texts read last, by a hash of their text.
    RecentValues<sr::String> m_RecentTexts;
    // The numbers read last, by their words, and the two booleans.
    RecentValues<sr::Box<double>, std::u16string_view> m_RecentNumbers;
    sr::Ref<sr::Box<bool>> m_True;
    sr::Ref<sr::Box<bool>> m_False;
    // The members read of the containers still open, innermost last (an object's as key, value).
    sr::Vector<sr::Ref<sr::Object>> m_Pending;
    bool m_Success = true;
};

// One encoding into a growing text; false from a Write means the value cannot be written.
class CodecWriter
{
public:
    CodecWriter() { m_Text.reserve(2000); }

    bool WriteValue(sr::Object* value)
    {
        if (!value)
        {
            m_Text += u"null";
            return true;
        }
        const sr::ClassInfo* cls = value->GetClass();
        if (cls->kind == sr::TypeKind::SzArray)
        {
            auto* array = static_cast<sr::ArrayBase*>(value);
            return WriteElements(array, array->Count());
        }
        if (auto* text = sr::As<sr::String>(value))
        {
            WriteString(text->View());
            return true;
        }
        if (auto* table = sr::As<sr::Hashtable>(value))
            return WriteTable(*table);
        if (auto* texts = sr::As<sr::Dictionary<sr::Ref<sr::String>, sr::Ref<sr::String>>>(value))
            return WriteTextDictionary(*texts);
        if (auto* list = dynamic_cast<sr::IList*>(value))
            return WriteList(*list);
        if (cls->genericDef == &sr::GetListDefinitionClass())
            return WriteGenericList(value);
        // Boxes: their class is the primitive's, with its kind; any other class writes nothing.
        return WritePrimitive(cls->kind, sr::UnboxValue(value));
    }

    std::u16string& Text() { return m_Text; }

private:
    // The elements of an array's first `count` slots, whatever their element class.
    bool WriteElements(sr::ArrayBase* array, int32_t count)
    {
        const sr::ClassInfo& element = array->ElementClass();
        m_Text.push_back(u'[');
        for (int32_t i = 0; i < count; ++i)
        {
            if (i > 0)
                m_Text.push_back(u',');
            void* slot = array->ElementAddress(uintptr_t(i), size_t(element.elementSize));
            if (!element.isValueType)
            {
                if (!WriteValue(*static_cast<sr::Object**>(slot)))
                    return false;
            }
            else if (!WritePrimitive(element.kind, slot))
                return false;
        }
        m_Text.push_back(u']');
        return true;
    }

    bool WriteGenericList(sr::Object* list)
    {
        // A List`1 keeps its items array first and its count right after it.
        auto* base = reinterpret_cast<char*>(list) + sizeof(sr::Object);
        auto* items = *reinterpret_cast<sr::ArrayBase**>(base);
        const int32_t count = *reinterpret_cast<int32_t*>(base + sizeof(void*));
        if (!items)
        {
            m_Text += u"[]";
            return true;
        }
        return WriteElements(items, std::min(count, items->Count()));
    }

    bool WriteList(sr::IList& list)
    {
        m_Text.push_back(u'[');
        const int32_t count = list.get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            if (i > 0)
                m_Text.push_back(u',');
            if (!WriteValue(list.get_Item(i).Get()))
                return false;
        }
        m_Text.push_back(u']');
        return true;
    }

    bool WriteTable(sr::Hashtable& table)
    {
        bool written = true;
        bool first = true;
        m_Text.push_back(u'{');
        table.ForEach([&](const sr::Ref<sr::Object>& key, const sr::Ref<sr::Object>& value) {
            if (!written)
                return;
            WriteKey(key.Get(), first);
            written = WriteValue(value.Get());
        });
        m_Text.push_back(u'}');
        return written;
    }

    bool WriteTextDictionary(sr::Dictionary<sr::Ref<sr::String>, sr::Ref<sr::String>>& texts)
    {
        bool first = true;
        m_Text.push_back(u'{');
        texts.ForEach([&](const sr::Ref<sr::String>& key, const sr::Ref<sr::String>& value) {
            WriteKey(key.Get(), first);
            WriteValue(value.Get());
        });
        m_Text.push_back(u'}');
        return true;
    }

    void WriteKey(sr::Object* key, bool& first)
    {
        if (!first)
            m_Text.push_back(u',');
        first = false;
        WriteString(sr::FormatValue(key, u""));
        m_Text.push_back(u':');
    }

    // Booleans and the primitive numbers (each converted to a double); false for other kinds.
    bool WritePrimitive(sr::TypeKind kind, const void* data)
    {
        double number = 0;
        switch (kind)
        {
        case sr::TypeKind::Boolean:
            m_Text += *static_cast<const bool*>(data) ? u"true" : u"false";
            return true;
        case sr::TypeKind::Char:
            WriteString(std::u16string_view(static_cast<const char16_t*>(data), 1));
            return true;
        case sr::TypeKind::I1: number = *static_cast<const int8_t*>(data); break;
        case sr::TypeKind::U1: number = *static_cast<const uint8_t*>(data); break;
        case sr::TypeKind::I2: number = *static_cast<const int16_t*>(data); break;
        case sr::TypeKind::U2: number = *static_cast<const uint16_t*>(data); break;
        case sr::TypeKind::I4: number = *static_cast<const int32_t*>(data); break;
        case sr::TypeKind::U4: number = *static_cast<const uint32_t*>(data); break;
        case sr::TypeKind::I8: number = double(*static_cast<const int64_t*>(data)); break;
        case sr::TypeKind::U8: number = double(*static_cast<const uint64_t*>(data)); break;
        case sr::TypeKind::R4: number = *static_cast<const float*>(data); break;
        case sr::TypeKind::R8: number = *static_cast<const double*>(data); break;
        default:
            return false;
        }
        // The runtime's number format writes words the reader does not take: an infinity goes
        // as a number beyond a double's range, which reads back as that infinity; NaN has no
        // such form and fails the encoding.
        if (std::isnan(number))
        {
            WriteLog(LogLevel::Error, kCodecTag, "NaN cannot be written as JSON");
            return false;
        }
        if (std::isinf(number))
            m_Text += number > 0 ? kPositiveInfinityText : kNegativeInfinityText;
        else
            m_Text += sr::FormatValue(sr::BoxValue(number).Get(), u"");
        return true;
    }

    void WriteString(std::u16string_view text)
    {
        static constexpr char16_t kHex[] = u"0123456789abcdef";
        m_Text.push_back(u'"');
        for (const char16_t c : text)
        {
            switch (c)
            {
            case u'"': m_Text += u"\\\""; break;
            case u'\\': m_Text += u"\\\\"; break;
            case u'\b': m_Text += u"\\b"; break;
            case u'\f': m_Text += u"\\f"; break;
            case u'\n': m_Text += u"\\n"; break;
            case u'\r': m_Text += u"\\r"; break;
            case u'\t': m_Text += u"\\t"; break;
            default:
                if (c >= 32 && c <= 126)
                    m_Text.push_back(c);
                else
                {
                    m_Text += u"\\u";
                    for (int shift = 12; shift >= 0; shift -= 4)
                        m_Text.push_back(kHex[(c >> shift) & 0xF]);
                }
            }
        }
        m_Text.push_back(u'"');
    }

    std::u16string m_Text;
};

} // namespace

sr::Ref<sr::Object> JsonCodec::Decode(sr::String* text)
{
    LastDecodedText() = sr::Ref<sr::String>(text);
    if (!text)
        return nullptr;
    CodecReader reader(text->View());
    sr::Ref<sr::Object> value = reader.ParseValue();
    s_LastErrorIndex = reader.Succeeded() ? -1 : int32_t(reader.Position());
    return value;
}

sr::Ref<sr::Hashtable> JsonCodec::DecodeObject(sr::String* text)
{
    const sr::Ref<sr::Object> value = Decode(text);
    return sr::Ref<sr::Hashtable>(sr::As<sr::Hashtable>(value.Get()));
}

sr::Ref<sr::ArrayList> JsonCodec::DecodeArray(sr::String* text)
{
    const sr::Ref<sr::Object> value = Decode(text);
    return sr::Ref<sr::ArrayList>(sr::As<sr::ArrayList>(value.Get()));
}

sr::Ref<sr::String> JsonCodec::GetLastErrorSnippet()
{
    const sr::String* text = LastDecodedText().Get();
    if (s_LastErrorIndex == -1 || !text)
        return sr::String::Empty();
    const int32_t first = std::max(0, s_LastErrorIndex - 5);
    const int32_t last = std::min(s_LastErrorIndex + 15, text->Length() - 1);
    if (last < first)
        return sr::String::Empty();
    return sr::String::New(text->View().substr(size_t(first), size_t(last - first + 1)));
}

sr::Ref<sr::String> JsonCodec::Encode(sr::Object* value)
{
    CodecWriter writer;
    if (!writer.WriteValue(value))
        return nullptr;
    return sr::String::New(writer.Text());
}

} // namespace GamePlatform
