#pragma once
// The audio settings' event. The clip, source and low-pass filter classes are declared in
// ScriptTypes.h, since the internal-call slots name them; their bodies are in Audio.cpp.
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

class AudioSettings : public sr::Object
{
    KV_CLASS(AudioSettings, sr::Object)
public:
    // Called by the engine by name: runs the handlers with the flag, or nothing without any.
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);
    static ScriptEvent<AudioConfigurationChangeHandler> OnAudioConfigurationChanged;
};

} // namespace KolviEngine
