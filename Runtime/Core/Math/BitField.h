#pragma once
// A 32-bit set of flags, one per layer (the scripts' layer mask).
#include <cstdint>

struct BitField
{
    uint32_t m_Bits = 0;

    constexpr bool operator==(const BitField&) const = default;
};

static_assert(sizeof(BitField) == 4);
