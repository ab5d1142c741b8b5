#pragma once
// The frame-rate display: writes the rate to the text on its object every half second of real
// time. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace KolviSamples {

// Counts frames; every half second of real time it shows twice that half second's count.
class FrameRateDisplay final : public KolviEngine::UserBehaviour
{
    KV_CLASS(FrameRateDisplay, KolviEngine::UserBehaviour)
public:
    static constexpr float kPeriodSeconds = 0.5f;
    static constexpr const char* kRateSuffix = " FPS";

    // The first period ends half a second of real time from now; the label is the object's text.
    void Start();
    // Counts the frame; past the period's end the rate is shown, the count restarts and the next
    // period ends half a second after this one (not after now). Without a text the first period's
    // end raises the null-reference error.
    void Update();

    int32_t framesInPeriod = 0;
    float periodEnd = 0;
    int32_t shownRate = 0;
    sr::Ref<KolviEngine::UI::Text> label;
};

} // namespace KolviSamples
