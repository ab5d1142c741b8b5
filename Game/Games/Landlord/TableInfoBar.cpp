#include "Game/Games/Landlord/TableInfoBar.h"

#include <limits>

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Events/EventId.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Runtime/SettingsStore.h"

namespace Landlord
{
namespace InfoBar
{
constexpr const char* kOwner = "Info bar";
using GameCore::EventId;

// Gold and the second currency are 64-bit: a sum past either end stays at that end.
int64_t AddClamped(int64_t value, int64_t amount)
{
    if (amount > 0 && value > std::numeric_limits<int64_t>::max() - amount)
        return std::numeric_limits<int64_t>::max();
    if (amount < 0 && value < std::numeric_limits<int64_t>::min() - amount)
        return std::numeric_limits<int64_t>::min();
    return value + amount;
}

void ShowMessage(const char* text)
{
    const GameCore::ContentEnvironment& environment = GameCore::ContentEnvironment::Current();
    if (!environment.showMessage)
        return GameCore::Log(std::string("no message box for: ") + text, kOwner);
    environment.showMessage(text, [] { GameCore::Log("message confirmed", kOwner); }, nullptr);
}

template<class Visit>
void ForEachListener(TableInfoBar* bar, Visit visit)
{
    using GameCore::EventCallback;
    visit(EventId::UserStood, EventCallback::Bind<&TableInfoBar::OnUserStood>(bar));
    visit(EventId::TableNotice, EventCallback::Bind<&TableInfoBar::OnTableNotice>(bar));
    visit(EventId::RoomUserNotice, EventCallback::Bind<&TableInfoBar::OnFigures>(bar));
    visit(EventId::RoomNoticeB, EventCallback::Bind<&TableInfoBar::OnMessageNotice>(bar));
    visit(EventId::RoomNoticeA, EventCallback::Bind<&TableInfoBar::OnPendingReward>(bar));
    visit(EventId::RoomUserValues, EventCallback::Bind<&TableInfoBar::OnReward>(bar));
    visit(EventId::GameEnded, EventCallback::Bind<&TableInfoBar::OnShowTip>(bar));
    visit(EventId::GameStarted, EventCallback::Bind<&TableInfoBar::OnHideTip>(bar));
}
} // namespace InfoBar

KV_REFLECT(TableInfoBar, "Kolvi.Game.Landlord", "TableInfoBar", GameCore::kGameAssembly)
{
    KV_F(FirstLine);
    KV_F(SecondLine);
    KV_F(TipButtonHolder);
    KV_F(RewardStrip);
    KV_F(RewardCountText);
    KV_F(RewardAmountText);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(ShowTip);
    KV_M(SwapStrips);
    KV_M(OnUserStood);
    KV_M(OnTableNotice);
    KV_M(OnFigures);
    KV_M(OnMessageNotice);
    KV_M(OnPendingReward);
    KV_M(OnReward);
    KV_M(OnShowTip);
    KV_M(OnHideTip);
}

sr::Ref<GameCore::IUserInfo> TableInfoBar::Player() { return GameController::Instance()->GetMyPlayer(); }

// The seat values the room's table notice sets on the record.
int64_t TableInfoBar::ValueA(GameCore::IUserInfo& player) { return player.get_Number12(); }
int64_t TableInfoBar::ValueB(GameCore::IUserInfo& player) { return player.get_Number9(); }

void TableInfoBar::Awake() { BindChildren(); }

void TableInfoBar::Start()
{
    if (const sr::Ref<GameCore::IUserInfo> player = Player())
        SetSecondLine(ValueA(*player), ValueB(*player));
    AddListeners();
}

void TableInfoBar::OnDestroy()
{
    if (!m_Listening)
        return;
    m_Listening = false;
    GameCore::RemoveSceneListeners([this](auto visit) { InfoBar::ForEachListener(this, visit); });
}

void TableInfoBar::BindChildren()
{
    KolviEngine::Transform* root = get_transform().Get();
    using GameCore::FindChildComponentLogged;
    using GameCore::FindChildObjectLogged;
    using KolviEngine::UI::Text;
    FirstLine = FindChildComponentLogged<Text>(root, kFirstLine, InfoBar::kOwner);
    SecondLine = FindChildComponentLogged<Text>(root, kSecondLine, InfoBar::kOwner);
    TipButtonHolder = FindChildObjectLogged(root, kTipButtonHolder, InfoBar::kOwner);
    RewardStrip = FindChildObjectLogged(root, kRewardStrip, InfoBar::kOwner);
    RewardCountText = FindChildComponentLogged<Text>(root, kRewardCount, InfoBar::kOwner);
    RewardAmountText = FindChildComponentLogged<Text>(root, kRewardAmount, InfoBar::kOwner);
    GameCore::BindClick<&TableInfoBar::ShowTip>(FindChildObjectLogged(root, kTipButton, InfoBar::kOwner).Get(), this,
                                                InfoBar::kOwner);
    GameCore::BindClick<&TableInfoBar::SwapStrips>(FindChildObjectLogged(root, kStripButton, InfoBar::kOwner).Get(), this,
                                                   InfoBar::kOwner);
}

void TableInfoBar::AddListeners()
{
    if (m_Listening)
        return;
    m_Listening = true;
    GameCore::AddSceneListeners([this](auto visit) { InfoBar::ForEachListener(this, visit); });
}

void TableInfoBar::SetSecondLine(int64_t a, int64_t b)
{
    GameCore::ShowText(SecondLine.Get(), "Won " + std::to_string(a) + "  Lost " + std::to_string(b));
}

void TableInfoBar::SetFirstLine(int64_t value) { GameCore::ShowText(FirstLine.Get(), "Rank " + std::to_string(value)); }

void TableInfoBar::ShowReward(int64_t amount, bool otherCurrency)
{
    const sr::Ref<GameCore::IUserInfo> player = Player();
    GameCore::ShowText(RewardCountText.Get(), "Won " + std::to_string(player ? ValueA(*player) : 0));
    GameCore::ShowText(RewardAmountText.Get(), "+" + std::to_string(amount) + " " + (otherCurrency ? kSecondWord : kGoldWord));
    if (RewardStrip)
        RewardStrip->SetActive(true);
}

void TableInfoBar::ShowTip() { GameHall::TipPanel::Show(sr::String::FromUtf8(kTipText).Get(), true, false, true, kTipSeconds); }

void TableInfoBar::HideTip() { GameHall::TipPanel::Hide(); }

void TableInfoBar::SwapStrips()
{
    if (RewardStrip)
        RewardStrip->SetActive(false);
    if (TipButtonHolder)
        TipButtonHolder->SetActive(true);
}

void TableInfoBar::OnUserStood(sr::Ref<GameCore::GameEvent> event)
{
    auto* stood = event ? sr::As<GameCore::UserStoodEvent>(event.Get()) : nullptr;
    if (!stood)
        return;
    const sr::Ref<GameController> controller = GameController::Instance();
    if (stood->TableId != controller->get_TableId() || !controller->IsStatusFlagged())
        return;
    GameHall::TipPanel::Show(sr::String::FromUtf8(kLeftTipPrefix + std::to_string(stood->UserId)).Get(), false, true, false,
                             kTipSeconds);
    ShowTip();
}

void TableInfoBar::OnTableNotice(sr::Ref<GameCore::GameEvent> event)
{
    auto* notice = event ? sr::As<GameCore::TableNoticeEvent>(event.Get()) : nullptr;
    if (!notice)
        return;
    const sr::Ref<GameController> controller = GameController::Instance();
    // Off the table (before the entry or after the exit) there is no seat to re-read.
    if (!controller->IsStatusFlagged() || !controller->IsAttached())
        return;
    if (const sr::Ref<GameCore::IUserInfo> player = Player())
        controller->SetMyTable(player->get_TableId(), player->get_ChairId());
    if (notice->First == controller->get_TableId() && notice->Second == controller->get_MyChair() && notice->Flag)
        controller->OnTableReady();
}

void TableInfoBar::OnFigures(sr::Ref<GameCore::GameEvent> event)
{
    // Values: the figure, the user, the two seat values.
    auto* figures = event ? sr::As<GameHall::TableNoticeBEvent>(event.Get()) : nullptr;
    if (!figures || figures->Values.size() < 4)
        return;
    SetFirstLine(figures->Values[0]);
    const sr::Ref<GameCore::IUserInfo> player = Player();
    if (player && figures->Values[1] == player->get_UserId())
        SetSecondLine(figures->Values[2], figures->Values[3]);
}

void TableInfoBar::OnMessageNotice(sr::Ref<GameCore::GameEvent> event)
{
    if (!event || !sr::As<GameCore::RoomNoticeBEvent>(event.Get()))
        return;
    HideTip();
    InfoBar::ShowMessage(kNoticeText);
}

void TableInfoBar::OnPendingReward(sr::Ref<GameCore::GameEvent> event)
{
    if (!event || !sr::As<GameCore::RoomNoticeAEvent>(event.Get()))
        return;
    RewardPending[0] = 1;
    GameHall::TipPanel::Show(sr::String::FromUtf8(kPendingTipText).Get(), false, false, false, kTipSeconds);
}

void TableInfoBar::OnReward(sr::Ref<GameCore::GameEvent> event)
{
    // The room's notice of a user's values: the user, the amount (-1 the stored reward) and 1 for
    // the second currency. Another player's reward is not the own gold.
    auto* reward = event ? sr::As<GameHall::TableNoticeEEvent>(event.Get()) : nullptr;
    if (!reward || reward->Values.size() != 3)
        return;
    const sr::Ref<GameCore::IUserInfo> player = Player();
    if (!player || reward->Values[0] != player->get_UserId())
        return;
    const int64_t amount = reward->Values[1];
    const bool otherCurrency = reward->Values[2] == 1;
    if (amount < -1)
    {
        GameCore::Log("reward of " + std::to_string(amount) + " ignored", InfoBar::kOwner);
        return;
    }
    HideTip();
    RewardPending = {0, 1};
    if (amount == -1)
    {
        const int32_t stored = GamePlatform::SettingsStore::GetInstance().GetIntOrZero(kStoredRewardKey);
        // A stored value below zero is no reward: nothing is taken, and no box says it was added.
        if (stored < 0)
            return GameCore::Log("stored reward of " + std::to_string(stored) + " below zero ignored", InfoBar::kOwner);
        player->set_Balance(InfoBar::AddClamped(player->get_Balance(), stored));
        InfoBar::ShowMessage(kStoredRewardText);
        return;
    }
    if (otherCurrency)
        player->set_SecondBalance(InfoBar::AddClamped(player->get_SecondBalance(), amount));
    else
        player->set_Balance(InfoBar::AddClamped(player->get_Balance(), amount));
    ShowReward(amount, otherCurrency);
}

void TableInfoBar::OnShowTip(sr::Ref<GameCore::GameEvent> event)
{
    if (event && sr::As<GameCore::GameEndedEvent>(event.Get()))
        ShowTip();
}

void TableInfoBar::OnHideTip(sr::Ref<GameCore::GameEvent> event)
{
    if (event && sr::As<GameCore::GameStartedEvent>(event.Get()))
        HideTip();
}
} // namespace Landlord
