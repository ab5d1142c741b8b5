#pragma once
// The one size rule of every game's decoders: a payload is read only when its length is exactly
// its record's (for a list: a whole multiple of the record's, none being an empty list). Anything
// else is dropped with one error line naming the message, never partly read.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Game/Platform/Network/NetMessage.h"

namespace GameCore
{
void LogPayloadSizeMismatch(std::string_view what, size_t length, size_t recordSize, bool list);

template<GamePlatform::WireRecord T>
std::optional<T> ReadPayloadRecord(std::span<const uint8_t> payload, std::string_view what)
{
    if (payload.size() != sizeof(T))
    {
        LogPayloadSizeMismatch(what, payload.size(), sizeof(T), false);
        return std::nullopt;
    }
    return GamePlatform::MessageSerializer::BytesToStruct<T>(payload);
}

template<GamePlatform::WireRecord T>
std::optional<std::vector<T>> ReadPayloadList(std::span<const uint8_t> payload, std::string_view what)
{
    if (payload.size() % sizeof(T) != 0)
    {
        LogPayloadSizeMismatch(what, payload.size(), sizeof(T), true);
        return std::nullopt;
    }
    std::vector<T> records(payload.size() / sizeof(T));
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = *GamePlatform::MessageSerializer::BytesToStructAt<T>(payload, i * sizeof(T));
    return records;
}
} // namespace GameCore
