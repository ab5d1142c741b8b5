#pragma once
// The well-known value names whose identifiers (the CRC-32 of each name) other code needs by
// position: evaluation ports, state machine, blending and humanoid values, transform curve
// attributes. Any thread; built once on first use.
#include <cstdint>

namespace pelvaro
{
inline constexpr int32_t kValueNameCount = 103;
inline constexpr int32_t kGravityWeightValueName = 43;
inline constexpr int32_t kPositionXValueName = 92;
inline constexpr int32_t kQuaternionXValueName = 95;
inline constexpr int32_t kScaleXValueName = 99;

struct ValueNameTable
{
    struct Entry
    {
        uint32_t id;
        const char* name;
    };
    Entry entries[kValueNameCount];
};

const ValueNameTable& GetValueNameTable();
// The identifier of entry index (0 to 102).
uint32_t GetValueNameID(int32_t index);
} // namespace pelvaro
