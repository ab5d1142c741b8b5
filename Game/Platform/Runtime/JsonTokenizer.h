#pragma once
// The one tokenizer of the platform's two lenient JSON readers (`JsonReader`, `JsonCodec`) over
// UTF-16 text: white space, token kinds, keywords, strings with their escapes, words and the
// nesting limit. What the two readers differ in is their dialect, a type given as the template
// argument so its tests inline; what they build from the tokens is their own.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace GamePlatform {

// The token kinds, decided from the next non-white-space character.
enum class JsonToken
{
    None = 0,
    ObjectOpen = 1,
    ObjectClose = 2,
    ArrayOpen = 3,
    ArrayClose = 4,
    Colon = 5,
    Comma = 6,
    String = 7,
    Number = 8,
    True = 9,
    False = 10,
    Null = 11,
};

// Containers nested deeper than this fail the whole text: each level is a recursion of the
// readers, and a web answer of a few kilobytes of brackets must not exhaust the stack.
inline constexpr int32_t kJsonMaxDepth = 128;

// The character a one-letter escape stands for, or 0 for none.
char16_t JsonSimpleEscape(char16_t c);
// The code unit of the four hexadecimal digits at `position` (moved past them); raises
// System.FormatException when fewer than four characters are left or one is no digit.
char16_t DecodeJsonUnicodeEscape(std::u16string_view text, size_t& position);
// The word as ASCII, or empty when it holds any other character (such a word is no number).
std::string JsonAsciiWord(std::u16string_view word);
// The double of a plain decimal word: an optional minus, then at most 15 digits with at most one
// point among them ("-12.25", "7", ".5"); false for every other word (`ParseJsonDouble` reads it).
// Such a number is an exact integer over an exact power of ten, so one division rounds it as the
// full conversion does.
inline bool ParsePlainJsonDecimal(std::u16string_view word, double& value)
{
    constexpr size_t kExactDigits = 15;
    static constexpr double kPowersOfTen[kExactDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = !word.empty() && word[0] == u'-';
    uint64_t digits = 0;
    size_t digitCount = 0;
    size_t pointAt = std::u16string_view::npos;
    for (size_t i = negative ? 1 : 0; i < word.size(); ++i)
    {
        const char16_t c = word[i];
        if (c >= u'0' && c <= u'9' && digitCount < kExactDigits)
        {
            digits = digits * 10 + uint64_t(c - u'0');
            ++digitCount;
        }
        else if (c == u'.' && pointAt == std::u16string_view::npos)
            pointAt = digitCount;
        else
            return false;
    }
    if (digitCount == 0)
        return false;
    const size_t fractionDigits = pointAt == std::u16string_view::npos ? 0 : digitCount - pointAt;
    const double magnitude = double(digits) / kPowersOfTen[fractionDigits];
    value = negative ? -magnitude : magnitude;
    return true;
}
// The position of the first quote or backslash at or after `from`, or the text's size: the end
// of a string's run of plain characters, found eight characters at a time where the processor
// can compare them at once.
inline size_t FindJsonQuoteOrEscape(std::u16string_view text, size_t from)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi16(short(u'"'));
    const __m128i backslash = _mm_set1_epi16(short(u'\\'));
    for (; text.size() - from >= 8; from += 8)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
        const unsigned found = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash))));
        if (found != 0)
            return from + size_t(std::countr_zero(found)) / 2;
    }
#endif
    while (from < text.size() && text[from] != u'"' && text[from] != u'\\')
        ++from;
    return from;
}
// The double the whole text spells in the C library's decimal form (an optional sign, digits with
// an optional point, an optional exponent); false when it spells none. Beyond a double's range it
// reads as the C library's infinity or zero: an encoded infinity is such a number.
bool ParseJsonDouble(std::string_view text, double& value);

// Dialect: a type with
//   static bool IsWhiteSpace(char16_t);
//   static bool IsWordCharacter(char16_t);   a number's text is the longest run of them
//   static constexpr bool kKeywordsAreWholeWords;   true, false and null count only when no word
//                                                   character follows, or as soon as their letters stand
//   static constexpr bool kDecodesUnicodeEscapes;   a "\u" escape becomes its code unit, or is kept as
//   static constexpr std::u16string_view kUnicodeEscapePrefix, kUnicodeEscapeSuffix;   the prefix, its
//                                                   four characters as written and the suffix
template <class Dialect>
class JsonTokenizer
{
public:
    explicit JsonTokenizer(std::u16string_view text) : m_Text(text) {}

    // The kind of the token after the white space at the position; nothing moves. None at the end
    // of the text, for a character no token starts with, and for good once nested too deep.
    JsonToken Peek() const { return TokenAt(AfterWhiteSpace()); }
    // Skips white space, then `Peek`.
    JsonToken SkipToToken()
    {
        SkipWhiteSpace();
        return TokenAt(m_Position);
    }
    void SkipWhiteSpace() { m_Position = AfterWhiteSpace(); }
    // Consumes the token at the position (after `SkipToToken`): a structural character or a
    // keyword's letters, nothing for the others (strings and numbers are read by `ReadString` and
    // `ReadWord`).
    void Take(JsonToken token) { m_Position += TokenLength(token); }
    // Consumes the token `Peek` told, without deciding its kind again.
    void TakePeeked(JsonToken token)
    {
        SkipWhiteSpace();
        Take(token);
    }
    // Skips white space and consumes the token there; tells its kind.
    JsonToken Next()
    {
        const JsonToken token = SkipToToken();
        Take(token);
        return token;
    }

    struct StringRead
    {
        // The source text itself when the string holds no escape, else `decoded`; valid until the
        // next read into that buffer.
        std::u16string_view text;
        // The closing quote was read and every escape was whole.
        bool complete = false;
    };
    // Takes the current character as the opening quote (whatever it is) and reads up to the
    // closing quote or the end of the text. A kept "\u" escape that runs past the end stops the
    // string right after its "u"; any other escaped character is dropped with its backslash.
    // Only a string with an escape is copied, into `decoded`, which a reader keeps so its capacity
    // serves every string.
    StringRead ReadString(std::u16string& decoded)
    {
        StringRead read;
        if (!AtEnd())
            ++m_Position;
        const size_t start = m_Position;
        const size_t stop = FindJsonQuoteOrEscape(m_Text, start);
        if (stop == m_Text.size() || m_Text[stop] == u'"')
        {
            read.text = m_Text.substr(start, stop - start);
            read.complete = stop < m_Text.size();
            m_Position = stop + (read.complete ? 1 : 0);
            return read;
        }
        decoded.assign(m_Text.substr(start, stop - start));
        m_Position = stop;
        // At a quote or a backslash here: each escape is followed by the run of plain characters
        // after it, copied at once.
        while (!AtEnd())
        {
            if (m_Text[m_Position++] == u'"')
            {
                read.complete = true;
                break;
            }
            if (AtEnd())
                break;
            const char16_t escaped = m_Text[m_Position++];
            if (const char16_t simple = JsonSimpleEscape(escaped))
                decoded.push_back(simple);
            else if (escaped == u'u' && !ReadUnicodeEscape(decoded))
                break;
            const size_t runEnd = FindJsonQuoteOrEscape(m_Text, m_Position);
            decoded.append(m_Text.substr(m_Position, runEnd - m_Position));
            m_Position = runEnd;
        }
        read.text = decoded;
        return read;
    }
    // The longest run of word characters from the position (a number's text, a word).
    std::u16string_view ReadWord()
    {
        const size_t start = m_Position;
        while (!AtEnd() && Dialect::IsWordCharacter(m_Text[m_Position]))
            ++m_Position;
        return m_Text.substr(start, m_Position - start);
    }

    // One more level of nesting while it lives; beyond `kJsonMaxDepth` it is not entered and every
    // later `Peek` tells None, so each enclosing container fails too.
    class Nesting
    {
    public:
        explicit Nesting(JsonTokenizer& tokens) : m_Tokens(tokens), m_Entered(++tokens.m_Depth <= kJsonMaxDepth)
        {
            tokens.m_TooDeep = tokens.m_TooDeep || !m_Entered;
        }
        ~Nesting() { --m_Tokens.m_Depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        bool Entered() const { return m_Entered; }

    private:
        JsonTokenizer& m_Tokens;
        const bool m_Entered;
    };

    size_t Position() const { return m_Position; }

private:
    bool AtEnd() const { return m_Position >= m_Text.size(); }
    size_t AfterWhiteSpace() const
    {
        size_t at = m_Position;
        while (at < m_Text.size() && Dialect::IsWhiteSpace(m_Text[at]))
            ++at;
        return at;
    }
    // Every token is decided by one look-up of its first character; only a keyword's first letter
    // needs its other letters checked.
    [[gnu::always_inline]] JsonToken TokenAt(size_t at) const
    {
        if (m_TooDeep || at >= m_Text.size())
            return JsonToken::None;
        const char16_t c = m_Text[at];
        const JsonToken token = c < std::size(kTokenOfAscii) ? kTokenOfAscii[c] : JsonToken::None;
        return token >= JsonToken::True ? KeywordAt(at, token) : token;
    }
    JsonToken KeywordAt(size_t at, JsonToken token) const
    {
        using namespace std::string_view_literals;
        // Views of known length: a plain literal would be measured on every keyword.
        const std::u16string_view word =
            token == JsonToken::True ? u"true"sv : token == JsonToken::False ? u"false"sv : u"null"sv;
        const std::u16string_view rest = m_Text.substr(at);
        if (!rest.starts_with(word))
            return JsonToken::None;
        const bool wordGoesOn = rest.size() > word.size() && Dialect::IsWordCharacter(rest[word.size()]);
        return Dialect::kKeywordsAreWholeWords && wordGoesOn ? JsonToken::None : token;
    }
    static constexpr auto kTokenOfAscii = [] {
        std::array<JsonToken, 128> tokens{};
        tokens[u'{'] = JsonToken::ObjectOpen;
        tokens[u'}'] = JsonToken::ObjectClose;
        tokens[u'['] = JsonToken::ArrayOpen;
        tokens[u']'] = JsonToken::ArrayClose;
        tokens[u':'] = JsonToken::Colon;
        tokens[u','] = JsonToken::Comma;
        tokens[u'"'] = JsonToken::String;
        tokens[u'-'] = JsonToken::Number;
        for (char16_t digit = u'0'; digit <= u'9'; ++digit)
            tokens[digit] = JsonToken::Number;
        // Candidates, confirmed by `KeywordAt`.
        tokens[u't'] = JsonToken::True;
        tokens[u'f'] = JsonToken::False;
        tokens[u'n'] = JsonToken::Null;
        return tokens;
    }();
    static size_t TokenLength(JsonToken token)
    {
        // None, the six structural characters, string, number, true, false, null.
        static constexpr uint8_t kLengths[] = {0, 1, 1, 1, 1, 1, 1, 0, 0, 4, 5, 4};
        return kLengths[size_t(token)];
    }
    // After "\u": false when a kept escape runs past the end of the text.
    bool ReadUnicodeEscape(std::u16string& text)
    {
        if constexpr (Dialect::kDecodesUnicodeEscapes)
            text.push_back(DecodeJsonUnicodeEscape(m_Text, m_Position));
        else
        {
            if (m_Text.size() - m_Position < 4)
                return false;
            text += Dialect::kUnicodeEscapePrefix;
            text += m_Text.substr(m_Position, 4);
            text += Dialect::kUnicodeEscapeSuffix;
            m_Position += 4;
        }
        return true;
    }

    std::u16string_view m_Text;
    size_t m_Position = 0;
    int32_t m_Depth = 0;
    bool m_TooDeep = false;
};

} // namespace GamePlatform
