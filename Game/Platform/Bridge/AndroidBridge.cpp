/*
 * Holds the one bridge instance, made on first use, and answers install requests by recording and
 * logging the path.
 */
#include "Game/Platform/Bridge/AndroidBridge.h"

#include "Game/Platform/Threads/PlatformLog.h"

namespace GamePlatform {

AndroidBridge& AndroidBridge::get_Instance()
{
    static AndroidBridge bridge;
    return bridge;
}

void AndroidBridge::InstallPackage(const std::string& path)
{
    m_InstallRequests.push_back(path);
    WriteLog(LogLevel::Info, kTag, "no Android side installs " + path);
}

} // namespace GamePlatform
