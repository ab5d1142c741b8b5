/*
 * Fades a material property by a repeating call. Begin shows the target, writes the top level and
 * schedules Step, which lowers the level field until it passes the bottom, then stops the repeat,
 * runs the callback and hides the target. SetLevel writes only to the material, so Start can
 * preset the lowest value without touching the field that Step counts down.
 */
#include "Game/Core/Common/BlinkEffect.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "ScriptAPI/Core/Logging.h"

namespace GameCore
{
KV_REFLECT(BlinkEffect, kCoreNamespace, "BlinkEffect", kGameAssembly)
{
    KV_F(endCallback);
    KV_F(target);
    KV_F(material);
    KV_F(beginOnStart);
    KV_F(level);
    KV_M(Start);
    KV_M(Begin);
    KV_M(Step);
}

void BlinkEffect::Start()
{
    material = GetComponent<KolviEngine::Renderer>()->get_material();
    SetLevel(-kTopLevel);
    if (beginOnStart)
        Begin();
}

KolviEngine::GameObject* BlinkEffect::TargetObject()
{
    if (!KolviEngine::Object::IsTruthy(target.Get()))
        sr::Throw<sr::NullReferenceException>("BlinkEffect has no target");
    return sr::Autorelease(target->get_gameObject());
}

void BlinkEffect::Begin()
{
    // Comes first so that a missing target throws before the repeat is scheduled.
    TargetObject()->SetActive(true);
    material = GetComponent<KolviEngine::Renderer>()->get_material();
    SetLevel(kTopLevel);
    InvokeRepeating(sr::Autorelease(sr::String::FromUtf8(kStepMethod)), kFirstStepDelay, kStepSeconds);
}

void BlinkEffect::Step()
{
    level -= 0.1f;
    if (level < -kTopLevel)
    {
        KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(kEndedText)));
        CancelInvoke(sr::Autorelease(sr::String::FromUtf8(kStepMethod)));
        // The local reference keeps the callback alive even if it replaces endCallback. The target
        // is still shown while it runs.
        if (const sr::Ref<SimpleCallback> callback = endCallback)
            callback->Invoke();
        TargetObject()->SetActive(false);
    }
    SetLevel(level);
}

void BlinkEffect::SetLevel(float value)
{
    material->SetFloat(sr::Autorelease(sr::String::FromUtf8(kLevelProperty)), value);
}
} // namespace GameCore
