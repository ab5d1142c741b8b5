/*
 * Turns calls on the audio interface into lines of text, so that a test can compare the order of
 * operations with a list of strings. Each override goes through one of the two Record overloads,
 * which append to a vector owned by the test. No state is kept between calls, so an answer never
 * depends on what was called before.
 */
#pragma once
// A module interface of audio that records each operation it is asked for, as "Audio." and the
// operation's name (the pauses with " true" or " false"), into the trace the test hands it; the
// queries answer nothing found. For tests of the code that drives the audio module.
#include <string>
#include <vector>

#include "Runtime/Player/Modules/ModuleInterfaces.h"

class AudioModuleDouble final : public IAudio
{
public:
    // Keeps a reference, not a copy: the trace must outlive this object, and may be shared with
    // other recorders to get one common order.
    explicit AudioModuleDouble(std::vector<std::string>& trace) : m_Trace(trace) {}

    void SetListenerPause(bool paused) override { Record("SetListenerPause", paused); }
    void SetPause(bool paused) override { Record("SetPause", paused); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void Update() override { Record("Update"); }
    void StopVideoTextures() override { Record("StopVideoTextures"); }
    void UpdateVideoTextures() override { Record("UpdateVideoTextures"); }
    void PauseVideoTextures() override { Record("PauseVideoTextures"); }
    void VideoTexturesFirstHook() override { Record("VideoTexturesFirstHook"); }
    void VideoTexturesSecondHook() override { Record("VideoTexturesSecondHook"); }
    ::AudioClip* CreateAudioClipFromStream(WWW&, bool, bool, int32_t) override
    {
        Record("CreateAudioClipFromStream");
        return nullptr;
    }
    bool IsFormatSupportedByStreaming(const std::string&) override
    {
        Record("IsFormatSupportedByStreaming");
        return false;
    }
    soundkit::Unit* GetOrCreateDSPFromCustomFilter(AudioCustomFilter*) override
    {
        Record("GetOrCreateDSPFromCustomFilter");
        return nullptr;
    }
    AudioCustomFilter* CreateAudioCustomFilter(UserBehaviour*) override
    {
        Record("CreateAudioCustomFilter");
        return nullptr;
    }
    void DestroyAudioCustomFilter(AudioCustomFilter*) override { Record("DestroyAudioCustomFilter"); }
    soundkit::Unit* GetDSPFromAudioCustomFilter(AudioCustomFilter*) override
    {
        Record("GetDSPFromAudioCustomFilter");
        return nullptr;
    }
    // The arguments are dropped here, so turning the bypass on and turning it off leave the same
    // entry, "Audio.SetBypassOnDSP".
    void SetBypassOnDSP(soundkit::Unit*, bool) override { Record("SetBypassOnDSP"); }
    void AudioManagerAwakeFromLoad(int32_t) override { Record("AudioManagerAwakeFromLoad"); }
    bool SetOutputDriverByGUID(const Hash128*) override
    {
        Record("SetOutputDriverByGUID");
        return false;
    }
    void SetRecordDriverGUID(const Hash128*) override { Record("SetRecordDriverGUID"); }
    int32_t GetNumOutputDrivers() override
    {
        Record("GetNumOutputDrivers");
        return 0;
    }

private:
    void Record(const char* operation) { m_Trace.push_back(std::string("Audio.") + operation); }
    // The value becomes part of the entry: SetPause(false) appends "Audio.SetPause false", which a
    // test must match in full, space included. The parentheses are needed because + binds tighter
    // than the conditional operator.
    void Record(const char* operation, bool value)
    {
        m_Trace.push_back(std::string("Audio.") + operation + (value ? " true" : " false"));
    }

    std::vector<std::string>& m_Trace;
};
