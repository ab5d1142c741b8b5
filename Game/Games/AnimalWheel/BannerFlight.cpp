/*
 * Builds the banner's whole flight as one sequence, with the sounds and the return to rest hung on
 * it as callbacks. Show makes the object active and starts it, and Reset ends it. Only one
 * sequence is held at a time, and it is killed before a new one is built or the banner is
 * destroyed.
 */
#include "Game/Games/AnimalWheel/BannerFlight.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/WheelViews.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr int32_t kDropEase = 25; // in-out elastic
constexpr int32_t kFlyEase = 18;  // out-expo
} // namespace

KV_REFLECT(BannerFlight, "Kolvi.Game.AnimalWheel", "BannerFlight", GameCore::kGameAssembly)
{
    KV_M(OnDestroy);
    KV_M(OnDropStart);
    KV_M(OnFlyStart);
    KV_M(Reset);
    b.Trace(&BannerFlight::m_Flight);
}

void BannerFlight::Show()
{
    get_gameObject()->SetActive(true);
    Fly();
}

void BannerFlight::Reset()
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    own->set_localPosition(KolviEngine::Vector3(0.0f, 0.0f, 0.0f));
    own->set_localEulerAngles(KolviEngine::Vector3(0.0f, 0.0f, 0.0f));
    get_gameObject()->SetActive(false);
}

// The sequence's callbacks are bound to this object, so it must not run on after it.
void BannerFlight::OnDestroy()
{
    if (m_Flight)
        m_Flight->Kill();
}

void BannerFlight::Fly()
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    // Read before the drop moves the banner, so the flight's end is measured from the starting
    // place.
    const KolviEngine::Vector3 from = own->get_position();
    // The instance is an interface, so its component side is reached by a cast; with no rig the
    // result is null.
    auto* rig = dynamic_cast<KolviEngine::Component*>(AnimalWheel::WheelCameraRig::Instance());
    if (m_Flight)
        m_Flight->Kill();
    m_Flight = Tweening::MakeSequence();
    const sr::Ref<Tweening::Tweener> drop = Tweening::DOLocalMoveY(own.Get(), kDropY, kDropSeconds);
    drop->SetEase(kDropEase)->OnStart(Tweening::TweenCallback::Bind<&BannerFlight::OnDropStart>(this));
    m_Flight->Append(drop.Get());
    m_Flight->Append(Tweening::DOLocalRotate(own.Get(), KolviEngine::Vector3(0.0f, 180.0f, -30.0f), kTurnSeconds).Get());
    m_Flight->AppendInterval(kPauseSeconds);
    if (rig)
    {
        // Fixed now, so a rig that moves later is not followed. From the origin to a rig at z =
        // 100 the end is z = 106.25.
        const KolviEngine::Vector3 to = from + (rig->get_transform()->get_position() - from) * kReach;
        const sr::Ref<Tweening::Tweener> flight = Tweening::DOMove(own.Get(), to, kFlySeconds);
        flight->SetEase(kFlyEase)->OnStart(Tweening::TweenCallback::Bind<&BannerFlight::OnFlyStart>(this));
        m_Flight->Append(flight.Get());
    }
    else
    {
        GameCore::Log("The banner has no camera rig to fly to: it stays", "BannerFlight");
        // Fills the flight's 3 s, so Reset still comes 7 s after the start.
        m_Flight->AppendInterval(kFlySeconds);
    }
    m_Flight->OnComplete(Tweening::TweenCallback::Bind<&BannerFlight::Reset>(this));
}

void BannerFlight::OnDropStart()
{
    PlayWheelEffect(kDropSound);
}

void BannerFlight::OnFlyStart()
{
    PlayWheelEffect(kFlySound);
}
} // namespace AnimalWheel::Scene
