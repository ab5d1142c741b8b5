#pragma once
// Small static faces of engine settings and device facts: the screen, the quality levels, the
// device and the sorting layers. Each member is one internal call, or a default around one.
//
// Screen, QualitySettings, SystemInfo, SortingLayer; the three-argument SetResolution passes
// refresh rate 0; Resolution's text is "<w> x <h> @ <r>Hz".
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

struct Screen
{
    static Resolution get_currentResolution();
    static void SetResolution(int32_t width, int32_t height, bool fullScreen, int32_t preferredRefreshRate);
    // Preferred refresh rate 0.
    static void SetResolution(int32_t width, int32_t height, bool fullScreen);
    static int32_t get_width();
    static int32_t get_height();
    static float get_dpi();
    static void set_sleepTimeout(int32_t timeout);
};

struct QualitySettings
{
    static sr::Ref<sr::Array<sr::Ref<sr::String>>> get_names();
    static void SetQualityLevel(int32_t index, bool applyExpensiveChanges);
    static void set_shadowDistance(float distance);
    static void set_antiAliasing(int32_t samples);
};

struct SystemInfo
{
    static int32_t get_processorCount();
    static sr::Ref<sr::String> get_deviceUniqueIdentifier();
};

// A sorting layer by its unique identifier (4 bytes).
struct SortingLayer
{
    int32_t m_Id = 0;

    // The layer's position relative to the default layer; 0 for identifier 0 or an unknown one.
    static int32_t GetLayerValueFromID(int32_t id);
};

} // namespace KolviEngine
