#pragma once
// The lobby's daily prize wheel (popup slot 16): the host shows it with the prize the hall
// offered; a pull of the lever spins the disc so that its pointer comes to rest on a sector that
// shows the prize, then the wheel claims it (134/2). A granted claim shows the prize tip, rains
// the prize in batches of coins into the gold display, credits the gold and removes the wheel.
// The server decides the prize; the spin only shows it. Main thread.
#include <array>
#include <cstdint>
#include <vector>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/UI/Lobby/CoinReward.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class LuckyWheel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(LuckyWheel, KolviEngine::UserBehaviour)
public:
    // The disc's eight sectors in 12-degree steps: one turn.
    static constexpr std::array<int32_t, 8> kSectorWidths = {6, 2, 4, 3, 5, 2, 4, 4};
    static constexpr int32_t kStepsPerTurn = 30;
    static constexpr float kStepDegrees = 12.0f;
    // The states of the spin.
    static constexpr int32_t kSpinning = 0;
    static constexpr int32_t kStopped = 3;
    static constexpr int32_t kIdle = 4;
    static constexpr int32_t kSettling = 5;
    static constexpr int32_t kPointerFalling = 6;
    static constexpr const char* kPrizeTip = "恭喜获得 {0} 金币";
    static constexpr const char* kFailureTip = "领取失败，请稍后再试";
    static constexpr float kPrizeTipSeconds = 10.0f;
    static constexpr float kFailureTipSeconds = 5.0f;
    static constexpr const char* kTickSound = "tick";
    static constexpr const char* kLeverSound = "lever";
    static constexpr const char* kWinSound = "win";

    // What each sector's label shows for the amount on the target sector.
    static int32_t LabelAmount(int32_t sector, int32_t target, int32_t amount);
    // The coin batches of a shower of the amount: the coins of each batch.
    static std::vector<int32_t> Batches(int32_t amount, int32_t coinsPerBatch, int32_t goldPerCoin);

    void Awake();
    void Start();
    void OnDestroy();
    void Show(int32_t prize);
    void Pull();
    void ReturnLever();
    void StartHint();
    void StartSpin();
    void StartShower();
    void Update();
    void OnResult(sr::Ref<GameCore::GameEvent> event);
    void PlayNextBatch();
    void OnCoinDone();
    void Close();

    sr::Ref<KolviEngine::UI::Button> spinButton;
    sr::Ref<KolviEngine::UI::Button> closeButton;
    sr::Ref<KolviEngine::Transform> disc;
    sr::Ref<KolviEngine::Transform> hint;
    sr::Ref<KolviEngine::Transform> lever;
    sr::Ref<KolviEngine::Transform> knob;
    sr::Ref<KolviEngine::Transform> pointer;
    int32_t state = kIdle;
    int32_t stepsPassed = 0;
    float elapsed = 0;
    int32_t amount = 0;
    int32_t targetSector = 0;
    int32_t targetStep = 0;
    float speed = 0;
    float angle = 0;
    float pointerStart = 0;
    bool tickDone = false;
    int32_t overshoot = 0;
    float overshootDepth = 0;
    float minimumSpeed = 3.0f;
    int32_t batchesLeft = 0;
    int32_t remainder = 0;
    int32_t coinsPerBatch = 5;
    int32_t goldPerCoin = 200;
    bool granted = false;
    sr::Ref<KolviEngine::Sprite> coinSprite;
    bool finishGuard = false;

    const sr::Vector<sr::Ref<KolviEngine::UI::Text>>& Labels() const { return m_Labels; }
    const CoinShower::CoinList& Coins() const { return m_Coins; }
    int32_t CoinsInFlight() const { return m_Shower.Flying(); }
    float PointerAngle() const { return m_PointerZ; }

private:
    void Bind();
    void Spin(float dt);
    void Settle(float dt);
    void FallBack(float dt);
    void MovePointer();
    void Finish();
    void Credit();
    float StepBoundary() const { return float(stepsPassed - 1) * -kStepDegrees; }
    void SetDiscAngle(float degrees);
    void SetPointerAngle(float degrees);

    sr::Vector<sr::Ref<KolviEngine::UI::Text>> m_Labels;
    CoinShower::CoinList m_Coins;
    CoinShower m_Shower;
    std::array<int32_t, 8> m_Widths = kSectorWidths;
    // The pointer's z as last set (the transform reads it back in [0, 360)).
    float m_PointerZ = 0;
};
} // namespace GameHall::UI
