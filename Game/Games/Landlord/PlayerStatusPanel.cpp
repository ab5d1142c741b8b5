/*
 * Runs a pop-up whose rows follow the answers of the other seated players. Start collects the row
 * components and click handlers from the child objects and puts one listener on the event bus.
 * Show then fills the rows in chair order and records in RowsByUser which row belongs to which
 * user. Status events find their row through that map, while the two answer buttons only call the
 * controller. Rows is filled by Start, so Show has no rows to hand out before it. Hide empties the
 * map but leaves the listener in place until OnDestroy.
 */
#include "Game/Games/Landlord/PlayerStatusPanel.h"

#include <climits>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Events/EventId.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/LandlordRecords.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace Landlord
{
namespace PlayerStatus
{
constexpr const char* kOwner = "Player status";

// Adding and removing both walk this one list, so a listener added here is also taken off in
// OnDestroy.
template<class Visit>
void ForEachListener(PlayerStatusPanel* panel, Visit visit)
{
    // Bind builds a new callback on each call; removal relies on one with the same panel and
    // method matching the one that was added.
    visit(GameCore::EventId::LandlordFlag, GameCore::EventCallback::Bind<&PlayerStatusPanel::OnUserStatus>(panel));
}
} // namespace PlayerStatus

KV_REFLECT(PlayerStatusItem, "Kolvi.Game.Landlord", "PlayerStatusItem", GameCore::kGameAssembly)
{
    KV_F(UserId);
    KV_F(NameText);
    KV_F(StatusText);
}

KV_REFLECT(PlayerStatusPanel, "Kolvi.Game.Landlord", "PlayerStatusPanel", GameCore::kGameAssembly)
{
    KV_F(Title);
    b.Trace(&PlayerStatusPanel::Rows);
    b.Trace(&PlayerStatusPanel::RowsByUser);
    KV_F(ButtonGroup);
    KV_F(YesButton);
    KV_F(NoButton);
    KV_F(CloseButton);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(OnUserStatus);
    KV_M(PressYes);
    KV_M(PressNo);
    KV_M(Hide);
}

// The lookup starts at the row's own transform, so the same two child names serve each row.
void PlayerStatusItem::BindChildren()
{
    KolviEngine::Transform* root = get_transform().Get();
    NameText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(root, kNameText, PlayerStatus::kOwner);
    StatusText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(root, kStatusText, PlayerStatus::kOwner);
}

// Binding resets the status to the waiting text, so an answer shown during an earlier opening does
// not carry over to the next user of the row.
void PlayerStatusItem::Bind(int32_t userId)
{
    UserId = userId;
    GameCore::ShowText(NameText.Get(), GameCore::Utf8(GameController::Instance()->GetNameByUserId(userId).Get()));
    GameCore::ShowText(StatusText.Get(), kWaiting);
}

void PlayerStatusItem::SetStatus(bool flag) { GameCore::ShowText(StatusText.Get(), flag ? kAgreed : kDeclined); }

void PlayerStatusPanel::Start()
{
    BindChildren();
    Listen();
}

// Clearing the flag first makes a second call do nothing. Without the removal the bus would keep a
// callback bound to a destroyed panel.
void PlayerStatusPanel::OnDestroy()
{
    if (!m_Listening)
        return;
    m_Listening = false;
    GameCore::RemoveSceneListeners([this](auto visit) { PlayerStatus::ForEachListener(this, visit); });
}

void PlayerStatusPanel::BindChildren()
{
    KolviEngine::Transform* root = get_transform().Get();
    Title = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(root, kTitle, PlayerStatus::kOwner);
    // Emptying the list keeps a repeated call from listing the same rows twice.
    Rows.clear();
    if (const sr::Ref<KolviEngine::Transform> rows = GameCore::FindChildLogged(root, kRows, PlayerStatus::kOwner))
        for (int32_t i = 0; i < rows->get_childCount(); ++i)
        {
            const sr::Ref<KolviEngine::GameObject> row = rows->GetChild(i)->get_gameObject();
            sr::Ref<PlayerStatusItem> item = row->GetComponent<PlayerStatusItem>();
            // A row that already carries the component keeps it; a plain object gets one added, so
            // the content needs to supply only the texts.
            if (!item)
                item = row->AddComponent<PlayerStatusItem>();
            // Called here directly instead of from a Start of the row, so that the texts are found
            // by the time Show calls Bind.
            item->BindChildren();
            Rows.push_back(item);
        }
    ButtonGroup = GameCore::FindChildObjectLogged(root, kButtons, PlayerStatus::kOwner);
    YesButton = GameCore::FindChildObjectLogged(root, kYes, PlayerStatus::kOwner);
    NoButton = GameCore::FindChildObjectLogged(root, kNo, PlayerStatus::kOwner);
    GameCore::BindClick<&PlayerStatusPanel::PressYes>(YesButton.Get(), this, PlayerStatus::kOwner);
    GameCore::BindClick<&PlayerStatusPanel::PressNo>(NoButton.Get(), this, PlayerStatus::kOwner);
    CloseButton = GameCore::FindChildObjectLogged(root, kClose, PlayerStatus::kOwner);
    GameCore::BindClick<&PlayerStatusPanel::Hide>(CloseButton.Get(), this, PlayerStatus::kOwner);
}

// The flag lets the listener be added once however often this is called; a second registration
// would handle each notice twice.
void PlayerStatusPanel::Listen()
{
    if (m_Listening)
        return;
    m_Listening = true;
    GameCore::AddSceneListeners([this](auto visit) { PlayerStatus::ForEachListener(this, visit); });
}

// Fills rows from the front, skipping the user it is opened for and empty chairs. With users 100,
// 101 and 102 on chairs 0 to 2 and userId 101, row 0 gets 100 and row 1 gets 102. Rows past the
// last one used keep their old text.
void PlayerStatusPanel::Show(int32_t userId)
{
    const sr::Ref<GameController> controller = GameController::Instance();
    GameCore::ShowText(Title.Get(), std::string(kTitlePrefix) + GameCore::Utf8(controller->GetNameByUserId(userId).Get()));
    // Users of the previous opening must go first; otherwise a notice for one of them would still
    // write into a row that now belongs to somebody else.
    RowsByUser.clear();
    // Counts rows used, separately from the chair, so that a skipped chair leaves no gap between
    // the rows.
    size_t next = 0;
    for (int32_t chair = 0; chair < int32_t(kChairs); ++chair)
    {
        const int32_t seated = controller->GetChairUserId(chair);
        if (seated == userId || seated == -1)
            continue;
        // More seated players than rows: the content has too few rows; the others stay unlisted.
        if (next >= Rows.size())
        {
            GameCore::Log("player status: no row left for user " + std::to_string(seated), PlayerStatus::kOwner);
            break;
        }
        Rows[next]->Bind(seated);
        // The map refers to the same row object as Rows, so a status set through it shows in the
        // listed row.
        RowsByUser[seated] = Rows[next];
        ++next;
    }
    get_gameObject()->SetActive(true);
    // Hide shrinks the pop-up to zero scale, so activating the object alone would not bring it
    // back.
    get_transform()->set_localScale({1, 1, 1});
    const sr::Ref<GameCore::IUserInfo> me = controller->GetMyPlayer();
    if (ButtonGroup)
        ButtonGroup->SetActive(!me || userId != me->get_UserId());
}

// Only the scale changes and the object stays active. With the map empty, notices that arrive
// while it is hidden reach no row.
void PlayerStatusPanel::Hide()
{
    get_transform()->set_localScale({0, 0, 0});
    RowsByUser.clear();
}

void PlayerStatusPanel::OnUserStatus(sr::Ref<GameCore::GameEvent> event)
{
    // A missing event, one of another type or one without values is ignored before Values[0] is
    // read.
    auto* status = event ? sr::As<GameHall::RoomNoticeStateEvent>(event.Get()) : nullptr;
    if (!status || status->Values.empty())
        return;
    // The room sends a 32-bit id; a value beyond it names nobody.
    if (status->Values[0] < INT32_MIN || status->Values[0] > INT32_MAX)
        return;
    const int32_t userId = int32_t(status->Values[0]);
    // A user without a row (the one the pop-up is open for, or one who left) has nothing to update.
    if (const auto found = RowsByUser.find(userId); found != RowsByUser.end())
        found->second->SetStatus(status->Flag);
    const sr::Ref<GameCore::IUserInfo> me = GameController::Instance()->GetMyPlayer();
    // Either answer hides the buttons, since the flag is not looked at here. This is separate from
    // the row update because the local user has no row when the pop-up is open for him.
    if (me && userId == me->get_UserId() && ButtonGroup)
        ButtonGroup->SetActive(false);
}

// Neither button touches the rows or hides the group; both change only when the room's notice
// comes back through OnUserStatus.
void PlayerStatusPanel::PressYes() { GameController::Instance()->SetSeatFlag(true); }

void PlayerStatusPanel::PressNo() { GameController::Instance()->SetSeatFlag(false); }
} // namespace Landlord
