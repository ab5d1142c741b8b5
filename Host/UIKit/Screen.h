#pragma once
// The screen and the device facts the shell reads. Both have one process-wide instance that a
// test or the start-up code sets (main thread only).
#include <string>

#include "Host/UIKit/Geometry.h"

namespace uikit
{

class Screen
{
public:
    Screen(Size boundsInPoints, double scale) : m_Bounds{{}, boundsInPoints}, m_Scale(scale) {}

    // Bounds in points; the pixel size is the bounds times the scale.
    Rect Bounds() const { return m_Bounds; }
    double Scale() const { return m_Scale; }

    // The main screen: 568 x 320 points at scale 2 until set.
    static Screen& Main();
    static void SetMain(Size boundsInPoints, double scale);

private:
    Rect m_Bounds;
    double m_Scale;
};

enum class UserInterfaceIdiom
{
    Phone = 0,
    Pad = 1,
};

struct Device
{
    std::string systemVersion = "9.1";
    UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
    InterfaceOrientation orientation = InterfaceOrientation::Portrait;
    bool generatesOrientationNotifications = false;

    static Device& Current();
};

} // namespace uikit
