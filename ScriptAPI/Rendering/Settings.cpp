/*
 * Passes screen, quality, device and sorting-layer requests straight to the engine's internal
 * calls. No values are kept here, so every read asks the engine again. Two members do more than
 * forward: Resolution::ToString formats the object's own fields, and the short SetResolution fills
 * in a refresh rate.
 */
#include "ScriptAPI/Rendering/Settings.h"

#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

namespace Calls = InternalCalls;

sr::Ref<sr::String> Resolution::ToString() const
{
    // Width 640, height 480 and rate 60 give "640 x 480 @ 60Hz".
    return sr::Format(u"{0} x {1} @ {2}Hz", width, height, refreshRate);
}

Resolution Screen::get_currentResolution()
{
    return Calls::Screen_get_currentResolution();
}

void Screen::SetResolution(int32_t width, int32_t height, bool fullScreen, int32_t preferredRefreshRate)
{
    Calls::Screen_SetResolution(width, height, fullScreen, preferredRefreshRate);
}

void Screen::SetResolution(int32_t width, int32_t height, bool fullScreen)
{
    // Calls the longer overload rather than the engine, so both forms share one path: (800, 600,
    // true) arrives as (800, 600, true, 0).
    SetResolution(width, height, fullScreen, 0);
}

int32_t Screen::get_width()
{
    return Calls::Screen_get_width();
}

int32_t Screen::get_height()
{
    return Calls::Screen_get_height();
}

float Screen::get_dpi()
{
    return Calls::Screen_get_dpi();
}

void Screen::set_sleepTimeout(int32_t timeout)
{
    Calls::Screen_set_sleepTimeout(timeout);
}

sr::Ref<sr::Array<sr::Ref<sr::String>>> QualitySettings::get_names()
{
    return Calls::QualitySettings_get_names();
}

void QualitySettings::SetQualityLevel(int32_t index, bool applyExpensiveChanges)
{
    // The index is not compared with the names from get_names; it goes to the engine as given.
    Calls::QualitySettings_SetQualityLevel(index, applyExpensiveChanges);
}

void QualitySettings::set_shadowDistance(float distance)
{
    Calls::QualitySettings_set_shadowDistance(distance);
}

void QualitySettings::set_antiAliasing(int32_t samples)
{
    Calls::QualitySettings_set_antiAliasing(samples);
}

int32_t SystemInfo::get_processorCount()
{
    return Calls::SystemInfo_get_processorCount();
}

sr::Ref<sr::String> SystemInfo::get_deviceUniqueIdentifier()
{
    return Calls::SystemInfo_get_deviceUniqueIdentifier();
}

int32_t SortingLayer::GetLayerValueFromID(int32_t id)
{
    return Calls::SortingLayer_GetLayerValueFromID(id);
}

} // namespace KolviEngine
