#pragma once
// The exchange panel: the player picks how many units to buy with gold at the room's rate (each
// unit `exchangeRate` gold, at most `exchangeMax` units and what the gold pays for) on a slider
// or by typing, sees the units and their gold, and confirms to send the request (SubId 60, the
// units as an int64). Typed text that is not all digits changes nothing; an amount above the most
// is cut to it with the warning sound. Its "CancelButton" and "ConfirmButton" close it. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Slider.h"
#include "UI/Graphics/Text.h"

namespace AnimalWheel::Scene
{
class ExchangePanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ExchangePanel, KolviEngine::UserBehaviour)
public:
    // The parts it finds when the scene has not assigned them; labels by prefix and index from 0.
    static constexpr const char* kSliderPath = "AmountSlider";
    static constexpr const char* kInputPath = "AmountInput";
    static constexpr const char* kAmountLabelPrefix = "AmountLabel";
    static constexpr const char* kValueLabelPrefix = "ValueLabel";
    static constexpr const char* kCancelPath = "CancelButton";
    static constexpr const char* kConfirmPath = "ConfirmButton";

    void Start();
    void Reset();
    // min(gold / rate, the room's most); 0 at a rate of 0.
    int64_t MaxAmount() const;
    // The nearest whole amount of that share of the most, halves to even.
    void OnSliderChanged(float share);
    void OnInputChanged(sr::Ref<sr::String> text);
    static bool IsDigits(const sr::String* text);
    void Cancel();
    void Confirm();

    sr::Ref<KolviEngine::UI::Slider> amountSlider;
    sr::Ref<KolviEngine::UI::InputField> amountInput;
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> amountLabels = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> valueLabels = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
    int64_t amount = 0;

private:
    void BindParts();
    void ShowInput(int64_t value);
    void ShowLabels(int64_t value);
};
} // namespace AnimalWheel::Scene
