/*
 * Turns one run of a legacy clip into still copies by stepping the clip's state by hand. Every
 * check comes first and returns before anything is played or created, so a refused bake leaves the
 * scene as it was. After that each pass samples the pose, copies it into a new mesh, hangs the
 * mesh on a new object and moves the time on.
 */
#include "Game/Games/AnimalWheel/AnimationMeshBaker.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr const char* kBakerTag = "AnimationMeshBaker";
} // namespace

KV_REFLECT(AnimationMeshBaker, "Kolvi.Game.AnimalWheel", "AnimationMeshBaker", GameCore::kGameAssembly)
{
    KV_F(bakeAnimation);
    KV_F(skinnedRenderer);
    KV_F(clipName);
    KV_F(frameCount);
    KV_M(Bake);
}

void AnimationMeshBaker::Bake()
{
    const std::string baker = get_gameObject()->get_name()->ToUtf8();
    if (!bakeAnimation || !skinnedRenderer)
    {
        GameCore::LogWithStack("Mesh baker " + baker + " has no animation or no skinned renderer: nothing baked",
                               kBakerTag);
        return;
    }
    // Runs before the step is worked out and bounds the number of objects the loop can create.
    if (frameCount < 1 || frameCount > kMaxFrames)
    {
        GameCore::LogWithStack("Mesh baker " + baker + " asked for " + std::to_string(frameCount) +
                                   " frames outside 1 to " + std::to_string(kMaxFrames) + ": nothing baked",
                               kBakerTag);
        return;
    }
    const sr::Ref<KolviEngine::AnimationState> state = clipName ? bakeAnimation->get_Item(clipName.Get()) : nullptr;
    if (!state)
    {
        GameCore::LogWithStack("Mesh baker " + baker + " has no clip " + (clipName ? clipName->ToUtf8() : "") +
                                   ": nothing baked",
                               kBakerTag);
        return;
    }
    // Play comes before the time is set, so the first sample is taken at 0 wherever playback
    // stood.
    bakeAnimation->Play(clipName.Get(), KolviEngine::PlayMode::StopAll);
    state->set_time(0.0f);
    const float length = state->get_length();
    // One frame is the clip's start alone.
    const float step = frameCount > 1 ? length / float(frameCount - 1) : 0.0f;
    const KolviEngine::Vector3 origin = get_transform()->get_position();
    const sr::Ref<sr::Array<sr::Ref<KolviEngine::Material>>> materials = skinnedRenderer->get_sharedMaterials();
    for (int32_t i = 0; i < frameCount; ++i)
    {
        const sr::Ref<sr::String> name = sr::String::FromUtf8(kFramePrefix + std::to_string(i));
        const sr::Ref<KolviEngine::Mesh> mesh = KolviEngine::Mesh::Create();
        mesh->set_name(name.Get());
        // Sample poses the figure at the state's time and BakeMesh copies that pose; swapped, each
        // mesh would hold the pose before its own.
        bakeAnimation->Sample();
        skinnedRenderer->BakeMesh(mesh.Get());
        const sr::Ref<KolviEngine::GameObject> frame = KolviEngine::GameObject::Create(name.Get());
        frame->get_transform()->set_position(origin + KolviEngine::Vector3(float(i), 0.0f, 0.0f));
        frame->AddComponent<KolviEngine::MeshFilter>()->set_mesh(mesh.Get());
        frame->AddComponent<KolviEngine::MeshRenderer>()->set_sharedMaterials(materials.Get());
        // Advances after the bake, so the step added in the last pass is never sampled.
        state->set_time(state->get_time() + step);
    }
    bakeAnimation->Stop();
}
} // namespace AnimalWheel::Scene
