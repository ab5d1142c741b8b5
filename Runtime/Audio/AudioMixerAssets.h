#pragma once
// The mixer assets: AudioMixer (240), AudioMixerGroup (273) and AudioMixerSnapshot (272). Least
// forms: named assets in the audio module's registration list; their fields, stored forms and the
// mixer runtime come with the mixer's own work.
#include "Runtime/Core/Objects/NamedObject.h"

#define KV_AUDIO_MIXER_ASSET_LEAST_FORM(ClassName)                                                                 \
    class ClassName : public NamedObject                                                                           \
    {                                                                                                              \
        KV_DECLARE_OBJECT_CLASS(ClassName, NamedObject)                                                            \
    public:                                                                                                        \
        ClassName(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}                              \
                                                                                                                   \
    protected:                                                                                                     \
        ~ClassName() override = default;                                                                           \
    };

KV_AUDIO_MIXER_ASSET_LEAST_FORM(AudioMixer)
KV_AUDIO_MIXER_ASSET_LEAST_FORM(AudioMixerGroup)
KV_AUDIO_MIXER_ASSET_LEAST_FORM(AudioMixerSnapshot)
#undef KV_AUDIO_MIXER_ASSET_LEAST_FORM
