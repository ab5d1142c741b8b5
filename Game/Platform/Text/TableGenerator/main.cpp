// Writes the code page 936 table file (sections of GB2312 mappings) from the C library's "CP936"
// converter. Usage: kolvi_cp936_table_generator <output file>
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// The file stores ids and lengths but no code points, so the ranges here must agree with
// kSectionRanges in GbkTables.cpp. A different first value on one side would shift every mapping
// of that section.
struct Range
{
    int32_t section;
    char16_t first;
    char16_t last;
};

// The text-to-bytes sections and the code points each covers.
constexpr Range kEncodeRanges[] = {
    {2, 0x00A4, 0x0101}, {3, 0x0391, 0x03C9}, {4, 0x0401, 0x0451}, {5, 0x2015, 0x203B}, {6, 0x2103, 0x22A5},
    {7, 0x2460, 0x249B}, {8, 0x3000, 0x3129}, {9, 0x4E00, 0x9FA0}, {10, 0xFF01, 0xFF5E},
};

// Owns one iconv handle from construction to destruction. Valid must be checked before Convert is
// used.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_Handle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Valid())
            iconv_close(m_Handle);
    }
    // iconv_open reports failure with the value -1 cast to a handle, not with null.
    bool Valid() const { return m_Handle != reinterpret_cast<iconv_t>(-1); }
    // Converts the input whole; an empty result when the converter rejects it.
    std::vector<uint8_t> Convert(const uint8_t* input, size_t length)
    {
        // A call with null buffers puts the converter back in its initial state, so a rejected
        // input leaves nothing behind for the next one.
        iconv(m_Handle, nullptr, nullptr, nullptr, nullptr);
        // The callers pass two bytes at a time. Output that would not fit makes iconv fail and so
        // counts as rejected.
        uint8_t output[8];
        // iconv takes a pointer to non-const input although it only reads it, hence the cast.
        char* in = reinterpret_cast<char*>(const_cast<uint8_t*>(input));
        char* out = reinterpret_cast<char*>(output);
        size_t inLeft = length, outLeft = sizeof output;
        if (iconv(m_Handle, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
            return {};
        return {output, output + (sizeof output - outLeft)};
    }

private:
    iconv_t m_Handle;
};

// Whether the bytes are one double byte of the GB2312 repertoire. Code page 936 also fills cells
// of that area that GB2312 leaves empty; those belong to the wider GBK set and stay unmapped.
bool IsGb2312Pair(Converter& gb2312, const std::vector<uint8_t>& bytes)
{
    // The size test comes first, so the empty result of a rejected conversion is not indexed. It
    // also turns away characters that encode to a single byte.
    return bytes.size() == 2 && bytes[0] >= 0xA1 && bytes[0] <= 0xF7 && bytes[1] >= 0xA1 && bytes[1] <= 0xFE &&
           !gb2312.Convert(bytes.data(), 2).empty();
}

void AppendInt32(std::vector<uint8_t>& file, int32_t value)
{
    // Writes the low byte first whatever the host's byte order: 10 becomes 0A 00 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        file.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
}

// A section is its id, its length in bytes and then the data, with no padding between sections.
void AppendSection(std::vector<uint8_t>& file, int32_t id, const std::vector<uint8_t>& data)
{
    AppendInt32(file, id);
    AppendInt32(file, static_cast<int32_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    Converter decode("UTF-16LE", "CP936");
    Converter encode("CP936", "UTF-16LE");
    Converter gb2312("UTF-16LE", "GB2312");
    if (!decode.Valid() || !encode.Valid() || !gb2312.Valid())
    {
        std::fprintf(stderr, "the C library lacks the CP936 or GB2312 converter\n");
        return 1;
    }

    std::vector<uint8_t> file;
    std::vector<uint8_t> bytesToText;
    // Walks the cells in the order in which GbkTables::Decode indexes them. Each cell adds two
    // bytes even when unmapped, because position alone identifies the pair; the section is
    // therefore 87 * 94 * 2 = 16356 bytes long.
    for (int lead = 0xA1; lead <= 0xF7; ++lead)
    {
        for (int trail = 0xA1; trail <= 0xFE; ++trail)
        {
            const uint8_t pair[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
            const std::vector<uint8_t> unit = decode.Convert(pair, 2);
            // Two output bytes mean exactly one UTF-16 unit. A longer result cannot fit in a cell
            // and is stored as 0.
            const bool single = unit.size() == 2 && IsGb2312Pair(gb2312, {pair[0], pair[1]});
            bytesToText.push_back(single ? unit[0] : 0);
            bytesToText.push_back(single ? unit[1] : 0);
        }
    }
    AppendSection(file, 1, bytesToText);

    for (const Range& range : kEncodeRanges)
    {
        std::vector<uint8_t> data;
        for (char32_t codePoint = range.first; codePoint <= range.last; ++codePoint)
        {
            // Low byte first, as the UTF-16LE converter expects.
            const uint8_t unit[2] = {static_cast<uint8_t>(codePoint), static_cast<uint8_t>(codePoint >> 8)};
            const std::vector<uint8_t> bytes = encode.Convert(unit, 2);
            const bool mapped = IsGb2312Pair(gb2312, bytes);
            // Accepted bytes are at least 0xA1, so less 0x80 they are never 0, which leaves 0 free
            // to mean unmapped. B0 A1 is stored as 30 21, and DoubleByte in GbkTables.cpp adds the
            // 0x80 back.
            data.push_back(mapped ? bytes[0] - 0x80 : 0);
            data.push_back(mapped ? bytes[1] - 0x80 : 0);
        }
        AppendSection(file, range.section, data);
    }

    // The output is opened only once all sections are built, so leaving early for a missing
    // converter does not truncate an existing file.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // A failed open leaves the stream in a failed state, so this test also catches a path that
    // cannot be opened.
    if (!out)
    {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
