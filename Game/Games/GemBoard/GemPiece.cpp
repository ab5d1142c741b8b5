#include "Game/Games/GemBoard/GemPiece.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/GemBoard/GemAssets.h"
#include "Game/Games/GemBoard/GemViewUtil.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Services.h"

namespace GemBoard
{
namespace
{
constexpr const char* kPieceTag = "GemPiece";
constexpr const char* kLandClip = "gem_land";
constexpr const char* kExplodeClip = "gem_explode";
constexpr const char* kFlyClip = "gem_fly";
constexpr float kRowYs[] = {60.0f, 10.0f, -40.0f, -90.0f, -140.0f, -190.0f, 180.0f, -400.0f};
constexpr float kDropSeconds = 2.0f;
constexpr float kDropJitter = 0.1f;
constexpr float kMostDropDelay = 0.2f;
constexpr int32_t kFlySpeeds = 10;

sr::String* PieceText(const std::string& text) { return sr::Autorelease(sr::String::FromUtf8(text)); }
} // namespace

KV_REFLECT(GemPiece, "Kolvi.Game.GemBoard", "GemPiece", GameCore::kGameAssembly)
{
    KV_F(kind);
    KV_F(targetRow);
    KV_F(idleAnimation);
    KV_F(explosionAnimation);
    KV_F(row);
    KV_F(column);
    KV_F(dropping);
    KV_F(flying);
    KV_M(Awake);
    KV_M(OnLanded);
    KV_M(OnExplodeDone);
}

float GemPiece::RowY(int32_t rowIndex)
{
    return rowIndex >= 0 && rowIndex < int32_t(std::size(kRowYs)) ? kRowYs[rowIndex] : 0.0f;
}

KolviEngine::Vector2 GemPiece::FlyDirection(int32_t a, int32_t b)
{
    // Draws are never negative; a negative one is folded so that the ranges hold.
    int32_t x = (a % 15 + 15) % 15;
    if (x >= 7)
        x = 7 - x;
    const int32_t y = (b % 10 + 10) % 10 + 5;
    return KolviEngine::Vector2(float(x), float(y));
}

sr::Ref<GameCore::FrameAnimation> GemPiece::FindAnimation(const char* name)
{
    const sr::Ref<KolviEngine::Transform> child = get_transform()->Find(PieceText(name));
    sr::Ref<GameCore::FrameAnimation> animation = child ? child->GetComponent<GameCore::FrameAnimation>() : nullptr;
    if (!animation)
        GameCore::LogWithStack(std::string("The gem has no animation ") + name, kPieceTag);
    return animation;
}

void GemPiece::Awake()
{
    // A copy's references may still point at the prefab's children: its own are looked up.
    idleAnimation = FindAnimation(kIdleName);
    explosionAnimation = FindAnimation(kExplosionName);
}

void GemPiece::Init(KolviEngine::Transform* container)
{
    KolviEngine::Transform* self = get_transform().Get();
    self->SetParent(container, true);
    self->set_localPosition(KolviEngine::Vector3(0, kSpawnHeight, 0));
    self->set_localScale(KolviEngine::Vector3(1, 1, 1));
    self->set_localEulerAngles(KolviEngine::Vector3(0, 0, 0));
    if (explosionAnimation)
    {
        explosionAnimation->loop = false;
        explosionAnimation->interval = kExplosionInterval;
        explosionAnimation->playing = false;
        explosionAnimation->SetFinishedCallback([this] { OnExplodeDone(); });
        explosionAnimation->get_gameObject()->SetActive(false);
    }
    if (idleAnimation)
    {
        idleAnimation->get_gameObject()->SetActive(true);
        idleAnimation->loop = true;
    }
    get_gameObject()->SetActive(true);
}

void GemPiece::Drop(int32_t rowIndex, bool slow)
{
    if (dropping)
    {
        GameCore::Log("A drop is running at row " + std::to_string(row) + ", column " + std::to_string(column), kPieceTag);
        return;
    }
    dropping = true;
    targetRow = rowIndex;
    const float r = KolviEngine::Random::Range(-kDropJitter, kDropJitter);
    const float duration = slow ? kDropSeconds + r : (kDropSeconds + r) * 0.5f;
    const float delay = KolviEngine::Random::Range(0.0f, kMostDropDelay);
    Tweening::DOLocalMoveY(get_transform().Get(), RowY(rowIndex), duration)
        ->SetDelay(delay)
        ->SetEase(slow ? Tweening::Ease::InCirc : Tweening::Ease::InSine)
        ->OnComplete(Tweening::TweenCallback::Bind<&GemPiece::OnLanded>(this));
}

void GemPiece::OnLanded()
{
    dropping = false;
    GemAssets::PlayEffect(kLandClip);
}

void GemPiece::Explode()
{
    kind = 0;
    if (idleAnimation)
        idleAnimation->get_gameObject()->SetActive(false);
    GemAssets::PlayEffect(kExplodeClip);
    if (!explosionAnimation)
    {
        // Nothing to wait for: the piece is cleared at once.
        OnExplodeDone();
        return;
    }
    explosionAnimation->get_gameObject()->SetActive(true);
    explosionAnimation->Play();
}

void GemPiece::OnExplodeDone()
{
    if (onCleared)
    {
        const std::function<void()> cleared = std::move(onCleared);
        onCleared = nullptr;
        cleared();
    }
    else
        GameCore::Log("An explosion ended without its callback", kPieceTag);
    if (idleAnimation)
        idleAnimation->get_gameObject()->SetActive(true);
    if (explosionAnimation)
        explosionAnimation->get_gameObject()->SetActive(false);
    Despawn();
}

void GemPiece::FlyAway()
{
    const int32_t a = KolviEngine::Random::Range(0, 1000000000);
    const int32_t b = KolviEngine::Random::Range(0, 10000000);
    const KolviEngine::Vector2 direction = FlyDirection(a, b);
    const KolviEngine::Vector3 unit = KolviEngine::Vector3(direction.x, direction.y, 0).get_normalized();
    FlyWith(unit * float(KolviEngine::Random::Range(0, kFlySpeeds)));
}

void GemPiece::FlyWith(const KolviEngine::Vector3& velocity)
{
    GemAssets::PlayEffect(kFlyClip);
    // A fall still running would pull against the flight.
    Tweening::DOKill(get_transform().Get());
    dropping = false;
    flying = true;
    StartCoroutine(FlyAwayRoutine(velocity));
}

sr::Enumerator GemPiece::FlyAwayRoutine(KolviEngine::Vector3 velocity)
{
    float t = 0;
    for (;;)
    {
        KolviEngine::Transform* self = get_transform().Get();
        if (self->get_localPosition().y < kOffBoardY)
        {
            FinishFlight();
            co_return;
        }
        t += KolviEngine::Time::get_deltaTime();
        self->set_localPosition(self->get_localPosition() +
                                KolviEngine::Vector3(velocity.x * t, (velocity.y - kFallPull * t) * t, 0));
        co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
    }
}

void GemPiece::FinishFlight()
{
    if (onFlownAway)
    {
        const std::function<void()> flown = std::move(onFlownAway);
        onFlownAway = nullptr;
        flown();
    }
    else
        GameCore::Log("A flight ended without its callback", kPieceTag);
    flying = false;
    Despawn();
}

void GemPiece::Despawn()
{
    Tweening::DOKill(get_transform().Get());
    get_gameObject()->set_name(PieceText(kFreeName));
    row = column = -1;
    dropping = false;
    // Never twice: a copy the pool holds already is left alone.
    DespawnToPool(get_transform().Get(), kPieceTag);
}
} // namespace GemBoard
