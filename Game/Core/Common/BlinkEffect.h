#pragma once
// Sweeps one float property of its renderer's material from 6 down past -6 in steps of 0.1 every
// 0.03 s, showing a target object while it runs and hiding it, with a callback, when it ends. The
// level is never reset, so a component blinks once: a second Begin ends at its first step.
#include "Game/Core/Common/ComponentUtil.h"

namespace GameCore
{
class BlinkEffect final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BlinkEffect, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kLevelProperty = "_BlinkLevel";
    static constexpr const char* kStepMethod = "Step";
    static constexpr const char* kEndedText = "BlinkEffect ended";
    static constexpr float kTopLevel = 6;
    static constexpr float kFirstStepDelay = 0.01f;
    static constexpr float kStepSeconds = 0.03f;

    void Start();
    // A missing target raises NullReferenceException.
    void Begin();
    void Step();

    sr::Ref<SimpleCallback> endCallback;
    sr::Ref<KolviEngine::Component> target;
    sr::Ref<KolviEngine::Material> material;
    bool beginOnStart = false;
    float level = kTopLevel;

private:
    void SetLevel(float value);
    KolviEngine::GameObject* TargetObject();
};
} // namespace GameCore
