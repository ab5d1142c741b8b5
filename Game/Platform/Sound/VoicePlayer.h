#pragma once
// Plays voice messages by number on its own audio source while the game's sounds pause. The
// messages' samples come from the voice service (VoiceMessages.h), which keeps the last 20 and
// downloads the others; a new message stops the one playing and first calls that one's finish
// callback. A behaviour; the game reaches it as a behaviour singleton.
#include <functional>
#include <span>

#include "ScriptAPI/ScriptTypes.h"

namespace GamePlatform {

class VoicePlayer : public KolviEngine::UserBehaviour
{
    KV_CLASS(VoicePlayer, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kFinishedName = "OnPlayFinished";
    static constexpr const char* kClipPrefix = "voice_";

    using FinishCallback = std::function<void(int32_t number)>;
    // Overrides for tests: the game's sounds paused and resumed (by default through the shared
    // voice service) and the fetch of a message's samples by number (by default the shared voice
    // service's PlayVoiceById, which answers through PlaySamples from its cache or after the
    // download). An unset member keeps its default.
    struct Hooks
    {
        std::function<void()> pauseSounds;
        std::function<void()> resumeSounds;
        std::function<void(int32_t number)> fetch;
    };
    static void SetHooks(Hooks hooks);

    // Adds the player's audio source.
    void Awake();

    void PlayVoiceById(int32_t number, FinishCallback finished);
    // The samples of a message: a clip of them named by the prefix and the number, played. Empty
    // samples play nothing.
    void PlaySamples(int32_t number, std::span<const float> samples);
    // Once, no volume change, for the clip's length; then OnPlayFinished by name.
    void PlayVoice(KolviEngine::AudioClip* clip);
    // Resumes the game's sounds, then the finish callback with the number that was playing.
    void OnPlayFinished();

    // A one-channel clip of the samples at the voice rate; null (logged) for none.
    static sr::Ref<KolviEngine::AudioClip> SamplesToClip(std::span<const float> samples, sr::String* name);

    int32_t get_PlayingNumber() const { return m_PlayingNumber; }

private:
    FinishCallback m_Finished;
    sr::Ref<KolviEngine::AudioSource> m_Source;
    int32_t m_PlayingNumber = 0;
};

} // namespace GamePlatform
