/*
 * Turns pointer events on widgets into values on virtual input axes. Enabling a push button or
 * joystick gives it a channel, pointer events then write that channel, and disabling removes it.
 * Push buttons look an axis up by name before creating one, while a joystick creates its own
 * channel for each axis in use. The reflection blocks expose the fields and methods by name, with
 * per-session state marked as not serialized. The rig hides its children on enable and creates an
 * event system in Start if none is found.
 */
#include "Tools/Samples/Input/OnScreenControls.h"

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Math/Mathf.h"
#include "Tools/Samples/SampleScripts.h"
#include "UI/Events/EventData.h"
#include "UI/Events/EventSystem.h"

namespace KolviSamples {

using KolviEngine::Mathf;
using KolviEngine::Vector3;
using KolviEngine::UI::PointerEventData;

KV_ENUM(AxisSelection, kSampleNamespace, "AxisSelection", kSampleScriptAssembly)
{
    e.Member("Both", AxisSelection::Both);
    e.Member("HorizontalOnly", AxisSelection::HorizontalOnly);
    e.Member("VerticalOnly", AxisSelection::VerticalOnly);
}

KV_REFLECT(AxisPushButton, kSampleNamespace, "AxisPushButton", kSampleScriptAssembly)
{
    KV_F(axisName);
    KV_F(axisValue);
    KV_F(responseSpeed);
    // Filled by OnEnable from the axis name, so there is nothing worth saving in a scene.
    KV_F(channel).NonSerialized();
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(OnPointerDown);
    KV_M(OnPointerUp);
    b.Implements<KolviEngine::UI::IPointerDownHandler>();
    b.Implements<KolviEngine::UI::IPointerUpHandler>();
}

KV_REFLECT(VirtualButtonRelay, kSampleNamespace, "VirtualButtonRelay", kSampleScriptAssembly)
{
    KV_F(channelName);
    KV_M(PressChannel);
    KV_M(ReleaseChannel);
    KV_M(SetChannelPositive);
    KV_M(SetChannelZero);
    KV_M(SetChannelNegative);
}

KV_REFLECT(SliderAxisRelay, kSampleNamespace, "SliderAxisRelay", kSampleScriptAssembly)
{
    KV_F(axisName);
    KV_M(HandleValue);
}

KV_REFLECT(DragJoystick, kSampleNamespace, "DragJoystick", kSampleScriptAssembly)
{
    KV_F(movementRange);
    KV_F(axesToUse);
    KV_F(horizontalAxisName);
    KV_F(verticalAxisName);
    // Start position, axis flags and channels are rebuilt by OnEnable and Start from the four
    // serialized settings above.
    KV_F(startPosition).NonSerialized();
    KV_F(useHorizontal).NonSerialized();
    KV_F(useVertical).NonSerialized();
    KV_F(horizontalChannel).NonSerialized();
    KV_F(verticalChannel).NonSerialized();
    KV_M(OnEnable);
    KV_M(Start);
    KV_M(OnDisable);
    KV_M(OnPointerDown);
    KV_M(OnDrag);
    KV_M(OnPointerUp);
    b.Implements<KolviEngine::UI::IPointerDownHandler>();
    b.Implements<KolviEngine::UI::IPointerUpHandler>();
    b.Implements<KolviEngine::UI::IDragHandler>();
}

KV_REFLECT(OnScreenControlRig, kSampleNamespace, "OnScreenControlRig", kSampleScriptAssembly)
{
    KV_M(OnEnable);
    KV_M(Start);
    KV_M(RefreshRig);
    KV_M(SetRigVisible);
}

// Hands back the new channel whether or not the registry accepts it, so a caller can hold a
// channel that a lookup by the same name does not return.
sr::Ref<AxisChannel> RegisterNewAxis(sr::String* name)
{
    sr::Ref<AxisChannel> channel = sr::New<AxisChannel>(sr::Ref<sr::String>(name));
    VirtualInputRegistry::RegisterAxis(channel.Get());
    return channel;
}

void AxisPushButton::OnEnable()
{
    // The lookup comes first so that the second button of an axis joins the first one's channel;
    // the order in which the buttons are enabled does not matter.
    channel = VirtualInputRegistry::AxisExists(axisName.Get()) ? VirtualInputRegistry::FindAxis(axisName.Get())
                                                               : RegisterNewAxis(axisName.Get());
}

void AxisPushButton::OnDisable()
{
    if (channel)
        channel->Remove();
}

void AxisPushButton::StepToward(float target)
{
    if (!channel)
        sr::Throw<sr::NullReferenceException>("AxisPushButton has no channel");
    // Moves by speed times frame time and stops at the target: from 0.9 toward 1 at speed 3 in a
    // 0.05 s frame, the 0.15 step ends at 1, not 1.05.
    channel->Update(
        Mathf::MoveTowards(channel->GetValue(), target, responseSpeed * KolviEngine::Time::get_deltaTime()));
}

void AxisPushButton::OnPointerDown(PointerEventData*)
{
    StepToward(axisValue);
}

void AxisPushButton::OnPointerUp(PointerEventData*)
{
    StepToward(0.0f);
}

void DragJoystick::OnEnable()
{
    // The flags are fixed here, so changing axesToUse while enabled has no effect until the next
    // enable, and OnDisable releases the same axes that were registered.
    useHorizontal = UsesHorizontal(axesToUse);
    useVertical = UsesVertical(axesToUse);
    if (useHorizontal)
        horizontalChannel = RegisterNewAxis(horizontalAxisName.Get());
    if (useVertical)
        verticalChannel = RegisterNewAxis(verticalAxisName.Get());
}

void DragJoystick::Start()
{
    // Offsets are measured from this position, so the knob has to be at rest in its centre when
    // Start runs.
    startPosition = get_transform()->get_position();
}

void DragJoystick::OnDisable()
{
    if (useHorizontal && horizontalChannel)
        horizontalChannel->Remove();
    if (useVertical && verticalChannel)
        verticalChannel->Remove();
}

void DragJoystick::OnDrag(PointerEventData* eventData)
{
    const KolviEngine::Vector2 pointer = eventData->get_position();
    Vector3 offset(0, 0, 0);
    // Whole pixels toward zero, then within the range.
    if (useHorizontal)
        offset.x = float(Mathf::Clamp(int32_t(pointer.x - startPosition.x), -movementRange, movementRange));
    if (useVertical)
        offset.y = float(Mathf::Clamp(int32_t(pointer.y - startPosition.y), -movementRange, movementRange));
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    transform->set_position(Vector3(startPosition.x + offset.x, startPosition.y + offset.y, startPosition.z + offset.z));
    UpdateChannels(transform->get_position());
}

void DragJoystick::OnPointerUp(PointerEventData*)
{
    get_transform()->set_position(startPosition);
    UpdateChannels(startPosition);
}

void DragJoystick::UpdateChannels(const Vector3& position)
{
    // Converted to float before dividing, or the fraction would depend on integer rules;
    // movementRange must not be zero, since it is the divisor.
    const float range = float(movementRange);
    if (useHorizontal)
        horizontalChannel->Update((position.x - startPosition.x) / range);
    if (useVertical)
        verticalChannel->Update((position.y - startPosition.y) / range);
}

void OnScreenControlRig::Start()
{
    if (KolviEngine::Object::FindObjectOfType<KolviEngine::UI::EventSystem>())
        return;
    const sr::Ref<KolviEngine::GameObject> object =
        KolviEngine::GameObject::Create(sr::Autorelease(sr::String::FromUtf8(kEventSystemObjectName)));
    object->AddComponent<KolviEngine::UI::EventSystem>();
    object->AddComponent<KolviEngine::UI::StandaloneInputModule>();
    object->AddComponent<KolviEngine::UI::TouchInputModule>();
}

void OnScreenControlRig::SetRigVisible(bool visible)
{
    // Only children are switched, not the rig's own object, so hiding them from OnEnable still
    // lets the rig's Start run.
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    const int32_t count = own->get_childCount();
    for (int32_t i = 0; i < count; ++i)
        own->GetChild(i)->get_gameObject()->SetActive(visible);
}

} // namespace KolviSamples
