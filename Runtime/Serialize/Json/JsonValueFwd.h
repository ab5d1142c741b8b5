#pragma once
// The JSON value type of the JSON transfers, declared without the document model's header so
// that every class's transfer file can see the JSON kinds cheaply.
#include <cstdint>

#include <rapidjson/fwd.h>

class JsonValueAllocator;
using JsonValue = rapidjson::GenericValue<rapidjson::UTF8<char>, JsonValueAllocator>;

// The meta flags the JSON transfers act on; all others only travel down the meta-flag stack.
enum JsonMetaFlags : uint32_t
{
    // The field is neither written nor read.
    kJsonSkipField = 0x80000,
    // 64-bit integers travel as 16 lower-case hexadecimal digits, least significant byte first.
    kJsonHex64 = 0x1000000,
};
