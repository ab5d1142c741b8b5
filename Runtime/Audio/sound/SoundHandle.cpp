/*
 * Counts the users of one sound: making a handle retains the record its copies share, and letting
 * go drops that reference, then has the sound check whether anything still names it. Playing goes
 * through the handle too, and may leave it naming another sound.
 */
#include "Runtime/Audio/sound/SoundHandle.h"

#include <utility>

#include "Runtime/Audio/sound/AssertMainThread.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundHandleInstance.h"

SoundHandle::SoundHandle(Record* record)
{
    m_Record = record;
    if (m_Record)
        m_Record->Retain();
}

SoundHandle::SoundHandle(const SoundHandle& other) : SoundHandle(other.m_Record) {}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    if (other.m_Record != m_Record)
    {
        // The old record leaves in this local copy, whose destructor releases it, so overwriting
        // the last handle also lets the old sound go.
        SoundHandle copy(other);
        std::swap(m_Record, copy.m_Record);
    }
    return *this;
}

SoundHandle::~SoundHandle()
{
    if (m_Record)
        Release();
}

SoundHandleAPI* SoundHandle::operator->()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    return this;
}

const SoundHandleAPI* SoundHandle::operator->() const
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    return this;
}

void SoundHandle::Release()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    if (!m_Record)
        return;
    // The instance keeps its own reference, so the record outlives this drop while it lives.
    Instance* instance = Target();
    std::exchange(m_Record, nullptr)->Release();
    if (instance)
        instance->ReleaseIfNotReferenced();
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    Instance* instance = Target();
    // A sound still loading passes this test and gets a play that waits.
    if (!instance || instance->loadState == kLoadStateFailed)
        return {};
    return instance->CreateChannel(*this, paused);
}
