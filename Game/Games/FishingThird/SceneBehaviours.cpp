/*
 * `ShaderSwap` does its work once, in `Start`: it picks one material by its flags, finds the
 * shader by name and joins the two, or logs why it could not. `PathAnimatorTestPanel` rebuilds its
 * controls in each `OnGUI` pass, and every button acts at once on `current`, so later controls in
 * the same pass already see the changed state. The reflection blocks at the end register the
 * fields and methods by name.
 */
#include "Game/Games/FishingThird/SceneBehaviours.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/FishingThird/FishNames.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"
#include "UI/Graphics/Image.h"

namespace FishingThird
{
namespace
{
// The value is the index, so the names must stay in the order of the mode numbers: 2 gives
// "OnceBackward", while -1 or 5 gives "unknown" instead of reading past the array.
const char* PlayModeName(int32_t mode)
{
    static constexpr const char* kNames[] = {"OnceForward", "LoopForward", "OnceBackward", "LoopBackward", "PingPongLoop"};
    return mode >= 0 && mode < int32_t(std::size(kNames)) ? kNames[mode] : "unknown";
}

const char* OrientationModeName(int32_t mode)
{
    static constexpr const char* kNames[] = {"PathRotation", "LookAtTarget", "PointerLook", "FollowPath", "FollowPathReversed"};
    return mode >= 0 && mode < int32_t(std::size(kNames)) ? kNames[mode] : "unknown";
}

bool PanelButton(const char* caption)
{
    return KolviEngine::GUILayout::Button(ThirdFishName(caption));
}
} // namespace

sr::Ref<KolviEngine::Material> ShaderSwap::ChosenMaterial()
{
    // The flags are tried in a fixed order and the first one set wins: with both renderer flags on
    // and this one off, the sprite renderer is taken. With all three off, the kind is looked up by
    // its name.
    if (useGraphic)
    {
        const sr::Ref<KolviEngine::UI::Image> graphic = GetComponent<KolviEngine::UI::Image>();
        return graphic ? graphic->GetMaterial() : nullptr;
    }
    sr::Ref<KolviEngine::Renderer> renderer;
    if (useFirstRenderer)
        renderer = GetComponent<KolviEngine::SpriteRenderer>();
    else if (useSecondRenderer)
        renderer = GetComponent<KolviEngine::MeshRenderer>();
    else
        renderer = sr::As<KolviEngine::Renderer>(GetComponent(ThirdFishName(kThirdRendererKind)).Get());
    return renderer ? renderer->get_material() : nullptr;
}

void ShaderSwap::Start()
{
    // The material is checked before the shader is looked up, so an object lacking both logs only
    // the material line. `name` serves the log; the lookup uses the original string.
    const sr::Ref<KolviEngine::Material> material = ChosenMaterial();
    const std::string name = GameCore::Utf8(shaderName.Get());
    if (!material)
    {
        GameCore::LogWithStack("ShaderSwap on " + GameCore::Utf8(get_gameObject()->get_name().Get()) +
                                   " finds no material of its kind: shader " + name + " not set",
                               kThirdFishTag);
        return;
    }
    const sr::Ref<KolviEngine::Shader> shader = KolviEngine::Shader::Find(shaderName.Get());
    if (!shader)
    {
        // Setting a missing shader would leave the material drawing nothing.
        GameCore::LogWithStack("ShaderSwap finds no shader " + name + ": the material keeps its own", kThirdFishTag);
        return;
    }
    material->set_shader(shader.Get());
}

void PathAnimatorTestPanel::Start()
{
    // With `animatorA` unset, `current` keeps whatever it already held.
    if (animatorA)
        current = animatorA;
}

void PathAnimatorTestPanel::OnGUI()
{
    using KolviEngine::GUILayout;
    if (!current)
        return;
    if (PanelButton(kPlay))
        current->Play();
    if (PanelButton(kPause))
        current->Pause();
    if (PanelButton(kStop))
        current->Stop();
    if (PanelButton(kSwap))
    {
        current->Stop();
        // Anything other than A leads to A. If A is current and B is unset, `current` becomes null
        // and later passes return at the top until something sets it again.
        current = current.Get() == animatorA.Get() ? animatorB : animatorA;
        if (current)
            current->Play();
    }
    // A swap to an unset animator ends the pass: nothing is current.
    if (current && PanelButton(kJump))
    {
        // Stopping returns the progress to 0, so it has to come before the jump to 0.75, which it
        // would otherwise undo.
        current->Stop();
        current->SetProgress(kJumpProgress);
        current->Play();
    }
    // The playing state is tested before the button is drawn, so the button exists only while the
    // animator is paused or stopped, and the controls below it move down a row.
    if (current && !current->get_IsPlaying() && PanelButton(kRestart))
    {
        // A single backward run starts at the end of the path, so it restarts from 1; the other
        // modes restart from 0.
        current->SetProgress(current->playbackMode == int32_t(GameCore::PlaybackMode::OnceBackward) ? 1.0f : 0.0f);
        current->Play();
    }
    if (!current)
        return;
    GUILayout::Space(kSpace);
    GUILayout::Label(ThirdFishName(std::string(kPlayModePrefix) + PlayModeName(current->playbackMode)));
    // The buttons stand in the order 0, 2, 1, so the second one sets mode 2. The label above was
    // drawn first and shows the change from the next pass.
    for (const int32_t mode : kPlayModes)
        if (PanelButton(PlayModeName(mode)))
            current->playbackMode = mode;
    GUILayout::Space(kSpace);
    const sr::Ref<GameCore::AnimationPath> path = current->path;
    GUILayout::Label(ThirdFishName(std::string(kTargetModePrefix) + (path ? OrientationModeName(path->orientationMode) : "none")));
    for (const int32_t mode : kTargetModes)
        if (PanelButton(OrientationModeName(mode)) && path)
            path->orientationMode = mode;
}

KV_REFLECT(ShaderSwap, "Kolvi.Game.Fishing3", "ShaderSwap", GameCore::kGameAssembly)
{
    KV_F(useGraphic);
    KV_F(useFirstRenderer);
    KV_F(useSecondRenderer);
    KV_F(shaderName);
    KV_M(Start);
}

KV_REFLECT(PathAnimatorTestPanel, "Kolvi.Game.Fishing3", "PathAnimatorTestPanel", GameCore::kGameAssembly)
{
    KV_F(animatorA);
    KV_F(animatorB);
    KV_F(current);
    KV_M(Start);
    KV_M(OnGUI);
}

KV_REFLECT(FishSceneMarker, "Kolvi.Game.Fishing3", "FishSceneMarker", GameCore::kGameAssembly)
{
    KV_M(Start);
    KV_M(Update);
}
} // namespace FishingThird
