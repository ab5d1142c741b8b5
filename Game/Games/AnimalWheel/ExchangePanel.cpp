/*
 * Keeps one chosen amount in step across a slider, an input field and two groups of labels, then
 * sends it to the room. `Start` finds the parts the scene left unset and hooks up the handlers.
 * With a slider, typed text takes the longer path: `OnInputChanged` checks and cuts it and moves
 * the slider, whose handler turns the share back into `amount`. Without a slider the typed number
 * is stored directly. Both paths ask `MaxAmount` afresh, so a change of gold or rate counts from
 * the next input on.
 */
#include "Game/Games/AnimalWheel/ExchangePanel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/ServerAmounts.h"
#include "Game/Games/AnimalWheel/BetBook.h"
#include "Game/Games/AnimalWheel/GameController.h"
#include "Game/Games/AnimalWheel/WheelResourcesView.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr const char* kExchangeTag = "ExchangePanel";

void ShowAll(sr::List<sr::Ref<KolviEngine::UI::Text>>& labels, int64_t value)
{
    const sr::Ref<sr::String> text = sr::String::FromUtf8(std::to_string(value));
    for (int32_t i = 0; i < labels.Count(); ++i)
        if (labels[i])
            labels[i]->set_text(text.Get());
}
} // namespace

KV_REFLECT(ExchangePanel, "Kolvi.Game.AnimalWheel", "ExchangePanel", GameCore::kGameAssembly)
{
    KV_F(amountSlider);
    KV_F(amountInput);
    KV_F(amountLabels);
    KV_F(valueLabels);
    KV_F(amount);
    KV_M(Start);
    KV_M(OnSliderChanged);
    KV_M(OnInputChanged);
    KV_M(Cancel);
    KV_M(Confirm);
}

void ExchangePanel::BindParts()
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    if (!amountSlider && own->Find(sr::Autorelease(sr::String::FromUtf8(kSliderPath))))
        amountSlider = WheelResources::ChildComponent<KolviEngine::UI::Slider>(own.Get(), kSliderPath, kExchangeTag);
    if (!amountInput && own->Find(sr::Autorelease(sr::String::FromUtf8(kInputPath))))
        amountInput = WheelResources::ChildComponent<KolviEngine::UI::InputField>(own.Get(), kInputPath, kExchangeTag);
    // The pairs refer to the panel's own lists, so `Add` below fills the members themselves. A
    // list that already has entries is left as it is.
    for (const auto& [prefix, labels] : {std::pair{kAmountLabelPrefix, amountLabels}, std::pair{kValueLabelPrefix, valueLabels}})
    {
        if (labels->Count() > 0)
            continue;
        for (int32_t i = 0;; ++i)
        {
            const sr::Ref<KolviEngine::Transform> child = own->Find(sr::Autorelease(sr::String::FromUtf8(prefix + std::to_string(i))));
            const sr::Ref<KolviEngine::UI::Text> label = child ? child->GetComponent<KolviEngine::UI::Text>() : nullptr;
            // The indices must run without a gap: with labels 0, 1 and 3 present, the search ends
            // at 2 and label 3 is not found.
            if (!label)
                break;
            labels->Add(label);
        }
    }
}

void ExchangePanel::Start()
{
    GameController::get_Instance();
    BindParts();
    if (amountSlider)
    {
        amountSlider->get_onValueChanged()->RemoveAllListeners();
        amountSlider->get_onValueChanged()->AddListener(
            KolviEngine::EngineAction<float>::Bind<&ExchangePanel::OnSliderChanged>(this));
    }
    if (amountInput)
    {
        amountInput->set_contentType(KolviEngine::UI::InputFieldContentType::IntegerNumber);
        amountInput->get_onValueChanged()->AddListener(
            KolviEngine::EngineAction<sr::Ref<sr::String>>::Bind<&ExchangePanel::OnInputChanged>(this));
    }
    WheelResources::SetChildClickAction<&ExchangePanel::Cancel>(this, get_transform().Get(), kCancelPath, kExchangeTag);
    WheelResources::SetChildClickAction<&ExchangePanel::Confirm>(this, get_transform().Get(), kConfirmPath, kExchangeTag);
}

void ExchangePanel::Reset()
{
    if (amountSlider)
        amountSlider->set_value(0.0f);
    // Set here as well, since without a slider no handler would bring it back to 0. It comes
    // before `ShowInput`, so the written 0 already equals `amount`.
    amount = 0;
    ShowInput(0);
}

// With 2550 gold, a rate of 100 and a room limit of 20, the gold would pay for 25 units and the
// result is 20. The division drops gold that does not fill a whole unit.
int64_t ExchangePanel::MaxAmount() const
{
    const WheelGameData& data = WheelGameData::Instance();
    if (data.exchangeRate <= 0)
        return 0;
    return std::max<int64_t>(0, std::min(BetBook::Instance().GetGold() / data.exchangeRate, data.exchangeMax));
}

// At a most of 10, a share of 0.26 gives 2.6 and so 3 units. `amount` is stored before the field
// is written, so `OnInputChanged` finds the same number there and stops.
void ExchangePanel::OnSliderChanged(float share)
{
    // The default rounding mode rounds halves to even.
    amount = int64_t(std::nearbyint(double(MaxAmount()) * double(share)));
    ShowInput(amount);
    ShowLabels(amount);
}

// Null, empty text, a sign, a space or a decimal point all give false, so the parse in
// `OnInputChanged` meets plain digits only.
bool ExchangePanel::IsDigits(const sr::String* text)
{
    if (!text || text->View().empty())
        return false;
    return std::all_of(text->View().begin(), text->View().end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

void ExchangePanel::OnInputChanged(sr::Ref<sr::String> text)
{
    if (!IsDigits(text.Get()))
        return;
    const std::string digits = text->ToUtf8();
    int64_t v = 0;
    // All digits: only a number too large for 64 bits fails, and counts as the largest.
    if (std::from_chars(digits.data(), digits.data() + digits.size(), v).ec != std::errc())
        v = std::numeric_limits<int64_t>::max();
    // Ends the round trip between the two controls: text that the slider's handler wrote must not
    // move the slider again.
    if (v == amount)
        return;
    const int64_t most = MaxAmount();
    if (v > most)
    {
        v = most;
        ShowInput(v);
        WheelResources::PlayWarningSound();
    }
    ShowLabels(v);
    // At a most of 10, a typed 25 has become 10 and puts the slider at 1.0, while a typed 4 puts
    // it at 0.4. The test on `most` keeps a most of 0 from dividing by zero.
    if (amountSlider)
        amountSlider->set_value(most > 0 ? float(double(v) / double(most)) : 0.0f);
    else
        amount = v;
}

void ExchangePanel::Cancel()
{
    get_gameObject()->SetActive(false);
    WheelResources::PlayClickSound();
}

void ExchangePanel::Confirm()
{
    get_gameObject()->SetActive(false);
    GameController::get_Instance()->Send(GameController::kExchangeSubId, WheelExchangeRequest{amount});
    WheelResources::PlayClickSound();
}

void ExchangePanel::ShowInput(int64_t value)
{
    if (amountInput)
        amountInput->set_text(sr::Autorelease(sr::String::FromUtf8(std::to_string(value))));
}

void ExchangePanel::ShowLabels(int64_t value)
{
    ShowAll(*amountLabels, value);
    ShowAll(*valueLabels, GameCore::MultiplyAmounts(value, int64_t(WheelGameData::Instance().exchangeRate), "Wheel exchange gold"));
}
} // namespace AnimalWheel::Scene
