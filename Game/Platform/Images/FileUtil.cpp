#include "Game/Platform/Images/FileUtil.h"

#include <filesystem>
#include <fstream>

#include "Game/Platform/Threads/PlatformLog.h"

namespace GamePlatform
{
bool FileUtil::WriteAllBytes(const std::string& path, const uint8_t* bytes, size_t size)
{
    std::error_code error;
    std::filesystem::remove(path, error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
    if (file.flush())
        return true;
    WriteLog(LogLevel::Error, "FileUtil", "Cannot write the file " + path);
    return false;
}
} // namespace GamePlatform
