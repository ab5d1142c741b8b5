#pragma once
// The touch screen and the accelerometer as virtual input: a touch pad that turns a finger's
// movement on its image into a unit direction on two axes, and tilt steering that turns the
// device's tilt into an axis in [-1, 1] or into one component of the virtual pointer. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Tools/Samples/Input/OnScreenControls.h"
#include "UI/Graphics/Image.h"

namespace KolviSamples {

// Where a touch pad measures the finger's direction from.
enum class TouchPadCentre : int32_t
{
    FixedCentre = 0, // the image's position at start
    PressCentre = 1, // where the press began
    FrameDelta = 2,  // the finger's position in the previous frame
};
KV_ENUM_DECL(TouchPadCentre);

class TouchPadControl final : public KolviEngine::UserBehaviour,
                              public KolviEngine::UI::IPointerDownHandler,
                              public KolviEngine::UI::IPointerUpHandler
{
    KV_CLASS(TouchPadControl, KolviEngine::UserBehaviour)
public:
    void OnEnable();
    void Start();
    void OnPointerDown(KolviEngine::UI::PointerEventData* eventData) override;
    // While a press is tracked: the tracked touch's direction from the centre, with the gains.
    void Update();
    void OnPointerUp(KolviEngine::UI::PointerEventData* eventData) override;
    // Removes both configured names from the registry, whoever registered them.
    void OnDisable();

    AxisSelection axesToUse = AxisSelection::Both;
    TouchPadCentre centreMode = TouchPadCentre::FixedCentre;
    sr::Ref<sr::String> horizontalAxisName =
        sr::String::FromUtf8(KolviEngine::UI::StandaloneInputModule::kDefaultHorizontalAxis);
    sr::Ref<sr::String> verticalAxisName = sr::String::FromUtf8(KolviEngine::UI::StandaloneInputModule::kDefaultVerticalAxis);
    float horizontalGain = 1.0f;
    float verticalGain = 1.0f;

    bool useHorizontal = false;
    bool useVertical = false;
    sr::Ref<AxisChannel> horizontalChannel;
    sr::Ref<AxisChannel> verticalChannel;
    bool tracking = false;
    int32_t trackedPointerId = -1;
    KolviEngine::Vector2 lastTouchPosition{0, 0};
    KolviEngine::Vector3 centre{0, 0, 0};
    sr::Ref<KolviEngine::UI::Image> image;

private:
    // The channels read the vector's unit direction (or both 0).
    void UpdateChannels(const KolviEngine::Vector3& direction);
};

enum class TiltTarget : int32_t
{
    NamedAxis = 0,
    PointerX = 1,
    PointerY = 2,
    PointerZ = 3,
};
KV_ENUM_DECL(TiltTarget);

// The two acceleration components whose angle is the tilt.
enum class TiltAxisPair : int32_t
{
    XY = 0,
    ZY = 1,
};
KV_ENUM_DECL(TiltAxisPair);

class TiltAxisMapping final : public sr::Object
{
    KV_CLASS(TiltAxisMapping, sr::Object)
public:
    TiltTarget target = TiltTarget::NamedAxis;
    sr::Ref<sr::String> axisName;
};

class TiltSteering final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TiltSteering, KolviEngine::UserBehaviour)
public:
    void OnEnable();
    // The tilt's angle over the full tilt, as v in [-1, 1], to the axis or the pointer (v times
    // the screen's width).
    void Update();
    void OnDisable();

    sr::Ref<TiltAxisMapping> mapping = sr::New<TiltAxisMapping>();
    TiltAxisPair tiltPair = TiltAxisPair::XY;
    float fullTiltAngle = 25.0f;
    float centreAngleOffset = 0.0f;
    sr::Ref<AxisChannel> steeringChannel;
};

} // namespace KolviSamples
