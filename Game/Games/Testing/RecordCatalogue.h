#pragma once
// Test support of the table games' records: the sizes a game's catalogue (the scripted server's
// record layouts) gives its records, and the hex text of a wire image as the peer reports a
// request's payload ("-" for none).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <span>
#include <sstream>
#include <string>

#include "Game/Platform/Network/NetMessage.h"

namespace GameTables::Testing
{
inline std::map<std::string, size_t> CatalogueRecordSizes(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    const std::string json = text.str();
    std::map<std::string, size_t> sizes;
    const std::regex entry("\"(\\w+)\": \\{\"size\": (\\d+)");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), entry); it != std::sregex_iterator(); ++it)
        sizes[(*it)[1]] = std::stoul((*it)[2]);
    return sizes;
}

inline std::string HexOfBytes(std::span<const uint8_t> bytes)
{
    std::string out;
    for (const uint8_t byte : bytes)
    {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        out += digits;
    }
    return out.empty() ? "-" : out;
}

template<class T>
std::string HexOfRecord(const T& record)
{
    return HexOfBytes(GamePlatform::MessageSerializer::StructToBytes(record));
}
} // namespace GameTables::Testing
