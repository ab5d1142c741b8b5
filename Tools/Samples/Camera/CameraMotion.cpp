#include "Tools/Samples/Camera/CameraMotion.h"

#include <cmath>

#include "ScriptAPI/Collisions.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Math/Mathf.h"
#include "ScriptAPI/Rendering/Settings.h"
#include "Tools/Samples/Input/VirtualInputRegistry.h"
#include "Tools/Samples/SampleScripts.h"

namespace KolviSamples {

using KolviEngine::Mathf;
using KolviEngine::Quaternion;
using KolviEngine::Vector3;

KV_REFLECT(FovKick, kSampleNamespace, "FovKick", kSampleScriptAssembly)
{
    b.Flags(sr::kTypeSerializable);
    KV_F(kickCamera);
    KV_F(baseFov);
    KV_F(kickAmount);
    KV_F(riseTime);
    KV_F(fallTime);
    KV_F(kickCurve);
    KV_M(Setup);
    KV_M(CheckStatus);
    KV_M(ChangeCamera);
}

KV_REFLECT(CurveBob, kSampleNamespace, "CurveBob", kSampleScriptAssembly)
{
    b.Flags(sr::kTypeSerializable);
    KV_F(horizontalRange);
    KV_F(verticalRange);
    KV_F(bobCurve);
    KV_F(verticalToHorizontalRatio);
    KV_F(cycleX).NonSerialized();
    KV_F(cycleY).NonSerialized();
    KV_F(baseInterval).NonSerialized();
    KV_F(cameraRest).NonSerialized();
    KV_F(curveEnd).NonSerialized();
    KV_M(Setup);
    KV_M(DoBob);
}

KV_REFLECT(LerpBob, kSampleNamespace, "LerpBob", kSampleScriptAssembly)
{
    b.Flags(sr::kTypeSerializable);
    KV_F(bobDuration);
    KV_F(bobAmount);
    KV_F(offset).NonSerialized();
    KV_M(Offset);
}

KV_REFLECT(FollowTarget, kSampleNamespace, "FollowTarget", kSampleScriptAssembly)
{
    KV_F(followed);
    KV_F(followOffset);
    KV_M(LateUpdate);
}

KV_REFLECT(SmoothFollow, kSampleNamespace, "SmoothFollow", kSampleScriptAssembly)
{
    KV_F(chaseTarget);
    KV_F(chaseDistance);
    KV_F(chaseHeight);
    KV_F(rotationDamping);
    KV_F(heightDamping);
    KV_M(LateUpdate);
}

KV_REFLECT(PointerRotator, kSampleNamespace, "PointerRotator", kSampleScriptAssembly)
{
    KV_F(rotationRange);
    KV_F(rotationSpeed);
    KV_F(dampingTime);
    KV_F(relativeMode);
    KV_F(targetAngles).NonSerialized();
    KV_F(followAngles).NonSerialized();
    KV_F(followVelocity).NonSerialized();
    KV_F(restRotation).NonSerialized();
    KV_F(horizontalAxisName).NonSerialized();
    KV_F(verticalAxisName).NonSerialized();
    KV_M(Start);
    KV_M(Update);
}

KV_REFLECT(ShadowDistanceAdapter, kSampleNamespace, "ShadowDistanceAdapter", kSampleScriptAssembly)
{
    KV_F(sunLight);
    KV_F(minHeight);
    KV_F(minShadowDistance);
    KV_F(minShadowBias);
    KV_F(maxHeight);
    KV_F(maxShadowDistance);
    KV_F(maxShadowBias);
    KV_F(adaptTime);
    KV_F(smoothHeight).NonSerialized();
    KV_F(heightVelocity).NonSerialized();
    KV_F(baseStrength).NonSerialized();
    KV_M(Start);
    KV_M(Update);
}

void FovKick::CheckStatus(KolviEngine::Camera* camera)
{
    if (!KolviEngine::Object::IsTruthy(camera))
        sr::Throw<sr::Exception>(kNoCamera);
    if (!kickCurve)
        sr::Throw<sr::Exception>(kNoCurve);
}

void FovKick::Setup(KolviEngine::Camera* camera)
{
    CheckStatus(camera);
    kickCamera = camera;
    baseFov = camera->get_fieldOfView();
}

float FovKick::CurrentProgress()
{
    return std::fabs((kickCamera->get_fieldOfView() - baseFov) / kickAmount);
}

sr::Enumerator FovKick::KickUp()
{
    float t = CurrentProgress();
    while (t < riseTime)
    {
        kickCamera->set_fieldOfView(baseFov + kickCurve->Evaluate(t / riseTime) * kickAmount);
        t += KolviEngine::Time::get_deltaTime();
        co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
    }
}

sr::Enumerator FovKick::KickDown()
{
    float t = CurrentProgress();
    while (t > 0)
    {
        kickCamera->set_fieldOfView(baseFov + kickCurve->Evaluate(t / fallTime) * kickAmount);
        t -= KolviEngine::Time::get_deltaTime();
        co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
    }
    kickCamera->set_fieldOfView(baseFov);
}

CurveBob::CurveBob()
{
    const sr::Ref<sr::Array<KolviEngine::Keyframe>> keys = sr::Array<KolviEngine::Keyframe>::New(5);
    const float times[] = {0, 0.5f, 1, 1.5f, 2};
    const float values[] = {0, 1, 0, -1, 0};
    for (uintptr_t i = 0; i < 5; ++i)
        (*keys)[i] = KolviEngine::Keyframe(times[i], values[i]);
    bobCurve = sr::New<KolviEngine::AnimationCurve>(keys.Get());
}

void CurveBob::Setup(KolviEngine::Camera* camera, float interval)
{
    baseInterval = interval;
    cameraRest = camera->get_transform()->get_localPosition();
    curveEnd = bobCurve->get_Item(bobCurve->get_length() - 1).time;
}

Vector3 CurveBob::DoBob(float speed)
{
    const float x = cameraRest.x + bobCurve->Evaluate(cycleX) * horizontalRange;
    const float y = cameraRest.y + bobCurve->Evaluate(cycleY) * verticalRange;
    const float step = KolviEngine::Time::get_deltaTime() * speed / baseInterval;
    cycleX += step;
    cycleY += step * verticalToHorizontalRatio;
    if (cycleX > curveEnd)
        cycleX -= curveEnd;
    if (cycleY > curveEnd)
        cycleY -= curveEnd;
    return Vector3(x, y, 0);
}

sr::Enumerator LerpBob::DoBobCycle()
{
    for (float t = 0; t < bobDuration; t += KolviEngine::Time::get_deltaTime())
    {
        offset = Mathf::Lerp(0, bobAmount, t / bobDuration);
        co_yield sr::New<KolviEngine::WaitForFixedUpdate>();
    }
    for (float t = 0; t < bobDuration; t += KolviEngine::Time::get_deltaTime())
    {
        offset = Mathf::Lerp(bobAmount, 0, t / bobDuration);
        co_yield sr::New<KolviEngine::WaitForFixedUpdate>();
    }
    offset = 0;
}

void FollowTarget::LateUpdate()
{
    if (!KolviEngine::Object::IsTruthy(followed.Get()))
        sr::Throw<sr::NullReferenceException>("FollowTarget has nothing to follow");
    get_transform()->set_position(followed->get_position() + followOffset);
}

void SmoothFollow::LateUpdate()
{
    if (!KolviEngine::Object::IsTruthy(chaseTarget.Get()))
        return;
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    const float deltaTime = KolviEngine::Time::get_deltaTime();
    const float yaw = Mathf::LerpAngle(own->get_eulerAngles().y, chaseTarget->get_eulerAngles().y,
                                       rotationDamping * deltaTime);
    const float height =
        Mathf::Lerp(own->get_position().y, chaseTarget->get_position().y + chaseHeight, heightDamping * deltaTime);
    Vector3 position = chaseTarget->get_position() - Quaternion::Euler(0, yaw, 0) * Vector3(0, 0, 1) * chaseDistance;
    position.y = height;
    own->set_position(position);
    own->LookAt(chaseTarget.Get());
}

void PointerRotator::Start()
{
    restRotation = get_transform()->get_localRotation();
}

void PointerRotator::Update()
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    own->set_localRotation(restRotation);
    const float halfPitch = rotationRange.x / 2, halfYaw = rotationRange.y / 2;
    if (relativeMode)
    {
        const float h = VirtualInputRegistry::GetAxis(horizontalAxisName.Get());
        const float v = VirtualInputRegistry::GetAxis(verticalAxisName.Get());
        // Keep the angles within a turn of each other as they wrap.
        for (float* angle : {&targetAngles.y, &targetAngles.x})
        {
            float* follow = angle == &targetAngles.y ? &followAngles.y : &followAngles.x;
            if (*angle > 180)
            {
                *angle -= 360;
                *follow -= 360;
            }
            if (*angle < -180)
            {
                *angle += 360;
                *follow += 360;
            }
        }
        targetAngles.y = Mathf::Clamp(targetAngles.y + h * rotationSpeed, -halfYaw, halfYaw);
        targetAngles.x = Mathf::Clamp(targetAngles.x + v * rotationSpeed, -halfPitch, halfPitch);
    }
    else
    {
        const Vector3 pointer = KolviEngine::Input::get_mousePosition();
        targetAngles.y = Mathf::Lerp(-halfYaw, halfYaw, pointer.x / float(KolviEngine::Screen::get_width()));
        targetAngles.x = Mathf::Lerp(-halfPitch, halfPitch, pointer.y / float(KolviEngine::Screen::get_height()));
    }
    followAngles = Vector3::SmoothDamp(followAngles, targetAngles, followVelocity, dampingTime);
    own->set_localRotation(restRotation * Quaternion::Euler(-followAngles.x, followAngles.y, 0));
}

void ShadowDistanceAdapter::Start()
{
    if (!KolviEngine::Object::IsTruthy(sunLight.Get()))
        sr::Throw<sr::NullReferenceException>("ShadowDistanceAdapter has no sun light");
    baseStrength = sunLight->get_shadowStrength();
}

void ShadowDistanceAdapter::Update()
{
    float height = get_transform()->get_position().y;
    const sr::Ref<KolviEngine::Camera> camera = KolviEngine::Camera::get_main();
    if (!KolviEngine::Object::IsTruthy(camera.Get()) || !KolviEngine::Object::IsTruthy(sunLight.Get()))
        sr::Throw<sr::NullReferenceException>("ShadowDistanceAdapter needs a main camera and a sun light");
    KolviEngine::RaycastHit hit;
    if (KolviEngine::Physics::Raycast(KolviEngine::Ray(camera->get_transform()->get_position(), Vector3(0, -1, 0)), hit))
        height = hit.get_distance();
    if (std::fabs(height - smoothHeight) > 1)
        smoothHeight = Mathf::SmoothDamp(smoothHeight, height, heightVelocity, adaptTime);
    const float i = Mathf::InverseLerp(minHeight, maxHeight, smoothHeight);
    KolviEngine::QualitySettings::set_shadowDistance(Mathf::Lerp(minShadowDistance, maxShadowDistance, i));
    sunLight->set_shadowBias(Mathf::Lerp(minShadowBias, maxShadowBias, 1 - (1 - i) * (1 - i)));
    sunLight->set_shadowStrength(Mathf::Lerp(baseStrength, 0, i));
}

} // namespace KolviSamples
