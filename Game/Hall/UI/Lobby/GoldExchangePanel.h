#pragma once
// The standalone gold and points exchange: the user's two balances, an amount clamped to what
// the source currency holds, a direction the player swaps (the two currency icons swap with it)
// and the send, 136/6 gold into points or 136/7 points into gold. The new balances of the
// 0x8000003A result are shown and the amount goes back to "0". Main thread.
#include <cstdint>

#include "Game/Core/Events/EventDispatcher.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/InputField.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class GoldExchangePanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(GoldExchangePanel, KolviEngine::UserBehaviour)
public:
    void Start();
    // The per-frame update: both balances of the signed-in user.
    void Refresh();
    void OnEnable();
    void OnDisable();

    void Send();
    void SwapDirection();
    void Close();
    void OnAmountEntered(sr::Ref<sr::String> text);
    void OnExchangeResult(sr::Ref<GameCore::GameEvent> event);

    // False turns gold into points (136/6), true points into gold (136/7).
    bool pointsToGold = false;
    // The amount after clamping.
    int64_t amount = 0;

    sr::Ref<KolviEngine::Transform> root;
    sr::Ref<KolviEngine::UI::Button> exchangeButton, swapButton, closeButton;
    sr::Ref<KolviEngine::UI::Text> goldText, pointsText;
    sr::Ref<KolviEngine::UI::Image> fromIcon, toIcon;
    sr::Ref<KolviEngine::UI::InputField> amountInput;

private:
    void Listen(bool on);
    bool listening = false;
};
} // namespace GameHall::UI
