/*
 * Shows the state of a private landlord room and runs its dissolve vote. Start binds the child
 * controls by name and then subscribes one fixed list of listeners, so the handlers find their
 * controls in place. The room notice writes the controller first, and the round, owner and invite
 * refreshes then read it back, so the bar keeps no copy of the table's state. The vote panel is
 * the exception: its child rows are the vote's state, and having at least one row is what marks a
 * vote as open. OnDestroy takes the same listeners off again.
 */
#include "Game/Games/Landlord/RoomInfoBar.h"

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Events/EventId.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/LandlordEvents.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "ScriptAPI/Application.h"

namespace Landlord
{
namespace RoomBar
{
// Both names tag log lines, so a missing child can be traced to the bar or to its vote panel.
constexpr const char* kOwner = "Room bar";
constexpr const char* kVoteOwner = "Dissolve vote";
using GameCore::EventId;

// The one list of keys and handlers, walked for adding as well as for removing, so the two cannot
// drift apart. A new handler belongs here and nowhere else. The visitor is generic because the
// core keys and the landlord keys come from different enumerations.
template<class Visit>
void ForEachListener(RoomInfoBar* bar, Visit visit)
{
    using GameCore::EventCallback;
    visit(EventId::LandlordText, EventCallback::Bind<&RoomInfoBar::OnRoomInformation>(bar));
    visit(EventId::LandlordTriple, EventCallback::Bind<&RoomInfoBar::OnDissolveResult>(bar));
    visit(EventId::LandlordValue, EventCallback::Bind<&RoomInfoBar::OnDissolveRequest>(bar));
    visit(EventId::LandlordFlag, EventCallback::Bind<&RoomInfoBar::OnDissolveVote>(bar));
    visit(EventId::PlayedRounds, EventCallback::Bind<&RoomInfoBar::OnPlayedRounds>(bar));
    visit(LandlordEventId::HandStart, EventCallback::Bind<&RoomInfoBar::OnHandEvent>(bar));
    visit(LandlordEventId::HandResult, EventCallback::Bind<&RoomInfoBar::OnHandEvent>(bar));
    visit(EventId::UserStood, EventCallback::Bind<&RoomInfoBar::OnSeatChanged>(bar));
    visit(EventId::UserSat, EventCallback::Bind<&RoomInfoBar::OnSeatChanged>(bar));
}
} // namespace RoomBar

// UserId is not among the listed fields: SetUser fills it in on each row when a vote starts.
KV_REFLECT(DissolveVoteRow, "Kolvi.Game.Landlord", "DissolveVoteRow", GameCore::kGameAssembly)
{
    KV_F(NameText);
    KV_F(StateText);
    KV_M(Awake);
}

KV_REFLECT(DissolveVotePanel, "Kolvi.Game.Landlord", "DissolveVotePanel", GameCore::kGameAssembly) { KV_F(RowTemplate); }

KV_REFLECT(RoomInfoBar, "Kolvi.Game.Landlord", "RoomInfoBar", GameCore::kGameAssembly)
{
    KV_F(Rect);
    KV_F(RoomNumberText);
    KV_F(RoundText);
    KV_F(DissolveButton);
    KV_F(InviteButton);
    KV_F(DissolveLabel);
    KV_F(DissolveObject);
    KV_F(InviteObject);
    KV_F(VotePanel);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(RequestDissolve);
    KV_M(Invite);
    KV_M(OnRoomInformation);
    KV_M(OnDissolveResult);
    KV_M(OnDissolveRequest);
    KV_M(OnDissolveVote);
    KV_M(OnPlayedRounds);
    KV_M(OnHandEvent);
    KV_M(OnSeatChanged);
}

// Looks under the row's own transform, so a copied row writes to its own texts and not to the
// template's.
void DissolveVoteRow::BindTexts()
{
    KolviEngine::Transform* root = get_transform().Get();
    NameText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(root, kNameText, RoomBar::kVoteOwner);
    StateText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(root, kStateText, RoomBar::kVoteOwner);
    GameCore::ShowText(StateText.Get(), kWaitingText);
}

void DissolveVoteRow::SetUser(int32_t userId)
{
    // FindRow matches votes against this id, so it must be set before a vote for the user can
    // land.
    UserId = userId;
    const sr::Ref<sr::String> name = GameController::Instance()->GetNameByUserId(userId);
    // A user without a known name still gets a row, with an empty name text.
    GameCore::ShowText(NameText.Get(), name ? name->ToUtf8() : std::string());
    GameCore::ShowText(StateText.Get(), kWaitingText);
}

void DissolveVoteRow::SetVote(bool agree) { GameCore::ShowText(StateText.Get(), agree ? kAgreeText : kRefuseText); }

void DissolveVotePanel::Bind()
{
    RowTemplate = GameCore::FindChildObjectLogged(get_transform().Get(), kRowTemplate, RoomBar::kVoteOwner);
    if (RowTemplate)
        RowTemplate->SetActive(false);
}

void DissolveVotePanel::Reset()
{
    // Hiding by scale leaves the object active, so the panel needs no activation when the next
    // vote starts.
    get_transform()->set_localScale(KolviEngine::Vector3(0, 0, 0));
    // The template is handed over so that it survives the clearing; StartVote copies it for the
    // next vote.
    GameCore::ClearRows(get_transform().Get(), RowTemplate.Get());
}

void DissolveVotePanel::StartVote(int32_t requesterUserId)
{
    // A second request during an open vote drops the old rows and their answers instead of adding
    // to them.
    Reset();
    const sr::Ref<GameController> controller = GameController::Instance();
    // Rows follow chair order. With users 500, 501 and 502 on chairs 0 to 2 and 500 asking, the
    // rows are 501 and then 502.
    for (int32_t chair = 0; chair < controller->get_ChairCount(); ++chair)
    {
        const sr::Ref<GameCore::IUserInfo> player = controller->GetPlayer(chair);
        // A free chair has no player, and the requester does not vote on his own request.
        if (!player || player->get_UserId() == requesterUserId)
            continue;
        const sr::Ref<KolviEngine::Transform> row = GameCore::AddTextRow(RowTemplate.Get(), get_transform().Get(), {}, {}, RoomBar::kVoteOwner);
        if (const sr::Ref<DissolveVoteRow> voter = row ? row->GetComponent<DissolveVoteRow>() : nullptr)
            voter->SetUser(player->get_UserId());
    }
    // The panel is shown last, once its rows are filled. It also shows when nobody else is seated,
    // but then RowCount is 0 and OnDissolveVote takes no votes.
    get_transform()->set_localScale(KolviEngine::Vector3(1, 1, 1));
}

sr::Ref<DissolveVoteRow> DissolveVotePanel::FindRow(int32_t userId)
{
    KolviEngine::Transform* root = get_transform().Get();
    for (int32_t i = 0; i < root->get_childCount(); ++i)
    {
        const sr::Ref<KolviEngine::GameObject> child = root->GetChild(i)->get_gameObject();
        // The template may carry the same component with UserId 0, so it is ruled out by identity
        // before the ids are compared.
        const sr::Ref<DissolveVoteRow> row = child.Get() == RowTemplate.Get() ? nullptr : child->GetComponent<DissolveVoteRow>();
        if (row && row->UserId == userId)
            return row;
    }
    return nullptr;
}

// Counts the children other than the template, each comparison adding 0 or 1. OnDissolveVote uses
// the result to tell an open vote from a closed one.
int32_t DissolveVotePanel::RowCount()
{
    KolviEngine::Transform* root = get_transform().Get();
    int32_t rows = 0;
    for (int32_t i = 0; i < root->get_childCount(); ++i)
        rows += root->GetChild(i)->get_gameObject().Get() != RowTemplate.Get();
    return rows;
}

void DissolveVotePanel::SetVote(int32_t userId, bool agree)
{
    if (const sr::Ref<DissolveVoteRow> row = FindRow(userId))
        return row->SetVote(agree);
    GameCore::Log("A dissolve vote of user " + std::to_string(userId) + ", who has no row, ignored", RoomBar::kVoteOwner);
}

void RoomInfoBar::Start()
{
    Rect = get_gameObject()->GetComponent<KolviEngine::RectTransform>();
    if (Rect)
        GamePlatform::PlatformUtil::StretchToParent(Rect.Get());
    else
        GameCore::LogMissingComponent("RectTransform", RoomBar::kOwner);
    BindControls();
    AddListeners();
}

void RoomInfoBar::OnDestroy()
{
    // A bar destroyed before its Start has subscribed nothing, so there is nothing to remove.
    if (!m_Listening)
        return;
    m_Listening = false;
    GameCore::RemoveSceneListeners([this](auto visit) { RoomBar::ForEachListener(this, visit); });
}

void RoomInfoBar::BindControls()
{
    KolviEngine::Transform* root = get_transform().Get();
    using GameCore::FindChildComponentLogged;
    using KolviEngine::UI::Button;
    using KolviEngine::UI::Text;
    RoomNumberText = FindChildComponentLogged<Text>(root, kRoomNumberText, RoomBar::kOwner);
    RoundText = FindChildComponentLogged<Text>(root, kRoundText, RoomBar::kOwner);
    DissolveButton = FindChildComponentLogged<Button>(root, kDissolveButton, RoomBar::kOwner);
    InviteButton = FindChildComponentLogged<Button>(root, kInviteButton, RoomBar::kOwner);
    GameCore::BindButton<&RoomInfoBar::RequestDissolve>(DissolveButton.Get(), this);
    GameCore::BindButton<&RoomInfoBar::Invite>(InviteButton.Get(), this);
    // The objects are kept beside the buttons because visibility is switched on the object;
    // without a button the reference stays null.
    DissolveObject = DissolveButton ? DissolveButton->get_gameObject() : nullptr;
    InviteObject = InviteButton ? InviteButton->get_gameObject() : nullptr;
    if (DissolveButton)
    {
        KolviEngine::Transform* button = DissolveButton->get_transform().Get();
        // The label is taken by position, not by name: it must be the button's first child.
        if (button->get_childCount() > 0)
            DissolveLabel = button->GetChild(0)->GetComponent<Text>();
        if (!DissolveLabel)
            GameCore::LogMissingComponent(std::string(kDissolveButton) + " label", RoomBar::kOwner);
    }
    if (const sr::Ref<KolviEngine::GameObject> holder = GameCore::FindChildObjectLogged(root, kVotePanel, RoomBar::kOwner))
    {
        // The component is added here and not expected in the layout. Bind comes before Reset,
        // because Reset needs the template to know which child to keep.
        VotePanel = holder->AddComponent<DissolveVotePanel>();
        VotePanel->Bind();
        VotePanel->Reset();
    }
}

void RoomInfoBar::AddListeners()
{
    // The flag keeps a repeated call from subscribing every handler twice, which would run each of
    // them twice per event.
    if (m_Listening)
        return;
    m_Listening = true;
    GameCore::AddSceneListeners([this](auto visit) { RoomBar::ForEachListener(this, visit); });
}

void RoomInfoBar::RequestDissolve() { GameController::Instance()->SendTableRequest(); }

void RoomInfoBar::Invite() { GameController::Instance()->ShareInvite(); }

void RoomInfoBar::ShowDissolve(const char* label)
{
    GameCore::SetActiveIfDifferent(DissolveObject.Get(), true);
    GameCore::ShowText(DissolveLabel.Get(), label);
}

// Used when a hand's result arrives: the button goes back to being the owner's alone, with the
// owner's wording, and the invite is judged again.
void RoomInfoBar::RefreshOwnerButton()
{
    const sr::Ref<GameController> controller = GameController::Instance();
    if (controller->IsPrivateRoom() && controller->IsOwner())
        ShowDissolve(kOwnerDissolveText);
    else
        GameCore::SetActiveIfDifferent(DissolveObject.Get(), false);
    RefreshInviteButton();
}

// While a hand runs, every player in a private room, the owner included, gets the asking label.
// Elsewhere the dissolve button is left as it was, while the invite is hidden in either case.
void RoomInfoBar::ShowPlayingState()
{
    if (GameController::Instance()->IsPrivateRoom())
        ShowDissolve(kPlayingDissolveText);
    GameCore::SetActiveIfDifferent(InviteObject.Get(), false);
}

void RoomInfoBar::RefreshInviteButton()
{
    using GamePlatform::PlatformUtil;
    GameController* controller = GameController::Instance().Get();
    const int32_t platform = KolviEngine::Application::get_platform();
    // All conditions must hold together. A private room with a free chair on platform 8 shows the
    // invite; the same room on platform 2, 7 or 0 does not, nor does one where all are ready.
    const bool shown = controller->IsPrivateRoom() && !PlatformUtil::IsEditor(platform) &&
                       !PlatformUtil::IsWindowsPlayer(platform) && !controller->AreAllChairsOccupied() &&
                       !controller->AreAllReady();
    GameCore::SetActiveIfDifferent(InviteObject.Get(), shown);
}

// Despite its name, GetRemainingRounds supplies the current round here: with 8 rounds in total and
// 5 left it gives 4, shown as "Round 4 of 8".
void RoomInfoBar::RefreshRoundText()
{
    const sr::Ref<GameController> controller = GameController::Instance();
    // The current round: the one the server's count names, the last once it reaches 0.
    GameCore::ShowText(RoundText.Get(), RoundWording(controller->GetRemainingRounds(), controller->get_TotalRounds()));
}

void RoomInfoBar::OnRoomInformation(const sr::Ref<GameCore::GameEvent>& event)
{
    // Values: the owner's user id and the total rounds; the text is the room number.
    auto* room = event ? sr::As<GameHall::RoomNoticeTextEvent>(event.Get()) : nullptr;
    if (!room || room->Values.size() != 2)
        return GameCore::Log("Room information without its two values ignored", RoomBar::kOwner);
    const sr::Ref<GameController> controller = GameController::Instance();
    // A notice without text becomes an empty number, so the conversion below has a string to work
    // on.
    const sr::Ref<sr::String> number = room->Text ? room->Text : sr::String::Empty();
    // The controller must take the notice first: the round text and both IsOwner checks below read
    // what is stored here.
    controller->SetPrivateTable(int32_t(room->Values[0]), number, int32_t(room->Values[1]));
    GameCore::ShowText(RoomNumberText.Get(), RoomNumberWording(number->ToUtf8()));
    RefreshRoundText();
    GameCore::SetActiveIfDifferent(DissolveObject.Get(), controller->IsOwner());
    if (controller->IsOwner())
        GameCore::ShowText(DissolveLabel.Get(), kOwnerDissolveText);
}

void RoomInfoBar::OnDissolveResult(const sr::Ref<GameCore::GameEvent>& event)
{
    auto* result = event ? sr::As<GameHall::RoomNoticePairEvent>(event.Get()) : nullptr;
    if (!result)
        return;
    // Either outcome ends the vote, so the rows go before the flag is looked at; later state
    // notices then find no rows and are ignored.
    if (VotePanel)
        VotePanel->Reset();
    if (!result->Flag)
    {
        GameHall::TipPanel::Show(sr::String::FromUtf8(kRefusedText).Get(), false, true, false, kTipSeconds);
        return;
    }
    // The value read here counts the rounds still to play, not those already played. At 0 the
    // handler stops after the log line, without a message box.
    const int32_t roundsLeft = GameController::Instance()->get_PlayedRounds();
    GameCore::Log("The room was dissolved with " + std::to_string(roundsLeft) + " rounds left", RoomBar::kOwner);
    if (roundsLeft <= 0)
        return;
    const GameCore::ContentEnvironment& environment = GameCore::ContentEnvironment::Current();
    if (!environment.showMessage)
        return GameCore::Log(std::string("no message box for: ") + kDissolvedText, RoomBar::kOwner);
    // The confirm action captures nothing from the bar, so it still works if the box outlives the
    // bar. The null argument means there is no cancel action.
    environment.showMessage(kDissolvedText, [] { GameHall::HallInterface::Restart(); }, nullptr);
}

void RoomInfoBar::OnDissolveRequest(const sr::Ref<GameCore::GameEvent>& event)
{
    auto* request = event ? sr::As<GameHall::RoomNoticeValueEvent>(event.Get()) : nullptr;
    if (!request || request->Values.size() != 1 || !VotePanel)
        return;
    VotePanel->StartVote(int32_t(request->Values[0]));
}

void RoomInfoBar::OnDissolveVote(const sr::Ref<GameCore::GameEvent>& event)
{
    // The same notice answers the seat flag request: only an open vote takes it as a vote.
    auto* vote = event ? sr::As<GameHall::RoomNoticeStateEvent>(event.Get()) : nullptr;
    // The row check comes before SetVote, so a state notice outside a vote is dropped silently
    // instead of being logged as a vote without a row.
    if (!vote || vote->Values.size() != 1 || !VotePanel || VotePanel->RowCount() == 0)
        return;
    VotePanel->SetVote(int32_t(vote->Values[0]), vote->Flag);
}

void RoomInfoBar::OnPlayedRounds(const sr::Ref<GameCore::GameEvent>& event)
{
    // The event serves only as a signal: the text is built from the controller's count, not from
    // the event's content.
    if (event && sr::As<GameCore::PlayedRoundsEvent>(event.Get()))
        RefreshRoundText();
}

void RoomInfoBar::OnHandEvent(const sr::Ref<GameCore::GameEvent>& event)
{
    if (!event)
        return;
    // The class of the event decides, not the key it arrived under, since both keys lead here.
    if (sr::As<HandStartEvent>(event.Get()))
        ShowPlayingState();
    else if (sr::As<HandResultEvent>(event.Get()))
        RefreshOwnerButton();
}

void RoomInfoBar::OnSeatChanged(const sr::Ref<GameCore::GameEvent>& event)
{
    // The refresh reads the table, not the notice: any notice on the seat keys may have changed
    // a chair, so its class is not checked.
    if (event)
        RefreshInviteButton();
}
} // namespace Landlord
