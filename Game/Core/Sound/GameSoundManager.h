#pragma once
#include <string>

// Plays every sound of the hall and the games: one looping music track on an audio source of the
// manager's own object, and any number of effects, each on a pooled copy of a prepared effect
// object (an audio source and a SoundSource) that returns to the pool when its clip ends. The
// music and effect volumes are kept in the settings store. A behaviour singleton kept across
// scene loads; main thread.
#include "Game/Platform/Sound/PoolHost.h"
#include "Game/Platform/Sound/SoundSource.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore {

class GameSoundManager : public KolviEngine::UserBehaviour
{
    KV_CLASS(GameSoundManager, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "GameSoundManager";
    static constexpr const char* kEffectTemplateName = "SoundEffect";
    // The sound every plain button click makes.
    static constexpr const char* kCommonEffectName = "common_click";
    // The spark of the wheel table's win fireworks, one of the hall's shared effects.
    static constexpr const char* kFireworkSparkEffectName = "firework";
    // The pause after each clip of a sequence, beyond the clip's length.
    static constexpr float kSequenceGapSeconds = 0.03f;
    // Each volume without a valid stored value.
    static constexpr float kDefaultVolume = 1.0f;

    // Takes or adds the music source, keeps the object across scene loads, reads both volumes from
    // the settings store (full volume when nothing valid is stored) and prepares the effect template.
    void Awake();

    // A null clip logs and plays nothing.
    void PlayEffect(KolviEngine::AudioClip* clip, bool loop, float scale);
    // Spawns a copy of the template and plays the clip on it; null (logged) for a null clip.
    sr::Ref<GamePlatform::SoundSource> PlayClip(KolviEngine::AudioClip* clip, bool loop, float volume, float pitch,
                                                float scale);
    // Once at the volume (not the effect volume), as the parent's child at its position.
    void PlayEffectAttached(KolviEngine::AudioClip* clip, KolviEngine::Transform* parent, float volume = 1.0f);
    // Once at the volume (not the effect volume), at the point and without a parent.
    void PlayEffectAt(KolviEngine::AudioClip* clip, float x, float y, float z, float volume = 1.0f);

    // Waits the delay, then plays the clip once at the effect volume.
    void PlayEffectDelayed(KolviEngine::AudioClip* clip, float delaySeconds);
    // Plays the clips one after another, each once, skipping the missing ones; none does nothing.
    void PlaySequence(sr::Array<sr::Ref<KolviEngine::AudioClip>>* clips);

    // A clip of the shared bundle (the resource loader's audio cache first).
    static sr::Ref<KolviEngine::AudioClip> LoadClip(const std::string& name);
    // Plays the shared bundle's clip once on the singleton; a missing clip is logged with the stack.
    static void PlayEffectByName(const std::string& name);
    static void PlayCommonEffect();

    // The effect-wide operations act on the copies spawned at the call.
    void StopAllEffects();
    void StopEffectsNamed(sr::String* name);
    void SetEffectsVolume(float volume);
    void PauseAllEffects();
    void ResumeAllEffects();

    // Stops the music, then plays the clip looping at the music volume (a null clip is logged and
    // leaves the source without one).
    void PlayMusic(KolviEngine::AudioClip* clip);
    // Pauses the music where it is; ResumeMusic plays on from there.
    void PauseMusic();
    void ResumeMusic();
    void SetMusicVolume(float volume);
    // Also applied to the effects playing now.
    void SetEffectVolume(float volume);
    // The same two settings on the singleton, for callers that hold no manager.
    static void SetInstanceMusicVolume(float volume);
    static void SetInstanceEffectVolume(float volume);

    float MusicVolume = 1.0f;
    float EffectVolume = 1.0f;

private:
    void CreateEffectTemplate();
    sr::Enumerator PlayAfter(sr::Ref<KolviEngine::AudioClip> clip, float delaySeconds);
    sr::Enumerator PlayInTurn(sr::Ref<sr::Array<sr::Ref<KolviEngine::AudioClip>>> clips);
    GamePlatform::SpawnPool::Copies SpawnedEffects();
    template <class Operation>
    void ForEachEffect(Operation operation);

    sr::Ref<KolviEngine::GameObject> m_EffectTemplate;
    sr::Ref<KolviEngine::AudioSource> m_MusicSource;
};

} // namespace GameCore
