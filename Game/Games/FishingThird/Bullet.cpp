/*
 * Makes a cannon's bullet and steers it each frame. Create builds the bullet from its prefab and
 * fills in owner, target and ids; Update then reflects it at the screen edges, runs the hit test
 * and moves it, in that order. The bullet's rotation carries its free flight, so reflection works
 * by turning the transform. The alive flag and the owner gate everything: without the first Update
 * does nothing, without the second the bullet is destroyed.
 */
#include "Game/Games/FishingThird/Bullet.h"

#include <cmath>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "ScriptAPI/Core/Services.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Games/FishingThird/Fish.h"
#include "Game/Games/FishingThird/FishNames.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "ScriptAPI/Rendering/Settings.h"

namespace FishingThird
{
using KolviEngine::Vector3;

// Each axis runs along its edge, in the sense that makes the turn from ReflectionTurn clockwise.
// For the far side Left yields (0, -1, 0), which is the near side's Right.
Vector3 Bullet::EdgeAxis(ScreenEdge edge, bool far)
{
    const float sign = far ? -1.0f : 1.0f;
    switch (edge)
    {
    case ScreenEdge::Left: return {0, sign, 0};
    case ScreenEdge::Right: return {0, -sign, 0};
    case ScreenEdge::Bottom: return {-sign, 0, 0};
    case ScreenEdge::Top: return {sign, 0, 0};
    }
    return {0, 0, 0};
}

// A bullet leaving on the left with up (-0.71, 0.71, 0) has dot 0.71 with (0, 1, 0), so 45
// degrees, and the turn of -90 gives (0.71, 0.71, 0). The arc cosine drops the side, so this
// mirrors only an up that points out through the edge.
float Bullet::ReflectionTurn(const Vector3& up, const Vector3& axis)
{
    // Rounding may put the dot a hair past 1.
    const float d = std::clamp(Vector3::Dot(up, axis), -1.0f, 1.0f);
    // Without the clamp a dot past 1 would make this NaN. The factor turns radians into degrees.
    return -2.0f * std::acos(d) * 57.29578f;
}

// bulletKind picks the prefab, while reportKind is stored as the bullet's kind and goes out in the
// hit report.
sr::Ref<Bullet> Bullet::Create(Cannon* cannon, int32_t bulletKind, int32_t bulletId, int32_t reportKind, float angle)
{
    FishStage* stage = FishStage::Instance;
    if (!cannon || !stage)
    {
        GameCore::LogWithStack("No cannon or no stage: no bullet", kThirdFishTag);
        return nullptr;
    }
    const std::string name = kPrefabPrefix + std::to_string(bulletKind);
    const sr::Ref<KolviEngine::GameObject> object = Fishing::PrefabFactory::Instance().Instantiate(name, stage->effectLayer.Get());
    if (!object)
        return nullptr;
    object->set_name(ThirdFishName(name));
    object->SetActive(true);
    const sr::Ref<Bullet> bullet = object->GetComponent<Bullet>();
    if (!bullet)
    {
        GameCore::LogWithStack("The prefab " + name + " carries no bullet", kThirdFishTag);
        // The object already sits in the effect layer, so it has to be removed here or it would
        // stay there.
        KolviEngine::Object::Destroy(object.Get());
        return nullptr;
    }
    const sr::Ref<KolviEngine::Transform> transform = object->get_transform();
    const Vector3 muzzle =
        KolviEngine::Object::IsTruthy(cannon->muzzle.Get()) ? cannon->muzzle->get_position() : cannon->get_transform()->get_position();
    const float depth = KolviEngine::Object::IsTruthy(stage->fishLayer.Get()) ? stage->fishLayer->get_position().z : 0.0f;
    transform->set_position({muzzle.x, muzzle.y, depth});
    bullet->alive = true;
    bullet->owner = cannon;
    transform->set_localEulerAngles(Cannon::TurnAngles(cannon->IsFarSeat(), angle));
    // The target is taken once, at the shot; Update follows the bullet's own reference and not the
    // cannon's.
    if (cannon->lockTarget.Get() && KolviEngine::Object::IsTruthy(cannon->lockTarget.Get()))
        bullet->target = cannon->lockTarget;
    bullet->id = bulletId;
    bullet->kind = reportKind;
    // Reached only when a bullet was made, so a failed shot leaves the last id as it was.
    FishGameData::get_Instance().LastBulletId = bulletId;
    return bullet;
}

void Bullet::Start() { start = get_transform()->get_position(); }

void Bullet::Update()
{
    if (!alive)
        return;
    ReflectAtScreenEdges();
    // The edge step may have destroyed this bullet; the same test follows the hit check.
    if (!KolviEngine::Object::IsTruthy(this))
        return;
    CheckHit();
    if (!KolviEngine::Object::IsTruthy(this))
        return;
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    Fish* fish = target.Get();
    if (fish && KolviEngine::Object::IsTruthy(fish) && !fish->dead)
        direction = (fish->AimPosition() - transform->get_position()).get_normalized();
    else
        direction = transform->get_up();
    // Homing slides the bullet: its sprite keeps its turn.
    const float step = KolviEngine::Time::get_deltaTime() * float(FishGameData::get_Instance().BulletSpeed);
    // The direction is a world vector; moving in the bullet's own space would apply its rotation a
    // second time.
    transform->Translate(direction * step, KolviEngine::Space::World);
}

void Bullet::ReflectAtScreenEdges()
{
    if (!owner.Get() || !KolviEngine::Object::IsTruthy(owner.Get()))
    {
        KolviEngine::Object::Destroy(get_gameObject().Get());
        alive = false;
        return;
    }
    FishTablePanel* panel = FishTablePanel::Instance;
    if (!panel || !KolviEngine::Object::IsTruthy(panel->Camera.Get()))
    {
        GameCore::LogWithStack("No table panel camera: the bullet is not reflected", kThirdFishTag);
        // Without the camera the removal margin is not checked either, so the bullet just flies
        // on.
        return;
    }
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    const Vector3 screen = panel->Camera->WorldToScreenPoint(transform->get_position());
    const float width = float(KolviEngine::Screen::get_width()), height = float(KolviEngine::Screen::get_height());
    const bool far = owner->IsFarSeat();
    const std::pair<bool, ScreenEdge> edges[] = {{screen.x < 0, ScreenEdge::Left},
                                                 {screen.x > width, ScreenEdge::Right},
                                                 {screen.y < 0, ScreenEdge::Bottom},
                                                 {screen.y > height, ScreenEdge::Top}};
    for (const auto& [crossed, edge] : edges)
    {
        if (!crossed)
            continue;
        // A lock that leads off the screen is dropped, but only by an own shot, so another seat's
        // bullet leaves it alone.
        if (target.Get() && KolviEngine::Object::IsTruthy(target.Get()) && owner->isOwn)
            FishManager::Instance().SetLockTarget(nullptr);
        // Up is read again for each edge, so in a corner the second turn builds on the first:
        // (-0.71, -0.71, 0) at the bottom left comes back as (0.71, 0.71, 0).
        transform->Rotate(Vector3(0, 0, 1), ReflectionTurn(transform->get_up(), EdgeAxis(edge, far)), KolviEngine::Space::Self);
    }
    // On a screen 1920 wide, a bullet goes when x is under -5000 or over 6920.
    if (screen.x < -kRemoveMargin || screen.y < -kRemoveMargin || screen.x > width + kRemoveMargin ||
        screen.y > height + kRemoveMargin)
    {
        KolviEngine::Object::Destroy(get_gameObject().Get());
        alive = false;
    }
}

void Bullet::CheckHit() { FishManager::HitTestBullet(*this); }

KV_REFLECT(Bullet, "Kolvi.Game.Fishing3", "Bullet", GameCore::kGameAssembly)
{
    KV_F(owner);
    KV_F(direction);
    KV_F(id);
    KV_F(target);
    KV_F(kind);
    KV_F(alive);
    KV_F(start);
    KV_M(Start);
    KV_M(Update);
}
} // namespace FishingThird
