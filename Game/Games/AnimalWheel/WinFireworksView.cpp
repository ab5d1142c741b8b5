/*
 * Uses the behaviour's own enabled flag as the playing state. Play zeroes the elapsed time and
 * enables it, and Update then spawns sparks from the shared pool until the time is passed and
 * disables it again. Awake registers the view the round phases call and leaves it off until Play.
 */
#include "Game/Games/AnimalWheel/WinFireworksView.h"

#include <cmath>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/AnimalWheel/CircleLayout.h"
#include "Game/Games/AnimalWheel/WheelUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "ScriptAPI/Core/Services.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr float kSprayRadius = 27.0f;
constexpr float kSprayHeight = 3.0f;
constexpr float kSprayScale = 5.0f;
// The integer draw leaves out its upper bound, so start sizes are whole numbers from 5 to 19.
constexpr int32_t kSmallestSpark = 5;
constexpr int32_t kLargestSpark = 20;
// One spark in five, as the draw of 0 to 99 falls on a multiple of 5, sounds.
constexpr int32_t kSoundDraw = 100;
constexpr int32_t kSoundEvery = 5;
} // namespace

KV_REFLECT(WinFireworks, "Kolvi.Game.AnimalWheel", "WinFireworks", GameCore::kGameAssembly)
{
    KV_F(sparkPrefab);
    KV_F(playTime);
    KV_F(elapsed);
    KV_M(Awake);
    KV_M(Update);
    KV_M(OnDestroy);
}

void WinFireworks::Awake()
{
    Install(this);
    set_enabled(false);
}

void WinFireworks::OnDestroy()
{
    // The check keeps a newer instance registered when an older one goes.
    if (Instance() == this)
        Install(nullptr);
}

void WinFireworks::Play()
{
    elapsed = 0.0f;
    set_enabled(true);
}

void WinFireworks::Update()
{
    // Time is added before the test, so the frame that passes playTime spawns nothing. With 5 s
    // and frames of 0.5 s, ten frames spawn a spark and the eleventh turns it off.
    elapsed += KolviEngine::Time::get_deltaTime();
    if (elapsed <= playTime)
        SpawnSpark();
    else
        set_enabled(false);
}

void WinFireworks::SpawnSpark()
{
    if (!sparkPrefab || !GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Exists())
        return;
    // An even draw of the radius, not of the area, makes sparks denser near the centre. With r 27
    // and a 90 the position is about (0, 15, 135).
    const float r = KolviEngine::Random::Range(0.0f, kSprayRadius);
    const int32_t a = KolviEngine::Random::Range(0, 360);
    const float theta = WheelUtil::DegToRad(float(a));
    const KolviEngine::Vector3 position =
        KolviEngine::Vector3(r * std::cos(theta), kSprayHeight, r * std::sin(theta)) * kSprayScale;
    // The ring members' facing rule, turned a quarter.
    const float facing = CircleItem::Facing(float(a)) + 90.0f;
    const sr::Ref<GamePlatform::SpawnPool> pool =
        GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::get_Instance()->get_Pool();
    const sr::Ref<KolviEngine::Transform> spark =
        pool->Spawn(sparkPrefab->get_transform().Get(), position, KolviEngine::Quaternion::Euler(0.0f, facing, 0.0f),
                    get_transform().Get());
    if (!spark)
        return;
    if (const sr::Ref<KolviEngine::ParticleSystem> particles = spark->GetComponent<KolviEngine::ParticleSystem>())
        particles->set_startSize(float(KolviEngine::Random::Range(kSmallestSpark, kLargestSpark)));
    if (KolviEngine::Random::Range(0, kSoundDraw) % kSoundEvery == 0)
        GameCore::GameSoundManager::PlayEffectByName(GameCore::GameSoundManager::kFireworkSparkEffectName);
}
} // namespace AnimalWheel::Scene
