#pragma once
// The behaviour on every pooled sound-effect object: it plays one clip on its audio source and,
// once the clip has ended and no pause holds it, recycles its object. A pause keeps the object
// however long it lasts; a resumed sound is recycled at the first frame after the resume once
// its source no longer plays.
#include "ScriptAPI/ScriptTypes.h"

namespace GamePlatform {

class SoundSource : public KolviEngine::UserBehaviour
{
    KV_CLASS(SoundSource, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kWatcherName = "WatchEnd";

    // Clip, volume times the scale (the volume alone for scale 0) and pitch go to the source first;
    // a null clip raises after those. Then looping and play, and the end watcher starts.
    void Play(KolviEngine::AudioClip* clip, bool loop, float volume, float pitch, float volumeScale);
    void Pause();
    // Plays the source again after a pause; without one it does nothing.
    void Resume();
    // Stops the source and recycles at once.
    void Stop();

    bool get_IsPlaying() const { return m_Playing; }
    bool get_IsPaused() const { return m_Paused; }
    sr::String* get_ClipName() const { return m_ClipName.Get(); }

    // The end watcher, started by name: one frame, then while the source plays, then while paused.
    sr::Enumerator WatchEnd();

    sr::Ref<KolviEngine::AudioSource> Source;

private:
    // Stops the watcher and returns the object to the pool of the pool host, or destroys it
    // when there is no host.
    void Recycle();

    sr::Ref<sr::String> m_ClipName;
    bool m_Playing = false;
    bool m_Paused = false;
};

} // namespace GamePlatform
