#pragma once
// The built-in block of common names: 99 NUL-terminated names in a fixed order, 1042 bytes.
// Type trees store offsets into it (so its order and bytes are part of the file format) and
// RefCountedString points into it instead of allocating. The empty string is the block's last
// byte, the terminator of its last name.
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr size_t kCommonStringsBlockSize = 1042;
constexpr size_t kCommonStringsCount = 99;

extern const char kCommonStringsBlock[kCommonStringsBlockSize];

inline const char* GetCommonEmptyString()
{
    return kCommonStringsBlock + kCommonStringsBlockSize - 1;
}

// True when the pointer lies inside the block.
inline bool IsCommonStringPointer(const char* text)
{
    return text >= kCommonStringsBlock && text < kCommonStringsBlock + kCommonStringsBlockSize;
}

// The hash that places a name in the lookup table: each character enters as a signed byte.
uint32_t HashCommonString(std::string_view text);

// The common string exactly equal to the text, or null. The empty text gives the empty string;
// a pointer into the block is its own answer.
const char* FindCommonString(std::string_view text);
// The same for a NUL-terminated text; null gives null.
const char* FindCommonString(const char* text);
