#pragma once
// The mixer assets. AudioMixer (240) holds its settings and its compiled constant; on first need
// it builds the constant's run-time graph (AudioMixerRuntime), which the audio manager updates
// once a frame and routes: its master group plays into the group of another mixer named by
// m_OutputGroup, or into the manager's default output. AudioMixerGroup (273) and
// AudioMixerSnapshot (272) name one group or snapshot of a mixer (by GUID and by name). A
// constant that does not hold together is refused whole when read. Main thread.
#include "Runtime/Animator/Evaluation/Allocator.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"

namespace soundkit {
class ChannelGroup;
}
struct AudioMixerRuntime;
class AudioManager;
class AudioMixerGroup;
class AudioMixerSnapshot;

class AudioMixer : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(AudioMixer, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    AudioMixer(MemoryLabel label, ObjectCreationMode mode);

    void Cleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    virtual void OnSnapshotTransition(PPtr<AudioMixerSnapshot>) {}
    virtual bool SetExposedParameter(const char* name, float value);
    virtual bool ClearExposedParameter(const char* name);
    virtual bool CanSetExposedParameter() const { return true; }
    virtual int32_t GetStartSnapshotIndex();
    virtual void OnRuntimeCreated() {}
    virtual void ResetToStartSnapshot();
    virtual void ClearAllExposedParameters();
    // A constant made here when none was loaded: none in this system (constants come with data).
    virtual AudioMixerConstant* GenerateConstant() { return nullptr; }

    // Takes a constant of this mixer's allocator (a read's, or the content writer's) in place of
    // the current one; a read fault or a constant that does not hold together is refused whole
    // with one error and leaves the mixer without constant.
    bool AdoptConstant(AudioMixerConstant* constant, const char* readFault = nullptr);
    bool EnsureRuntime();
    void DestroyRuntime();
    void DestroyRuntimeAndConstant();
    void Update(float seconds);
    void ApplyOutputRouting();
    soundkit::ChannelGroup* GetGroupChannelGroup(const GUID& group);
    void EnsureMixerChainActive();
    void TransitionToSnapshot(PPtr<AudioMixerSnapshot> snapshot);
    int32_t GetSnapshotIndex(PPtr<AudioMixerSnapshot> snapshot);
    void UpdateMuteSolo();
    void UpdateEffectBypass();

    // The mixer whose group this mixer outputs into, or null.
    AudioMixer* GetOutputMixer() const;
    AudioMixerGroup* GetOutputGroup() const;
    void SetOutputGroup(AudioMixerGroup* group);
    PPtr<AudioMixerGroup>& GetMasterGroupPtr() { return m_MasterGroup; }
    dynamic_array<PPtr<AudioMixerSnapshot>>& GetSnapshots() { return m_Snapshots; }
    PPtr<AudioMixerSnapshot>& GetStartSnapshotPtr() { return m_StartSnapshot; }
    float GetSuspendThreshold() const { return m_SuspendThreshold; }
    void SetSuspendThreshold(float decibels) { m_SuspendThreshold = decibels; }
    bool GetEnableSuspend() const { return m_EnableSuspend; }
    void SetEnableSuspend(bool enable) { m_EnableSuspend = enable; }
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }
    const AudioMixerConstant* GetConstant() const { return m_Constant; }
    AudioMixerRuntime* GetRuntime() const { return m_Runtime; }
    pelvaro::memory::Allocator& GetAllocator() { return m_Allocator; }

protected:
    ~AudioMixer() override;

private:
    template <class TransferFunction>
    void TransferConstant(TransferFunction& transfer);
    // The audio manager once the runtime exists; null, quietly with audio off, else with the
    // "not initialized" error, when it cannot be built.
    AudioManager* ManagerWithRuntime();
    // Whether following output groups from this mixer comes back to it.
    bool OutputRoutingLoops() const;

    pelvaro::memory::PelvaroAllocator m_Allocator;
    PPtr<AudioMixerGroup> m_MasterGroup;
    dynamic_array<PPtr<AudioMixerSnapshot>> m_Snapshots;
    PPtr<AudioMixerSnapshot> m_StartSnapshot;
    AudioMixerConstant* m_Constant = nullptr;
    AudioMixerRuntime* m_Runtime = nullptr;
    bool m_Listed = false;
    PPtr<AudioMixerGroup> m_OutputGroup;
    float m_SuspendThreshold = -80;
    bool m_EnableSuspend = true;
    int32_t m_UpdateMode = 0;
};

class AudioMixerGroup : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(AudioMixerGroup, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    AudioMixerGroup(MemoryLabel label, ObjectCreationMode mode);
    // A clone gets an identifier of its own.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    AudioMixer* GetAudioMixer() const { return m_AudioMixer; }
    void SetAudioMixer(AudioMixer* mixer) { m_AudioMixer = mixer; }
    const GUID& GetGroupID() const { return m_GroupID; }
    void SetGroupID(const GUID& id) { m_GroupID = id; }
    dynamic_array<PPtr<AudioMixerGroup>>& GetChildren() { return m_Children; }

protected:
    ~AudioMixerGroup() override = default;

private:
    dynamic_array<PPtr<AudioMixerGroup>> m_Children;
    PPtr<AudioMixer> m_AudioMixer;
    GUID m_GroupID;
};

class AudioMixerSnapshot : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(AudioMixerSnapshot, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    AudioMixerSnapshot(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    AudioMixer* GetAudioMixer() const { return m_AudioMixer; }
    void SetAudioMixer(AudioMixer* mixer) { m_AudioMixer = mixer; }
    const GUID& GetSnapshotID() const { return m_SnapshotID; }
    void SetSnapshotID(const GUID& id) { m_SnapshotID = id; }

protected:
    ~AudioMixerSnapshot() override = default;

private:
    PPtr<AudioMixer> m_AudioMixer;
    GUID m_SnapshotID;
};
