#pragma once
// One bullet in flight: it flies along its up vector (or homes on the fish its cannon locked),
// bounces off the four screen edges, and asks the fish registry once a frame whether it hit a
// fish; the registry does the rest of a hit. Main thread only.
#include <cstdint>
#include <type_traits>

#include "Game/Games/Fishing/CannonSeat.h"
#include "Game/Games/Fishing/Fish.h"
#include "Game/Games/Fishing/FishVariants.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Fishing
{
class FishBullet;
class SecondFishBullet;
template<class Variant>
using BulletClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, FishBullet, SecondFishBullet>;

template<class Variant>
class FishBulletOf : public KolviEngine::UserBehaviour
{
public:
    using Self = BulletClassOf<Variant>;
    using CannonType = CannonClassOf<Variant>;
    using FishType = FishClassOf<Variant>;
    static constexpr const char* kPrefabPrefix = "bullet";
    // A bullet this many pixels off the screen is gone.
    static constexpr float kLostDistance = 5000;

    // A bullet of the prefab kind at the owner's muzzle, turned to the angle (degrees) by the
    // owner's side of the table; it takes the bullet counter to its identifier. None when its
    // prefab could not be made.
    static sr::Ref<Self> Create(CannonType* owner, int32_t prefabKind, int32_t bulletId, int32_t kind, float angle);

    void Update();
    void CheckHit();
    void CheckScreenEdges();
    // Units a second.
    static float Speed();
    // Gone at once: it stops flying, its object is destroyed.
    void DestroySelf();

    sr::Ref<CannonType> owner;
    KolviEngine::Vector3 direction{};
    int32_t bulletId = 0;
    sr::Ref<FishType> target;
    int32_t kind = 0;
    bool flying = false;

private:
    bool HasLiveTarget() const { return target && target->IsAlive() && !target->isDead; }
};

class FishBullet final : public FishBulletOf<FirstVariant>
{
    KV_CLASS(FishBullet, KolviEngine::UserBehaviour)
};

class SecondFishBullet final : public FishBulletOf<SecondVariant>
{
    KV_CLASS(SecondFishBullet, KolviEngine::UserBehaviour)
};
} // namespace Fishing
