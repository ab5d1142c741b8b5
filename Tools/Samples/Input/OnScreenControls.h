#pragma once
// On-screen controls that write the virtual input registry's channels from the widget layer's
// pointer events: a push button driving an axis, relays from widget events and from a slider's
// value, a drag joystick, and the rig that holds the controls. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Tools/Samples/Input/VirtualInputRegistry.h"
#include "UI/Events/EventInterfaces.h"
#include "UI/Events/InputModules.h"

namespace KolviSamples {

// The axes a two-axis control writes.
enum class AxisSelection : int32_t
{
    Both = 0,
    HorizontalOnly = 1,
    VerticalOnly = 2,
};
KV_ENUM_DECL(AxisSelection);

inline bool UsesHorizontal(AxisSelection axes)
{
    return axes == AxisSelection::Both || axes == AxisSelection::HorizontalOnly;
}
inline bool UsesVertical(AxisSelection axes)
{
    return axes == AxisSelection::Both || axes == AxisSelection::VerticalOnly;
}
// A new channel of the name, registered (horizontal first when both are made).
sr::Ref<AxisChannel> RegisterNewAxis(sr::String* name);

// While pressed, each pointer event steps the axis toward `axisValue`; each release event toward
// 0. Buttons of one axis name share one channel (a left and a right button drive one axis).
class AxisPushButton final : public KolviEngine::UserBehaviour,
                             public KolviEngine::UI::IPointerDownHandler,
                             public KolviEngine::UI::IPointerUpHandler
{
    KV_CLASS(AxisPushButton, KolviEngine::UserBehaviour)
public:
    void OnEnable();
    void OnDisable();
    void OnPointerDown(KolviEngine::UI::PointerEventData* eventData) override;
    void OnPointerUp(KolviEngine::UI::PointerEventData* eventData) override;

    sr::Ref<sr::String> axisName = sr::String::FromUtf8(KolviEngine::UI::StandaloneInputModule::kDefaultHorizontalAxis);
    float axisValue = 1.0f;
    float responseSpeed = 3.0f;
    sr::Ref<AxisChannel> channel;

private:
    void StepToward(float target);
};

// Widget events bound in scene data forward to the registry's button and axis of one name.
class VirtualButtonRelay final : public KolviEngine::UserBehaviour
{
    KV_CLASS(VirtualButtonRelay, KolviEngine::UserBehaviour)
public:
    void PressChannel() { VirtualInputRegistry::PressButton(channelName.Get()); }
    void ReleaseChannel() { VirtualInputRegistry::ReleaseButton(channelName.Get()); }
    void SetChannelPositive() { VirtualInputRegistry::SetAxisPositive(channelName.Get()); }
    void SetChannelZero() { VirtualInputRegistry::SetAxisZero(channelName.Get()); }
    void SetChannelNegative() { VirtualInputRegistry::SetAxisNegative(channelName.Get()); }

    sr::Ref<sr::String> channelName;
};

// A slider's value in [0, 1] as an axis in [-1, 1].
class SliderAxisRelay final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SliderAxisRelay, KolviEngine::UserBehaviour)
public:
    void HandleValue(float value) { VirtualInputRegistry::SetAxis(axisName.Get(), value * 2.0f - 1.0f); }

    sr::Ref<sr::String> axisName;
};

// A knob dragged within `movementRange` pixels of its start on each axis in use; the channels
// read the offset over the range. The pointer's screen position is compared with the knob's world
// position directly (a screen-space canvas, where both are pixels).
class DragJoystick final : public KolviEngine::UserBehaviour,
                           public KolviEngine::UI::IPointerDownHandler,
                           public KolviEngine::UI::IPointerUpHandler,
                           public KolviEngine::UI::IDragHandler
{
    KV_CLASS(DragJoystick, KolviEngine::UserBehaviour)
public:
    void OnEnable();
    void Start();
    void OnDisable();
    void OnPointerDown(KolviEngine::UI::PointerEventData*) override {}
    void OnDrag(KolviEngine::UI::PointerEventData* eventData) override;
    void OnPointerUp(KolviEngine::UI::PointerEventData* eventData) override;

    int32_t movementRange = 100;
    AxisSelection axesToUse = AxisSelection::Both;
    sr::Ref<sr::String> horizontalAxisName =
        sr::String::FromUtf8(KolviEngine::UI::StandaloneInputModule::kDefaultHorizontalAxis);
    sr::Ref<sr::String> verticalAxisName = sr::String::FromUtf8(KolviEngine::UI::StandaloneInputModule::kDefaultVerticalAxis);

    KolviEngine::Vector3 startPosition{0, 0, 0};
    bool useHorizontal = false;
    bool useVertical = false;
    sr::Ref<AxisChannel> horizontalChannel;
    sr::Ref<AxisChannel> verticalChannel;

private:
    void UpdateChannels(const KolviEngine::Vector3& position);
};

// Holds the on-screen controls: hides them whenever it is enabled, and makes sure the scene has an
// event system for their pointer events.
class OnScreenControlRig final : public KolviEngine::UserBehaviour
{
    KV_CLASS(OnScreenControlRig, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kEventSystemObjectName = "EventSystem";

    void OnEnable() { RefreshRig(); }
    void Start();
    // This system always shows the hardware controls: the rig resolves to hidden.
    void RefreshRig() { SetRigVisible(false); }
    // Every direct child's object active or not; grandchildren are left alone.
    void SetRigVisible(bool visible);
};

} // namespace KolviSamples
