#pragma once
// The table's sound settings: two sliders ("MusicSlider", "EffectSlider") opened at the sound
// manager's volumes and applied on confirm; its "CancelButton" and "ConfirmButton" close it.
// Main thread.
#include "UI/Controls/Slider.h"

namespace AnimalWheel::Scene
{
class WheelSettingsPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(WheelSettingsPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kMusicPath = "MusicSlider";
    static constexpr const char* kEffectPath = "EffectSlider";
    static constexpr const char* kCancelPath = "CancelButton";
    static constexpr const char* kConfirmPath = "ConfirmButton";

    void Awake() { Bind(); }
    void Bind();
    void Open();
    void Cancel();
    void Confirm();

    sr::Ref<KolviEngine::UI::Slider> musicSlider;
    sr::Ref<KolviEngine::UI::Slider> effectSlider;
};
} // namespace AnimalWheel::Scene
