#pragma once
// The wheel's loader scene (the hall's scene "105"): it enters the table's controller at once, so
// the room's status and scene arrive while the wheel scene loads in the background with its
// activation held; the wheel scene comes in once the load stands at 0.9 and the scene message has
// been handled. Meanwhile its text cycles through three dots texts, two steps a second. It is
// kept across the load and removed by the wheel scene's round start. Main thread.
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace AnimalWheel::Scene
{
class WheelSceneLoader final : public KolviEngine::UserBehaviour
{
    KV_CLASS(WheelSceneLoader, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kWheelScene = "AnimalWheel";
    static constexpr float kActivationProgress = 0.9f;
    static constexpr float kTickSeconds = 1.0f;
    static constexpr const char* kDotsTexts[3] = {"Loading.", "Loading..", "Loading..."};

    // The loader since its start; null once destroyed.
    static WheelSceneLoader* Instance() { return s_Instance; }

    void Start();
    void Update();
    void OnDestroy();
    void DestroySelf();

    sr::Ref<KolviEngine::AsyncOperation> operation;
    sr::Ref<KolviEngine::UI::Text> dotsText;
    float tickTime = 0.0f;
    int32_t tickCount = 1;

private:
    static inline WheelSceneLoader* s_Instance = nullptr;
};
} // namespace AnimalWheel::Scene
