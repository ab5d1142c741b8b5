/*
 * Feeds virtual axes and the virtual pointer from touches and from the accelerometer. The touch
 * pad's pointer events only record which touch to follow and where to measure from; its Update
 * polls that touch each frame and writes a unit direction, and release writes zero. Tilt steering
 * has no events: its Update converts the acceleration into an angle, scales it to [-1, 1] and
 * sends it to the target chosen in the mapping. Both register their named axes in OnEnable, so the
 * channels exist before the first Update.
 */
#include "Tools/Samples/Input/TouchPadAndTilt.h"

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Math/Mathf.h"
#include "ScriptAPI/Rendering/Settings.h"
#include "Tools/Samples/SampleScripts.h"
#include "UI/Events/EventData.h"

namespace KolviSamples {

using KolviEngine::Mathf;
using KolviEngine::Vector2;
using KolviEngine::Vector3;
using KolviEngine::UI::PointerEventData;

KV_ENUM(TouchPadCentre, kSampleNamespace, "TouchPadCentre", kSampleScriptAssembly)
{
    e.Member("FixedCentre", TouchPadCentre::FixedCentre);
    e.Member("PressCentre", TouchPadCentre::PressCentre);
    e.Member("FrameDelta", TouchPadCentre::FrameDelta);
}

KV_ENUM(TiltTarget, kSampleNamespace, "TiltTarget", kSampleScriptAssembly)
{
    e.Member("NamedAxis", TiltTarget::NamedAxis);
    e.Member("PointerX", TiltTarget::PointerX);
    e.Member("PointerY", TiltTarget::PointerY);
    e.Member("PointerZ", TiltTarget::PointerZ);
}

KV_ENUM(TiltAxisPair, kSampleNamespace, "TiltAxisPair", kSampleScriptAssembly)
{
    e.Member("XY", TiltAxisPair::XY);
    e.Member("ZY", TiltAxisPair::ZY);
}

KV_REFLECT(TouchPadControl, kSampleNamespace, "TouchPadControl", kSampleScriptAssembly)
{
    // Start reads the image's position as the initial centre and throws without one.
    b.Attr<KolviEngine::RequiredComponentsAttribute>(sr::TypeOf<KolviEngine::UI::Image>());
    KV_F(axesToUse);
    KV_F(centreMode);
    KV_F(horizontalAxisName);
    KV_F(verticalAxisName);
    KV_F(horizontalGain);
    KV_F(verticalGain);
    KV_F(useHorizontal).NonSerialized();
    KV_F(useVertical).NonSerialized();
    KV_F(horizontalChannel).NonSerialized();
    KV_F(verticalChannel).NonSerialized();
    KV_F(tracking).NonSerialized();
    KV_F(trackedPointerId).NonSerialized();
    KV_F(lastTouchPosition).NonSerialized();
    KV_F(centre).NonSerialized();
    KV_F(image).NonSerialized();
    KV_M(OnEnable);
    KV_M(Start);
    KV_M(OnPointerDown);
    KV_M(Update);
    KV_M(OnPointerUp);
    KV_M(OnDisable);
    b.Implements<KolviEngine::UI::IPointerDownHandler>();
    b.Implements<KolviEngine::UI::IPointerUpHandler>();
}

KV_REFLECT(TiltAxisMapping, kSampleNamespace, "TiltAxisMapping", kSampleScriptAssembly)
{
    // Marks the mapping as serializable, since it is a plain object held in a serialized field of
    // the steering component.
    b.Flags(sr::kTypeSerializable);
    KV_F(target);
    KV_F(axisName);
}

KV_REFLECT(TiltSteering, kSampleNamespace, "TiltSteering", kSampleScriptAssembly)
{
    KV_F(mapping);
    KV_F(tiltPair);
    KV_F(fullTiltAngle);
    KV_F(centreAngleOffset);
    KV_F(steeringChannel).NonSerialized();
    KV_M(OnEnable);
    KV_M(Update);
    KV_M(OnDisable);
}

void TouchPadControl::OnEnable()
{
    useHorizontal = UsesHorizontal(axesToUse);
    useVertical = UsesVertical(axesToUse);
    if (useHorizontal)
        horizontalChannel = RegisterNewAxis(horizontalAxisName.Get());
    if (useVertical)
        verticalChannel = RegisterNewAxis(verticalAxisName.Get());
}

void TouchPadControl::Start()
{
    image = GetComponent<KolviEngine::UI::Image>();
    if (!KolviEngine::Object::IsTruthy(image.Get()))
        sr::Throw<sr::NullReferenceException>("TouchPadControl has no image");
    // Read once, so in the fixed mode the centre does not follow an image that moves later.
    centre = image->get_transform()->get_position();
}

void TouchPadControl::OnPointerDown(PointerEventData* eventData)
{
    tracking = true;
    trackedPointerId = eventData->pointerId;
    // In FrameDelta mode this is only a placeholder, since Update replaces the centre before using
    // it.
    if (centreMode != TouchPadCentre::FixedCentre)
        centre = Vector3(eventData->get_position().x, eventData->get_position().y, 0);
}

void TouchPadControl::Update()
{
    // The pointer id doubles as an index into the touches: id 1 needs at least two of them.
    // Returning early leaves the channels at their last values.
    if (!tracking || trackedPointerId == -1 || KolviEngine::Input::get_touchCount() < trackedPointerId + 1)
        return;
    const Vector2 finger = KolviEngine::Input::GetTouch(trackedPointerId).get_position();
    if (centreMode == TouchPadCentre::FrameDelta)
    {
        // The old position has to be copied before it is overwritten; in the other order the
        // centre would equal the finger and the direction would be zero.
        centre = Vector3(lastTouchPosition.x, lastTouchPosition.y, 0);
        lastTouchPosition = finger;
    }
    // Distance is dropped here: a finger 3 right and 4 up gives (0.6, 0.8), the same as one 30
    // right and 40 up.
    const Vector2 direction = Vector2(finger.x - centre.x, finger.y - centre.y).get_normalized();
    // UpdateChannels normalizes again, so the gains turn the direction rather than lengthen it:
    // (0.6, 0.8) with gains 2 and 1 becomes (1.2, 0.8), then about (0.83, 0.55). Equal positive
    // gains cancel out.
    UpdateChannels(Vector3(direction.x * horizontalGain, direction.y * verticalGain, 0));
}

void TouchPadControl::OnPointerUp(PointerEventData*)
{
    tracking = false;
    trackedPointerId = -1;
    UpdateChannels(Vector3(0, 0, 0));
}

void TouchPadControl::OnDisable()
{
    // Goes by name instead of by the use flags, and checks that each name exists before
    // unregistering it.
    for (sr::String* name : {horizontalAxisName.Get(), verticalAxisName.Get()})
        if (VirtualInputRegistry::AxisExists(name))
            VirtualInputRegistry::UnregisterAxis(name);
}

void TouchPadControl::UpdateChannels(const Vector3& direction)
{
    // Both components take part even when one axis is in use: (3, 4) on a horizontal-only pad
    // writes 0.6, not 1.
    const Vector3 unit = direction.get_normalized();
    if (useHorizontal)
        horizontalChannel->Update(unit.x);
    if (useVertical)
        verticalChannel->Update(unit.y);
}

void TiltSteering::OnEnable()
{
    if (!mapping)
        sr::Throw<sr::NullReferenceException>("TiltSteering has no mapping");
    // The pointer targets need no channel, so steeringChannel can be null and later uses test it.
    if (mapping->target == TiltTarget::NamedAxis)
        steeringChannel = RegisterNewAxis(mapping->axisName.Get());
}

void TiltSteering::Update()
{
    if (!mapping)
        sr::Throw<sr::NullReferenceException>("TiltSteering has no mapping");
    float angle = 0;
    const Vector3 acceleration = KolviEngine::Input::get_acceleration();
    // The offset goes only onto a measured angle: a still device reads the centre.
    if (acceleration != Vector3(0, 0, 0))
    {
        // Negating y makes gravity straight down the device's y axis, (0, -1), read as 0 degrees.
        // An x of 0.5 with a y of -0.866 reads as about 30 degrees before the offset.
        if (tiltPair == TiltAxisPair::XY)
            angle = Mathf::Atan2(acceleration.x, -acceleration.y) * Mathf::Rad2Deg + centreAngleOffset;
        else if (tiltPair == TiltAxisPair::ZY)
            angle = Mathf::Atan2(acceleration.z, -acceleration.y) * Mathf::Rad2Deg + centreAngleOffset;
    }
    // Maps the angle from plus or minus fullTiltAngle to [-1, 1]. With 25, an angle of 15 gives 40
    // / 50 = 0.8, then 0.6; 40 degrees is held at 1, and 0 gives 0.
    const float v = Mathf::InverseLerp(-fullTiltAngle, fullTiltAngle, angle) * 2.0f - 1.0f;
    const float pointer = v * float(KolviEngine::Screen::get_width());
    switch (mapping->target)
    {
    case TiltTarget::NamedAxis:
        // The target is read anew each frame, so it can become NamedAxis after an enable that made
        // no channel; nothing is written then.
        if (steeringChannel)
            steeringChannel->Update(v);
        break;
    case TiltTarget::PointerX:
        VirtualInputRegistry::SetVirtualPointerX(pointer);
        break;
    case TiltTarget::PointerY:
        VirtualInputRegistry::SetVirtualPointerY(pointer);
        break;
    case TiltTarget::PointerZ:
        VirtualInputRegistry::SetVirtualPointerZ(pointer);
        break;
    }
}

void TiltSteering::OnDisable()
{
    if (steeringChannel)
        steeringChannel->Remove();
}

} // namespace KolviSamples
