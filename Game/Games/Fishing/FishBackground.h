#pragma once
// The table's background scene: built from the scene index the scene message sets, on the frame
// after it (scene 0 when none came within 50 waits of 0.1 s), switched by a tide through the new scene's wipe, each scene
// with its music. It also holds the containers the fish and the hit effects are made under.
// Main thread only.
#include <cstdint>
#include <type_traits>

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Games/Fishing/FishVariants.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Fishing
{
class FishBackground;
class SecondFishBackground;
template<class Variant>
using BackgroundClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, FishBackground, SecondFishBackground>;

template<class Variant>
class FishBackgroundOf : public KolviEngine::UserBehaviour
{
public:
    using Self = BackgroundClassOf<Variant>;
    using SwitchDoneHandler = GameCore::SimpleCallback;
    // Scene n is the prefab "scene<n + 1>"; the child "scene" of the background is its frame.
    static constexpr const char* kScenePrefix = "scene";
    static constexpr const char* kWipeChild = "Wipe";
    static constexpr const char* kWaitMethod = "WaitForScene";
    static constexpr int32_t kMostWaits = 50;
    static constexpr float kWaitSeconds = 0.1f;

    // Set by the scene message and by a tide; -1 until known.
    static inline int32_t SceneIndex = -1;
    // The background of the running table scene, from its start.
    static inline Self* Current = nullptr;

    void Start();
    void OnDestroy();
    void Update();
    void WaitForScene();
    void ChangeScene(int32_t scene, const sr::Ref<SwitchDoneHandler>& done);
    void OnSwitchDone();

    sr::Ref<KolviEngine::Transform> fishRoot;
    sr::Ref<KolviEngine::Transform> effectsRoot;
    sr::Ref<KolviEngine::Transform> backgroundParent;
    sr::Ref<sr::List<sr::Ref<KolviEngine::AudioClip>>> sceneMusic = sr::New<sr::List<sr::Ref<KolviEngine::AudioClip>>>();
    int32_t waitTries = 0;
    // From the start until a scene is built.
    bool waiting = false;
    sr::Ref<KolviEngine::Transform> currentBackground;
    sr::Ref<KolviEngine::Transform> nextBackground;
    sr::Ref<SwitchDoneHandler> switchDone;

private:
    // The scene's instance under the background parent; scene 0's when the scene has no prefab.
    sr::Ref<KolviEngine::Transform> MakeScene(int32_t& scene);
    void PlaySceneMusic();
};

class FishBackground final : public FishBackgroundOf<FirstVariant>
{
    KV_CLASS(FishBackground, KolviEngine::UserBehaviour)
};

class SecondFishBackground final : public FishBackgroundOf<SecondVariant>
{
    KV_CLASS(SecondFishBackground, KolviEngine::UserBehaviour)
};
} // namespace Fishing
