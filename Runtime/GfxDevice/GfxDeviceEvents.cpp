/*
 * Holds both callback lists in one static, built on first use.
 */
#include "Runtime/GfxDevice/GfxDeviceEvents.h"

GfxDeviceEventCallbacks& GetGfxDeviceEventCallbacks()
{
    static GfxDeviceEventCallbacks callbacks;
    return callbacks;
}
