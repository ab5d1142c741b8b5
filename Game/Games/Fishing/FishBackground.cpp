/*
 * Builds the first background once the static SceneIndex is known and later swaps it for another
 * when a switch is asked for. While waiting is set, both the repeating invoke and Update can call
 * WaitForScene, and whichever finds an index first does the build and ends the wait. First builds
 * and switches share MakeScene, which may turn the number into 0, so both write its result back to
 * SceneIndex. Every path through ChangeScene that finishes goes through OnSwitchDone, which clears
 * the fish and calls back.
 */
#include "Game/Games/Fishing/FishBackground.h"

#include <string>

#include "Game/Core/Common/BlinkEffect.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Games/Fishing/TideController.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "ScriptAPI/Rendering/Settings.h"

namespace Fishing
{
template<class Variant>
void FishBackgroundOf<Variant>::Start()
{
    Current = static_cast<Self*>(this);
    waiting = true;
    InvokeRepeating(NameText(kWaitMethod), kWaitSeconds, kWaitSeconds);
}

// A known scene is built on the next frame: the waits' phase is set by the frames the table took
// to load, which vary, so a scene waiting for the next of them would show on a frame that varies.
template<class Variant>
void FishBackgroundOf<Variant>::Update()
{
    // WaitForScene clears waiting when it builds, so this runs it once and not on every later
    // frame.
    if (waiting && SceneIndex != -1)
        WaitForScene();
}

// Current is cleared only while it still points here, so a background that started later keeps its
// place.
template<class Variant>
void FishBackgroundOf<Variant>::OnDestroy()
{
    if (Current == this)
        Current = nullptr;
}

template<class Variant>
void FishBackgroundOf<Variant>::WaitForScene()
{
    // The count is raised before the test, so calls 1 to 50 only wait and call 51 falls back to
    // scene 0, then goes on to build it below.
    if (++waitTries > kMostWaits)
    {
        waitTries = 0;
        CancelInvoke(NameText(kWaitMethod));
        GameCore::LogWithStack("No table scene came: the background shows scene 0", Variant::kName);
        SceneIndex = 0;
    }
    if (SceneIndex == -1)
        return;
    waiting = false;
    CancelInvoke(NameText(kWaitMethod));
    if (const sr::Ref<KolviEngine::Transform> frame = get_transform()->Find(NameText(kScenePrefix)))
    {
        // The casts keep the division from truncating: 2048 by 1536 gives 1.3333 and an x scale of
        // 1.3733, where whole numbers would give 1.
        const float aspect = float(KolviEngine::Screen::get_width()) / float(KolviEngine::Screen::get_height());
        frame->set_localScale({aspect * 1.03f, 1.03f, 1.1f});
    }
    // MakeScene changes its argument when it falls back: with three scenes, index 9 comes back as
    // 0, and the instance is then named "0".
    int32_t scene = SceneIndex;
    currentBackground = MakeScene(scene);
    SceneIndex = scene;
    if (currentBackground)
        currentBackground->get_gameObject()->set_name(NameText(std::to_string(SceneIndex)));
    PlaySceneMusic();
}

// Returns null only when scene 0 could not be made either; callers must check for it. A negative
// number skips the first attempt and goes straight to scene 0.
template<class Variant>
sr::Ref<KolviEngine::Transform> FishBackgroundOf<Variant>::MakeScene(int32_t& scene)
{
    PrefabFactory& factory = PrefabFactory::Instance();
    sr::Ref<KolviEngine::GameObject> instance;
    // The scene number is the server's: one without a prefab shows scene 0.
    if (scene >= 0)
        instance = factory.Instantiate(kScenePrefix + std::to_string(scene + 1), backgroundParent.Get());
    if (!instance && scene != 0)
    {
        GameCore::LogWithStack("Table scene " + std::to_string(scene) + " has no background: scene 0 shows", Variant::kName);
        scene = 0;
        instance = factory.Instantiate(std::string(kScenePrefix) + "1", backgroundParent.Get());
    }
    return instance ? instance->get_transform() : nullptr;
}

// An index outside the music list passes a null clip to the sound manager.
template<class Variant>
void FishBackgroundOf<Variant>::PlaySceneMusic()
{
    if (!GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Exists())
        return;
    const sr::Ref<KolviEngine::AudioClip> music =
        SceneIndex >= 0 && SceneIndex < sceneMusic->Count() ? (*sceneMusic)[SceneIndex] : nullptr;
    GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance()->PlayMusic(music.Get());
}

template<class Variant>
void FishBackgroundOf<Variant>::ChangeScene(int32_t scene, const sr::Ref<SwitchDoneHandler>& done)
{
    SceneIndex = scene;
    const sr::Ref<KolviEngine::Transform> next = MakeScene(scene);
    SceneIndex = scene;
    // Stored before the early exits below, because OnSwitchDone takes the handler from this field.
    switchDone = done;
    // With no new background the old one stays, but the music, the clearing of the fish and the
    // callback still run.
    if (!next)
    {
        OnSwitchDone();
        return;
    }
    if (currentBackground)
        currentBackground->set_localPosition({0, -0.1f, 0});
    // Set before the wipe is looked up, so a scene without a BlinkEffect is still swapped in, at
    // once.
    nextBackground = next;
    if (const sr::Ref<KolviEngine::Transform> wipe = next->Find(NameText(kWipeChild)))
        wipe->get_gameObject()->SetActive(true);
    const sr::Ref<GameCore::BlinkEffect> effect = next->template GetComponent<GameCore::BlinkEffect>();
    if (!effect)
    {
        GameCore::LogWithStack("The background of scene " + std::to_string(scene) + " has no wipe", Variant::kName);
        OnSwitchDone();
        return;
    }
    effect->endCallback = SwitchDoneHandler::Bind<&FishBackgroundOf::OnSwitchDone>(this);
    effect->set_enabled(true);
    effect->Begin();
}

template<class Variant>
void FishBackgroundOf<Variant>::OnSwitchDone()
{
    if (nextBackground)
    {
        // The position must be read before the old background is destroyed; the new one takes over
        // the offset of -0.1 that ChangeScene gave it.
        if (currentBackground)
            nextBackground->set_localPosition(currentBackground->get_localPosition());
        if (const sr::Ref<KolviEngine::Transform> wipe = nextBackground->Find(NameText(kWipeChild)))
            wipe->get_gameObject()->SetActive(false);
        if (currentBackground)
            KolviEngine::Object::Destroy(currentBackground->get_gameObject().Get());
        currentBackground = nextBackground;
        nextBackground = nullptr;
    }
    PlaySceneMusic();
    FishManager<Variant>::Instance().ClearAll();
    // The field is emptied before the call, so a handler that starts another switch does not have
    // its new callback wiped out, and this one cannot run twice.
    const sr::Ref<SwitchDoneHandler> done = switchDone;
    switchDone = nullptr;
    // The second variant's old formation goes before the new one comes.
    if constexpr (std::is_same_v<Variant, SecondVariant>)
        TideController<Variant>::Instance().EndFormation();
    if (done)
        done->Invoke();
}

// The template's bodies are in this .cpp, so both variants are instantiated here for other
// translation units to link.
template class FishBackgroundOf<FirstVariant>;
template class FishBackgroundOf<SecondVariant>;

// One list serves both classes. WaitForScene is invoked by name, so its entry must match
// kWaitMethod; OnSwitchDone is bound directly and needs none.
#define KV_BACKGROUND_FIELDS                                                                                           \
    KV_F(fishRoot);                                                                                                    \
    KV_F(effectsRoot);                                                                                                 \
    KV_F(backgroundParent);                                                                                            \
    KV_F(sceneMusic);                                                                                                  \
    KV_F(waitTries);                                                                                                   \
    KV_F(waiting);                                                                                                     \
    KV_F(currentBackground);                                                                                           \
    KV_F(nextBackground);                                                                                              \
    KV_F(switchDone);                                                                                                  \
    KV_M(Start);                                                                                                       \
    KV_M(OnDestroy);                                                                                                   \
    KV_M(Update);                                                                                                      \
    KV_M(WaitForScene)

KV_REFLECT(FishBackground, "Kolvi.Game.Fishing", "FishBackground", GameCore::kGameAssembly)
{
    KV_BACKGROUND_FIELDS;
}
// Registered under the same class name as the first variant's background; only the namespace tells
// them apart.
KV_REFLECT(SecondFishBackground, "Kolvi.Game.Fishing2", "FishBackground", GameCore::kGameAssembly)
{
    KV_BACKGROUND_FIELDS;
}
#undef KV_BACKGROUND_FIELDS
} // namespace Fishing
