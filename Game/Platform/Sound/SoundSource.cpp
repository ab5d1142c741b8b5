/*
 * Plays one clip and then gives its object back. Play starts the coroutine WatchEnd by name; it
 * waits out the source and then a pause, and ends in Recycle, which Stop also calls directly.
 * m_Paused ties Pause and Resume to the watcher's second wait.
 */
#include "Game/Platform/Sound/SoundSource.h"

#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Game/Platform/Threads/HostBehaviours.h"

namespace GamePlatform {

KV_REFLECT(SoundSource, "GamePlatform", "SoundSource", kPlatformAssembly)
{
    KV_F(Source);
    KV_F(m_ClipName).Private();
    KV_F(m_Playing).Private();
    KV_F(m_Paused).Private();
    KV_M(WatchEnd);
}

namespace {
sr::String* WatcherName()
{
    return sr::Autorelease(sr::String::FromUtf8(SoundSource::kWatcherName));
}
} // namespace

void SoundSource::Play(KolviEngine::AudioClip* clip, bool loop, float volume, float pitch, float volumeScale)
{
    Source->set_clip(clip);
    Source->set_volume(volumeScale == 0.0f ? volume : volume * volumeScale);
    Source->set_pitch(pitch);
    // The name is read from the clip next, so null stops here: the source is already changed, but
    // m_ClipName, the flags and the watcher stay as they were.
    if (!clip)
        sr::Throw<sr::NullReferenceException>();
    m_ClipName = clip->get_name();
    Source->set_loop(loop);
    Source->Play();
    m_Playing = true;
    m_Paused = false;
    StartCoroutine(WatcherName());
}

void SoundSource::Pause()
{
    m_Paused = true;
    Source->Pause();
}

void SoundSource::Resume()
{
    if (!m_Paused)
        return;
    Source->Play();
    m_Paused = false;
}

void SoundSource::Stop()
{
    Source->Stop();
    Recycle();
}

sr::Enumerator SoundSource::WatchEnd()
{
    co_yield nullptr;
    while (Source->get_isPlaying())
        co_yield nullptr;
    // A paused source also leaves the loop above; this one keeps the object until Resume clears
    // the flag.
    while (m_Paused)
        co_yield nullptr;
    m_Playing = false;
    Recycle();
}

void SoundSource::Recycle()
{
    StopCoroutine(WatcherName());
    m_Playing = false;
    if (BehaviourSingleton<PoolHost>::Exists())
    {
        if (const sr::Ref<SpawnPool> pool = BehaviourSingleton<PoolHost>::get_Instance()->get_Pool())
        {
            pool->Despawn(get_transform().Get());
            return;
        }
    }
    Destroy(get_gameObject().Get());
}

} // namespace GamePlatform
