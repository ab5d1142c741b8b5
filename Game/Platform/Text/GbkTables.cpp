/*
 * Builds two lookup tables from the ten numbered sections that a CodeTableReader delivers: one
 * from double byte to code unit, one from code unit to double byte. The constructor fills
 * m_Sections first, because both build steps read their input from there. Get keeps one shared
 * instance behind a lock, while Load builds a separate one from the caller's reader. The tables do
 * not change after construction and are handed out as pointers to const.
 */
#include "Game/Platform/Text/GbkTables.h"

#include <algorithm>
#include <mutex>

namespace GamePlatform {
namespace {

// A text-to-bytes section and the code points it covers; entries past the range are ignored.
struct SectionRange
{
    int32_t section;
    char16_t first;
    char16_t last;
};
constexpr SectionRange kSectionRanges[] = {
    {2, 0x00A4, 0x0101}, {3, 0x0391, 0x03C9}, {4, 0x0401, 0x0451}, {5, 0x2015, 0x203B}, {6, 0x2103, 0x22A5},
    {7, 0x2460, 0x249B}, {8, 0x3000, 0x3129}, {9, 0x4E00, 0x9FA0}, {10, 0xFF01, 0xFF5E},
};

// Code points whose (row, column) is fixed rather than read from a section.
struct FixedMapping
{
    char16_t unit;
    uint8_t row;
    uint8_t column;
};
// None of these code points, nor those of kFixedRuns, lies inside a range of kSectionRanges, so
// they are filled in even when the sections are absent.
constexpr FixedMapping kFixedMappings[] = {
    {0x0113, 0x28, 0x25}, {0x011B, 0x28, 0x27}, {0x012B, 0x28, 0x29}, {0x014D, 0x28, 0x2D}, {0x016B, 0x28, 0x31},
    {0x01CE, 0x28, 0x23}, {0x01D0, 0x28, 0x2B}, {0x01D2, 0x28, 0x2F}, {0x01D4, 0x28, 0x33}, {0x01D6, 0x28, 0x35},
    {0x01D8, 0x28, 0x36}, {0x01DA, 0x28, 0x37}, {0x01DC, 0x28, 0x38}, {0x02C7, 0x21, 0x26}, {0x02C9, 0x21, 0x25},
    {0x2312, 0x21, 0x50}, {0x25A0, 0x21, 0x76}, {0x25A1, 0x21, 0x75}, {0x25B2, 0x21, 0x78}, {0x25B3, 0x21, 0x77},
    {0x25C6, 0x21, 0x74}, {0x25C7, 0x21, 0x73}, {0x25CB, 0x21, 0x70}, {0x25CE, 0x21, 0x72}, {0x25CF, 0x21, 0x71},
    {0x2014, 0x21, 0x2A}, // the dash that A1 AA decodes to, so that it encodes back
    {0x2605, 0x21, 0x6F}, {0x2606, 0x21, 0x6E}, {0x2640, 0x21, 0x62}, {0x2642, 0x21, 0x61}, {0xFFE0, 0x21, 0x69},
    {0xFFE1, 0x21, 0x6A}, {0xFFE3, 0x21, 0x7E}, {0xFFE5, 0x21, 0x24},
};

// Runs of code points in one row with consecutive columns.
struct FixedRun
{
    char16_t first;
    char16_t last;
    uint8_t row;
    uint8_t firstColumn;
};
// A column grows with its distance from the first code point: 0x2503 gets 0x24 + 3 = 0x27 in row
// 0x29, which becomes the double byte 0xA9A7.
constexpr FixedRun kFixedRuns[] = {
    {0x2500, 0x254B, 0x29, 0x24}, // box drawing
    {0x3220, 0x3229, 0x22, 0x65}, // parenthesized ideographs one to ten
};

// Row and column are the lead and trail byte less 0x80, so row 0x28 and column 0x25 give 0xA8A5. A
// zero in either means no mapping and yields 0, the value Encode returns for such a unit.
uint16_t DoubleByte(uint8_t row, uint8_t column)
{
    if (row == 0 || column == 0)
        return 0;
    return static_cast<uint16_t>((row + 0x80) << 8 | (column + 0x80));
}

std::mutex g_SharedLock;
std::shared_ptr<const GbkTables> g_Shared;

} // namespace

std::shared_ptr<const GbkTables> GbkTables::Get()
{
    // The lock is held through the load, so threads that arrive together wait and then receive the
    // same instance.
    std::lock_guard lock(g_SharedLock);
    if (!g_Shared)
    {
        CodeTableReader reader(kTableName);
        g_Shared = Load(reader);
    }
    return g_Shared;
}

std::shared_ptr<const GbkTables> GbkTables::Load(CodeTableReader& reader)
{
    // Disposes the reader when Load is left, whether the constructor returns or throws. The caller
    // must not expect to read from it afterwards.
    struct Closer
    {
        CodeTableReader& reader;
        ~Closer() { reader.Dispose(); }
    } closer{reader};
    return std::shared_ptr<const GbkTables>(new GbkTables(reader));
}

GbkTables::GbkTables(CodeTableReader& reader)
{
    // Section ids start at 1 and array slots at 0.
    for (int32_t id = 1; id <= kLastSection; ++id)
        m_Sections[id - 1] = reader.GetSection(id);
    BuildDecodeTable();
    BuildEncodeTable();
}

void GbkTables::BuildDecodeTable()
{
    // There are 87 leads times 94 trails, 8178 cells. Zero marks an unmapped cell, so a missing or
    // short section simply leaves zeros behind.
    m_Decode.assign(kLeads * kTrailsPerLead, 0);
    const auto& section = Section(kBytesToTextSection);
    if (!section)
        return;
    const size_t units = std::min(m_Decode.size(), section->size() / 2);
    // Units are stored low byte first and ordered by lead, then trail: the bytes 00 4E give
    // 0x4E00, and i = 94 is the cell of A2 A1.
    for (size_t i = 0; i < units; ++i)
        m_Decode[i] = static_cast<char16_t>((*section)[2 * i] | (*section)[2 * i + 1] << 8);
}

void GbkTables::BuildEncodeTable()
{
    m_Encode.assign(0x10000, 0);
    for (const SectionRange& range : kSectionRanges)
    {
        const auto& section = Section(range.section);
        if (!section)
            continue;
        // Stops at the first of two limits: the last complete byte pair of the section, or the end
        // of its range. Section 3 spans 0x0391 to 0x03C9, so at most 57 pairs are used.
        for (size_t i = 0; 2 * i + 1 < section->size() && range.first + i <= range.last; ++i)
            m_Encode[range.first + i] = DoubleByte((*section)[2 * i], (*section)[2 * i + 1]);
    }
    for (const FixedMapping& mapping : kFixedMappings)
        m_Encode[mapping.unit] = DoubleByte(mapping.row, mapping.column);
    for (const FixedRun& run : kFixedRuns)
        for (char16_t unit = run.first; unit <= run.last; ++unit)
            m_Encode[unit] = DoubleByte(run.row, static_cast<uint8_t>(run.firstColumn + (unit - run.first)));
}

} // namespace GamePlatform
