/*
 * Checks the encoding and its decoder against hand-written cases and against the C library's
 * converters, and the table reader against small files built in memory. The fixture's encoding
 * uses the process-wide tables, so its tests need the real table resource. The other tests put a
 * file together with Section and Concatenated and serve it through LoaderOf under the table name
 * "t", which lets them cut or leave out sections at will.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/Platform/Text/Gbk936Encoding.h"
#include "Host/ScriptRuntime/Core/Exception.h"

namespace GamePlatform {
namespace {

using Bytes = std::vector<uint8_t>;

// The C library's own "CP936" converter, the reference the table file was generated from.
class Iconv
{
public:
    // iconv_open takes the target encoding first, hence the order of the parameters.
    Iconv(const char* to, const char* from) : m_Handle(iconv_open(to, from)) {}
    ~Iconv() { iconv_close(m_Handle); }
    Bytes Convert(const Bytes& input)
    {
        // Null buffers put the converter back into its initial state, so a conversion that failed
        // cannot affect this one.
        iconv(m_Handle, nullptr, nullptr, nullptr, nullptr);
        // Room for the single character a call converts here; a result that did not fit would be
        // reported as -1 and come back empty.
        uint8_t output[8];
        char* in = reinterpret_cast<char*>(const_cast<uint8_t*>(input.data()));
        char* out = reinterpret_cast<char*>(output);
        size_t inLeft = input.size(), outLeft = sizeof output;
        // Invalid and incomplete input end here as well, so callers read an empty result as "no
        // mapping".
        if (iconv(m_Handle, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1))
            return {};
        return Bytes(output, output + (sizeof output - outLeft));
    }

private:
    iconv_t m_Handle;
};

Bytes Utf16Le(char16_t unit)
{
    // Low byte first and no byte order mark, as the converter named "UTF-16LE" expects: U+4E00
    // gives 00 4E.
    return {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)};
}

class Gbk936EncodingTest : public testing::Test
{
protected:
    // Made anew for each test, while the tables behind it are loaded once for the process.
    Gbk936Encoding encoding;
};

TEST_F(Gbk936EncodingTest, EncodesEachCodeUnitAsThePlatformMapsIt)
{
    struct Case
    {
        std::u16string text;
        Bytes bytes;
    };
    // U+0080 and U+00FF pass through as single bytes, but their neighbour U+00FE goes to the
    // tables and becomes 0x3F. U+FFE5 and U+FFE3 need their rows here because the comparison with
    // the C library skips encoding them.
    const Case cases[] = {
        {u"A", {0x41}},
        {u"\u0080", {0x80}},
        {u"\u00FF", {0xFF}},
        {u"\u2500", {0xA9, 0xA4}},
        {u"\u254B", {0xA9, 0xEF}},
        {u"\u3220", {0xA2, 0xE5}},
        {u"\u3229", {0xA2, 0xEE}},
        {u"\uFFE5", {0xA1, 0xA4}},
        {u"\uFFE3", {0xA1, 0xFE}},
        {u"\u0113", {0xA8, 0xA5}},
        {u"\u01DC", {0xA8, 0xB8}},
        {u"\U0001F600", {0x3F, 0x3F}}, // two surrogate units, each unmapped
        {u"\u00FE", {0x3F}},
        {u"a\u4E00b", {0x61, 0xD2, 0xBB, 0x62}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encoding.GetBytes(c.text), c.bytes) << "text starting U+" << std::hex << int(c.text[0]);
}

TEST_F(Gbk936EncodingTest, DecodesWithoutStateAndReplacesInvalidBytes)
{
    struct Case
    {
        Bytes bytes;
        std::u16string text;
    };
    // 0x80, 0x81 and 0xFF start no double byte and give one '?' each. 0x8E and 0xF8 do start one,
    // so with their trail byte they give one '?' for the two.
    const Case cases[] = {
        {{0x41}, u"A"},
        {{0x80}, u"?"},
        {{0xFF}, u"?"},
        {{0x81, 0x41}, u"?A"},            // a double byte outside GB2312: the lead alone, then 'A'
        {{0xA1, 0x41}, u"?"},             // a GB2312 lead takes any next byte with it
        {{0x8E, 0xA1}, u"?"},
        {{0xF8, 0xA1}, u"?"},
        {{0x41, 0xB0}, u"A?"},            // a lone lead byte at the end
        {{0xD2, 0xBB, 0x41}, u"\u4E00A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encoding.GetString(c.bytes), c.text) << "first byte " << std::hex << int(c.bytes[0]);
}

TEST_F(Gbk936EncodingTest, TheFirstLevelTwoCharacterIsTheOneStoredInSectionOne)
{
    const auto& section = GbkTables::Get()->Section(GbkTables::kBytesToTextSection);
    // Must stop the test on failure, since the next lines read through the optional.
    ASSERT_TRUE(section.has_value());
    // Rows and cells count from 0xA1, with 94 cells to a row and two bytes to a cell. Lead 0xB0 is
    // row 0x0F and trail 0xA1 is cell 0, so the offset is 15 * 94 * 2 = 2820.
    const size_t offset = (0x0F * 94 + 0) * 2;
    const char16_t stored = static_cast<char16_t>((*section)[offset] | (*section)[offset + 1] << 8);
    // An empty cell would decode to '?' rather than to the stored value, so the comparison below
    // needs a filled one.
    EXPECT_NE(stored, 0);
    EXPECT_EQ(encoding.GetString(Bytes{0xB0, 0xA1}), std::u16string(1, stored));
}

TEST_F(Gbk936EncodingTest, TheDecoderKeepsALeadByteAtTheEndOfAPieceForTheNext)
{
    Gbk936Decoder decoder = encoding.GetDecoder();
    std::u16string out(4, u'\0');
    const Bytes first{0x41, 0xB0};
    const Bytes second{0xA1, 0x42};
    // 0xB0 is held back, so 'A' is the one character written.
    ASSERT_EQ(decoder.GetChars(first, 0, 2, std::span(out.data(), out.size()), 0), 1);
    EXPECT_EQ(out[0], u'A');
    // Output goes on at index 1. 0xA1 completes the held 0xB0 and 0x42 is plain 'B', which makes
    // two characters.
    ASSERT_EQ(decoder.GetChars(second, 0, 2, std::span(out.data(), out.size()), 1), 2);
    EXPECT_EQ(out.substr(0, 3), u"A" + encoding.GetString(Bytes{0xB0, 0xA1}) + u"B");
}

TEST_F(Gbk936EncodingTest, TheDecoderReplacesBytesThatStartNoDoubleByte)
{
    Gbk936Decoder decoder = encoding.GetDecoder();
    // 0x81 gives '?', 0x41 gives 'A' and 0xFF gives '?'; 0xA1 is held and takes the last 0x41 with
    // it for one more '?'. Five bytes thus make four characters.
    const Bytes bytes{0x81, 0x41, 0xFF, 0xA1, 0x41};
    std::u16string out(5, u'\0');
    const int written = decoder.GetChars(bytes, 0, static_cast<int>(bytes.size()), std::span(out.data(), out.size()), 0);
    EXPECT_EQ(out.substr(0, written), u"?A??");
}

// Every GB2312 double byte decodes as the C library's code page 936 decodes it, and every
// character it gives encodes back as that converter encodes it, except the two the platform
// places elsewhere. Cells outside GB2312 (filled only in the wider GBK set) decode to '?'.
TEST_F(Gbk936EncodingTest, AgreesWithTheCLibraryOverTheWholeGb2312Repertoire)
{
    Iconv referenceDecode("UTF-16LE", "CP936");
    Iconv referenceEncode("CP936", "UTF-16LE");
    Iconv gb2312("UTF-16LE", "GB2312");
    const std::u16string placedApart = u"\uFFE3\uFFE5";
    int mapped = 0;
    // 87 leads by 94 trails, 8178 pairs in all.
    for (int lead = 0xA1; lead <= 0xF7; ++lead)
    {
        for (int trail = 0xA1; trail <= 0xFE; ++trail)
        {
            const Bytes pair{static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
            const Bytes unit = referenceDecode.Convert(pair);
            const std::u16string decoded = encoding.GetString(pair);
            const Bytes gb2312Unit = gb2312.Convert(pair);
            // A mapped pair gives one UTF-16 unit, two bytes. Both converters must accept it:
            // CP936 alone also fills cells that GB2312 leaves empty, and those must decode to '?'.
            if (unit.size() != 2 || gb2312Unit.size() != 2)
            {
                EXPECT_EQ(decoded, u"?") << std::hex << lead << trail;
                continue;
            }
            ++mapped;
            const char16_t expected = static_cast<char16_t>(unit[0] | unit[1] << 8);
            EXPECT_EQ(decoded, std::u16string(1, expected)) << std::hex << lead << trail;
            // The two characters placed apart are still compared when decoding; just the way back
            // is skipped for them.
            if (placedApart.find(expected) == std::u16string::npos)
            {
                EXPECT_EQ(encoding.GetBytes(decoded), referenceEncode.Convert(Utf16Le(expected)))
                    << "U+" << std::hex << int(expected);
            }
        }
    }
    // Without this, tables that map nothing would agree with converters that refuse everything,
    // and the test would pass.
    EXPECT_GT(mapped, 0);
}

TEST_F(Gbk936EncodingTest, CountsMatchWhatTheConversionsWrite)
{
    // Mixes the widths: 7 units, as the emoji takes two, become 1 + 2 + 1 + 2 + 2 + 1 = 9 bytes,
    // below the maximum of 14. Decoding the 9 bytes gives 7 characters again.
    const std::u16string text = u"A\u4E00\u00FE\U0001F600\u2500z";
    const std::span<const char16_t> chars(text.data(), text.size());
    const Bytes bytes = encoding.GetBytes(text);
    const int n = static_cast<int>(text.size());
    EXPECT_EQ(encoding.GetByteCount(chars, 0, n), static_cast<int>(bytes.size()));
    EXPECT_LE(encoding.GetByteCount(chars, 0, n), encoding.GetMaxByteCount(n));
    EXPECT_EQ(encoding.GetCharCount(bytes, 0, static_cast<int>(bytes.size())),
              static_cast<int>(encoding.GetString(bytes).size()));
    EXPECT_EQ(encoding.GetMaxCharCount(7), 7);
    EXPECT_EQ(encoding.CodePage(), 936);
}

TEST_F(Gbk936EncodingTest, ArgumentErrorsRaiseTheRuntimesArgumentExceptions)
{
    const std::u16string text = u"\u4E00\u4E00";
    const std::span<const char16_t> chars(text.data(), text.size());
    // The two characters need four bytes, so small runs out at the last trail byte. With large,
    // index 9 is the first one refused; 8, its size, would still pass the index check.
    Bytes small(3), large(8);
    std::u16string out(1, u'\0');
    const Bytes twoChars{0x41, 0x42};
    struct Case
    {
        const char* what;
        std::function<void()> call;
        bool outOfRange;
    };
    const Case cases[] = {
        {"index past the chars", [&] { encoding.GetBytes(chars, 3, 0, large, 0); }, true},
        {"negative count", [&] { encoding.GetByteCount(chars, 0, -1); }, true},
        {"count past the end", [&] { encoding.GetCharCount(twoChars, 1, 2); }, true},
        {"output index past the end", [&] { encoding.GetBytes(chars, 0, 2, large, 9); }, true},
        {"negative maximum", [&] { encoding.GetMaxByteCount(-1); }, true},
        {"bytes too small", [&] { encoding.GetBytes(chars, 0, 2, small, 0); }, false},
        {"chars too small", [&] { encoding.GetChars(twoChars, 0, 2, std::span(out.data(), out.size()), 0); }, false},
    };
    for (const Case& c : cases)
    {
        try
        {
            c.call();
            ADD_FAILURE() << c.what << ": nothing raised";
        }
        catch (const sr::ManagedException& e)
        {
            // Both kinds must be catchable as ArgumentException, so the derived type is what tells
            // a bad index or count from an output array that is too small.
            EXPECT_EQ(e.As<sr::ArgumentOutOfRangeException>() != nullptr, c.outOfRange) << c.what;
            EXPECT_NE(e.As<sr::ArgumentException>(), nullptr) << c.what;
        }
    }
}

// Section id, data length and data, little-endian.
Bytes Section(int32_t id, const Bytes& data, std::optional<int32_t> declaredLength = std::nullopt)
{
    // A declared length that differs from the data makes the damaged files. Without one, id 3 with
    // data 1, 2 becomes 03 00 00 00 02 00 00 00 01 02.
    const int32_t length = declaredLength.value_or(static_cast<int32_t>(data.size()));
    Bytes out;
    for (int32_t value : {id, length})
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

CodeTableReader::ResourceLoader LoaderOf(const Bytes& file)
{
    // The file is captured by copy because callers pass temporaries. Any path but the prefix
    // followed by "t" finds nothing, so the reader's path building is tested along the way.
    return [file](const std::string& path) -> std::optional<Bytes> {
        if (path != std::string(CodeTableReader::kResourcePrefix) + "t")
            return std::nullopt;
        return file;
    };
}

Bytes Concatenated(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(CodeTableReader, FindsTheFirstSectionWithAnIdAndRejectsCutSections)
{
    // Id 3 occurs twice with different data, so a reader that took the last match would return 9.
    const Bytes sections = Concatenated({Section(3, {1, 2}), Section(4, {}), Section(3, {9})});
    struct Case
    {
        const char* what;
        Bytes file;
        int32_t id;
        std::optional<Bytes> data;
    };
    // An empty section must give an empty vector, unlike an absent id, which gives nothing. The
    // damaged sections follow three good ones, so the walk has to step over those, the empty one
    // included, before it meets the damage.
    const Case cases[] = {
        {"first of two with the id", sections, 3, Bytes{1, 2}},
        {"empty section", sections, 4, Bytes{}},
        {"absent id", sections, 1, std::nullopt},
        {"data cut short", Concatenated({sections, Section(7, {5, 6}, 3)}), 7, std::nullopt},
        {"header cut short", Concatenated({sections, Bytes{0x08, 0, 0}}), 8, std::nullopt},
        {"length past the end", Concatenated({sections, Section(8, {5}, 0x7FFFFFFF)}), 8, std::nullopt},
        {"negative length", Concatenated({sections, Section(8, {5}, -2)}), 8, std::nullopt},
        {"empty file", Bytes{}, 3, std::nullopt},
    };
    for (const Case& c : cases)
    {
        CodeTableReader reader("t", LoaderOf(c.file));
        EXPECT_EQ(reader.GetSection(c.id), c.data) << c.what;
    }
}

TEST(CodeTableReader, AMissingResourceIsNotSupportedAndNamesTheTable)
{
    try
    {
        // LoaderOf serves nothing but "t", so the constructor itself raises here.
        CodeTableReader reader("absent", LoaderOf({}));
        ADD_FAILURE() << "nothing raised";
    }
    catch (const sr::ManagedException& e)
    {
        ASSERT_NE(e.As<sr::NotSupportedException>(), nullptr);
        EXPECT_NE(std::string(e.what()).find("absent"), std::string::npos);
    }
}

TEST(GbkTables, MissingSectionsLeaveTheirCharactersUnmapped)
{
    // Only section 2 (U+00A4 onward): U+00A4 is mapped, U+00A5 is not; no bytes-to-text section.
    const Bytes file = Section(2, {0x21, 0x68, 0, 0});
    CodeTableReader reader("t", LoaderOf(file));
    Gbk936Encoding encoding(GbkTables::Load(reader));
    // The stored 21 68 comes out as A1 E8, with the top bit set in both bytes. U+4E00 has no
    // section in this file and becomes 0x3F, while U+2500 encodes without one.
    EXPECT_EQ(encoding.GetBytes(u"\u00A4\u00A5\u4E00\u2500"), (Bytes{0xA1, 0xE8, 0x3F, 0x3F, 0xA9, 0xA4}));
    // Decoding relies on the bytes-to-text section, so even the pair just produced by encoding
    // does not come back.
    EXPECT_EQ(encoding.GetString(Bytes{0xA1, 0xE8}), u"?");
}

} // namespace
} // namespace GamePlatform
