#pragma once
// The scene's award views. `AwardPopup`: a banner resting hidden at (0, `hiddenY`, 0) that, shown,
// drops to `shownY` over `dropTime`, plays its clip at half speed and sets the pointer playing.
// `AwardIndicator`: four icons ("icon1" to "icon4"), of which an animal kind 1 to 8 lights one
// ((kind - 1) mod 4 + 1); kind 0 lights none, any other kind is one error line. Both install
// themselves when they wake. Main thread.
#include "Game/Games/AnimalWheel/WheelViews.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/Tween/Tween.h"

namespace AnimalWheel::Scene
{
class AwardPopup final : public KolviEngine::UserBehaviour, public AnimalWheel::AwardPopup
{
    KV_CLASS(AwardPopup, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kClip = "award_popup";
    static constexpr float kClipSpeed = 0.5f;

    void Awake();
    void OnDestroy();
    void Show() override;
    void Hide() override;

    float hiddenY = 100.0f;
    float shownY = 20.0f;
    float dropTime = 1.0f;
    sr::Ref<KolviEngine::Animation> popupAnimation;

private:
    template<class>
    friend class sr::ClassBuilder;
    sr::Ref<Tweening::Tweener> m_Drop;
};

class AwardIndicator final : public KolviEngine::UserBehaviour, public AnimalWheel::AwardIndicator
{
    KV_CLASS(AwardIndicator, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kIconPrefix = "icon";
    static constexpr int32_t kIconCount = 4;
    static constexpr int32_t kLastKind = 8;
    static constexpr const char* kClip = "award_icon";

    void Awake();
    void OnDestroy();
    void Bind();
    void HideAll() override;
    void Show(int32_t animalKind) override;
    void PlayCurrent() override;

    // Null where a child is missing, so that icon n stays at index n - 1.
    sr::Ref<sr::List<sr::Ref<KolviEngine::Transform>>> icons = sr::New<sr::List<sr::Ref<KolviEngine::Transform>>>();
    sr::Ref<KolviEngine::Transform> currentIcon;
};
} // namespace AnimalWheel::Scene
