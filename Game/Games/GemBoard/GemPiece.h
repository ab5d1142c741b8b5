#pragma once
// One pooled gem on the board: its kind, the row it drops to, and its two sprite animations, the
// looping idle one on the child "Idle" and the one-pass explosion on the child "Explosion" (found
// when it wakes; a missing one is one line). It drops to a row of the column's table, explodes
// and gives itself back to the pool when the explosion ends, or flies off the board and gives
// itself back once it fell below the screen. Main thread.
#include <cstdint>
#include <functional>

#include "Game/Core/Common/FrameAnimation.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GemBoard
{
class GemPiece final : public KolviEngine::UserBehaviour
{
    KV_CLASS(GemPiece, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kIdleName = "Idle";
    static constexpr const char* kExplosionName = "Explosion";
    // The name a piece carries while it waits in the pool.
    static constexpr const char* kFreeName = "FreeGem";
    static constexpr int32_t kWaitingSlot = 6;
    static constexpr int32_t kWaitingRow = 7;
    static constexpr float kSpawnHeight = 500.0f;
    static constexpr float kExplosionInterval = 0.05f;
    // A flying piece is gone once below this.
    static constexpr float kOffBoardY = -400.0f;
    static constexpr float kFallPull = 10.0f;

    // The local y of a row of the column: rows 0 to 5 top down, 6 the waiting slot, 7 a waiting
    // piece's stored row; 0 for anything else.
    static float RowY(int32_t row);
    // The flight's direction before normalising, from two draws: x in -7..6, y in 5..14.
    static KolviEngine::Vector2 FlyDirection(int32_t a, int32_t b);

    void Awake();
    // Placed in the column's container, 500 above its origin, upright, idle and shown.
    void Init(KolviEngine::Transform* container);
    // A fall to the row (slow: from above, 2 s give or take 0.1, easing in the circle; fast: half
    // that, easing in the sine); a second drop while one runs is one line.
    void Drop(int32_t rowIndex, bool slow);
    void Explode();
    void FlyAway();
    void Despawn();

    void OnLanded();
    void OnExplodeDone();

    int32_t kind = 0;
    int32_t targetRow = kWaitingSlot;
    sr::Ref<GameCore::FrameAnimation> idleAnimation;
    sr::Ref<GameCore::FrameAnimation> explosionAnimation;
    int32_t row = -1;
    int32_t column = -1;
    std::function<void()> onCleared;
    std::function<void()> onFlownAway;
    bool dropping = false;
    bool flying = false;

    // The flight's velocity, for tests that fly a piece of their own speed.
    void FlyWith(const KolviEngine::Vector3& velocity);

private:
    sr::Enumerator FlyAwayRoutine(KolviEngine::Vector3 velocity);
    void FinishFlight();
    sr::Ref<GameCore::FrameAnimation> FindAnimation(const char* name);
};
} // namespace GemBoard
