/*
 * Fills the settlement window from a hand-result notice and clears the table when the window
 * closes. OnNotification stores the record's multiplier in the shared CardLogic, and ShowResult
 * reads it back from there while the scores come from the record itself. Show starts the countdown
 * in a room without flags, and the countdown and the three buttons all end in Close. Close resets
 * the shared hand before it posts its notices, and Continue and Leave send their own request only
 * after that.
 */
#include "Game/Games/Landlord/ResultPanel.h"

#include <cstdio>
#include <string>
#include <tuple>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/TableAssetLoader.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/TurnClockPanel.h"

namespace Landlord
{
namespace
{
constexpr const char* kResultOwner = "Result window";
// BindChildren ties index 0 to Close, 1 to Continue and 2 to Leave, so the order here decides what
// each button does.
constexpr std::array<const char*, 3> kButtons = {"Close", "Again", "Leave"};

// A null mark is skipped, which covers both a child that was not found and SelectIcon with no
// icon.
void ShowMark(KolviEngine::GameObject* mark, bool shown)
{
    if (mark)
        mark->SetActive(shown);
}
} // namespace

// A row's references, for the collector.
void TraceMember(ResultPanel::Row& row, sr::Visitor& visitor)
{
    // A reference added to Row needs its own line here too, while ClearMember covers new fields by
    // itself.
    sr::TraceMember(row.Picture, visitor);
    sr::TraceMember(row.Name, visitor);
    sr::TraceMember(row.Score, visitor);
    sr::TraceMember(row.PlainMark, visitor);
    sr::TraceMember(row.ShownMark, visitor);
    sr::TraceMember(row.WinMark, visitor);
    sr::TraceMember(row.LoseMark, visitor);
}
void ClearMember(ResultPanel::Row& row)
{
    row = ResultPanel::Row{};
}

KV_REFLECT(ResultPanel, "Kolvi.Game.Landlord", "ResultPanel", GameCore::kGameAssembly)
{
    b.Trace(&ResultPanel::Own);
    b.Trace(&ResultPanel::Seat0);
    b.Trace(&ResultPanel::Seat1);
    KV_F(IconA);
    KV_F(IconB);
    KV_F(TotalText);
    KV_F(FactorTexts);
    KV_F(CountdownFill);
    KV_F(CountdownTens);
    KV_F(CountdownUnits);
    KV_M(Awake);
    KV_M(Close);
    KV_M(Continue);
    KV_M(Leave);
}

void ResultPanel::BindChildren()
{
    KolviEngine::Transform* root = get_transform().Get();
    using GameCore::FindChildComponentLogged;
    using GameCore::FindChildObjectLogged;
    // Same order as kRows: the loop pairs names and rows by index, so reordering one alone would
    // put a seat's children into another seat's row.
    Row* rows[] = {&Own, &Seat0, &Seat1};
    for (size_t i = 0; i < kRows.size(); ++i)
    {
        // For i = 1 this is "Seat0/", giving paths such as "Seat0/Picture".
        const std::string row = std::string(kRows[i]) + "/";
        Row& r = *rows[i];
        r.Picture = FindChildComponentLogged<KolviEngine::UI::Image>(root, row + "Picture", kResultOwner);
        r.Name = FindChildComponentLogged<KolviEngine::UI::Text>(root, row + "Name", kResultOwner);
        r.Score = FindChildComponentLogged<KolviEngine::UI::Text>(root, row + "Score", kResultOwner);
        r.PlainMark = FindChildObjectLogged(root, row + "Plain", kResultOwner);
        r.ShownMark = FindChildObjectLogged(root, row + "Shown", kResultOwner);
        r.WinMark = FindChildObjectLogged(root, row + "Win", kResultOwner);
        r.LoseMark = FindChildObjectLogged(root, row + "Lose", kResultOwner);
    }
    IconA = FindChildObjectLogged(root, "Extra0", kResultOwner);
    IconB = FindChildObjectLogged(root, "Extra1", kResultOwner);
    TotalText = FindChildComponentLogged<KolviEngine::UI::Text>(root, "Total", kResultOwner);
    // Cleared first so that a second binding leaves seven entries, not fourteen. Each lookup is
    // added whatever it finds, which keeps index i equal to term i in ShowResult.
    FactorTexts->Clear();
    for (int32_t i = 0; i < 7; ++i)
        FactorTexts->Add(FindChildComponentLogged<KolviEngine::UI::Text>(root, "Factor" + std::to_string(i), kResultOwner));
    GameCore::BindClick<&ResultPanel::Close>(FindChildObjectLogged(root, kButtons[0], kResultOwner).Get(), this, kResultOwner);
    GameCore::BindClick<&ResultPanel::Continue>(FindChildObjectLogged(root, kButtons[1], kResultOwner).Get(), this, kResultOwner);
    GameCore::BindClick<&ResultPanel::Leave>(FindChildObjectLogged(root, kButtons[2], kResultOwner).Get(), this, kResultOwner);
    CountdownFill = FindChildComponentLogged<KolviEngine::UI::Image>(root, "CountdownFill", kResultOwner);
    CountdownTens = FindChildComponentLogged<KolviEngine::UI::Image>(root, "CountdownTens", kResultOwner);
    CountdownUnits = FindChildComponentLogged<KolviEngine::UI::Image>(root, "CountdownUnits", kResultOwner);
}

void ResultPanel::GetNotificationNames()
{
    // OnNotification tests for the same two names; one added only here would be dropped there.
    NameList.emplace_back(Notice::HandResultRelay);
    NameList.emplace_back(Notice::HandResult2Relay);
}

void ResultPanel::OnNotification(std::string_view name, sr::Object* argument)
{
    if (name != Notice::HandResultRelay && name != Notice::HandResult2Relay)
        return;
    // An argument that yields no record leaves both the window and the stored multiplier as they
    // were.
    const std::optional<HandResultInfo> result = RecordNotice::Read<HandResultInfo>(argument);
    if (!result)
        return;
    // Must come before ShowResult, which takes the shown flags, the terms and the total from
    // CardLogic; otherwise they would be those of the hand before.
    CardLogic::get_Instance().Multiplier = result->Multiplier;
    ShowResult(*result);
}

// Maps a chair to its row as seen from the own chair. With own chair 1, chair 1 gives Own, chair 2
// Seat0 and chair 0 Seat1.
ResultPanel::Row& ResultPanel::RowOf(int32_t chair)
{
    switch (CardLogic::get_Instance().ViewSeat(chair))
    {
    case 2: return Own;
    case 0: return Seat0;
    default: return Seat1;
    }
}

void ResultPanel::HideResultMarks()
{
    for (Row* row : {&Own, &Seat0, &Seat1})
    {
        ShowMark(row->WinMark.Get(), false);
        ShowMark(row->LoseMark.Get(), false);
    }
}

void ResultPanel::ShowOneOfTwo(KolviEngine::GameObject* first, KolviEngine::GameObject* second, bool flag)
{
    ShowMark(second, !flag);
    ShowMark(first, flag);
}

void ResultPanel::SelectIcon(KolviEngine::GameObject* icon)
{
    ShowMark(IconA.Get(), false);
    ShowMark(IconB.Get(), false);
    // Comes last because the icon is normally one of the two just hidden.
    ShowMark(icon, true);
}

std::string ResultPanel::PercentText(int32_t percent)
{
    char text[32];
    // %g drops trailing zeros, so 125 gives "1.25" and 200 gives "2". It keeps six significant
    // digits: 1234567 gives "12345.7".
    std::snprintf(text, sizeof(text), "%g", double(percent) / 100.0);
    return text;
}

void ResultPanel::ShowResult(const HandResultInfo& result)
{
    CardLogic& logic = CardLogic::get_Instance();
    Show();
    // The loop may skip a chair without touching its row, which would then keep the win or lose
    // mark of an earlier hand.
    HideResultMarks();
    const int32_t own = logic.OwnChair();
    for (int32_t chair = 0; chair < int32_t(kChairs); ++chair)
    {
        const std::string& name = logic.PlayerNames[size_t(chair)];
        if (name.empty() && !GameController::Instance()->GetPlayer(chair))
            continue; // an empty chair keeps its row; a player without a name has one
        Row& row = RowOf(chair);
        GameCore::ShowText(row.Name.Get(), name);
        ShowOneOfTwo(row.ShownMark.Get(), row.PlainMark.Get(), logic.Multiplier.ShownFlags[chair] != 0);
        const int64_t score = result.ChairResults[chair];
        GameCore::ShowText(row.Score.Get(), std::to_string(score));
        // The lowest winning score is 1.
        const bool lost = score < 1;
        if (chair == own)
        {
            // Only the own chair picks and plays a sound, so one result plays at most one clip.
            ResultClip = lost ? kLoseClip : kWinClip;
            TableAssetLoader::get_Instance().PlayClip(ResultClip);
        }
        ShowOneOfTwo(row.LoseMark.Get(), row.WinMark.Get(), lost);
    }
    const MultiplierInfo& terms = logic.Multiplier;
    // In the order of the texts Factor0 to Factor6. The percent is the one term written as a
    // decimal: 150 appears as "x1.5".
    const std::string values[] = {std::to_string(terms.Base),   std::to_string(logic.DoublingFactor()),
                                  std::to_string(logic.ShowFactor()), std::to_string(terms.Score),
                                  std::to_string(terms.Exponent), std::to_string(terms.Factor),
                                  PercentText(terms.Percent)};
    for (int32_t i = 0; i < std::min(FactorTexts->Count(), 7); ++i)
        GameCore::ShowText((*FactorTexts)[i].Get(), kFactorPrefix + values[i]);
    GameCore::ShowText(TotalText.Get(), std::to_string(logic.TotalMultiplier()));
}

void ResultPanel::Show()
{
    get_gameObject()->SetActive(true);
    NotifyCenter::Post(kResultShown);
    if (!InFlaggedRoom())
        StartCoroutine(Countdown(kCountdownSeconds));
}

// Show and Continue share this test, so a room without a countdown is also one where Continue
// sends no plain ready.
bool ResultPanel::InFlaggedRoom()
{
    const sr::Ref<GameController> controller = GameController::Instance();
    return controller->HasRoomFlagA() || controller->HasRoomFlagB();
}

void ResultPanel::Continue()
{
    Close();
    if (InFlaggedRoom())
        GameController::Instance()->ContinueInFlaggedRoom();
    else
        GameController::Instance()->SendEmpty1();
}

void ResultPanel::Leave()
{
    Close();
    GameCore::GameBase::PostLeaveEvent();
}

// Draws before it waits, so each number stands for a full second and 0 is not drawn. With 0
// seconds the loop is skipped, division included, and the window closes at once.
sr::Enumerator ResultPanel::Countdown(int32_t seconds)
{
    for (int32_t left = seconds; left > 0; --left)
    {
        std::tie(ShownTens, ShownUnits) = ShowClockDigits(CountdownTens.Get(), CountdownUnits.Get(), left);
        // Both sides are cast because whole-number division would give 0 for every value below the
        // start.
        if (CountdownFill)
            CountdownFill->set_fillAmount(float(left) / float(seconds));
        co_yield sr::New<KolviEngine::WaitForSeconds>(1.0f);
    }
    // A button may have closed the window during the last wait; closing again would reset the hand
    // and post the notices a second time.
    if (IsShown())
        Close();
}

void ResultPanel::Close()
{
    get_gameObject()->SetActive(false);
    // Runs before the notices so that a panel reading CardLogic in response finds the cleared
    // hand.
    CardLogic::get_Instance().ResetHand();
    // The order is part of the behaviour. ResetRelayE, on which the ready panel opens its buttons
    // and clock, goes last, after the notices that clear the table.
    for (const std::string_view name : {std::string_view(kResultClosed), Notice::ResetRelayA, Notice::ResetRelayB, Notice::ResetRelayC,
                                        Notice::ClearCardArea, Notice::ClearShowHandMarks, Notice::ResetRelayD, Notice::ResetRelayE})
        NotifyCenter::Post(name);
}

bool ResultPanel::IsShown()
{
    return get_gameObject()->get_activeSelf();
}
} // namespace Landlord
