#pragma once
// Bakes frames of a skinned figure's legacy clip into static meshes: one object a frame, each a
// unit further along x from the baker, drawn with the skinned renderer's materials. A tool run in
// the scene; main thread.
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel::Scene
{
class AnimationMeshBaker final : public KolviEngine::UserBehaviour
{
    KV_CLASS(AnimationMeshBaker, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kDefaultClip = "run";
    static constexpr const char* kFramePrefix = "BakedFrame";
    // The scene's frame count is stored data: past this it would fill the scene with objects.
    static constexpr int32_t kMaxFrames = 1024;

    // The frames' evenly spaced times from the clip's start to its end.
    void Bake();

    sr::Ref<KolviEngine::Animation> bakeAnimation;
    sr::Ref<KolviEngine::SkinnedMeshRenderer> skinnedRenderer;
    sr::Ref<sr::String> clipName = sr::String::FromUtf8(kDefaultClip);
    int32_t frameCount = 30;
};
} // namespace AnimalWheel::Scene
