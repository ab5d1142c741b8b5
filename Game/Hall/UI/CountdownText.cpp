/*
 * StartOn finds or adds the component on the label's object, and Begin stores the action, draws
 * the first value and sets the count running. Update then takes off one per elapsed second and
 * calls Refresh, which either draws the value or, below zero, runs the action. Zero is displayed
 * for a second of its own: a count begun at 3 shows 3, 2, 1, 0 and finishes about four seconds
 * after Begin.
 */
#include "Game/Hall/UI/CountdownText.h"

#include <chrono>
#include <ctime>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/UI/HallClocks.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Host/ScriptRuntime/ClassLib/StringFormat.h"

namespace GameHall::UI
{
KV_REFLECT(CountdownText, kUiNamespace, "CountdownText", GameCore::kGameAssembly)
{
    KV_F(label);
    KV_F(format);
    KV_F(remaining);
    KV_F(clockMode);
    KV_F(running);
    KV_F(now);
    KV_F(lastTick);
    KV_M(Update);
    KV_M(Refresh);
    KV_M(Stop);
}

sr::Ref<sr::String> CountdownText::TwoDigits(int32_t value)
{
    const std::string digits = std::to_string(value);
    return sr::String::FromUtf8(value <= 9 ? "0" + digits : digits);
}

// A second call for the same label reuses its component, so the new count and action replace the
// old ones. Without a usable label the action is not run.
void CountdownText::StartOn(KolviEngine::UI::Text* label, int32_t seconds, std::function<void()> onFinished)
{
    if (!KolviEngine::Object::IsTruthy(label))
    {
        GameCore::LogWithStack("no label: no countdown", "CountdownText");
        return;
    }
    const sr::Ref<KolviEngine::GameObject> object = label->get_gameObject();
    sr::Ref<CountdownText> countdown = object->GetComponent<CountdownText>();
    if (!countdown)
        countdown = object->AddComponent<CountdownText>();
    countdown->label = label;
    countdown->Begin(seconds, std::move(onFinished));
}

void CountdownText::Begin(int32_t seconds, std::function<void()> finished)
{
    onFinished = std::move(finished);
    if (seconds <= 0)
    {
        if (onFinished)
            onFinished();
        return;
    }
    if (!label)
        label = get_gameObject()->GetComponent<KolviEngine::UI::Text>();
    // With no text to draw on, the count does not start, though the action stays stored.
    if (!label)
        return;
    // Taken at the start so that the first value stays up for a full second before Update lowers
    // it.
    lastTick = HallClocks::Real();
    remaining = seconds;
    Refresh();
    running = true;
}

void CountdownText::Update()
{
    if (!running)
        return;
    now = HallClocks::Real();
    if (now - lastTick < 1.0f)
        return;
    // Clock mode leaves the count alone and redraws each second until Stop.
    if (!clockMode)
    {
        // The test sees the value before the decrement: at 0 the count stops, then drops to -1,
        // which is what makes Refresh run the action.
        if (remaining <= 0)
            running = false;
        --remaining;
    }
    lastTick = now;
    Refresh();
}

void CountdownText::Refresh()
{
    if (!label)
        return;
    const std::u16string_view pattern = format ? format->View() : std::u16string_view();
    if (clockMode)
    {
        // The local time as hours, minutes and seconds.
        const std::time_t time = std::chrono::system_clock::to_time_t(HallClocks::Local());
        std::tm local{};
        localtime_r(&time, &local);
        label->set_text(sr::Format(pattern, TwoDigits(local.tm_hour), TwoDigits(local.tm_min),
                                   TwoDigits(local.tm_sec)).Get());
        return;
    }
    if (remaining < 0)
    {
        if (onFinished)
            onFinished();
        return;
    }
    // For 93784 seconds this gives 1 day, 2 hours, 3 minutes and 4 seconds. A format with the days
    // marker receives 02, 03, 04, 01; one without it receives 26, 03, 04, the day folded into the
    // hours.
    const int32_t days = remaining / 86400, hours = remaining / 3600 % 24, minutes = remaining / 60 % 60,
                  seconds = remaining % 60;
    const sr::Ref<sr::String> text =
        pattern.find(kDaysMarker) == std::u16string_view::npos
            ? sr::Format(pattern, TwoDigits(days * 24 + hours), TwoDigits(minutes), TwoDigits(seconds))
            : sr::Format(pattern, TwoDigits(hours), TwoDigits(minutes), TwoDigits(seconds), TwoDigits(days));
    label->set_text(text.Get());
}
} // namespace GameHall::UI
