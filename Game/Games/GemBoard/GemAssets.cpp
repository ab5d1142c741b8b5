/*
 * Loads the gem game's assets from one bundle and makes its root object when the scene's component
 * wakes. The load and play methods are static and work without an instance; s_Instance is there
 * for code that needs the component itself. Loads pass through LoggedAsset, which reports a
 * missing asset and hands the null on, while sounds go through PlayGemClip.
 */
#include "Game/Games/GemBoard/GemAssets.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace GemBoard
{
namespace
{
constexpr const char* kAssetsTag = "GemAssets";
// The game's own bundle.
constexpr int32_t kGemBundle = 0;

// Returns what it was given, null included, so it can wrap a load in a single expression and the
// caller still has to test the result.
template<class Asset>
sr::Ref<Asset> LoggedAsset(sr::Ref<Asset> asset, const std::string& name)
{
    if (!asset)
        GameCore::Log(GemAssets::kMissingPrefix + name, kAssetsTag);
    return asset;
}

// Shared by effects and music, which differ in the sound manager call passed as play. That call
// runs once both the clip and the manager exist; without a manager nothing plays and nothing is
// logged.
template<class Play>
void PlayGemClip(const std::string& name, Play play)
{
    const sr::Ref<KolviEngine::AudioClip> clip = GameCore::ResourceLoader::get_Instance().LoadAudioClip(name, kGemBundle);
    if (!clip)
    {
        GameCore::LogWithStack(GemAssets::kMissingPrefix + name, kAssetsTag);
        return;
    }
    if (const sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance())
        play(*sounds, clip.Get());
}
} // namespace

KV_REFLECT(GemAssets, "Kolvi.Game.GemBoard", "GemAssets", GameCore::kGameAssembly)
{
    KV_M(Awake);
    KV_M(OnDestroy);
}

void GemAssets::Awake()
{
    GameCore::Log("Gem assets awake", kAssetsTag);
    // Set before CreateRoot, so code that runs while the root is being made can already reach this
    // component through Instance().
    s_Instance = this;
    CreateRoot();
}

void GemAssets::OnDestroy()
{
    // An older instance may be destroyed after a newer one has woken. If A wakes, then B, the end
    // of A must leave B as the current one.
    if (s_Instance == this)
        s_Instance = nullptr;
}

// Does not look for an existing root, so each call makes another one; Awake calls it once. Without
// the prefab no root is made.
void GemAssets::CreateRoot()
{
    const sr::Ref<KolviEngine::GameObject> prefab = GameCore::ResourceLoader::get_Instance().LoadPrefab(kRootName, kGemBundle);
    if (!LoggedAsset(prefab, kRootName))
        return;
    const sr::Ref<KolviEngine::GameObject> made = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(prefab.Get());
    // Gives the copy the plain root name in place of the one it got from Instantiate.
    made->set_name(sr::Autorelease(sr::String::FromUtf8(kRootName)));
    GamePlatform::PlatformUtil::ResetLocalTransform(made->get_transform().Get());
}

sr::Ref<KolviEngine::AudioClip> GemAssets::LoadClip(const std::string& name)
{
    return LoggedAsset(GameCore::ResourceLoader::get_Instance().LoadAudioClip(name, kGemBundle), name);
}

sr::Ref<KolviEngine::Sprite> GemAssets::LoadSprite(const std::string& name)
{
    return LoggedAsset(GameCore::ResourceLoader::get_Instance().LoadSprite(name, kGemBundle), name);
}

sr::Ref<KolviEngine::Material> GemAssets::LoadMaterial(const std::string& name)
{
    return LoggedAsset(GameCore::ResourceLoader::get_Instance().LoadMaterial(name, kGemBundle), name);
}

void GemAssets::PlayEffect(const std::string& name)
{
    PlayGemClip(name, [](GameCore::GameSoundManager& sounds, KolviEngine::AudioClip* clip) { sounds.PlayEffect(clip, false, 0.0f); });
}

void GemAssets::PlayMusic(const std::string& name)
{
    PlayGemClip(name, [](GameCore::GameSoundManager& sounds, KolviEngine::AudioClip* clip) { sounds.PlayMusic(clip); });
}

void GemAssets::ShowSprite(KolviEngine::UI::Image* image, const std::string& name)
{
    if (!image)
        return;
    const sr::Ref<KolviEngine::Sprite> sprite = LoadSprite(name);
    if (!sprite)
        return;
    // The sprite has to be set first, because SetNativeSize takes the size from the image's
    // current sprite.
    image->set_sprite(sprite.Get());
    image->SetNativeSize();
}
} // namespace GemBoard
