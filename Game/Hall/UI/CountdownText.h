#pragma once
// Turns a text into a whole-second countdown (or a clock) and runs an action once the count has
// passed zero. Real time (unaffected by the time scale). Main thread only.
#include <cstdint>
#include <functional>

#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class CountdownText final : public KolviEngine::UserBehaviour
{
    KV_CLASS(CountdownText, KolviEngine::UserBehaviour)
public:
    // A format holding it is filled with hours, minutes, seconds and days; else with total hours,
    // minutes and seconds.
    static constexpr const char16_t* kDaysMarker = u"{3}";

    // Seconds of 0 or less run the action at once; otherwise the label (the object's own text
    // when none is set) counts down from the seconds.
    void Begin(int32_t seconds, std::function<void()> onFinished);
    void Stop() { running = false; }
    void Refresh();
    void Update();

    // The label's countdown (its object's, added when it has none): the hall interface's live form.
    static void StartOn(KolviEngine::UI::Text* label, int32_t seconds, std::function<void()> onFinished);

    // The number's decimal text, with a "0" in front of anything below 10 (negatives too).
    static sr::Ref<sr::String> TwoDigits(int32_t value);

    sr::Ref<KolviEngine::UI::Text> label;
    sr::Ref<sr::String> format = sr::String::Empty();
    std::function<void()> onFinished;
    int32_t remaining = 0;
    bool clockMode = false;
    bool running = false;
    float now = 0;
    float lastTick = 0;
};
} // namespace GameHall::UI
