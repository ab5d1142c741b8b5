/*
 * Rebuilds the list of waiting bankers from the queue in the scene, banker list, bet start and
 * round end events, and works out whether the own player may join it. Every handler ends in
 * Refresh, which clears the old rows, adds one per queued player, then updates OwnIsBanker in the
 * shared table state and the banker buttons on the countdown panel. Rows are clones of RowTemplate
 * placed under the template's own parent, so clearing has to spare the template.
 */
#include "Game/Games/Baccarat/BaccaratBankerQueuePanel.h"

#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratCountdownPanel.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"
#include "Game/Games/Baccarat/GameController.h"
#include "ScriptAPI/Core/Logging.h"

namespace Baccarat
{
namespace
{
constexpr const char* kQueueOwner = "BaccaratBankerQueuePanel";

// The own chair; not seated reads as a free place.
int32_t OwnChair()
{
    const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
    return me ? int32_t(me->get_ChairId()) : int32_t(kNoChairEntry);
}

void ShowChildText(KolviEngine::GameObject* row, const char* child, const std::string& wording)
{
    // A row lacking this child just goes without the text; its other child is still filled.
    if (const sr::Ref<KolviEngine::UI::Text> text = FindChildComponentLogged<KolviEngine::UI::Text>(row->get_transform().Get(), child, kQueueOwner))
        ShowText(text.Get(), wording);
}
} // namespace

KV_REFLECT(BaccaratBankerQueuePanel, "Kolvi.Game.Baccarat", "BaccaratBankerQueuePanel", GameCore::kGameAssembly)
{
    KV_F(RowTemplate);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnScene);
    KV_M(OnBankerList);
    KV_M(OnBetStart);
    KV_M(OnRoundEnd);
}

// Without a countdown panel the decision is logged and dropped; nothing here repeats it for a
// panel that wakes later.
void BaccaratBankerQueuePanel::UpdateBankerButtons(bool mayQueue)
{
    if (BaccaratCountdownPanel* countdown = BaccaratCountdownPanel::Current())
        countdown->SetBankerButtons(mayQueue);
    else
        GameCore::Log(std::string(BaccaratCountdownPanel::kMissingPanelPrefix) + "banker buttons", kBaccaratLogTag);
}

template<class Visit>
void BaccaratBankerQueuePanel::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    for (const BaccaratEvent scene : {BaccaratEvent::Scene23, BaccaratEvent::Scene20, BaccaratEvent::Scene21, BaccaratEvent::Scene22})
        visit(scene, EventCallback::Bind<&BaccaratBankerQueuePanel::OnScene>(this));
    visit(BaccaratEvent::BankerList, EventCallback::Bind<&BaccaratBankerQueuePanel::OnBankerList>(this));
    visit(BaccaratEvent::BetStart, EventCallback::Bind<&BaccaratBankerQueuePanel::OnBetStart>(this));
    visit(BaccaratEvent::RoundEnd, EventCallback::Bind<&BaccaratBankerQueuePanel::OnRoundEnd>(this));
}

void BaccaratBankerQueuePanel::Awake()
{
    s_Current = this;
    // A missing template is only reported. Refresh still runs without it: ClearRows and AddRow
    // return at once, while the banker state and buttons are still updated.
    if (!RowTemplate)
        KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(std::string(kQueueOwner) + ": no row template")));
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void BaccaratBankerQueuePanel::OnDestroy()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
    if (s_Current == this)
        s_Current = nullptr;
}

// Takes the whole fixed-length array by reference, so a queue of another length does not compile.
// Example: with own chair 3, banker 5 and a queue of 5, 3 and free places, rows appear for 5 and
// 3, OwnIsBanker is false and the buttons get false because 3 is already queued.
void BaccaratBankerQueuePanel::Refresh(const uint8_t (&queue)[kQueueLength], int32_t bankerChair)
{
    ClearRows();
    const sr::Ref<GameController> game = GameController::get_Instance();
    for (const uint8_t chair : queue)
    {
        // A free place is skipped and does not end the list: 4, 255, 7 gives rows for 4 and 7, in
        // that order.
        if (chair == kNoChairEntry)
            continue;
        const sr::Ref<GameCore::IUserInfo> player = game->GetPlayer(chair);
        if (!player)
        {
            GameCore::Log("Baccarat banker queue names chair " + std::to_string(chair) + " without a player", kBaccaratLogTag);
            // Ends the whole refresh, not just this row: rows already added stay, and OwnIsBanker
            // and the buttons keep their earlier values.
            return;
        }
        const sr::Ref<sr::String> name = player->get_NickName();
        AddRow(name ? name->ToUtf8() : std::string(), std::to_string(player->get_Balance()));
    }
    BaccaratTableState& state = BaccaratTableState::get_Instance();
    // Cleared on each pass, so a player who has lost the bank does not keep the flag from an
    // earlier event.
    state.OwnIsBanker = false;
    const int32_t own = OwnChair();
    // Free places count too: a player without a chair (255) never may queue.
    bool mayQueue = std::none_of(std::begin(queue), std::end(queue), [own](uint8_t chair) { return chair == own; });
    // Tested apart from the queue, so the own player as banker may not queue even when his chair
    // is not listed in it.
    if (bankerChair == own)
    {
        state.OwnIsBanker = true;
        mayQueue = false;
    }
    UpdateBankerButtons(mayQueue);
}

void BaccaratBankerQueuePanel::ClearRows()
{
    if (!RowTemplate)
        return;
    const sr::Ref<KolviEngine::Transform> list = RowTemplate->get_transform()->get_parent();
    if (!list)
        return;
    // Counting down keeps the remaining indexes valid even if a destroyed row leaves the list at
    // once. Everything under this parent except the template is destroyed, so no other object can
    // be kept there.
    for (int32_t index = list->get_childCount() - 1; index >= 0; --index)
    {
        const sr::Ref<KolviEngine::Transform> row = list->GetChild(index);
        if (row->get_gameObject().Get() != RowTemplate.Get())
            KolviEngine::Object::Destroy(row->get_gameObject().Get());
    }
}

void BaccaratBankerQueuePanel::AddRow(const std::string& name, const std::string& gold)
{
    if (!RowTemplate)
        return;
    const sr::Ref<KolviEngine::GameObject> row = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(RowTemplate.Get());
    ShowChildText(row.Get(), kRowNameChild, name);
    ShowChildText(row.Get(), kRowGoldChild, gold);
    KolviEngine::Transform* transform = row->get_transform().Get();
    transform->SetParent(RowTemplate->get_transform()->get_parent().Get(), false);
    const KolviEngine::Vector3 at = transform->get_localPosition();
    // Keeps x and y as they are under the new parent but forces depth 0 and scale 1, whatever the
    // template has.
    transform->set_localPosition(KolviEngine::Vector3(at.x, at.y, 0.0f));
    transform->set_localScale(KolviEngine::Vector3(1.0f, 1.0f, 1.0f));
    // Activated last, with texts and place set, so an inactive template still yields visible rows.
    row->SetActive(true);
}

void BaccaratBankerQueuePanel::OnScene(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratSceneHeader& header = SceneHeaderOf(event);
    Refresh(header.BankerQueue, header.BankerChair);
}

void BaccaratBankerQueuePanel::OnBankerList(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratBankerList& list = GameCore::ExpectEvent<BaccaratBankerListEvent>(event).Value;
    Refresh(list.BankerQueue, list.BankerChair);
}

void BaccaratBankerQueuePanel::OnBetStart(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratBetStart& start = GameCore::ExpectEvent<BaccaratBetStartEvent>(event).Value;
    Refresh(start.BankerQueue, start.BankerChair);
}

void BaccaratBankerQueuePanel::OnRoundEnd(sr::Ref<GameCore::GameEvent> event)
{
    // Only the queue is read from this record. kNoBanker takes the place of the chair, so no
    // seated player counts as banker until a later event names one.
    Refresh(GameCore::ExpectEvent<BaccaratRoundEndEvent>(event).Value.BankerQueue, kNoBanker);
}
} // namespace Baccarat
