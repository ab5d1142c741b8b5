#pragma once
// The round's cards dealt in 3D: `BaccaratDealSequence` deals the cards of each round result in
// the order 0, 3, 1, 4, 2, 5, half a second apart, two seconds after the event; each card
// ("card<byte>" under the table's card parent) waits its turn, has the dealer play towards its
// side, sounds and flies the scene path "CardPath<slot>" to its place. Main thread.
#include <cstdint>
#include <string>

#include "Game/Games/Baccarat/BaccaratRecords.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class GameEvent;
}

namespace Baccarat
{
class BaccaratCard final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratCard, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kCardPrefix = "Prefabs/Baccarat/card";
    static constexpr const char* kPathPrefix = "CardPath";
    static constexpr const char* kDealClip = "deal";
    static constexpr const char* kLandedMethod = "Landed";
    static constexpr float kDealVolume = 1.8f;
    static constexpr float kSide1Speed = 14.0f;
    static constexpr float kLinearEase = 21.0f;

    // A card of the byte flying the path after the delay; null for byte 0 or a missing prefab
    // (one line).
    static sr::Ref<BaccaratCard> DealCard(int32_t card, const std::string& pathName, int32_t side, float delay);
    // The speed of the next card of the side: side 1 always 14, side 0 0.7 faster for each side-0
    // card since the round's end reset the count, which this counts.
    static float NextSpeed(int32_t side);

    // The same flight on this card.
    void Fly(const std::string& pathName, int32_t side, float delay);
    void Landed() { landed = true; }

    bool landed = false;

private:
    sr::Enumerator FlyRoutine(std::string pathName, int32_t side, float delay);
};

class BaccaratDealSequence final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratDealSequence, KolviEngine::UserBehaviour)
public:
    static constexpr float kFirstCardSeconds = 2.0f;
    static constexpr float kCardGapSeconds = 0.5f;
    // The slots in their dealing order: sides alternate, 0 first.
    static constexpr int32_t kDealOrder[6] = {0, 3, 1, 4, 2, 5};

    static BaccaratDealSequence* Current() { return s_Current; }
    // The path of a slot's card.
    static std::string PathNameOf(int32_t slot) { return "Slot" + std::to_string(slot); }

    void Awake();
    void OnDestroy();
    void OnRoundResult(sr::Ref<GameCore::GameEvent> event);

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    sr::Enumerator Deal(BaccaratRoundResult result);

    static inline BaccaratDealSequence* s_Current = nullptr;
};
} // namespace Baccarat
