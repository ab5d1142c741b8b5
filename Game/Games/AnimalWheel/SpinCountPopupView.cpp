/*
 * Shows a small count as digit pictures and moves them in and out with one tween sequence. Waking
 * comes first: it installs the popup, finds the images and switches the object off. Show checks
 * the range, switches the object on, places the digits and starts the sequence, whose completion
 * hides the object again. The sequence is kept so that a new play or the object's end can kill it.
 */
#include "Game/Games/AnimalWheel/SpinCountPopupView.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/WheelResourcesView.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr const char* kSpinCountTag = "SpinCountPopup";

void Place(KolviEngine::UI::Image* image, float x, int32_t digit)
{
    if (!image)
        return;
    image->get_gameObject()->SetActive(true);
    image->get_transform()->set_localPosition(KolviEngine::Vector3(x, 0.0f, 0.0f));
    WheelResources::ShowSprite(image, SpinCountPopup::kDigitPrefix + std::to_string(digit));
}
} // namespace

KV_REFLECT(SpinCountPopup, "Kolvi.Game.AnimalWheel", "SpinCountPopup", GameCore::kGameAssembly)
{
    KV_F(outY);
    KV_F(inY);
    KV_F(tensImage);
    KV_F(unitsImage);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(Hide);
    b.Trace(&SpinCountPopup::m_Play);
}

void SpinCountPopup::Awake()
{
    Install(this);
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    tensImage = WheelResources::ChildImage(own.Get(), kTensPath, kSpinCountTag);
    unitsImage = WheelResources::ChildImage(own.Get(), kUnitsPath, kSpinCountTag);
    get_gameObject()->SetActive(false);
}

void SpinCountPopup::OnDestroy()
{
    if (m_Play)
        m_Play->Kill();
    // Another popup may have installed itself since; that one must stay.
    if (Instance() == this)
        Install(nullptr);
}

void SpinCountPopup::Show(int32_t spinsLeft)
{
    if (spinsLeft < 0 || spinsLeft > 99)
    {
        GameCore::Log("Spin count " + std::to_string(spinsLeft) + " outside 0 to 99: not shown", kSpinCountTag);
        return;
    }
    get_gameObject()->SetActive(true);
    SetNumber(spinsLeft);
    Play();
}

void SpinCountPopup::SetNumber(int32_t count)
{
    // 12 puts the 1 at -50 and the 2 at 50. From 0 to 9 the tens image alone carries the digit.
    if (count > 9)
    {
        Place(tensImage.Get(), -kDigitOffset, count / 10);
        Place(unitsImage.Get(), kDigitOffset, count % 10);
        return;
    }
    Place(tensImage.Get(), 0.0f, count);
    if (unitsImage)
        unitsImage->get_gameObject()->SetActive(false);
}

void SpinCountPopup::Play()
{
    // Without this two sequences would move the same transform, and the older one would hide the
    // popup early. The position is not reset.
    if (m_Play)
        m_Play->Kill();
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    m_Play = Tweening::MakeSequence();
    m_Play->Append(Tweening::DOLocalMoveY(own.Get(), inY, kSlideSeconds)->SetEase(Tweening::Ease::OutCubic));
    m_Play->AppendInterval(kStaySeconds);
    m_Play->Append(Tweening::DOLocalMoveY(own.Get(), outY, kSlideSeconds)->SetEase(Tweening::Ease::InCubic));
    m_Play->OnComplete(Tweening::TweenCallback::Bind<&SpinCountPopup::Hide>(this));
}

void SpinCountPopup::Hide()
{
    get_gameObject()->SetActive(false);
}
} // namespace AnimalWheel::Scene
