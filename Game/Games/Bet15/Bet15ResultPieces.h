#pragma once
// The result show's six pieces and their markers. A piece plays its animator state (prefix and
// number) and, over 15 s with the server's ease, moves in world space to the x of the slot point
// the server chose for it, its x scale widened to 1.57; its reset puts it home (where it woke on
// its parent), at x scale 1.0, animator off and its wake-up sprite back. A marker only plays its state and resets. The sets
// are the scene's `Bet15ResultPieceSet` and `Bet15ResultMarkerSet`. A slot outside the slot
// points, or a piece number outside the six, is one line and that piece stays. Main thread.
#include <cstdint>

#include "Game/Games/Bet15/Bet15Views.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"

namespace Bet15::Scene
{
class Bet15ResultPiece final : public KolviEngine::UserBehaviour
{
    KV_CLASS(Bet15ResultPiece, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kStatePrefix = "PieceRun";
    static constexpr float kMoveSeconds = 15.0f;
    static constexpr float kWideScaleX = 1.57f;
    static constexpr float kScaleSeconds = 0.1f;
    // Also the strip's completion message.
    static constexpr const char* kMoveEndMessage = "ScrollEnd";

    void Awake();
    void Play();
    void MoveToTarget();
    void ScrollEnd();
    void RestoreSprite();
    void Reset();

    KolviEngine::Vector3 target{};
    // On the parent.
    KolviEngine::Vector3 home{};
    int32_t number = 0;
    sr::Ref<KolviEngine::Animator> animator;
    sr::Ref<KolviEngine::Sprite> homeSprite;

private:
    void ScaleXTo(float x);
};

class Bet15ResultPieceSet final : public KolviEngine::UserBehaviour, public Bet15::Bet15ResultPieceSet
{
    KV_CLASS(Bet15ResultPieceSet, KolviEngine::UserBehaviour)
public:
    void Awake();
    void OnDestroy();
    // The two numbers are carried; every piece plays whatever they are.
    void PlayPieces(int32_t low, int32_t high) override;
    void ResetPieces() override;

    // Set in the scene.
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> pieces = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::Transform>>> slotPoints = sr::New<sr::List<sr::Ref<KolviEngine::Transform>>>();

private:
    template<class Call>
    void EachPiece(Call call);
};

class Bet15ResultMarker final : public KolviEngine::UserBehaviour
{
    KV_CLASS(Bet15ResultMarker, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kStatePrefix = "MarkerGlow";

    void Awake();
    void Play();
    void Reset();

    sr::Ref<KolviEngine::Animator> animator;
    int32_t number = 0;
    sr::Ref<KolviEngine::Sprite> homeSprite;
};

class Bet15ResultMarkerSet final : public KolviEngine::UserBehaviour, public Bet15::Bet15ResultMarkerSet
{
    KV_CLASS(Bet15ResultMarkerSet, KolviEngine::UserBehaviour)
public:
    void Awake();
    void OnDestroy();
    // The pieces-ready sound, then every marker's state.
    void PrepareMarkers() override;
    void ResetMarkers() override;

    // Set in the scene.
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> markers = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();

private:
    template<class Call>
    void EachMarker(Call call);
};
} // namespace Bet15::Scene
