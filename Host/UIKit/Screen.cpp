#include "Host/UIKit/Screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Host/UIKit/NotificationCenter.h"
#include "Runtime/Core/Hashing/Hash128.h"

namespace uikit
{
namespace
{
constexpr Size kDefaultMainBounds{568.0, 320.0};
constexpr double kDefaultMainScale = 2.0;

ScreenMode ModeOf(Size boundsInPoints, double scale)
{
    return {{boundsInPoints.width * scale, boundsInPoints.height * scale}};
}

std::vector<std::shared_ptr<Screen>>& ScreenList()
{
    static std::vector<std::shared_ptr<Screen>> screens{
        std::make_shared<Screen>(kDefaultMainBounds, kDefaultMainScale)};
    return screens;
}
} // namespace

Screen::Screen(Size boundsInPoints, double scale)
    : m_Bounds{{}, boundsInPoints}, m_Scale(scale), m_PreferredMode(ModeOf(boundsInPoints, scale)),
      m_CurrentMode(m_PreferredMode)
{
}

void Screen::SetNativeScale(double nativeScale)
{
    m_HasNativeScale = true;
    m_NativeScale = nativeScale;
}

Screen& Screen::Main()
{
    return *ScreenList().front();
}

void Screen::SetMain(Size boundsInPoints, double scale)
{
    Main() = Screen(boundsInPoints, scale);
}

std::vector<std::shared_ptr<Screen>> Screen::Screens()
{
    return ScreenList();
}

std::shared_ptr<Screen> Screen::Find(const void* screen)
{
    const auto& screens = ScreenList();
    const auto found = std::find_if(screens.begin(), screens.end(),
                                    [screen](const std::shared_ptr<Screen>& listed) { return listed.get() == screen; });
    return found == screens.end() ? nullptr : *found;
}

void Screen::Connect(std::shared_ptr<Screen> screen)
{
    if (!screen || Find(screen.get()))
        return;
    ScreenList().push_back(screen);
    NotificationCenter::Default().Post(kScreenDidConnectNotification, screen.get());
}

void Screen::Disconnect(const Screen* screen)
{
    std::shared_ptr<Screen> listed = Find(screen);
    if (!listed || listed.get() == &Main())
        return;
    auto& screens = ScreenList();
    screens.erase(std::find(screens.begin(), screens.end(), listed));
    NotificationCenter::Default().Post(kScreenDidDisconnectNotification, listed.get());
}

void Screen::ResetForTests()
{
    ScreenList().resize(1);
    SetMain(kDefaultMainBounds, kDefaultMainScale);
}

Device& Device::Current()
{
    static Device device;
    return device;
}

std::optional<std::string> Device::MachineVendorIdentifier()
{
    std::string machine;
    std::ifstream("/etc/machine-id") >> machine;
    if (machine.empty())
        return std::nullopt;
    machine.insert(0, "kolvi vendor identifier ");
    uint64_t high = 0;
    uint64_t low = 0;
    ComputeHash128(machine.data(), machine.size(), high, low);
    char text[37];
    std::snprintf(text, sizeof(text), "%08X-%04X-%04X-%04X-%012llX", unsigned(high >> 32), unsigned(high >> 16) & 0xFFFFu,
                  unsigned(high) & 0xFFFFu, unsigned(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return std::string(text);
}

std::vector<std::string> Device::EnvironmentLanguages()
{
    std::string list;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (value && *value)
        {
            list = value;
            break;
        }
    }
    std::vector<std::string> tags;
    size_t start = 0;
    while (start < list.size())
    {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string tag = list.substr(start, std::min(list.find_first_of(".@", start), end) - start);
        std::replace(tag.begin(), tag.end(), '_', '-');
        if (!tag.empty() && tag != "C" && tag != "POSIX")
            tags.push_back(tag);
        start = end + 1;
    }
    return tags;
}

} // namespace uikit
