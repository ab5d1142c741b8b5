/*
 * Runs a countdown from Show to its notice. Show stores the chair and starts the Countdown
 * coroutine, which draws each second through ShowSecond and finishes in Timeout. Timeout posts the
 * notice and argument supplied by the derived clock, then hides the object; Dismiss stops the
 * coroutine instead, so nothing is posted.
 */
#include "Game/Games/Landlord/CountdownClock.h"

#include <string>
#include <tuple>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/Landlord/NotifyCenter.h"

namespace Landlord
{
namespace CountdownDigits
{
constexpr int32_t kClockBundle = 0;
} // namespace CountdownDigits

void ShowClockDigit(KolviEngine::UI::Image* image, int32_t digit)
{
    if (!image)
        return;
    image->set_sprite(
        GameCore::ResourceLoader::get_Instance().LoadSprite(std::to_string(digit), CountdownDigits::kClockBundle).Get());
    image->get_gameObject()->SetActive(true);
}

std::pair<int32_t, int32_t> ShowClockDigits(KolviEngine::UI::Image* tens, KolviEngine::UI::Image* units, int32_t n)
{
    int32_t shownTens = -1;
    if (n > 9)
    {
        // Keeps one digit: 15 gives 1, and 120 gives 2, since hundreds are not drawn.
        shownTens = n / 10 % 10;
        ShowClockDigit(tens, shownTens);
    }
    else if (tens)
        tens->get_gameObject()->SetActive(false);
    ShowClockDigit(units, n % 10);
    return {shownTens, n % 10};
}

KV_REFLECT(CountdownClock, "Kolvi.Game.Landlord", "CountdownClock", GameCore::kGameAssembly)
{
    KV_F(Label);
    KV_F(FillImage);
    KV_F(TensImage);
    KV_F(UnitsImage);
    KV_M(Awake);
}

void CountdownClock::BindChildren()
{
    KolviEngine::Transform* root = get_transform().Get();
    const char* owner = OwnerName();
    Label = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(root, kLabelChild, owner);
    FillImage = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kFillChild, owner);
    TensImage = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kTensChild, owner);
    UnitsImage = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kUnitsChild, owner);
}

void CountdownClock::Show(int32_t seconds, int32_t chair)
{
    get_gameObject()->SetActive(true);
    // Stored before the coroutine starts, because with 0 seconds Timeout reads it during that
    // start.
    Chair = chair;
    StartCoroutine(Countdown(seconds));
}

void CountdownClock::SetDigits(int32_t n)
{
    std::tie(ShownTens, ShownUnits) = ShowClockDigits(TensImage.Get(), UnitsImage.Get(), n);
}

sr::Ref<sr::Object> CountdownClock::TimeoutArgument() const
{
    return BoxArgument<int32_t>(Chair);
}

void CountdownClock::ShowSecond(int32_t left, int32_t total)
{
    SetDigits(left);
    // Countdown passes left from total down to 1, so total is above zero here. The casts keep the
    // fraction: 2 of 3 seconds gives 0.667, where integer division would give 0.
    if (FillImage)
        FillImage->set_fillAmount(float(left) / float(total));
}

void CountdownClock::Timeout()
{
    // The argument is built now, so a chair changed by set_Chair during the countdown is the one
    // reported.
    NotifyCenter::Post(TimeoutNotice(), TimeoutArgument().Get());
    get_gameObject()->SetActive(false);
}

void CountdownClock::Dismiss()
{
    StopAllCoroutines();
    get_gameObject()->SetActive(false);
}

sr::Enumerator CountdownClock::Countdown(int32_t seconds)
{
    // Three seconds show 3, 2 and 1, each followed by a one-second wait; 0 is not drawn.
    for (int32_t left = seconds; left > 0; --left)
    {
        ShowSecond(left, seconds);
        co_yield sr::New<KolviEngine::WaitForSeconds>(1.0f);
    }
    Timeout();
}
} // namespace Landlord
