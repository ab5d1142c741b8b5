/*
 * Shows the frame rate by counting frames over fixed half-second periods of real time: Start sets
 * the first period's end and finds the text that Update writes to.
 */
#include "Tools/Samples/Utility/FrameRateDisplay.h"

#include <string>

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Core/Services.h"
#include "Tools/Samples/SampleScripts.h"

namespace KolviSamples {

KV_REFLECT(FrameRateDisplay, kSampleNamespace, "FrameRateDisplay", kSampleScriptAssembly)
{
    b.Attr<KolviEngine::RequiredComponentsAttribute>(sr::TypeOf<KolviEngine::UI::Text>());
    KV_F(framesInPeriod).NonSerialized();
    KV_F(periodEnd).NonSerialized();
    KV_F(shownRate).NonSerialized();
    KV_F(label).NonSerialized();
    KV_M(Start);
    KV_M(Update);
}

void FrameRateDisplay::Start()
{
    periodEnd = KolviEngine::Time::get_realtimeSinceStartup() + kPeriodSeconds;
    label = GetComponent<KolviEngine::UI::Text>();
}

void FrameRateDisplay::Update()
{
    ++framesInPeriod;
    if (!(KolviEngine::Time::get_realtimeSinceStartup() > periodEnd))
        return;
    shownRate = int32_t(float(framesInPeriod) / kPeriodSeconds);
    framesInPeriod = 0;
    // Only one period is added, so after a long stall the next frames each end a period, with a
    // count of one, until the end passes real time again.
    periodEnd += kPeriodSeconds;
    if (!label)
        sr::Throw<sr::NullReferenceException>("FrameRateDisplay has no text");
    label->set_text(sr::String::FromUtf8(std::to_string(shownRate) + kRateSuffix).Get());
}

} // namespace KolviSamples
