#pragma once
// Whole-file writes of the platform library.
#include <cstddef>
#include <cstdint>
#include <string>

namespace GamePlatform
{
struct FileUtil
{
    // Deletes an existing file at the path, creates it and writes the bytes; false (and a log
    // line) when the file cannot be written.
    static bool WriteAllBytes(const std::string& path, const uint8_t* bytes, size_t size);
};
} // namespace GamePlatform
