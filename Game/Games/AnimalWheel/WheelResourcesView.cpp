/*
 * Loads the wheel scene's assets by name from one bundle, logs the missing ones, and plays sounds
 * through the game's sound manager. On waking, the component installs itself and then builds the
 * scene prefabs as its children. The loading and playing functions are static and use no instance,
 * so they work without the component; the overrides for the round phases just forward to them.
 */
#include "Game/Games/AnimalWheel/WheelResourcesView.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "UI/Graphics/Image.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr const char* kResourcesTag = "WheelResources";
// The game's own bundle ("games/<id>/extra").
constexpr int32_t kGameBundle = 0;

// Hands the asset back unchanged, so a loader can log and return in one expression; a missing
// asset still reaches the caller as null.
template<class Asset>
sr::Ref<Asset> Logged(sr::Ref<Asset> asset, const std::string& name)
{
    if (!asset)
        GameCore::Log(WheelResources::kMissingPrefix + name, kResourcesTag);
    return asset;
}

// A missing clip is one line with the stack; without a sound manager nothing plays.
template<class Play>
void PlayNamed(const std::string& name, Play play)
{
    // The clip is loaded before the sound manager is looked up, so a missing clip is logged even
    // when nothing could play it. The local reference holds the clip during `play`, which gets a
    // bare pointer.
    const sr::Ref<KolviEngine::AudioClip> clip = GameCore::ResourceLoader::get_Instance().LoadAudioClip(name, kGameBundle);
    if (!clip)
    {
        GameCore::LogWithStack(WheelResources::kMissingPrefix + name, kResourcesTag);
        return;
    }
    if (const sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance())
        play(*sounds, clip.Get());
}
} // namespace

KV_REFLECT(WheelResources, "Kolvi.Game.AnimalWheel", "WheelResources", GameCore::kGameAssembly)
{
    KV_F(spotTextures);
    KV_F(lastSpotTextures);
    KV_M(Awake);
    KV_M(OnDestroy);
}

void WheelResources::Awake()
{
    GameCore::Log("Wheel resources awake", kResourcesTag);
    // Installed before the prefabs are made, so scripts that wake with them already find the
    // resources.
    Install(this);
    CreateScenePrefabs();
}

void WheelResources::OnDestroy()
{
    // An instance that has since been replaced leaves its successor installed.
    if (Instance() == this)
        Install(nullptr);
}

void WheelResources::CreateScenePrefabs()
{
    bool first = true;
    for (const char* name : kScenePrefabs)
    {
        const sr::Ref<KolviEngine::GameObject> prefab = GameCore::ResourceLoader::get_Instance().LoadPrefab(name, kGameBundle);
        // A missing prefab is logged and skipped; the ones after it are still made.
        if (!Logged(prefab, name))
            continue;
        const sr::Ref<KolviEngine::GameObject> made = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(prefab.Get());
        // With all three loaded, the children are named "Panels", "WheelHistory" and
        // "WheelEffects".
        made->set_name(sr::Autorelease(sr::String::FromUtf8(first ? kPanelsName : name)));
        made->get_transform()->SetParent(get_transform().Get(), false);
        // Reset after parenting, so the cleared values are relative to this object and the child
        // sits exactly on it.
        GamePlatform::PlatformUtil::ResetLocalTransform(made->get_transform().Get());
        first = false;
    }
}

sr::Ref<KolviEngine::AudioClip> WheelResources::LoadClip(const std::string& name)
{
    return Logged(GameCore::ResourceLoader::get_Instance().LoadAudioClip(name, kGameBundle), name);
}

sr::Ref<KolviEngine::Sprite> WheelResources::LoadSprite(const std::string& name)
{
    return Logged(GameCore::ResourceLoader::get_Instance().LoadSprite(name, kGameBundle), name);
}

void WheelResources::ShowSprite(KolviEngine::UI::Image* image, const std::string& name)
{
    if (!image)
        return;
    // A missing sprite is logged and passed on as null. The native size is taken from the sprite,
    // so it has to be set second.
    image->set_sprite(LoadSprite(name).Get());
    image->SetNativeSize();
}

sr::Ref<KolviEngine::UI::Image> WheelResources::ChildImage(KolviEngine::Transform* parent, const char* path, const char* tag)
{
    // `Image` is only declared in the header; the template needs the full type, which is included
    // here.
    return ChildComponent<KolviEngine::UI::Image>(parent, path, tag);
}

sr::Ref<KolviEngine::Material> WheelResources::LoadMaterial(const std::string& name)
{
    return Logged(GameCore::ResourceLoader::get_Instance().LoadMaterial(name, kGameBundle), name);
}

void WheelResources::PlayMusicNamed(const std::string& name)
{
    PlayNamed(name, [](GameCore::GameSoundManager& sounds, KolviEngine::AudioClip* clip) { sounds.PlayMusic(clip); });
}

void WheelResources::PlayEffectNamed(const std::string& name)
{
    PlayNamed(name, [](GameCore::GameSoundManager& sounds, KolviEngine::AudioClip* clip) { sounds.PlayEffect(clip, false, 0.0f); });
}
} // namespace AnimalWheel::Scene
