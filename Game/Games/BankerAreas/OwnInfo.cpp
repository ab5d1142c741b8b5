/*
 * Moves the own player's money figures between two models and two panels. Loading or setting gold
 * takes the seated player's data into `OwnInfoData`, whose `Refresh` then overwrites all three
 * panel texts. A settlement takes another path: it adds its figures to the numbers the panel shows
 * and leaves the `OwnInfoData` fields alone, so a later `Refresh` puts the model's values back on
 * the panel. The panels find their texts by child name in `Start`, which has to run before an
 * amount can be read back from them.
 */
#include "Game/Games/BankerAreas/OwnInfo.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ServerAmounts.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/BankerAreas/SmallViews.h"
#include "Game/Games/BankerAreas/TableData.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace BankerAreas
{
namespace
{
sr::Ref<OwnInfoPanel> OwnPanel() { return TableView<OwnInfoPanel>(); }

} // namespace

KV_REFLECT(OwnInfoPanel, "Kolvi.Game.BankerAreas", "OwnInfoPanel", GameCore::kGameAssembly)
{
    KV_F(nameText);
    KV_F(scoreText);
    KV_F(goldText);
    KV_M(Start);
}
KV_REFLECT(SettlementPanel, "Kolvi.Game.BankerAreas", "SettlementPanel", GameCore::kGameAssembly)
{
    KV_F(root);
    KV_F(winText);
    KV_F(stakeText);
    KV_F(thirdText);
    KV_M(Start);
    // `HideLater` calls this by the name in `kHideMethod`, so the method's name and that constant
    // have to change together.
    KV_M(Hide);
}

void OwnInfoData::LoadOwn()
{
    // Without an own player the model and the panel both keep what they had.
    const sr::Ref<GameCore::IUserInfo> player = PlayerOn(OwnChair());
    if (!player)
        return;
    nickname = PlayerName(*player);
    gold = player->get_Balance();
    // A load starts the score over; `SetGold` leaves this field as it is.
    score = 0;
    Refresh();
}

void OwnInfoData::SetGold(int64_t value)
{
    const sr::Ref<GameCore::IUserInfo> player = PlayerOn(OwnChair());
    if (!player)
        return;
    nickname = PlayerName(*player);
    gold = value;
    // This rewrites the score text too: with a model score of 0, a shown 70 goes back to 0.
    Refresh();
}

void OwnInfoData::Refresh()
{
    if (const sr::Ref<OwnInfoPanel> panel = OwnPanel())
    {
        panel->SetName(nickname);
        panel->SetScore(score);
        panel->SetGold(gold);
    }
}

void OwnInfoPanel::Start()
{
    KolviEngine::Transform* own = get_transform().Get();
    nameText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, "Name", "OwnInfoPanel");
    scoreText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, "Score", "OwnInfoPanel");
    goldText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, "Gold", "OwnInfoPanel");
}

void OwnInfoPanel::SetName(const std::u16string& name)
{
    if (nameText)
        nameText->set_text(sr::Autorelease(sr::String::New(name)));
}

void OwnInfoPanel::SetScore(int64_t value) { GameCore::ShowText(scoreText.Get(), std::to_string(value)); }
void OwnInfoPanel::SetGold(int64_t value) { GameCore::ShowText(goldText.Get(), std::to_string(value)); }

// Callers must tell none from 0: on none they leave the text alone, while an empty text is a valid
// 0 to add to. A missing text gives none without a log line.
std::optional<int64_t> OwnInfoPanel::ShownNumber(KolviEngine::UI::Text* text)
{
    if (!text)
        return std::nullopt;
    const sr::Ref<sr::String> shown = text->get_text();
    if (!shown || shown->View().empty())
        return 0;
    const std::optional<int64_t> number = GameCore::ParseWhole<int64_t>(shown->View());
    if (!number)
        GameCore::Log("Banker table: the own panel shows no number: " + shown->ToUtf8(), kBankerLogTag);
    return number;
}

void OwnInfoPanel::AddScore(int64_t amount)
{
    if (const std::optional<int64_t> shown = ShownNumber(scoreText.Get()))
        SetScore(GameCore::AddAmounts<int64_t>(*shown, amount, "banker table score"));
}

void OwnInfoPanel::ChangeGold(int64_t amount, bool add)
{
    const std::optional<int64_t> shown = ShownNumber(goldText.Get());
    if (!shown)
        return;
    // Taking away needs an amount strictly below the shown gold, so at least 1 is left: from 5000,
    // 4999 leaves 1 and 5000 changes nothing.
    if (add)
        SetGold(GameCore::AddAmounts<int64_t>(*shown, amount, "banker table gold"));
    else if (amount < *shown)
        SetGold(*shown - amount);
}

// The fields come first because the three calls below read them, not the arguments. Nothing
// remembers that a settlement was already added, so a second call with the same figures adds them
// again.
void SettlementData::Set(int64_t win, int64_t stake, int64_t third)
{
    ownWin = win;
    stakeToReturn = stake;
    thirdFigure = third;
    Show();
    AddToOwnGold();
    AddToScore();
}

void SettlementData::Show()
{
    if (const sr::Ref<SettlementPanel> panel = GamePlatform::SimpleBehaviourSingleton<SettlementPanel>::get_Instance())
        panel->Show(std::to_string(ownWin), std::to_string(stakeToReturn), std::to_string(thirdFigure));
}

void SettlementData::AddToOwnGold()
{
    // Cleared outside the panel check, so the round's bet sum goes back to 0 even when no panel is
    // there.
    TableData::get_Instance().ownBetSum = 0;
    // Passing true skips the check against the shown gold, so a net loss counts in full. A win of
    // -300 with a stake of 1000 adds 700.
    if (const sr::Ref<OwnInfoPanel> panel = OwnPanel())
        panel->ChangeGold(GameCore::AddAmounts<int64_t>(ownWin, stakeToReturn, "banker settlement"), true);
}

void SettlementData::AddToScore()
{
    // Only the win counts here, without the stake: a score of 50 and a win of -300 give -250.
    if (const sr::Ref<OwnInfoPanel> panel = OwnPanel())
        panel->AddScore(ownWin);
}

void SettlementPanel::Start()
{
    KolviEngine::Transform* own = get_transform().Get();
    root = GameCore::FindChildObjectLogged(own, "Root", "SettlementPanel");
    winText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, "Root/Win", "SettlementPanel");
    stakeText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, "Root/Stake", "SettlementPanel");
    thirdText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, "Root/Third", "SettlementPanel");
}

void SettlementPanel::Show(const std::string& win, const std::string& stake, const std::string& third)
{
    GameCore::SetActiveIfDifferent(root.Get(), true);
    GameCore::ShowText(winText.Get(), win);
    GameCore::ShowText(stakeText.Get(), stake);
    GameCore::ShowText(thirdText.Get(), third);
}

void SettlementPanel::Hide()
{
    GameCore::SetActiveIfDifferent(root.Get(), false);
    // `SlidePanel::Show` returns at once when the panel is already out, so no second slide starts.
    if (const sr::Ref<SlidePanel> slide = GamePlatform::SimpleBehaviourSingleton<SlidePanel>::get_Instance())
        slide->Show();
}

// Neither `Set` nor `Show` starts this timer; the panel stays open until this or `Hide` is called.
void SettlementPanel::HideLater() { Invoke(sr::Autorelease(sr::String::FromUtf8(kHideMethod)), kHideSeconds); }
} // namespace BankerAreas
