/*
 * Moves the award banner and switches the award icons. Each view installs itself as the shared
 * instance in Awake and withdraws in OnDestroy, and callers reach it through that instance. The
 * popup keeps one tween and kills it before hiding, showing again or going away; the indicator
 * fills its list once on waking, then Show picks the icon that PlayCurrent animates.
 */
#include "Game/Games/AnimalWheel/AwardViews.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/WheelUtil.h"

namespace AnimalWheel::Scene
{
KV_REFLECT(AwardPopup, "Kolvi.Game.AnimalWheel", "AwardPopup", GameCore::kGameAssembly)
{
    KV_F(hiddenY);
    KV_F(shownY);
    KV_F(dropTime);
    KV_F(popupAnimation);
    KV_M(Awake);
    KV_M(OnDestroy);
    b.Trace(&AwardPopup::m_Drop);
}

KV_REFLECT(AwardIndicator, "Kolvi.Game.AnimalWheel", "AwardIndicator", GameCore::kGameAssembly)
{
    KV_F(icons);
    KV_F(currentIcon);
    KV_M(Awake);
    KV_M(OnDestroy);
}

void AwardPopup::Awake()
{
    Install(this);
    popupAnimation = get_gameObject()->GetComponent<KolviEngine::Animation>();
}

void AwardPopup::OnDestroy()
{
    // A drop still running would go on moving a transform that is being destroyed.
    if (m_Drop)
        m_Drop->Kill();
    // Withdraws only itself: if another popup has installed since, that one stays.
    if (Instance() == this)
        Install(nullptr);
}

void AwardPopup::Hide()
{
    // Killed before the move below, or a running drop would pull the banner away from its hidden
    // height again.
    if (m_Drop)
        m_Drop->Kill();
    get_gameObject()->SetActive(false);
    get_transform()->set_localPosition(KolviEngine::Vector3(0.0f, hiddenY, 0.0f));
}

void AwardPopup::Show()
{
    get_gameObject()->SetActive(true);
    if (m_Drop)
        m_Drop->Kill();
    // Starts from the present height, so after Hide the default fall is from 100 to 20 in one
    // second.
    m_Drop = Tweening::DOLocalMoveY(get_transform().Get(), shownY, dropTime);
    if (popupAnimation)
    {
        // A missing clip costs one log line; the drop and the pointer go on regardless.
        if (const sr::Ref<KolviEngine::AnimationState> state =
                popupAnimation->get_Item(sr::Autorelease(sr::String::FromUtf8(kClip))))
            state->set_speed(kClipSpeed);
        else
            GameCore::Log(std::string("The award popup has no clip ") + kClip, "AwardPopup");
    }
    WheelPointer::With([](WheelPointer& pointer) { pointer.Play(); });
}

void AwardIndicator::Awake()
{
    Install(this);
    Bind();
}

void AwardIndicator::OnDestroy()
{
    if (Instance() == this)
        Install(nullptr);
}

void AwardIndicator::Bind()
{
    // Emptied first, so binding again does not push the icons past their indices.
    icons->Clear();
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    for (int32_t i = 1; i <= kIconCount; ++i)
    {
        const std::string name = kIconPrefix + std::to_string(i);
        const sr::Ref<KolviEngine::Transform> icon = own->Find(sr::Autorelease(sr::String::FromUtf8(name)));
        if (!icon)
            GameCore::Log("The award indicator has no " + name, "AwardIndicator");
        icons->Add(icon);
    }
}

void AwardIndicator::HideAll()
{
    for (int32_t i = 0; i < icons->Count(); ++i)
        if (const sr::Ref<KolviEngine::Transform>& icon = (*icons)[i])
            icon->get_gameObject()->SetActive(false);
}

void AwardIndicator::Show(int32_t animalKind)
{
    // Runs before the kind is checked, so kind 0 and a bad kind both end with every icon dark.
    HideAll();
    if (animalKind == 0)
        return;
    if (animalKind < 0 || animalKind > kLastKind)
    {
        GameCore::LogWithStack("The award indicator has no icon for the kind " + std::to_string(animalKind) + " (" +
                                   AnimalKindText(animalKind) + ")",
                               "AwardIndicator");
        return;
    }
    // Two kinds share an icon: 1 and 5 give index 0 (icon1), 4 and 8 give index 3 (icon4).
    const int32_t index = (animalKind - 1) % kIconCount;
    // Null when the list is short or the child was missing; then nothing lights up and PlayCurrent
    // returns early.
    currentIcon = index < icons->Count() ? (*icons)[index] : nullptr;
    if (currentIcon)
        currentIcon->get_gameObject()->SetActive(true);
}

void AwardIndicator::PlayCurrent()
{
    if (!currentIcon)
        return;
    if (const sr::Ref<KolviEngine::Animation> animation = currentIcon->GetComponent<KolviEngine::Animation>())
        animation->Play(sr::Autorelease(sr::String::FromUtf8(kClip)));
}
} // namespace AnimalWheel::Scene
