#pragma once
// Scripts that move or tune a camera: a field-of-view kick, a curve-driven and a lerp-driven head
// bob (plain objects their owner drives, the kicks and the lerp bob as coroutines the owner
// starts), a fixed-offset follower, a smooth chase follower, a pointer-driven rotator and a
// shadow-distance adapter following the camera's height above the ground. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviSamples {

class FovKick final : public sr::Object
{
    KV_CLASS(FovKick, sr::Object)
public:
    static constexpr const char* kNoCamera = "FovKick needs a camera to kick.";
    static constexpr const char* kNoCurve = "FovKick needs a kick curve.";

    // Raises (and changes nothing) without a camera or a curve.
    void Setup(KolviEngine::Camera* camera);
    void CheckStatus(KolviEngine::Camera* camera);
    void ChangeCamera(KolviEngine::Camera* camera) { kickCamera = camera; }
    // Both start from the current field of view, so an interrupted kick resumes where it stands;
    // the fall ends exactly at the base.
    sr::Enumerator KickUp();
    sr::Enumerator KickDown();

    sr::Ref<KolviEngine::Camera> kickCamera;
    float baseFov = 0;
    float kickAmount = 3.0f;
    float riseTime = 1.0f;
    float fallTime = 1.0f;
    sr::Ref<KolviEngine::AnimationCurve> kickCurve;

private:
    float CurrentProgress();
};

class CurveBob final : public sr::Object
{
    KV_CLASS(CurveBob, sr::Object)
public:
    CurveBob();

    void Setup(KolviEngine::Camera* camera, float interval);
    // The camera's rest position moved by the curve at the current cycles; then the cycles advance.
    KolviEngine::Vector3 DoBob(float speed);

    float horizontalRange = 0.33f;
    float verticalRange = 0.33f;
    sr::Ref<KolviEngine::AnimationCurve> bobCurve;
    float verticalToHorizontalRatio = 1.0f;
    float cycleX = 0;
    float cycleY = 0;
    float baseInterval = 0;
    KolviEngine::Vector3 cameraRest{0, 0, 0};
    float curveEnd = 0;
};

class LerpBob final : public sr::Object
{
    KV_CLASS(LerpBob, sr::Object)
public:
    float Offset() const { return offset; }
    // Up to bobAmount and back to 0 over bobDuration each, a step every fixed update.
    sr::Enumerator DoBobCycle();

    float bobDuration = 0;
    float bobAmount = 0;
    float offset = 0;
};

class FollowTarget final : public KolviEngine::UserBehaviour
{
    KV_CLASS(FollowTarget, KolviEngine::UserBehaviour)
public:
    void LateUpdate();

    sr::Ref<KolviEngine::Transform> followed;
    KolviEngine::Vector3 followOffset{0, 7.5f, 0};
};

// Keeps `chaseDistance` behind the target at a height easing toward `chaseHeight` above it; with
// both dampings 0 it keeps its own yaw and height and only its distance.
class SmoothFollow final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SmoothFollow, KolviEngine::UserBehaviour)
public:
    void LateUpdate();

    sr::Ref<KolviEngine::Transform> chaseTarget;
    float chaseDistance = 10.0f;
    float chaseHeight = 5.0f;
    float rotationDamping = 0;
    float heightDamping = 0;
};

// Turns from its rest rotation by angles following the pointer: relative to the virtual input
// axes, or absolute over the screen.
class PointerRotator final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PointerRotator, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kHorizontalAxis = "Mouse X";
    static constexpr const char* kVerticalAxis = "Mouse Y";

    void Start();
    void Update();

    KolviEngine::Vector2 rotationRange{70, 70};
    float rotationSpeed = 10.0f;
    float dampingTime = 0.2f;
    bool relativeMode = true;
    KolviEngine::Vector3 targetAngles{0, 0, 0};
    KolviEngine::Vector3 followAngles{0, 0, 0};
    KolviEngine::Vector3 followVelocity{0, 0, 0};
    KolviEngine::Quaternion restRotation;
    // The axis names, made once rather than every frame.
    sr::Ref<sr::String> horizontalAxisName = sr::String::FromUtf8(kHorizontalAxis);
    sr::Ref<sr::String> verticalAxisName = sr::String::FromUtf8(kVerticalAxis);
};

class ShadowDistanceAdapter final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ShadowDistanceAdapter, KolviEngine::UserBehaviour)
public:
    void Start();
    void Update();

    sr::Ref<KolviEngine::Light> sunLight;
    float minHeight = 10.0f;
    float minShadowDistance = 80.0f;
    float minShadowBias = 1.0f;
    float maxHeight = 1000.0f;
    float maxShadowDistance = 10000.0f;
    float maxShadowBias = 0.1f;
    float adaptTime = 1.0f;
    float smoothHeight = 0;
    float heightVelocity = 0;
    float baseStrength = 1.0f;
};

} // namespace KolviSamples
