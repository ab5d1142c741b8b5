#pragma once
// Recording from a capture device, named by its device name (null or empty: the default one), into
// an audio clip. Every member forwards its arguments unchanged to its internal call; an unknown
// device answers null, false or 0.
#include "ScriptAPI/Audio/Audio.h"

namespace KolviEngine {

class Microphone : public sr::Object
{
    KV_CLASS(Microphone, sr::Object)
public:
    // The clip that receives the samples (of the length in seconds at the rate), or null.
    static sr::Ref<AudioClip> Start(sr::String* deviceName, bool loop, int32_t lengthSeconds, int32_t frequency);
    static void End(sr::String* deviceName);
    static sr::Ref<sr::Array<sr::Ref<sr::String>>> get_devices();
    static bool IsRecording(sr::String* deviceName);
    // The recording's sample position in its clip.
    static int32_t GetPosition(sr::String* deviceName);
};

} // namespace KolviEngine
