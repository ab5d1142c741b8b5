/*
 * Plays music on one audio source of the manager's own object and effects on copies spawned from a
 * template object. Awake has to run first, since it sets the music source and the template that
 * other methods dereference. Effects pass through PlayClip, which spawns a copy and starts it; the
 * manager keeps no list of copies and asks the pool for the live ones when it stops, pauses or
 * changes them. MusicVolume and EffectVolume are read when music or a plain effect starts, while
 * their setters also write the settings store and update what is playing.
 */
#include "Game/Core/Sound/GameSoundManager.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/Sound/PoolHost.h"

namespace GameCore {

using GamePlatform::SettingsStore;
using GamePlatform::SoundSource;

KV_REFLECT(GameSoundManager, "Kolvi.Game", "GameSoundManager", kGameAssembly)
{
    KV_F(m_EffectTemplate).Private();
    KV_F(m_MusicSource).Private();
    KV_F(MusicVolume);
    KV_F(EffectVolume);
    KV_M(Awake);
}

namespace {
std::u16string Key(std::string_view key)
{
    // Widens one char to one UTF-16 unit, which is right for ASCII keys only.
    return std::u16string(key.begin(), key.end());
}
} // namespace

void GameSoundManager::Awake()
{
    Log("the sound manager starts", kTag);
    m_MusicSource = get_gameObject()->GetOrAddComponent<KolviEngine::AudioSource>();
    DontDestroyOnLoad(get_gameObject().Get());
    SettingsStore& settings = SettingsStore::GetInstance();
    // Nothing valid stored is full volume; a stored silence stays silent.
    MusicVolume = settings.GetFloat(Key(SettingsStore::kMusicVolumeKey), kDefaultVolume);
    EffectVolume = settings.GetFloat(Key(SettingsStore::kEffectVolumeKey), kDefaultVolume);
    CreateEffectTemplate();
}

void GameSoundManager::CreateEffectTemplate()
{
    m_EffectTemplate = KolviEngine::GameObject::Create(sr::Autorelease(sr::String::FromUtf8(kEffectTemplateName)));
    const sr::Ref<SoundSource> sound = m_EffectTemplate->AddComponent<SoundSource>();
    sound->Source = m_EffectTemplate->AddComponent<KolviEngine::AudioSource>();
    // The template is an object of its own, not a child of the manager's, so it needs its own call
    // to outlive a scene load.
    DontDestroyOnLoad(m_EffectTemplate.Get());
}

void GameSoundManager::PlayEffect(KolviEngine::AudioClip* clip, bool loop, float scale)
{
    // A scale of 0 means unscaled: at an EffectVolume of 0.5, scale 0 plays at 0.5 and scale 0.5
    // at 0.25.
    PlayClip(clip, loop, EffectVolume, 1.0f, scale);
}

sr::Ref<SoundSource> GameSoundManager::PlayClip(KolviEngine::AudioClip* clip, bool loop, float volume, float pitch,
                                                float scale)
{
    if (!clip)
    {
        Log("an effect without a clip plays nothing", kTag);
        return nullptr;
    }
    const sr::Ref<GamePlatform::SpawnPool> pool = GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::get_Instance()->get_Pool();
    // The pool may hand back a copy used before, so everything that depends on the clip is set
    // again below.
    const sr::Ref<KolviEngine::Transform> copy = pool->Spawn(m_EffectTemplate->get_transform().Get());
    if (!copy)
        return nullptr;
    // A template built without a sound source still plays; the copy's sound source drives the
    // copy's own audio source, whatever it kept of the template's reference.
    sr::Ref<SoundSource> sound = copy->get_gameObject()->GetOrAddComponent<SoundSource>();
    sound->Source = copy->GetComponent<KolviEngine::AudioSource>();
    sound->Play(clip, loop, volume, pitch, scale);
    return sound;
}

// The parent must not be null when there is a clip, as its position is read once the copy is
// playing. A null clip returns before the parent is touched.
void GameSoundManager::PlayEffectAttached(KolviEngine::AudioClip* clip, KolviEngine::Transform* parent, float volume)
{
    if (const sr::Ref<SoundSource> sound = PlayClip(clip, false, volume, 1.0f, 0.0f))
    {
        const sr::Ref<KolviEngine::Transform> transform = sound->get_transform();
        transform->set_position(parent->get_position());
        transform->SetParent(parent);
    }
}

void GameSoundManager::PlayEffectAt(KolviEngine::AudioClip* clip, float x, float y, float z, float volume)
{
    if (const sr::Ref<SoundSource> sound = PlayClip(clip, false, volume, 1.0f, 0.0f))
    {
        const sr::Ref<KolviEngine::Transform> transform = sound->get_transform();
        transform->set_position(KolviEngine::Vector3{x, y, z});
        // Takes the copy out of whatever parent it had, so that it stays at the point and follows
        // nothing.
        transform->SetParent(nullptr);
    }
}

void GameSoundManager::PlayEffectDelayed(KolviEngine::AudioClip* clip, float delaySeconds)
{
    StartCoroutine(PlayAfter(clip, delaySeconds));
}

// The clip comes as a Ref by value, so the coroutine itself holds it during the wait and the
// caller may let go of it.
sr::Enumerator GameSoundManager::PlayAfter(sr::Ref<KolviEngine::AudioClip> clip, float delaySeconds)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(delaySeconds);
    // EffectVolume is read here, after the wait, so a change made during the delay still counts.
    PlayEffect(clip.Get(), false, 0.0f);
}

void GameSoundManager::PlaySequence(sr::Array<sr::Ref<KolviEngine::AudioClip>>* clips)
{
    if (clips)
        StartCoroutine(PlayInTurn(clips));
}

// Holds the caller's array and not a copy of it: length and clips are read as each turn comes, so
// later changes to the array are heard.
sr::Enumerator GameSoundManager::PlayInTurn(sr::Ref<sr::Array<sr::Ref<KolviEngine::AudioClip>>> clips)
{
    for (uintptr_t i = 0; i < clips->Length(); ++i)
    {
        const sr::Ref<KolviEngine::AudioClip> clip = (*clips)[i];
        if (!clip)
            continue;
        const float seconds = clip->get_length();
        PlayEffect(clip.Get(), false, 0.0f);
        // A clip of 1.0 s holds the next one back for 1.03 s. The wait follows time and not the
        // effect, so pausing or stopping effects does not hold or end the sequence.
        co_yield sr::New<KolviEngine::WaitForSeconds>(seconds + kSequenceGapSeconds);
    }
}

sr::Ref<KolviEngine::AudioClip> GameSoundManager::LoadClip(const std::string& name)
{
    return ResourceLoader::get_Instance().LoadAudioClipFromBundle(name, BundleNames::kSharedBundleName);
}

void GameSoundManager::PlayEffectByName(const std::string& name)
{
    const sr::Ref<KolviEngine::AudioClip> clip = LoadClip(name);
    if (!clip)
    {
        LogWithStack("no effect clip named " + name, kTag);
        return;
    }
    if (const sr::Ref<GameSoundManager> manager = GamePlatform::BehaviourSingleton<GameSoundManager>::get_Instance())
        manager->PlayEffect(clip.Get(), false, 0.0f);
}

void GameSoundManager::PlayCommonEffect()
{
    PlayEffectByName(kCommonEffectName);
}

GamePlatform::SpawnPool::Copies GameSoundManager::SpawnedEffects()
{
    // Without a pool host no effect has been spawned, so the effect-wide operations simply find
    // nothing to do.
    if (!GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Exists())
        return {};
    const sr::Ref<GamePlatform::SpawnPool> pool = GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::get_Instance()->get_Pool();
    return pool->SpawnedFrom(m_EffectTemplate->get_transform().Get()).value_or(GamePlatform::SpawnPool::Copies{});
}

// Each stop despawns its copy, so the list is taken once, before the first.
template <class Operation>
void GameSoundManager::ForEachEffect(Operation operation)
{
    // A copy without a SoundSource is passed over.
    for (const sr::Ref<KolviEngine::Transform>& copy : SpawnedEffects())
        if (const sr::Ref<SoundSource> sound = copy->GetComponent<SoundSource>())
            operation(*sound);
}

void GameSoundManager::StopAllEffects()
{
    ForEachEffect([](SoundSource& sound) { sound.Stop(); });
}

void GameSoundManager::StopEffectsNamed(sr::String* name)
{
    // Converted once for all copies; the object's whole name has to match, case included.
    const std::string wanted = Utf8(name);
    ForEachEffect([&](SoundSource& sound) {
        if (Utf8(sound.get_gameObject()->get_name().Get()) == wanted)
            sound.Stop();
    });
}

void GameSoundManager::SetEffectsVolume(float volume)
{
    // Sets the sources directly and leaves EffectVolume and the store alone. The volume replaces
    // any scale: a copy playing at 0.5 times 0.5 goes to the given volume itself. Attached and
    // positional effects are changed too.
    ForEachEffect([volume](SoundSource& sound) { sound.Source->set_volume(volume); });
}

void GameSoundManager::PauseAllEffects()
{
    ForEachEffect([](SoundSource& sound) { sound.Pause(); });
}

void GameSoundManager::ResumeAllEffects()
{
    ForEachEffect([](SoundSource& sound) { sound.Resume(); });
}

void GameSoundManager::PlayMusic(KolviEngine::AudioClip* clip)
{
    m_MusicSource->Stop();
    if (!clip)
        Log("music without a clip", kTag);
    // A null clip goes through here as well, which is what takes the previous track off the
    // source.
    m_MusicSource->set_clip(clip);
    m_MusicSource->set_volume(MusicVolume);
    m_MusicSource->set_pitch(1.0f);
    m_MusicSource->set_loop(true);
    m_MusicSource->Play();
}

void GameSoundManager::PauseMusic()
{
    m_MusicSource->Pause();
}

void GameSoundManager::ResumeMusic()
{
    m_MusicSource->Play();
}

void GameSoundManager::SetMusicVolume(float volume)
{
    MusicVolume = volume;
    SettingsStore::GetInstance().SetFloat(Key(SettingsStore::kMusicVolumeKey), volume);
    m_MusicSource->set_volume(volume);
}

void GameSoundManager::SetEffectVolume(float volume)
{
    // The field serves later effects, the store the next start, and the last call the copies
    // already playing.
    EffectVolume = volume;
    SettingsStore::GetInstance().SetFloat(Key(SettingsStore::kEffectVolumeKey), volume);
    SetEffectsVolume(EffectVolume);
}

void GameSoundManager::SetInstanceMusicVolume(float volume)
{
    if (const sr::Ref<GameSoundManager> manager = GamePlatform::BehaviourSingleton<GameSoundManager>::get_Instance())
        manager->SetMusicVolume(volume);
}

void GameSoundManager::SetInstanceEffectVolume(float volume)
{
    if (const sr::Ref<GameSoundManager> manager = GamePlatform::BehaviourSingleton<GameSoundManager>::get_Instance())
        manager->SetEffectVolume(volume);
}

} // namespace GameCore
