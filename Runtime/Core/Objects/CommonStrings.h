#pragma once
// The built-in block of common names: 99 NUL-terminated names in a fixed order, 1042 bytes.
// Type trees store offsets into it (so its order and bytes are part of the file format) and
// RefCountedString points into it instead of allocating. The empty string is the block's last
// byte, the terminator of its last name.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Runtime/Core/Memory/DynamicArray.h"

constexpr size_t kCommonStringsBlockSize = 1042;
constexpr size_t kCommonStringsCount = 99;

struct CommonStringEntry
{
    uint32_t hash;
    const char* text;
};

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

// The lookup of the block's names: 19 buckets of (hash, name) entries, each bucket exactly as
// large as it needs to be (label kMemString). Read-only once built.
class CommonStringTable
{
public:
    static constexpr uint32_t kBucketCount = 19;

    CommonStringTable();
    // The block's name equal to the text, or null.
    const char* Find(std::string_view text) const;
    // The same with the text's hash already known.
    const char* Find(uint32_t hash, std::string_view text) const;
    const dynamic_array<CommonStringEntry>& GetBucket(uint32_t index) const { return m_Buckets[index]; }

private:
    dynamic_array<CommonStringEntry> m_Buckets[kBucketCount];
};

// The process-wide table, made by the start-up list and freed by its clean-up. A lookup before
// start-up (a static initialiser, a test without the engine) makes it at once.
const CommonStringTable& GetCommonStringTable();

// The common string exactly equal to the text, or null. The empty text gives the empty string;
// a pointer into the block is its own answer.
const char* FindCommonString(std::string_view text);
// The same for a NUL-terminated text; null gives null.
const char* FindCommonString(const char* text);
