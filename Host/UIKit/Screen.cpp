#include "Host/UIKit/Screen.h"

#include <algorithm>

#include "Host/UIKit/NotificationCenter.h"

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

} // namespace uikit
