/*
 * Runs a script's audio method inside the kit's mix and keeps the script float arrays that the
 * blocks reuse. A filter registers with the audio manager and creates a unit that carries the
 * filter as its user data. For each block the kit calls ReadCallback, which passes it to Process:
 * the input is copied into a script array, the script changes it in place, and the result is
 * copied out if nothing was raised. Process holds the filter lock throughout, and Rebuild takes
 * the same lock to replace the arrays, so a block keeps its array until it is done.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include <algorithm>
#include <cstring>

#include "Host/SoundKit/DspUnit.h"
#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/ScriptThreadAttach.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

void ScriptAudioBuffers::HeldArray::Hold(uint32_t newLength)
{
    // Freed first, so if the allocation raises, the holder is left empty and not with a stale
    // length.
    Free();
    sr::Ref<sr::Array<float>> made = sr::Array<float>::New(newLength);
    array = made.Get();
    // The handle keeps the array alive once `made` goes out of scope; the raw pointer does not.
    handle = sr::NewGCHandle(array);
    length = newLength;
}

void ScriptAudioBuffers::HeldArray::Free()
{
    // The exchange leaves the invalid handle behind, so a second Free cannot release the same
    // handle twice.
    sr::FreeGCHandle(std::exchange(handle, sr::kInvalidGCHandle));
    array = nullptr;
    length = 0;
}

sr::Ref<sr::Array<float>> ScriptAudioBuffers::HeldArray::Get(uint32_t wanted) const
{
    // The length must match exactly, because the script sees the array's own length: a block of
    // 1,024 floats must not get an array of 2,048.
    if (array && wanted == length)
        return sr::Ref<sr::Array<float>>(array);
    return sr::Array<float>::New(wanted);
}

ScriptAudioBuffers::ScriptAudioBuffers(const AudioManager& manager) : m_Manager(manager)
{
    Rebuild();
}

ScriptAudioBuffers::~ScriptAudioBuffers()
{
    // No lock is taken here, so the last block must have finished before the buffers are
    // destroyed.
    m_Filter.Free();
    m_PCM.Free();
}

void ScriptAudioBuffers::Rebuild()
{
    const soundkit::System* kit = m_Manager.GetKitSystem();
    if (m_Manager.IsAudioDisabled() || !kit)
        return;
    // The kit's format is read before the locks: a running block holds the kit's mix lock while it
    // waits for the filter lock.
    int32_t rate = 0, channels = 0;
    kit->GetSoftwareFormat(rate, channels);
    // 1,024 frames of 2 channels need 2,048 floats. A channel count of 0 is sized as one channel.
    const uint32_t filterLength = kit->GetDSPBufferSize() * uint32_t(std::max(channels, 1));
    std::scoped_lock lock(m_FilterLock, m_PCMLock);
    m_PCM.Hold(kPCMArrayLength);
    m_Filter.Hold(filterLength);
}

sr::Ref<sr::Array<float>> ScriptAudioBuffers::GetFilterArray(uint32_t length)
{
    return m_Filter.Get(length);
}

sr::Ref<sr::Array<float>> ScriptAudioBuffers::GetPCMArray(uint32_t length)
{
    return m_PCM.Get(length);
}

AudioCustomFilter::AudioCustomFilter(UserBehaviour* behaviour)
    : m_Manager(GetAudioManagerPtr()), m_Behaviour(behaviour)
{
    if (m_Manager)
        m_Manager->AddCustomFilter(*this);
    Init();
}

AudioCustomFilter::~AudioCustomFilter()
{
    // Cleanup reaches the kit through m_Manager, so it comes before the filter is unregistered.
    Cleanup();
    if (m_Manager)
        m_Manager->RemoveCustomFilter(*this);
}

void AudioCustomFilter::DetachFromManager()
{
    Cleanup();
    // Cleared after Cleanup, which still needs it. The destructor then skips RemoveCustomFilter.
    m_Manager = nullptr;
}

void AudioCustomFilter::Init()
{
    AudioManager* manager = m_Manager;
    if (!manager || manager->IsAudioDisabled() || !manager->GetKitSystem())
        return;
    // Made here on the main thread, so the mixer thread only reads it.
    manager->GetScriptAudioBuffers();
    // A repeated Init keeps the unit it has and only takes the script domain again.
    if (!m_DSP)
    {
        soundkit::UnitDescription description;
        description.read = &AudioCustomFilter::ReadCallback;
        description.userData = this;
        const soundkit::Result result = manager->GetKitSystem()->CreateUnit(description, &m_DSP);
        LogKitCallError(result, "GetAudioManager().GetKitSystem()->createDSP(&dspdesc, &m_DSP)");
        if (result != soundkit::kOk)
            m_DSP = nullptr;
        else
            m_DSP->SetBypass(true);
    }
    m_Domain = sr::GetScriptingDomain();
}

soundkit::Unit* AudioCustomFilter::GetOrCreateDSP()
{
    // Init makes nothing while audio is off, so it is tried again here, and the result can still
    // be null.
    if (!m_DSP)
        Init();
    return m_DSP;
}

void AudioCustomFilter::Cleanup()
{
    if (playingSource)
        playingSource->Stop(true);
    if (!m_DSP)
        return;
    if (m_Manager && m_Manager->GetKitSystem())
        LogKitCallError(m_Manager->GetKitSystem()->ReleaseUnit(m_DSP), "m_DSP->release()");
    m_DSP = nullptr;
    listener = nullptr;
}

soundkit::Result AudioCustomFilter::ReadCallback(soundkit::Unit& unit, const float* in, float* out, uint32_t frames,
                                                 int32_t inChannels, int32_t)
{
    if (auto* filter = static_cast<AudioCustomFilter*>(unit.GetUserData()))
        filter->Process(in, out, frames, inChannels);
    // The kit gets kOk even when the script raised; that failure shows only as an output block
    // left unwritten.
    return soundkit::kOk;
}

void AudioCustomFilter::Process(const float* in, float* out, uint32_t frames, int32_t inChannels)
{
    // A disabled behaviour's unit is bypassed under the kit's lock, so the kit does not call here:
    // the behaviour's own flag is the main thread's and is not read on this thread.
    ScopedScriptThreadAttach attach;
    ScriptAudioBuffers* buffers = m_Manager ? m_Manager->FindScriptAudioBuffers() : nullptr;
    if (!buffers || inChannels <= 0)
        return;
    std::unique_lock lock(buffers->GetFilterLock(), std::defer_lock);
    {
        // A collection on the main thread does not wait for a mixer thread blocked here.
        sr::GcSafeRegion safe;
        // Only the wait is inside the safe region. The work on script objects below has to run
        // outside it, where a collection takes this thread into account.
        lock.lock();
    }
    const uint32_t count = frames * uint32_t(inChannels);
    const sr::Ref<sr::Array<float>> array = buffers->GetFilterArray(count);
    std::memcpy(array->begin(), in, count * sizeof(float));
    sr::Object* instance = m_Behaviour->GetInstance();
    const sr::MethodInfo* method = m_Behaviour->GetSlotMethod(kScriptMethodOnAudioFilterRead);
    if (!instance || !method)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.contextInstanceID = m_Behaviour->GetInstanceID();
    invocation.arguments.AddArray(array.Get());
    invocation.arguments.AddInt(inChannels);
    sr::Object* exception = nullptr;
    invocation.Invoke(&exception);
    // As many floats go out as came in, so `out` needs room for `inChannels` samples in each
    // frame.
    if (!exception)
        std::memcpy(out, array->begin(), count * sizeof(float));
}
