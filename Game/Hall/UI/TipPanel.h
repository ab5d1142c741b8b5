#pragma once
// The hall's transient notice: a framed text in the middle of the screen, optionally with a
// spinning busy icon and a full-screen blocker behind it, that pops in and hides itself after its
// seconds. One behaviour on the tip layer; every caller reaches it through the hall services'
// static `GameHall::TipPanel`, which the live panel takes over when it wakes. Main thread only.
#include "Host/Tween/Tween.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class TipPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TipPanel, KolviEngine::UserBehaviour)
public:
    static constexpr float kDefaultSeconds = 3.0f;
    static constexpr float kPopSeconds = 0.1f;
    static constexpr float kPlainHeight = 100;
    // Above and below a busy icon: the icon's height plus these.
    static constexpr float kBusyExtraHeight = 250;
    static constexpr float kGolden = 1.618f;

    // The live panel, or null.
    static sr::Ref<TipPanel> get_instance();

    void Show(sr::String* text, bool showBusyIcon, bool autoHide, bool passTouches, float seconds);
    void ShowFor(sr::String* text, float seconds) { Show(text, false, true, false, seconds); }
    void ShowPersistent(sr::String* text);
    void Hide();
    void SetBusyIcon(bool on);

    void Awake();
    void Update();
    void OnDestroy();

    bool IsShown() const { return isShown; }
    float Elapsed() const { return elapsed; }

    sr::Ref<KolviEngine::UI::Image> busyIcon;
    sr::Ref<KolviEngine::UI::Image> frame;
    sr::Ref<KolviEngine::UI::Text> message;
    sr::Ref<KolviEngine::Transform> blocker;
    float duration = kDefaultSeconds;
    bool showBusyIcon = false;
    bool autoHide = true;
    bool isShown = false;
    bool counting = false;
    float tweenTime = kPopSeconds;
    float elapsed = 0;
    sr::Ref<Tweening::Tweener> tween;

private:
    void SetText(sr::String* text);
    void PopIn();
    void ResetState();
    void SetBlocker(bool shown);
};
} // namespace GameHall::UI
