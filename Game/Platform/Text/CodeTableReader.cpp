/*
 * Loads a whole table resource into memory and finds sections by walking it from the start. The
 * constructor either fills m_Bytes or raises; GetSection hands out copies, so its results stay
 * valid after Dispose, while later lookups find nothing.
 */
#include "Game/Platform/Text/CodeTableReader.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "Host/ScriptRuntime/Core/Exception.h"

namespace GamePlatform {
namespace {

constexpr size_t kSectionHeaderSize = 8;

// Built byte by byte, so the result depends neither on the host's byte order nor on alignment: 02
// 01 00 00 reads as 258.
int32_t ReadInt32(const uint8_t* at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

} // namespace

CodeTableReader::CodeTableReader(const std::string& tableName) : CodeTableReader(tableName, DefaultLoader()) {}

CodeTableReader::CodeTableReader(const std::string& tableName, const ResourceLoader& loader)
{
    std::optional<std::vector<uint8_t>> bytes = loader(kResourcePrefix + tableName);
    if (!bytes)
        sr::Throw<sr::NotSupportedException>("No code table resource for " + tableName);
    m_Bytes = std::move(*bytes);
}

std::optional<std::vector<uint8_t>> CodeTableReader::GetSection(int32_t id) const
{
    size_t offset = 0;
    // offset never passes the size, so this unsigned subtraction cannot wrap.
    while (m_Bytes.size() - offset >= kSectionHeaderSize)
    {
        const int32_t sectionId = ReadInt32(m_Bytes.data() + offset);
        const int32_t length = ReadInt32(m_Bytes.data() + offset + 4);
        offset += kSectionHeaderSize;
        // The sign is tested first because the cast would turn -2 into a huge size. Comparing with
        // what remains avoids an overflow in offset + length.
        if (length < 0 || static_cast<size_t>(length) > m_Bytes.size() - offset)
            return std::nullopt;
        if (sectionId == id)
            return std::vector<uint8_t>(m_Bytes.begin() + offset, m_Bytes.begin() + offset + length);
        offset += static_cast<size_t>(length);
    }
    return std::nullopt;
}

void CodeTableReader::Dispose()
{
    m_Bytes.clear();
    m_Bytes.shrink_to_fit();
}

CodeTableReader::ResourceLoader CodeTableReader::DefaultLoader()
{
    return [](const std::string& path) -> std::optional<std::vector<uint8_t>> {
        std::ifstream in(std::string(KOLVI_TEXT_RESOURCE_DIR) + "/" + path, std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
}

} // namespace GamePlatform
