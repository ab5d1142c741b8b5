#include "Game/Games/Landlord/TurnClockPanel.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Landlord/NotifyCenter.h"

namespace Landlord
{
namespace
{
constexpr const char* kClockOwner = "Turn clock";
constexpr int32_t kClockBundle = 0;
} // namespace

KV_REFLECT(TurnClockPanel, "Kolvi.Game.Landlord", "TurnClockPanel", GameCore::kGameAssembly)
{
    KV_F(Label);
    KV_F(Fill);
    KV_F(TensDigit);
    KV_F(UnitsDigit);
    KV_M(Awake);
}

void TurnClockPanel::BindChildren()
{
    KolviEngine::Transform* root = get_transform().Get();
    Label = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(root, kLabelChild, kClockOwner);
    Fill = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kFillChild, kClockOwner);
    TensDigit = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kTensChild, kClockOwner);
    UnitsDigit = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kUnitsChild, kClockOwner);
}

void TurnClockPanel::Show(int32_t seconds, int32_t chair)
{
    get_gameObject()->SetActive(true);
    Chair = chair;
    StartCoroutine(Countdown(seconds));
}

void ShowClockDigit(KolviEngine::UI::Image* image, int32_t digit)
{
    if (!image)
        return;
    image->set_sprite(GameCore::ResourceLoader::get_Instance().LoadSprite(std::to_string(digit), kClockBundle).Get());
    image->get_gameObject()->SetActive(true);
}

std::pair<int32_t, int32_t> ShowClockDigits(KolviEngine::UI::Image* tens, KolviEngine::UI::Image* units, int32_t n)
{
    int32_t shownTens = -1;
    if (n > 9)
    {
        shownTens = n / 10 % 10;
        ShowClockDigit(tens, shownTens);
    }
    else if (tens)
        tens->get_gameObject()->SetActive(false);
    ShowClockDigit(units, n % 10);
    return {shownTens, n % 10};
}

void TurnClockPanel::ShowDigits(int32_t n)
{
    std::tie(ShownTens, ShownUnits) = ShowClockDigits(TensDigit.Get(), UnitsDigit.Get(), n);
}

void TurnClockPanel::Expire()
{
    NotifyCenter::Post(kTimeout, BoxArgument<int32_t>(Chair).Get());
    get_gameObject()->SetActive(false);
}

sr::Enumerator TurnClockPanel::Countdown(int32_t seconds)
{
    for (int32_t left = seconds; left > 0; --left)
    {
        ShowDigits(left);
        if (left == 15 || left == 7 || left == 3)
            NotifyCenter::Post(kWarning, RecordNotice::Of(ClockWarningInfo{Chair, left}).Get());
        if (Fill)
            Fill->set_fillAmount(float(left) / float(seconds));
        co_yield sr::New<KolviEngine::WaitForSeconds>(1.0f);
    }
    Expire();
}
} // namespace Landlord
