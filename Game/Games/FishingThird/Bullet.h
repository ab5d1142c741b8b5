#pragma once
// A cannon's shot: it flies along its own up axis, or homes in on the fish its cannon had locked,
// bounces off the four screen edges as a mirror would, and asks the fish manager every frame
// whether it hit a fish. The same behaviour flies the own shots and the broadcast ones. Main
// thread only.
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"

namespace FishingThird
{
class Cannon;
class Fish;

class Bullet : public KolviEngine::UserBehaviour
{
    KV_CLASS(Bullet, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPrefabPrefix = "bullet";
    // Beyond this many pixels past an edge a bullet is gone.
    static constexpr float kRemoveMargin = 5000;

    enum class ScreenEdge
    {
        Left,
        Right,
        Bottom,
        Top,
    };
    // The axis a bullet's up is measured against at an edge; a far-side bullet is flipped, so its
    // axes are turned over.
    static KolviEngine::Vector3 EdgeAxis(ScreenEdge edge, bool far);
    // The turn about the bullet's own forward axis that mirrors its flight at the edge.
    static float ReflectionTurn(const KolviEngine::Vector3& up, const KolviEngine::Vector3& axis);

    // The shot of the cannon: the bullet prefab of the kind at the muzzle, at the fish layer's
    // depth, turned by the angle as the shooter sees it. None without its prefab (one line).
    static sr::Ref<Bullet> Create(Cannon* cannon, int32_t bulletKind, int32_t bulletId, int32_t reportKind, float angle);

    void Start();
    void Update();
    void ReflectAtScreenEdges();
    void CheckHit();

    sr::Ref<Cannon> owner;
    KolviEngine::Vector3 direction{};
    int32_t id = 0;
    sr::Ref<Fish> target;
    int32_t kind = 0;
    bool alive = false;
    KolviEngine::Vector3 start{};
};
} // namespace FishingThird
