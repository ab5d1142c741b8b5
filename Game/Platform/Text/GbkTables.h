#pragma once
// The conversion tables of code page 936, loaded once from the code table resource.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Game/Platform/Text/CodeTableReader.h"

namespace GamePlatform {

class GbkTables
{
public:
    static constexpr const char* kTableName = "cp936.bytes";
    static constexpr int32_t kBytesToTextSection = 1;
    static constexpr int32_t kLastSection = 10;

    // The process-wide tables, created under a lock at the first call. A failed load raises and
    // stores nothing, so the next call tries again.
    static std::shared_ptr<const GbkTables> Get();
    // Tables of a private reader (tests and tools).
    static std::shared_ptr<const GbkTables> Load(CodeTableReader& reader);

    // The section's data as read from the file; nothing when the file lacks it.
    const std::optional<std::vector<uint8_t>>& Section(int32_t id) const { return m_Sections.at(id - 1); }

    // The code unit of a GB2312 double byte; 0 when the pair is outside GB2312 or unmapped.
    char16_t Decode(uint8_t lead, uint8_t trail) const
    {
        if (lead < kFirstByte || lead > kLastLead || trail < kFirstByte || trail > kLastTrail)
            return 0;
        return m_Decode[(lead - kFirstByte) * kTrailsPerLead + (trail - kFirstByte)];
    }
    // The double byte of a code unit as lead << 8 | trail; 0 when it has none.
    uint16_t Encode(char16_t unit) const { return m_Encode[unit]; }

private:
    static constexpr uint8_t kFirstByte = 0xA1, kLastLead = 0xF7, kLastTrail = 0xFE;
    static constexpr int kTrailsPerLead = kLastTrail - kFirstByte + 1;
    static constexpr int kLeads = kLastLead - kFirstByte + 1;

    explicit GbkTables(CodeTableReader& reader);
    void BuildDecodeTable();
    void BuildEncodeTable();

    std::array<std::optional<std::vector<uint8_t>>, kLastSection> m_Sections;
    std::vector<char16_t> m_Decode;  // kLeads x kTrailsPerLead, from section 1
    std::vector<uint16_t> m_Encode;  // one entry per code unit
};

} // namespace GamePlatform
