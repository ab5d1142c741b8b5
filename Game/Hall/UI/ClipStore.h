#pragma once
// A scene's named assets: lists filled in the scene (audio clips, sprites, prefabs and textures),
// found by name, and the clips played as music or effects through the game's sound manager.
// Buttons call the play operations. Main thread only.
#include "ScriptAPI/ScriptTypes.h"

namespace GameHall::UI
{
class ClipStore final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ClipStore, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kFixedEffectA = "common_click";
    static constexpr const char* kFixedEffectB = "common_close";

    static sr::Ref<ClipStore> get_instance();

    void Awake();
    // The first entry of the list with the name; null (logged) when none has it.
    sr::Ref<KolviEngine::AudioClip> GetClip(sr::String* name);
    sr::Ref<KolviEngine::Sprite> GetSecond(sr::String* name);
    sr::Ref<KolviEngine::GameObject> GetThird(sr::String* name);
    sr::Ref<KolviEngine::Texture2D> GetFourth(sr::String* name);
    // An unknown name logs an error with the call stack and plays nothing.
    void PlayMusic(sr::String* name);
    void PlayEffect(sr::String* name);
    void PlayFixedEffectA();
    void PlayFixedEffectB();

    sr::Ref<sr::List<sr::Ref<KolviEngine::AudioClip>>> clips = sr::New<sr::List<sr::Ref<KolviEngine::AudioClip>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::Sprite>>> secondList = sr::New<sr::List<sr::Ref<KolviEngine::Sprite>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> thirdList =
        sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::Texture2D>>> fourthList =
        sr::New<sr::List<sr::Ref<KolviEngine::Texture2D>>>();
};
} // namespace GameHall::UI
