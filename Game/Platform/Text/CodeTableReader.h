#pragma once
// Reads the numbered sections of a code table file shipped as a text resource.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace GamePlatform {

class CodeTableReader
{
public:
    // Gives the bytes of the text resource at a path, or nothing when there is none.
    using ResourceLoader = std::function<std::optional<std::vector<uint8_t>>(const std::string& path)>;

    // Resource paths are this prefix followed by the table name.
    static constexpr const char* kResourcePrefix = "CodePages/";

    // Loads the resource of the table; none raises System.NotSupportedException.
    explicit CodeTableReader(const std::string& tableName);
    CodeTableReader(const std::string& tableName, const ResourceLoader& loader);

    // The data of the first section with the id; nothing when the id is absent or the file ends
    // inside a header or inside the section's data.
    std::optional<std::vector<uint8_t>> GetSection(int32_t id) const;
    void Dispose();

    // The loader every reader without one of its own uses: files below the application's text
    // resource folder.
    static ResourceLoader DefaultLoader();

private:
    std::vector<uint8_t> m_Bytes;
};

} // namespace GamePlatform
