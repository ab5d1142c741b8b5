/*
 * Show stores its options, restarts the clock, sizes the frame around the text and scales it from
 * zero to one with a tween. Awake registers the panel and hands three forwarding functions to the
 * services' static face; OnDestroy withdraws them. Update adds up time while `counting`, `isShown`
 * and `autoHide` are all set, then ends the tip through Hide and ResetState. Hiding only scales
 * the frame to zero and leaves the panel's own object active, so Update keeps running.
 */
#include "Game/Hall/UI/TipPanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/UiUtil.h"

namespace GameHall::UI
{
using namespace KolviEngine;

namespace
{
constexpr const char* kTipTag = "TipPanel";

sr::StaticRef<TipPanel>& LivePanel()
{
    static sr::StaticRef<TipPanel> instance;
    return instance;
}

// What the hall services' static face forwards to.
void ShowOnLive(sr::String* text, bool busy, bool autoHide, bool passTouches, float seconds)
{
    if (const sr::Ref<TipPanel> panel = TipPanel::get_instance())
        panel->Show(text, busy, autoHide, passTouches, seconds);
}
void ShowPersistentOnLive(sr::String* text)
{
    if (const sr::Ref<TipPanel> panel = TipPanel::get_instance())
        panel->ShowPersistent(text);
}
void HideOnLive()
{
    if (const sr::Ref<TipPanel> panel = TipPanel::get_instance())
        panel->Hide();
}
} // namespace

KV_REFLECT(TipPanel, kUiNamespace, "TipPanel", GameCore::kGameAssembly)
{
    KV_F(busyIcon);
    KV_F(frame);
    KV_F(message);
    KV_F(blocker);
    KV_F(duration);
    KV_F(showBusyIcon);
    KV_F(autoHide);
    KV_F(isShown);
    KV_F(counting);
    KV_F(tweenTime);
    KV_F(elapsed);
    KV_F(tween);
    KV_M(Awake);
    KV_M(Update);
    KV_M(OnDestroy);
}

sr::Ref<TipPanel> TipPanel::get_instance()
{
    TipPanel* panel = LivePanel().Get();
    return Object::IsTruthy(panel) ? sr::Ref<TipPanel>(panel) : nullptr;
}

void TipPanel::Awake()
{
    // The last panel to wake becomes the live one, replacing an earlier one.
    LivePanel() = sr::Ref<TipPanel>(this);
    Transform* own = get_transform().Get();
    if (const sr::Ref<Transform> frameTransform = TransformUtil::FindRequired(own, Names::kTipFrame, kTipTag))
        frame = frameTransform->GetComponent<KolviEngine::UI::Image>();
    if (const sr::Ref<Transform> text = TransformUtil::FindRequired(own, Names::kTipMessage, kTipTag))
        message = text->GetComponent<KolviEngine::UI::Text>();
    if (const sr::Ref<Transform> icon = TransformUtil::FindRequired(own, Names::kTipBusyIcon, kTipTag))
        busyIcon = icon->GetComponent<KolviEngine::UI::Image>();
    // The blocker is optional.
    const sr::Ref<sr::String> blockerName = sr::String::FromUtf8(Names::kTipBlocker);
    blocker = own->FindChild(blockerName.Get());
    GameHall::TipPanel::InstallLive({&ShowOnLive, &ShowPersistentOnLive, &HideOnLive});
}

void TipPanel::OnDestroy()
{
    // Only the live panel withdraws itself: if a newer one has woken since, its registration and
    // forwarding functions stay.
    if (LivePanel().Get() == this)
    {
        LivePanel() = nullptr;
        GameHall::TipPanel::InstallLive({});
    }
}

void TipPanel::Show(sr::String* text, bool busy, bool hideItself, bool passTouches, float seconds)
{
    showBusyIcon = busy;
    autoHide = hideItself;
    duration = seconds;
    elapsed = 0;
    counting = true;
    // Already shown: text, icon, frame size and clock change, while the scale and the blocker stay
    // as they are. A persistent notice becomes a timed one here when `hideItself` is set.
    if (isShown)
    {
        SetText(text);
        return;
    }
    // Puts the frame at scale zero, where PopIn starts. It also clears `isShown`, so the flag has
    // to be set after this call.
    ResetState();
    SetText(text);
    PopIn();
    SetBlocker(!passTouches);
    isShown = true;
}

void TipPanel::ShowPersistent(sr::String* text)
{
    elapsed = 0;
    autoHide = false;
    isShown = true;
    showBusyIcon = false;
    duration = kDefaultSeconds;
    // With the clock off, Update returns early and the notice stays until Hide or a later Show.
    counting = false;
    get_gameObject()->SetActive(true);
    SetBusyIcon(false);
    // A pop-in still under way would go on writing the scale, so it is killed before full scale is
    // set.
    if (frame)
        Tweening::DOKill(frame->get_transform().Get());
    SetText(text);
    if (frame)
        frame->get_transform()->set_localScale(Vector3::get_one());
    SetBlocker(true);
}

void TipPanel::Hide()
{
    counting = false;
    ResetState();
}

void TipPanel::SetBusyIcon(bool on)
{
    if (!busyIcon)
        return;
    busyIcon->get_gameObject()->SetActive(on);
    Transform* icon = busyIcon->get_transform().Get();
    // One turning tween at most: a second "on" does not stack another endless one.
    Tweening::DOKill(icon);
    if (!on)
        return;
    // One relative full turn a second at even speed: after 0.25 s the icon has turned 90 degrees.
    Tweening::DOLocalRotate(icon, Vector3(0, 0, 360), 1.0f, Tweening::RotateMode::FastBeyond360)
        ->SetLoops(-1, Tweening::LoopType::Restart)
        ->SetRelative()
        ->SetEase(Tweening::Ease::Linear);
}

void TipPanel::SetText(sr::String* text)
{
    SetBusyIcon(showBusyIcon);
    if (!message || !frame)
        return;
    message->set_text(text);
    const float measured = UiUtil::MeasureText(message.Get());
    const float preferred = message->get_preferredWidth();
    float height = kPlainHeight;
    if (showBusyIcon && busyIcon)
        height = busyIcon->get_rectTransform()->get_rect().get_height() + kBusyExtraHeight;
    // The summed width is used when it exceeds the height, else 1.618 times the height. With a 64
    // high busy icon the height is 314, so a sum of 400 gives 400, but 300 gives about 508.
    const float width = measured + preferred + kPlainHeight > height ? measured + preferred + kPlainHeight
                                                                     : height * kGolden;
    frame->get_rectTransform()->set_sizeDelta(Vector2(width, height));
    GameCore::Log(GameCore::Utf8(text), kTipTag);
}

void TipPanel::PopIn()
{
    counting = true;
    if (!frame)
        return;
    const sr::Ref<GameObject> own = get_gameObject();
    tween = Tweening::DOScale(frame->get_transform().Get(), 1, tweenTime);
    // The callback holds the game object rather than the panel, and checks it when the tween
    // starts because it may have been destroyed by then.
    tween->OnStart(Tweening::TweenCallback::FromLambda([own] {
        if (Object::IsTruthy(own.Get()))
            own->SetActive(true);
    }));
}

void TipPanel::ResetState()
{
    elapsed = 0;
    isShown = false;
    if (frame)
    {
        Transform* frameTransform = frame->get_transform().Get();
        Tweening::DOKill(frameTransform);
        frameTransform->set_localScale(Vector3::get_zero());
    }
    GameCore::Log("The tip is reset", kTipTag);
    if (busyIcon && busyIcon->get_gameObject()->get_activeSelf())
        SetBusyIcon(false);
    SetBlocker(false);
}

void TipPanel::SetBlocker(bool shown)
{
    if (Object::IsTruthy(blocker.Get()))
        blocker->get_gameObject()->SetActive(shown);
}

void TipPanel::Update()
{
    if (!counting || !isShown || !autoHide)
        return;
    elapsed += Time::get_deltaTime();
    // Strictly greater: a frame that lands exactly on `duration` still shows the tip.
    if (elapsed > duration)
    {
        Hide();
        isShown = false;
    }
}
} // namespace GameHall::UI
