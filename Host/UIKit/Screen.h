#pragma once
// The screens and the device facts the shell reads. The platform's screen list starts with the
// main screen; external screens join and leave it through Connect and Disconnect, which post
// "UIScreenDidConnectNotification" and "UIScreenDidDisconnectNotification" with the screen as
// object on the default notification center. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Host/UIKit/Geometry.h"

namespace uikit
{

class Window;

inline constexpr const char* kScreenDidConnectNotification = "UIScreenDidConnectNotification";
inline constexpr const char* kScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

// A display mode: its size in pixels.
struct ScreenMode
{
    Size size;
    constexpr bool operator==(const ScreenMode&) const = default;
};

enum class OverscanCompensation
{
    Scale = 0,
    InsetBounds = 1,
    None = 2,
};

class Screen
{
public:
    // The preferred (and current) mode is the bounds times the scale.
    Screen(Size boundsInPoints, double scale);

    // Bounds in points; the pixel size is the bounds times the scale.
    Rect Bounds() const { return m_Bounds; }
    double Scale() const { return m_Scale; }

    // The pixel scale of the panel itself, which screens of newer systems report beside Scale.
    bool HasNativeScale() const { return m_HasNativeScale; }
    double NativeScale() const { return m_NativeScale; }
    void SetNativeScale(double nativeScale);

    ScreenMode PreferredMode() const { return m_PreferredMode; }
    void SetPreferredMode(ScreenMode mode) { m_PreferredMode = mode; }
    ScreenMode CurrentMode() const { return m_CurrentMode; }
    void SetCurrentMode(ScreenMode mode) { m_CurrentMode = mode; }

    OverscanCompensation GetOverscanCompensation() const { return m_OverscanCompensation; }
    void SetOverscanCompensation(OverscanCompensation compensation) { m_OverscanCompensation = compensation; }

    // The window shown on this screen, or null (not owned).
    Window* AssignedWindow() const { return m_Window; }
    void AssignWindow(Window* window) { m_Window = window; }

    // The main screen: 568 x 320 points at scale 2 until set. Setting it keeps the object (and
    // its place at the head of the screen list) and makes it a new screen of that size and scale:
    // modes follow, the native scale, overscan compensation and window start over.
    static Screen& Main();
    static void SetMain(Size boundsInPoints, double scale);

    // The platform's screens, the main screen first, then the connected ones in connection order.
    static std::vector<std::shared_ptr<Screen>> Screens();
    // The listed screen at that address, or null.
    static std::shared_ptr<Screen> Find(const void* screen);
    // An external screen joins the list; a screen already listed is not added again.
    static void Connect(std::shared_ptr<Screen> screen);
    // An external screen leaves the list (the main screen stays); the notification is posted
    // while the screen is still alive. Nothing happens for a screen that is not listed.
    static void Disconnect(const Screen* screen);
    // Back to the main screen alone, with its default size (tests only).
    static void ResetForTests();

private:
    Rect m_Bounds;
    double m_Scale;
    bool m_HasNativeScale = false;
    double m_NativeScale = 0.0;
    ScreenMode m_PreferredMode;
    ScreenMode m_CurrentMode;
    OverscanCompensation m_OverscanCompensation = OverscanCompensation::Scale;
    Window* m_Window = nullptr;
};

enum class UserInterfaceIdiom
{
    Phone = 0,
    Pad = 1,
};

struct Device
{
    std::string systemName = "iPhone OS";
    std::string systemVersion = "9.1";
    UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
    InterfaceOrientation orientation = InterfaceOrientation::Portrait;
    bool generatesOrientationNotifications = false;

    static Device& Current();
};

} // namespace uikit
