#pragma once
// AudioReverbZone (class 167): a region of the scene with its own reverb. Least form: the class in
// the audio module's registration list; its shape, settings and manager list come with the reverb
// zone's own work.
#include "Runtime/Core/Behaviours/Behaviour.h"

class AudioReverbZone : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(AudioReverbZone, Behaviour)
public:
    AudioReverbZone(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~AudioReverbZone() override = default;
    // No zone list yet: a zone joins nothing.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
