/*
 * Makes bullets from prefabs and moves them frame by frame until they are destroyed. Create puts a
 * bullet at its cannon's muzzle, copies the cannon's live lock as the target and stores the id in
 * the FishConfig counter that the cannon's Shoot counts on from. Update then runs the edge check,
 * the hit check and the move in that order. The flying flag ties these steps together: DestroySelf
 * clears it, and Update reads it again after each check so that an ended bullet is not moved.
 */
#include "Game/Games/Fishing/FishBullet.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Fishing/FishBackground.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/FishTableView.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Rendering/Settings.h"

namespace Fishing
{
using KolviEngine::Vector3;

template<class Variant>
sr::Ref<typename FishBulletOf<Variant>::Self> FishBulletOf<Variant>::Create(CannonType* owner, int32_t prefabKind,
                                                                            int32_t bulletId, int32_t kind, float angle)
{
    if (!KolviEngine::Object::IsTruthy(owner))
        return nullptr;
    FishBackgroundOf<Variant>* background = FishBackgroundOf<Variant>::Current;
    const std::string name = kPrefabPrefix + std::to_string(prefabKind);
    const sr::Ref<KolviEngine::GameObject> object =
        PrefabFactory::Instance().Instantiate(name, background ? background->effectsRoot.Get() : nullptr);
    if (!object)
        return nullptr;
    object->SetActive(true);
    const sr::Ref<Self> bullet = object->template GetComponent<Self>();
    if (!bullet)
    {
        GameCore::LogWithStack("The prefab " + name + " has no bullet", Variant::kName);
        return nullptr;
    }
    // A cannon without a muzzle fires from its own transform.
    const sr::Ref<KolviEngine::Transform> start = owner->muzzle ? owner->muzzle : owner->get_transform();
    const Vector3 muzzle = start->get_position();
    // The bullet takes x and y from the muzzle but z from the fish root, so it starts at the
    // fish's depth: a muzzle at (2, -4, 7) with the root at z 5 gives (2, -4, 5). Without a root
    // the depth is 0.
    const float depth = background && background->fishRoot ? background->fishRoot->get_position().z : 0.0f;
    const sr::Ref<KolviEngine::Transform> transform = bullet->get_transform();
    transform->set_position({muzzle.x, muzzle.y, depth});
    bullet->flying = true;
    bullet->owner = sr::Ref<CannonType>(owner);
    const int32_t chair = KolviEngine::Object::IsTruthy(owner->seat.Get()) ? owner->seat->Chair : 0;
    // The same formula as the cannon's TurnTo; change both together, or bullets leave at another
    // angle than the barrel shows.
    transform->set_localEulerAngles(CannonType::IsMirrored(chair) ? Vector3{180, 0, -angle} : Vector3{0, 0, angle});
    // The lock is copied once, here. A later change of the cannon's lockTarget does not redirect a
    // bullet already in flight.
    if (owner->lockTarget && owner->lockTarget->IsAlive())
        bullet->target = owner->lockTarget;
    bullet->bulletId = bulletId;
    bullet->kind = kind;
    // The player's next shot counts on from the last bullet made, own or another's.
    FishConfig<Variant>::Instance().bulletCounter = bulletId;
    return bullet;
}

// Update asks for this every frame, so in the second variant a change of bulletSpeed also reaches
// bullets already flying.
template<class Variant>
float FishBulletOf<Variant>::Speed()
{
    if constexpr (std::is_same_v<Variant, FirstVariant>)
        return 10.0f;
    else
        return float(FishConfig<Variant>::Instance().bulletSpeed);
}

template<class Variant>
void FishBulletOf<Variant>::Update()
{
    if (!flying)
        return;
    CheckScreenEdges();
    if (!flying)
        return;
    CheckHit();
    if (!flying)
        return;
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    if (!transform)
    {
        GameCore::LogWithStack("A bullet lost its transform", Variant::kName);
        DestroySelf();
        return;
    }
    // Homing moves the bullet without turning it. When the target dies, the bullet goes on along
    // the up vector its transform still has.
    if (HasLiveTarget())
        direction = Vector3::Normalize(target->AimPoint() - transform->get_position());
    else
        direction = transform->get_up();
    // The direction is a world vector, hence the world space. At 10 units a second, a frame of
    // 0.02 seconds moves the bullet 0.2 units.
    transform->Translate(direction * (KolviEngine::Time::get_deltaTime() * Speed()), KolviEngine::Space::World);
}

template<class Variant>
void FishBulletOf<Variant>::CheckHit()
{
    // The cast holds because the concrete bullet class derives from this template; an object of
    // the bare template must not get here.
    FishManager<Variant>::Instance().CheckBulletHit(static_cast<Self&>(*this));
}

template<class Variant>
void FishBulletOf<Variant>::CheckScreenEdges()
{
    // The owner's seat and isOwn are read further down, so a bullet cannot outlive its cannon.
    if (!KolviEngine::Object::IsTruthy(owner.Get()))
    {
        DestroySelf();
        return;
    }
    FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current;
    // Without a camera there are no screen coordinates: both the edges and the lost distance go
    // unchecked for this frame.
    if (!view || !KolviEngine::Object::IsTruthy(view->tableCamera.Get()))
        return;
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    const Vector3 point = view->tableCamera->WorldToScreenPoint(transform->get_position());
    const float width = float(KolviEngine::Screen::get_width());
    const float height = float(KolviEngine::Screen::get_height());
    const bool mirrored = CannonType::IsMirrored(KolviEngine::Object::IsTruthy(owner->seat.Get()) ? owner->seat->Chair : 0);
    const struct
    {
        bool crossed;
        Vector3 axis;
    } edges[] = {{point.x < 0, {0, 1, 0}}, {point.x > width, {0, 1, 0}}, {point.y < 0, {1, 0, 0}}, {point.y > height, {1, 0, 0}}};
    for (const auto& edge : edges)
    {
        if (!edge.crossed)
            continue;
        // The own lock ends at an edge; the bullet itself keeps homing.
        if (target && target->IsAlive() && owner->isOwn)
            FishManager<Variant>::Instance().SetLockTarget(nullptr);
        const Vector3 axis = mirrored ? edge.axis * -1.0f : edge.axis;
        // Rounding can push the dot product slightly past 1, where acos would give NaN and spoil
        // the rotation.
        const float dot = std::clamp(Vector3::Dot(transform->get_up(), axis), -1.0f, 1.0f);
        const float theta = std::acos(dot) * 57.29578f;
        transform->Rotate(0, 0, -2 * theta, KolviEngine::Space::Self);
    }
    // On a screen 1920 pixels wide the bullet is dropped below x -5000 or above x 6920.
    if (point.x < -kLostDistance || point.y < -kLostDistance || point.x > width + kLostDistance ||
        point.y > height + kLostDistance)
        DestroySelf();
}

template<class Variant>
void FishBulletOf<Variant>::DestroySelf()
{
    flying = false;
    KolviEngine::Object::Destroy(get_gameObject().Get());
}

// The method bodies live in this source file, so both variants must be instantiated here for other
// sources to link.
template class FishBulletOf<FirstVariant>;
template class FishBulletOf<SecondVariant>;

// One list serves both variants, so a field added here is registered for both classes.
#define KV_BULLET_FIELDS                                                                                               \
    KV_F(owner);                                                                                                       \
    KV_F(direction);                                                                                                   \
    KV_F(bulletId);                                                                                                    \
    KV_F(target);                                                                                                      \
    KV_F(kind);                                                                                                        \
    KV_F(flying);                                                                                                      \
    KV_M(Update)

KV_REFLECT(FishBullet, "Kolvi.Game.Fishing", "FishBullet", GameCore::kGameAssembly)
{
    KV_BULLET_FIELDS;
}
KV_REFLECT(SecondFishBullet, "Kolvi.Game.Fishing2", "FishBullet", GameCore::kGameAssembly)
{
    KV_BULLET_FIELDS;
}
#undef KV_BULLET_FIELDS
} // namespace Fishing
