/*
 * Writes the banker's name, two amounts and count into four texts whenever a scene, banker list,
 * banker info or bet start event arrives. Each handler unpacks its own record and passes the chair
 * and values to ShowBanker, which finds the player through the game controller and writes through
 * SetTexts. Awake finds the texts before it adds the listeners, so no event meets a panel whose
 * lookups have not run.
 */
#include "Game/Games/Baccarat/BaccaratBankerPanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratPhaseIndicator.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"
#include "Game/Games/Baccarat/GameController.h"

namespace Baccarat
{
namespace
{
constexpr const char* kBankerOwner = "BaccaratBankerPanel";

// A player without a nickname gives an empty text, not a null access.
std::string NameOf(GameCore::IUserInfo& player)
{
    const sr::Ref<sr::String> name = player.get_NickName();
    return name ? name->ToUtf8() : std::string();
}
} // namespace

KV_REFLECT(BaccaratBankerPanel, "Kolvi.Game.Baccarat", "BaccaratBankerPanel", GameCore::kGameAssembly)
{
    KV_F(NameText);
    KV_F(ValueAText);
    KV_F(ValueBText);
    KV_F(CountText);
    KV_F(PanelAnimator);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(PlayAnimation);
    KV_M(OnScene);
    KV_M(OnBankerList);
    KV_M(OnBankerInfo);
    KV_M(OnBetStart);
}

// The one table of events and handlers, walked by Awake to add and by OnDestroy to remove, so an
// entry put here is covered on both sides. The four scene events share OnScene, which reads only
// their common header.
template<class Visit>
void BaccaratBankerPanel::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    for (const BaccaratEvent scene : {BaccaratEvent::Scene23, BaccaratEvent::Scene20, BaccaratEvent::Scene21, BaccaratEvent::Scene22})
        visit(scene, EventCallback::Bind<&BaccaratBankerPanel::OnScene>(this));
    visit(BaccaratEvent::BankerList, EventCallback::Bind<&BaccaratBankerPanel::OnBankerList>(this));
    visit(BaccaratEvent::BankerInfo, EventCallback::Bind<&BaccaratBankerPanel::OnBankerInfo>(this));
    visit(BaccaratEvent::BetStart, EventCallback::Bind<&BaccaratBankerPanel::OnBetStart>(this));
}

void BaccaratBankerPanel::Awake()
{
    KolviEngine::Transform* panel = get_transform().Get();
    NameText = FindChildComponentLogged<KolviEngine::UI::Text>(panel, "Name", kBankerOwner);
    ValueAText = FindChildComponentLogged<KolviEngine::UI::Text>(panel, "ValueA", kBankerOwner);
    ValueBText = FindChildComponentLogged<KolviEngine::UI::Text>(panel, "ValueB", kBankerOwner);
    CountText = FindChildComponentLogged<KolviEngine::UI::Text>(panel, "Count", kBankerOwner);
    s_Current = this;
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void BaccaratBankerPanel::OnDestroy()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
    // A panel that woke later may already be current; only the panel's own entry is cleared.
    if (s_Current == this)
        s_Current = nullptr;
}

void BaccaratBankerPanel::SetTexts(const std::string& name, const std::string& valueA, const std::string& valueB, int32_t count)
{
    ShowText(NameText.Get(), name);
    ShowText(ValueAText.Get(), valueA);
    ShowText(ValueBText.Get(), valueB);
    ShowText(CountText.Get(), count == 0 ? std::string() : std::to_string(count));
}

// Awake does not look up the animator, so it may be unset; the call then does nothing.
void BaccaratBankerPanel::PlayAnimation()
{
    if (PanelAnimator.Get())
        PanelAnimator->Play(sr::Autorelease(sr::String::FromUtf8(kAnimationState)));
}

// The player is looked up before any text is written, so the amounts of an unknown chair never
// appear beside the previous banker's name. Amounts are plain decimals: 1500000 shows as
// "1500000".
void BaccaratBankerPanel::ShowBanker(int32_t chair, int64_t valueA, int64_t valueB, int32_t count)
{
    const sr::Ref<GameCore::IUserInfo> banker = GameController::get_Instance()->GetPlayer(chair);
    if (!banker)
        return;
    SetTexts(NameOf(*banker), std::to_string(valueA), std::to_string(valueB), count);
}

void BaccaratBankerPanel::OnScene(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratSceneHeader& header = SceneHeaderOf(event);
    ShowBanker(header.BankerChair, header.BankerValueA, header.BankerValueB, header.BankerCount);
}

void BaccaratBankerPanel::OnBankerList(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratBankerList& list = GameCore::ExpectEvent<BaccaratBankerListEvent>(event).Value;
    ShowBanker(list.BankerChair, list.BankerValueA, list.BankerValueB, list.BankerCount);
}

void BaccaratBankerPanel::OnBankerInfo(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratBankerInfo& info = GameCore::ExpectEvent<BaccaratBankerInfoEvent>(event).Value;
    // Only this handler empties the panel. The others pass their chair straight to ShowBanker,
    // where a chair without a player changes nothing.
    if (info.BankerChair != kNoBanker)
    {
        ShowBanker(info.BankerChair, info.BankerValueA, info.BankerValueB, info.BankerCount);
        return;
    }
    // The count of 0 empties the fourth text as well. The texts are cleared even when there is no
    // phase indicator to switch.
    SetTexts("", "", "", 0);
    if (BaccaratPhaseIndicator* phase = BaccaratPhaseIndicator::Current())
        phase->SetState(BaccaratPhaseIndicator::kWaiting);
}

void BaccaratBankerPanel::OnBetStart(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratBetStart& start = GameCore::ExpectEvent<BaccaratBetStartEvent>(event).Value;
    ShowBanker(start.BankerChair, start.BankerValueA, start.BankerValueB, start.BankerCount);
}
} // namespace Baccarat
