#pragma once
// The scene's `WinFireworks`: a spray of sparks over the wheel for a special result. While it
// plays, one spark a frame comes out of the effect pool at a random point of the ring's disc (27
// wide, 3 up, all times 5) facing round the wheel, with a random start size and, now and then, its
// sound; after its play time of frame time it disables itself. It installs itself on wake and
// starts disabled. Main thread.
#include "Game/Games/AnimalWheel/WheelViews.h"
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel::Scene
{
class WinFireworks final : public KolviEngine::UserBehaviour, public AnimalWheel::WinFireworks
{
    KV_CLASS(WinFireworks, KolviEngine::UserBehaviour)
public:
    void Awake();
    void OnDestroy();
    // From the start, enabled.
    void Play() override;
    void Update();
    // One spark from the pool (none without a prefab or a pool host).
    void SpawnSpark();

    sr::Ref<KolviEngine::GameObject> sparkPrefab;
    float playTime = 5.0f;
    float elapsed = 0.0f;
};
} // namespace AnimalWheel::Scene
