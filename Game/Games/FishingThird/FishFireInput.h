#pragma once
// The third table's touch: held, it fires the own cannon at most once per fire interval, picks
// the locked fish under automatic fire, and tips when no fish swim; F1 rushes every fish out.
// It also waits, as the table opens, for the own player's seat. Main thread only.
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"

namespace FishingThird
{
class FishFireInput : public KolviEngine::UserBehaviour
{
    KV_CLASS(FishFireInput, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kObjectName = "FishFireInput";
    static constexpr const char* kWaitMethod = "WaitForOwnSeat";
    static constexpr const char* kNoFishTip = "No fish to shoot at";
    static constexpr float kTipSeconds = 3;
    static constexpr int32_t kF1 = 282;
    // Failed checks before the table is left.
    static constexpr int32_t kWaitLimit = 50;

    // The one fire input, made on a new object when there is none.
    static sr::Ref<FishFireInput> Instance();
    void StartWaiting();
    void WaitForOwnSeat();
    void Update();
    void OnDestroy();

    int32_t ownChair = 0;
    int32_t ownSeatIndex = 0;
    int32_t waitCount = 0;
    float lastFireTime = 0;

private:
    // Held, so a destroyed input reads as gone rather than as freed memory.
    static inline sr::Ref<FishFireInput> s_Instance;
};
} // namespace FishingThird
