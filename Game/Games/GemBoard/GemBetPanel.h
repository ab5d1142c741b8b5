#pragma once
// The gem table's small controls: the bet panel (a count of 0 to 5 lines and a stake in steps
// between the server's limits, with five slot indicators and a slider), the auto-play switch,
// which asks the server and shows only what it answers, and the 3 x 15 mark table. The controls
// are set in the scene; a missing one is skipped. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Slider.h"
#include "UI/Graphics/Text.h"

namespace GemBoard
{
// One of the five count indicators.
class BetSlot final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BetSlot, KolviEngine::UserBehaviour)
public:
    // Lit: the stake text and the lit object; unlit: the unlit object.
    void SetActive(bool on);
    void SetText(int32_t value);

    sr::Ref<KolviEngine::UI::Text> stakeText;
    sr::Ref<KolviEngine::GameObject> litObject;
    sr::Ref<KolviEngine::GameObject> unlitObject;
};

class BetPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BetPanel, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kSlotCount = 5;

    void Start();
    void SetLimits(int32_t min, int32_t max);
    void SetStep(int32_t step);
    // The largest multiple of the step not above the value, and at least one step.
    void SetStake(int32_t value);
    // 6 or more is one line and keeps the count.
    void SetCount(int32_t value);
    void CountUp();
    void CountDown();
    void StakeUp();
    void StakeDown();
    void OnSliderChanged(float value);
    void SetInteractable(bool on);
    // The step the stake is counted in: 1 for a step of 0 or less.
    int32_t Step() const { return stakeStep > 0 ? stakeStep : 1; }

    int32_t maxStake = 200;
    int32_t minStake = 10;
    int32_t stakeStep = 10;
    sr::Ref<sr::List<sr::Ref<BetSlot>>> slots = sr::New<sr::List<sr::Ref<BetSlot>>>();
    sr::Ref<KolviEngine::UI::Button> countUpButton;
    sr::Ref<KolviEngine::UI::Button> countDownButton;
    sr::Ref<KolviEngine::UI::Button> stakeUpButton;
    sr::Ref<KolviEngine::UI::Button> stakeDownButton;
    sr::Ref<KolviEngine::UI::Text> countText;
    sr::Ref<KolviEngine::UI::Text> stakeText;
    sr::Ref<KolviEngine::UI::Slider> stakeSlider;
    int32_t betCount = 5;
    int32_t stake = 10;
};

class AutoPlaySwitch final : public KolviEngine::UserBehaviour
{
    KV_CLASS(AutoPlaySwitch, KolviEngine::UserBehaviour)
public:
    void Start();
    // The requests (83); the display waits for the answer.
    void TurnOn();
    void TurnOff();
    void ShowOn();
    void ShowOff();
    void SetInteractable(bool on);

    sr::Ref<KolviEngine::UI::Button> startControl;
    sr::Ref<KolviEngine::UI::Button> companionControl;
    sr::Ref<KolviEngine::UI::Button> stopControl;
    bool isOn = false;
};

class MarkRowView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(MarkRowView, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kLength = 15;

    // Shown for 1, hidden otherwise.
    void SetMark(int32_t index, uint8_t value);
    // Another length is one line and changes nothing.
    void SetRow(const uint8_t* values, int32_t length);

    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> indicators = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
};

class MarkTableView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(MarkTableView, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kRowCount = 3;

    // Row-major marks; dimensions other than 3 x 15 are one line and keep the old marks.
    void SetMarks(const uint8_t* marks, int32_t rowCount, int32_t columnCount);

    sr::Ref<sr::List<sr::Ref<MarkRowView>>> rows = sr::New<sr::List<sr::Ref<MarkRowView>>>();
};
} // namespace GemBoard
