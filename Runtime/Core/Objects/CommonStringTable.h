#pragma once
// The hashed lookup of the common names (see CommonStrings.h).
#include <cstdint>
#include <string_view>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/CommonStrings.h"

struct CommonStringEntry
{
    uint32_t hash;
    const char* text;
};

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
