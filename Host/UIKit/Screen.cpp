#include "Host/UIKit/Screen.h"

namespace uikit
{

Screen& Screen::Main()
{
    static Screen mainScreen({568.0, 320.0}, 2.0);
    return mainScreen;
}

void Screen::SetMain(Size boundsInPoints, double scale)
{
    Main() = Screen(boundsInPoints, scale);
}

Device& Device::Current()
{
    static Device device;
    return device;
}

} // namespace uikit
