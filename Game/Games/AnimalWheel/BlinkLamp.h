#pragma once
// A lamp that blinks while the round's winner is shown: every half second between its own
// material and the third of its blink materials, back on its own material once the bet panel's
// win flag is clear. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel::Scene
{
class BlinkLamp final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BlinkLamp, KolviEngine::UserBehaviour)
public:
    static constexpr float kBlinkSeconds = 0.5f;

    void Start() { Init(); }
    // The first renderer among the children and its material now.
    void Init();
    void Update();
    void Toggle();
    void ShowBase();
    void ShowIndexed();

    sr::Ref<KolviEngine::Renderer> lampRenderer;
    sr::Ref<KolviEngine::Material> baseMaterial;
    float blinkTimer = 0.0f;
    bool showingBase = true;
    int32_t materialIndex = 2;
    sr::Ref<sr::List<sr::Ref<KolviEngine::Material>>> blinkMaterials = sr::New<sr::List<sr::Ref<KolviEngine::Material>>>();

private:
    void Show(KolviEngine::Material* material);
};
} // namespace AnimalWheel::Scene
