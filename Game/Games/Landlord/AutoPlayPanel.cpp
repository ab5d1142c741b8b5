/*
 * Turns the table's notices into marks on screen: which seats play automatically, which are down
 * to one or two cards, and a dialog that asks before leaving. One table of notices gives both the
 * names the marks panel asks for and the choice of what to do. Auto-play state is written to
 * CardLogic first and the marks are then redrawn from there. Pressing cancel only sends a request
 * and hides the button; the own mark waits for a later notice.
 */
#include "Game/Games/Landlord/AutoPlayPanel.h"

#include <algorithm>
#include <vector>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/TableNotices.h"

namespace Landlord
{
namespace AutoPlayMarks
{
constexpr const char* kOwner = "Auto-play marks";
constexpr const char* kLeaveOwner = "Leave dialog";

enum Case
{
    ChangedCase,
    RestoreCase,
    PlayedCase,
    GameEndCase,
};

// The relay's notices: 91, the two restored scenes (whose auto-play bytes the table state has
// taken), a played hand after its wait, and the two game ends.
const std::vector<std::pair<std::string_view, Case>>& Cases()
{
    // Built on the first call and kept. A name added here is asked for and found without further
    // work, but a new Case also needs its branch in OnNotification.
    static const std::vector<std::pair<std::string_view, Case>> cases = {
        {Notice::AutoPlayChanged, ChangedCase},  {Notice::PlaySceneRules, RestoreCase},   {Notice::CallSceneRules, RestoreCase},
        {Notice::PlayRelayD, PlayedCase},        {Notice::HandResultShown, GameEndCase},  {Notice::HandResult2Shown, GameEndCase},
    };
    return cases;
}

void Show(KolviEngine::Transform* mark, bool shown)
{
    // A mark may be null when its child was not bound; skipping it lets the other marks go on
    // working.
    if (mark)
        mark->get_gameObject()->SetActive(shown);
}
} // namespace AutoPlayMarks

KV_REFLECT(AutoPlayPanel, "Kolvi.Game.Landlord", "AutoPlayPanel", GameCore::kGameAssembly)
{
    KV_F(OwnAutoMark);
    KV_F(Seat0AutoMark);
    KV_F(Seat1AutoMark);
    KV_F(CancelAutoButton);
    KV_F(OwnWarnMark);
    KV_F(Seat0WarnMark);
    KV_F(Seat1WarnMark);
    KV_M(Awake);
    KV_M(CancelAutoPlay);
}

KV_REFLECT(LeaveConfirmPanel, "Kolvi.Game.Landlord", "LeaveConfirmPanel", GameCore::kGameAssembly)
{
    KV_F(ConfirmLeaveButton);
    KV_F(DialogCloseButton);
    KV_M(Awake);
    KV_M(Leave);
    KV_M(Close);
}

void AutoPlayPanel::BindChildren()
{
    using GameCore::FindChildLogged;
    KolviEngine::Transform* root = get_transform().Get();
    // Both arrays follow the order of kAutoMarks and kWarnMarks, so index 0 is view seat 2, index
    // 1 is seat 0 and index 2 is seat 1.
    sr::Ref<KolviEngine::Transform>* autos[] = {&OwnAutoMark, &Seat0AutoMark, &Seat1AutoMark};
    sr::Ref<KolviEngine::Transform>* warns[] = {&OwnWarnMark, &Seat0WarnMark, &Seat1WarnMark};
    for (size_t seat = 0; seat < kAutoMarks.size(); ++seat)
    {
        *autos[seat] = FindChildLogged(root, kAutoMarks[seat], AutoPlayMarks::kOwner);
        *warns[seat] = FindChildLogged(root, kWarnMarks[seat], AutoPlayMarks::kOwner);
    }
    CancelAutoButton = GameCore::FindChildObjectLogged(root, kCancel, AutoPlayMarks::kOwner);
    GameCore::BindClick<&AutoPlayPanel::CancelAutoPlay>(CancelAutoButton.Get(), this, AutoPlayMarks::kOwner);
}

void AutoPlayPanel::GetNotificationNames()
{
    for (const auto& [name, _] : AutoPlayMarks::Cases())
        NameList.emplace_back(name);
}

void AutoPlayPanel::OnNotification(std::string_view name, sr::Object* argument)
{
    const auto found = std::find_if(AutoPlayMarks::Cases().begin(), AutoPlayMarks::Cases().end(),
                                    [name](const auto& entry) { return entry.first == name; });
    if (found == AutoPlayMarks::Cases().end())
        return;
    CardLogic& logic = CardLogic::get_Instance();
    switch (found->second)
    {
    case AutoPlayMarks::ChangedCase:
        // When the argument yields no record, the flags and the marks stay as they were.
        if (const std::optional<LandlordRecord91> record = RecordNotice::Read<LandlordRecord91>(argument))
            ApplyAutoPlay(record->Chair, record->On);
        break;
    case AutoPlayMarks::RestoreCase: ShowAutoMarks(); break;
    case AutoPlayMarks::PlayedCase:
        if (const std::optional<PlayInfo> play = RecordNotice::Read<PlayInfo>(argument))
        {
            const int32_t chair = play->Chair;
            if (play->Count == 0 || chair >= int32_t(kChairs))
                break; // a pass leaves the marks; the relay lets no other chair through
            const int32_t seat = logic.ViewSeat(chair);
            // The count comes from the table state, not from the notice, so it must already be
            // lowered by this hand.
            const int32_t left = logic.CardCounts[size_t(chair)];
            // With 2 cards left the warning shows; with 5, or with 0, the same call hides one
            // shown earlier.
            AutoPlayMarks::Show((seat == 2 ? OwnWarnMark : seat == 0 ? Seat0WarnMark : Seat1WarnMark).Get(), left == 1 || left == 2);
        }
        break;
    case AutoPlayMarks::GameEndCase:
        // Either bit is enough: a RuleWord of 0x100000 masked with 0x900000 stays nonzero, so the
        // marks are kept.
        if ((logic.RuleWord & kKeepMarkRules) == 0)
            HideAll();
        break;
    }
}

void AutoPlayPanel::ApplyAutoPlay(int32_t chair, int32_t state)
{
    CardLogic& logic = CardLogic::get_Instance();
    if (chair < 0 || chair >= int32_t(kChairs))
        return; // the relay lets no such chair through
    logic.AutoPlayFlags[size_t(chair)] = uint8_t(state);
    // MyAutoPlay repeats the own chair's flag and has to change together with it; another chair's
    // state leaves it alone.
    if (chair == logic.OwnChair())
        logic.MyAutoPlay = state != 0;
    ShowAutoMarks();
}

void AutoPlayPanel::ShowAutoMarks()
{
    CardLogic& logic = CardLogic::get_Instance();
    for (int32_t chair = 0; chair < int32_t(kChairs); ++chair)
    {
        const bool on = logic.AutoPlayFlags[size_t(chair)] != 0;
        // Flags are kept by chair and marks by view seat: with own chair 1, chair 2 lights seat 0
        // and chair 0 lights seat 1.
        switch (logic.ViewSeat(chair))
        {
        case 2:
            AutoPlayMarks::Show(OwnAutoMark.Get(), on);
            // Each redraw sets the button from the own flag, also after a press has hidden it.
            if (CancelAutoButton)
                CancelAutoButton->SetActive(on);
            break;
        case 0: AutoPlayMarks::Show(Seat0AutoMark.Get(), on); break;
        default: AutoPlayMarks::Show(Seat1AutoMark.Get(), on); break;
        }
    }
}

void AutoPlayPanel::CancelAutoPlay()
{
    const int32_t own = CardLogic::get_Instance().OwnChair();
    // The chair is narrowed to a byte for the request, so without this check a chair of -1 would
    // go out as 255.
    if (own < 0 || own >= int32_t(kChairs))
    {
        GameCore::LogWithStack("Auto-play cancel without a seat", AutoPlayMarks::kOwner);
        return;
    }
    GameController::Instance()->SendAutoPlay(AutoPlayRequest{uint8_t(own), 0});
    // Hidden at once, the button cannot send the request again while it waits; the flags and the
    // mark are not touched.
    if (CancelAutoButton)
        CancelAutoButton->SetActive(false);
}

// Switches off the views only: AutoPlayFlags and MyAutoPlay keep their values, and the next
// ShowAutoMarks draws from them.
void AutoPlayPanel::HideAll()
{
    for (KolviEngine::Transform* mark : {OwnAutoMark.Get(), Seat0AutoMark.Get(), Seat1AutoMark.Get(), OwnWarnMark.Get(),
                                         Seat0WarnMark.Get(), Seat1WarnMark.Get()})
        AutoPlayMarks::Show(mark, false);
    if (CancelAutoButton)
        CancelAutoButton->SetActive(false);
}

void LeaveConfirmPanel::BindChildren()
{
    KolviEngine::Transform* root = get_transform().Get();
    ConfirmLeaveButton = GameCore::FindChildObjectLogged(root, kLeave, AutoPlayMarks::kLeaveOwner);
    DialogCloseButton = GameCore::FindChildObjectLogged(root, kClose, AutoPlayMarks::kLeaveOwner);
    // The clicks are bound to the objects found above, so the lookups have to come first.
    GameCore::BindClick<&LeaveConfirmPanel::Leave>(ConfirmLeaveButton.Get(), this, AutoPlayMarks::kLeaveOwner);
    GameCore::BindClick<&LeaveConfirmPanel::Close>(DialogCloseButton.Get(), this, AutoPlayMarks::kLeaveOwner);
}

void LeaveConfirmPanel::OnNotification(std::string_view name, sr::Object*)
{
    // This notice is what opens the dialog, so the panel has to receive it while its object is
    // inactive.
    if (name == kShowConfirm)
        get_gameObject()->SetActive(true);
}

void LeaveConfirmPanel::Leave()
{
    // Only the event is posted here; leaving the table is up to its listeners, and the dialog
    // closes in the same call.
    GameCore::GameBase::PostLeaveEvent();
    Close();
}

void LeaveConfirmPanel::Close() { get_gameObject()->SetActive(false); }
} // namespace Landlord
