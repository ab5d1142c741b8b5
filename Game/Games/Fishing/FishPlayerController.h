#pragma once
// The table scene's player controller: it sets the table up when the scene starts (the
// registry's listeners and its own, a seat for every occupied chair), fills and clears seats as
// players sit and leave, replays other players' shots on their cannons, turns taps into shots of
// the own cannon (a ray from the table camera through the pointer), fires by itself in auto fire,
// and leaves the table when the own cannon goes. Main thread only.
#include <cstdint>
#include <type_traits>

#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Fishing/CannonSeat.h"
#include "Game/Games/Fishing/FishEvents.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Fishing
{
class FishPlayerController;
class SecondFishPlayerController;
template<class Variant>
using PlayerControllerClassOf =
    std::conditional_t<std::is_same_v<Variant, FirstVariant>, FishPlayerController, SecondFishPlayerController>;

template<class Variant>
class FishPlayerControllerOf : public KolviEngine::UserBehaviour
{
public:
    using SeatType = SeatClassOf<Variant>;
    using CannonType = CannonClassOf<Variant>;
    // Every seat's cannon.
    static constexpr int32_t kSeatCannonKind = 3;
    // Taps go through everything but this layer.
    static constexpr int32_t kIgnoredLayer = 2;

    static inline FishPlayerControllerOf* Current = nullptr;

    FishPlayerControllerOf();

    void Awake();
    void Start() { Setup(); }
    void Setup();
    void AddListeners();
    void RemoveListeners();
    void OnPlayerSat(const GameCore::UserSatEvent& event);
    void OnPlayerLeft(const GameCore::UserStoodEvent& event);
    void OnShot(const OtherShotEvent& event);
    // Shows the server chair's player on its seat, with a new cannon.
    static void ShowSeat(int32_t chair);
    // Takes the cannon off the seat at the view chair and hides it.
    void HideSeat(int32_t viewChair);
    // A shot of the chair's cannon: the server's record of it, or without one the own shot toward
    // the pointer.
    static void Fire(int32_t chair, const OtherShotEvent* event);
    void Update();
    void OnDestroy();
    // Leaves the table and goes back to the lobby.
    void Leave();
    // The view chair of a server chair: turned half the table round when the own chair is in the
    // first half.
    static int32_t ViewChairOf(int32_t chair);
    // Where the ray from the table camera through the pointer meets the scene (every layer but
    // 2); false when it meets nothing.
    static bool PointerHit(KolviEngine::Vector3& point);

    int32_t TableMode = 0;
    sr::Ref<CannonType> OwnCannon;
    float autoFireTimer = 0;

protected:
    sr::Ref<GameCore::EventCallback> m_OnSat;
    sr::Ref<GameCore::EventCallback> m_OnLeft;
    sr::Ref<GameCore::EventCallback> m_OnShot;

private:
    template<class Visit>
    void EachListener(Visit visit);
};

class FishPlayerController final : public FishPlayerControllerOf<FirstVariant>
{
    KV_CLASS(FishPlayerController, KolviEngine::UserBehaviour)
};

class SecondFishPlayerController final : public FishPlayerControllerOf<SecondVariant>
{
    KV_CLASS(SecondFishPlayerController, KolviEngine::UserBehaviour)
};
} // namespace Fishing
