#pragma once
// Three small behaviours the table's scenes and prefabs carry: `ShaderSwap` gives its object's
// material another shader at start; `PathAnimatorTestPanel` is a developer panel of immediate-mode
// buttons driving two path animators; `FishSceneMarker` only marks an object. Main thread only.
#include <string>

#include "Game/Core/Common/PathAnimator.h"
#include "ScriptAPI/ScriptTypes.h"

namespace FishingThird
{
class ShaderSwap final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ShaderSwap, KolviEngine::UserBehaviour)
public:
    // The renderer kinds the two flags choose, in order, and the third with both flags off.
    static constexpr const char* kThirdRendererKind = "ParticleRenderer";

    // The material of the chosen component gets the named shader; a name that finds no shader,
    // or an object without the component or its material, keeps it, with one line.
    void Start();

    bool useGraphic = true;
    bool useFirstRenderer = false;
    bool useSecondRenderer = false;
    sr::Ref<sr::String> shaderName;

private:
    sr::Ref<KolviEngine::Material> ChosenMaterial();
};

class PathAnimatorTestPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PathAnimatorTestPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPlay = "Play";
    static constexpr const char* kPause = "Pause";
    static constexpr const char* kStop = "Stop";
    static constexpr const char* kSwap = "Swap";
    static constexpr const char* kJump = "Jump";
    static constexpr const char* kRestart = "Restart";
    static constexpr const char* kPlayModePrefix = "Play mode: ";
    static constexpr const char* kTargetModePrefix = "Target mode: ";
    static constexpr int32_t kPlayModes[] = {0, 2, 1};
    static constexpr int32_t kTargetModes[] = {0, 2, 3, 4};
    static constexpr float kSpace = 10;
    static constexpr float kJumpProgress = 0.75f;

    void Start();
    void OnGUI();

    sr::Ref<GameCore::PathAnimator> animatorA;
    sr::Ref<GameCore::PathAnimator> animatorB;
    sr::Ref<GameCore::PathAnimator> current;
};

// Marks an object for the scene's own lookups; it does nothing itself.
class FishSceneMarker final : public KolviEngine::UserBehaviour
{
    KV_CLASS(FishSceneMarker, KolviEngine::UserBehaviour)
public:
    void Start() {}
    void Update() {}
};
} // namespace FishingThird
