#pragma once
// The bonus stage: a triangle of 15 pegs in five levels down which the ball rolls in five 2 s
// steps, to the left child where two of the server's numbers in a row are equal and to the right
// where they differ; it shrinks away in its last second and the panel reports 100. The server's
// payout then opens the payout panel, whose button leaves the table. Main thread.
#include <array>
#include <cstdint>
#include <functional>

#include "Game/Core/Common/FrameAnimation.h"
#include "Game/Games/GemBoard/GemRecords.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace GemBoard
{
class BonusBall final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BonusBall, KolviEngine::UserBehaviour)
public:
    static constexpr float kStepSeconds = 2.0f;
    static constexpr float kPauseSeconds = 0.2f;
    static constexpr float kShrinkAt = 9.8f;
    static constexpr float kShrinkSeconds = 1.0f;
    static constexpr float kAbovePeg = 30.0f;
    static constexpr float kSlowInterval = 0.1f;
    static constexpr float kFastInterval = 0.05f;

    void SetOnFinished(std::function<void()> callback) { onFinished = std::move(callback); }
    // One sequence over the route: the first peg, then four pauses and steps; 10.8 s.
    void Run(const sr::Vector<sr::Ref<KolviEngine::Transform>>& route, const std::vector<bool>& directions);
    sr::Ref<Tweening::Tween> MakeStep(KolviEngine::Transform* target, bool direction);
    // Rolls forwards for false, backwards for true.
    void SetRolling(bool direction);
    // The frame interval falls from 0.1 to 0.05 over a step's first second and rises back over its second.
    void UpdateSpeed();
    void ResetSpeed();
    void StopRolling();
    void Finish();

    sr::Ref<GameCore::FrameAnimation> animation;
    std::function<void()> onFinished;
    float elapsed = 0;
    // The running sequence, for tests.
    sr::Ref<Tweening::Sequence> sequence;
};

class PayoutPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PayoutPanel, KolviEngine::UserBehaviour)
public:
    void Start();
    void Show(int64_t total, int64_t amount);
    // Hidden, and the table is left for the hall.
    void Close();

    sr::Ref<KolviEngine::UI::Text> totalText;
    sr::Ref<KolviEngine::UI::Text> amountText;
    sr::Ref<KolviEngine::UI::Button> closeButton;
};

class BonusPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BonusPanel, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kPegCount = 15;
    static constexpr float kBallStartY = 200.0f;

    // The peg of each level the ball visits: 0; 1 + d1; 3 + d1 + d2; 6 + ...; 10 + ..., dk 1 where
    // path[k - 1] and path[k] differ.
    static std::array<int32_t, kBonusPathSteps> RoutePegs(const int32_t (&path)[kBonusPathSteps]);

    void Start();
    void ShowPath(const int32_t (&values)[kBonusPathSteps]);
    void SetFigures(int64_t first, int64_t second);
    void ShowPayout(int64_t amount, int64_t total);
    // A second start while the ball runs is one line.
    void StartRun(const int32_t (&values)[kBonusPathSteps], int32_t prizeValue);
    void OnStartClicked();
    void OnBallFinished();

    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> pathTexts = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::Transform>>> pegs = sr::New<sr::List<sr::Ref<KolviEngine::Transform>>>();
    sr::Ref<BonusBall> ball;
    sr::Ref<KolviEngine::UI::Text> secondText;
    sr::Ref<KolviEngine::UI::Text> firstText;
    int64_t secondValue = 0;
    int64_t firstValue = 0;
    sr::Ref<KolviEngine::UI::Button> startButton;
    sr::Ref<PayoutPanel> payoutPanel;
    int32_t path[kBonusPathSteps] = {};
    sr::Vector<sr::Ref<KolviEngine::Transform>> route;
    std::vector<bool> directions;
    bool running = false;
    int32_t prize = 0;
};
} // namespace GemBoard
