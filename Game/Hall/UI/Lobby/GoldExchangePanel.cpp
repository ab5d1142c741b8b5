/*
 * Binds the exchange dialog's widgets to handlers and keeps the typed amount, the direction and
 * the balances in step. Typed text is clamped, stored and written back into the input; the send
 * then parses that text afresh. The balance labels have two writers, the frame refresh and the
 * exchange result, so a result's figures last until the next frame. The result listener is held
 * while the dialog is enabled, and its first registration is made by Start.
 */
#include "Game/Hall/UI/Lobby/GoldExchangePanel.h"

#include <algorithm>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/UI/Lobby/BankPanelSupport.h"
#include "Game/Hall/UI/Lobby/BankPanelNames.h"
#include "Game/Hall/UI/UiUtil.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kExchangeTag = "GoldExchangePanel";

template<class T>
sr::Ref<T> FindExchangeWidget(KolviEngine::Transform* transform, const char* path)
{
    return FindWidget<T>(transform, path, kExchangeTag);
}
} // namespace

KV_REFLECT(GoldExchangePanel, "Kolvi.Game.Hall", "GoldExchangePanel", GameCore::kGameAssembly)
{
    KV_F(pointsToGold);
    KV_F(amount);
    KV_F(root);
    KV_F(exchangeButton);
    KV_F(swapButton);
    KV_F(closeButton);
    KV_F(goldText);
    KV_F(pointsText);
    KV_F(fromIcon);
    KV_F(toIcon);
    KV_F(amountInput);
    KV_M(Start);
    // Registered under the engine's per-frame name, so Refresh runs each frame although no method
    // here is called Update.
    b.Method<&GoldExchangePanel::Refresh>("Update");
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(Send);
    KV_M(SwapDirection);
    KV_M(Close);
}

void GoldExchangePanel::Start()
{
    Listen(true);
    KolviEngine::Transform* own = get_transform().Get();
    root = TransformUtil::FindRequired(own, Names::kExchangeRoot, kExchangeTag);
    using Action = KolviEngine::EngineAction<>;
    // A missing button gives a null reference and gets no listener, so the remaining buttons still
    // work.
    const auto click = [&](const char* path, sr::Ref<Action> action) {
        sr::Ref<KolviEngine::UI::Button> button = FindExchangeWidget<KolviEngine::UI::Button>(own, path);
        if (button)
            button->get_onClick()->AddListener(action);
        return button;
    };
    exchangeButton = click(Names::kExchangeSendButton, Action::Bind<&GoldExchangePanel::Send>(this));
    swapButton = click(Names::kExchangeSwapButton, Action::Bind<&GoldExchangePanel::SwapDirection>(this));
    closeButton = click(Names::kExchangeCloseButton, Action::Bind<&GoldExchangePanel::Close>(this));
    goldText = FindExchangeWidget<KolviEngine::UI::Text>(own, Names::kExchangePanelGoldText);
    pointsText = FindExchangeWidget<KolviEngine::UI::Text>(own, Names::kExchangePanelPointsText);
    fromIcon = FindExchangeWidget<KolviEngine::UI::Image>(own, Names::kExchangeFromIcon);
    toIcon = FindExchangeWidget<KolviEngine::UI::Image>(own, Names::kExchangeToIcon);
    amountInput = FindExchangeWidget<KolviEngine::UI::InputField>(own, Names::kExchangePanelAmountInput);
    if (amountInput)
        amountInput->get_onEndEdit()->AddListener(
            KolviEngine::EngineAction<sr::Ref<sr::String>>::Bind<&GoldExchangePanel::OnAmountEntered>(this));
}

// A dialog reopened after its close listens again: the listener follows the dialog's activity
// rather than living from the first start to the first close only.
void GoldExchangePanel::OnEnable()
{
    // The root is found in Start, so a null root means Start has not run yet and will do the
    // registering itself.
    if (root)
        Listen(true);
}

void GoldExchangePanel::OnDisable()
{
    Listen(false);
}

void GoldExchangePanel::Listen(bool on)
{
    // A repeated call changes nothing, so Start and OnEnable together cannot register the handler
    // twice.
    if (on == listening)
        return;
    listening = on;
    // One visitor serves both adding and removing, so the two lists cannot drift apart.
    const auto each = [this](auto visit) {
        visit(EventId::HallShortRecord, GameCore::EventCallback::Bind<&GoldExchangePanel::OnExchangeResult>(this));
    };
    if (on)
        GameCore::AddSceneListeners(each);
    else
        GameCore::RemoveSceneListeners(each);
}

void GoldExchangePanel::Refresh()
{
    const HallBalances balances = HallBalances::OfCurrentUser();
    SetNumber(goldText.Get(), balances.gold);
    SetNumber(pointsText.Get(), balances.points);
}

void GoldExchangePanel::OnAmountEntered(sr::Ref<sr::String> text)
{
    // A text that is no number counts as nothing to trade.
    const std::optional<int64_t> typed =
        text ? ParseWhole<int64_t>(text->View()) : std::optional<int64_t>();
    const HallBalances balances = HallBalances::OfCurrentUser();
    const int64_t source = pointsToGold ? balances.points : balances.gold;
    // The outer max comes last so that even a negative balance ends at 0. With 500 in the source,
    // 800 becomes 500 and -5 becomes 0.
    amount = std::max<int64_t>(std::min(typed.value_or(0), source), 0);
    if (amountInput)
        amountInput->set_text(sr::String::FromUtf8(std::to_string(amount)).Get());
}

void GoldExchangePanel::Send()
{
    // The text is read rather than the amount field, because a result resets only the text: after
    // a trade of 300 the field still holds 300 while the input shows "0", which sends nothing.
    const std::optional<int64_t> typed =
        amountInput ? ParsePositiveAmount(amountInput->get_text()->View()) : std::optional<int64_t>();
    if (!typed)
        return;
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->SendAmountRequest(pointsToGold ? kPointsToGoldSub : kGoldToPointsSub, *typed);
}

void GoldExchangePanel::SwapDirection()
{
    // The direction flips before the icons are checked, so it changes even when an icon is
    // missing.
    pointsToGold = !pointsToGold;
    if (!fromIcon || !toIcon)
        return;
    // Holds the first sprite across the overwrite; without it both icons would end up the same.
    const sr::Ref<KolviEngine::Sprite> from = fromIcon->get_sprite();
    fromIcon->set_sprite(toIcon->get_sprite().Get());
    toIcon->set_sprite(from.Get());
}

void GoldExchangePanel::OnExchangeResult(sr::Ref<GameCore::GameEvent> event)
{
    // A record that yields no balances leaves the labels and the typed amount as they were.
    const std::optional<ExchangeBalances> balances = ExchangeBalances::FromRecord(event.Get());
    if (!balances)
        return;
    SetNumber(goldText.Get(), balances->gold);
    SetNumber(pointsText.Get(), balances->points);
    if (amountInput)
        amountInput->set_text(sr::String::FromUtf8("0").Get());
}

void GoldExchangePanel::Close()
{
    // Deactivating triggers OnDisable, which drops the listener; the object stays and can be
    // activated again.
    get_gameObject()->SetActive(false);
}
} // namespace GameHall::UI
