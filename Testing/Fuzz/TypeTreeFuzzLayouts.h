#pragma once
// The layouts the type-tree target reads, by the input's first byte: the seed writer prefixes
// each stored tree with the byte of its layout.
#include <cstdint>
#include <iterator>

struct TypeTreeFuzzLayout
{
    int32_t fileVersion;
    bool swap;
};

// Every stored layout: the recursive one of the older versions and the flat one.
inline constexpr int32_t kTypeTreeFuzzVersions[] = {2, 3, 8, 9, 10, 11, 12, 13, 14, 15};
inline constexpr uint8_t kTypeTreeFuzzLayoutCount = 2 * std::size(kTypeTreeFuzzVersions);

inline TypeTreeFuzzLayout TypeTreeFuzzLayoutOf(uint8_t selector)
{
    const uint8_t index = uint8_t(selector % kTypeTreeFuzzLayoutCount);
    return {kTypeTreeFuzzVersions[index / 2], index % 2 == 1};
}
