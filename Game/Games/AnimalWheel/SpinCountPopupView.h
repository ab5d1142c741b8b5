#pragma once
// The scene's `SpinCountPopup`: the count of extra spins left, in one or two digit pictures
// ("spin_<digit>" of the game's bundle). Shown, it slides down to `inY` (1 s), stays a second,
// slides back up to `outY` (1 s) and hides. A count outside 0 to 99 is one line and shows
// nothing. It installs itself and hides when it wakes. Main thread.
#include "Game/Games/AnimalWheel/WheelViews.h"
#include "Host/Tween/Tween.h"
#include "UI/Graphics/Image.h"

namespace AnimalWheel::Scene
{
class SpinCountPopup final : public KolviEngine::UserBehaviour, public AnimalWheel::SpinCountPopup
{
    KV_CLASS(SpinCountPopup, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTensPath = "Tens";
    static constexpr const char* kUnitsPath = "Units";
    static constexpr const char* kDigitPrefix = "spin_";
    static constexpr float kDigitOffset = 50.0f;
    static constexpr float kSlideSeconds = 1.0f;
    static constexpr float kStaySeconds = 1.0f;

    void Awake();
    void OnDestroy();
    void Show(int32_t spinsLeft) override;
    void SetNumber(int32_t count);
    void Play();
    void Hide();

    float outY = 600.0f;
    float inY = 160.0f;
    sr::Ref<KolviEngine::UI::Image> tensImage;
    sr::Ref<KolviEngine::UI::Image> unitsImage;

private:
    template<class>
    friend class sr::ClassBuilder;
    sr::Ref<Tweening::Sequence> m_Play;
};
} // namespace AnimalWheel::Scene
