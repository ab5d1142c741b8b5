#pragma once
// AudioReverbZone (class 167): a sphere of reverb around its game object. It owns one 3D reverb of
// the kit (made at its first AddToManager, active while the zone is enabled and active, released
// at Cleanup or when the manager closes the kit), heard fully within its minimum distance and not
// beyond its maximum. Its properties come from one of the 27 room presets, or from its own fields
// for a preset of 27 or more; its position follows its game object at each audio update. Main
// thread.
#include <cstdint>

#include "Host/SoundKit/Reverb3D.h"
#include "Runtime/Core/Behaviours/Behaviour.h"

// Room presets 0 to 26; false (and nothing written) for any other number.
bool GetReverbPreset(int32_t preset, soundkit::ReverbProperties& properties);

class AudioReverbZone : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(AudioReverbZone, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kUserPreset = 27;

    AudioReverbZone(MemoryLabel label, ObjectCreationMode mode);

    void Cleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // The position to the kit reverb.
    void Update() override;

    // The preset's properties; for a user preset, preset 0's frame around the zone's own values.
    soundkit::ReverbProperties GetReverbProperties(int32_t preset) const;
    // The preset's values into the fields (a user preset keeps them).
    void LoadPreset();
    // Makes and activates the kit reverb when audio is on, moves the kit's reverb unit into the
    // master chain and sends position, radii and properties.
    void Init();
    void ApplyToKit();
    void ReleaseReverb();
    soundkit::Reverb3D* GetKitReverb() const { return m_KitReverb; }

    float m_MinDistance = 10;
    float m_MaxDistance = 15;
    int32_t m_ReverbPreset = 1;
    int32_t m_Room = 0;
    int32_t m_RoomHF = 0;
    int32_t m_RoomLF = 0;
    float m_DecayTime = 0;
    float m_DecayHFRatio = 0;
    int32_t m_Reflections = 0;
    float m_ReflectionsDelay = 0;
    int32_t m_Reverb = 0;
    float m_ReverbDelay = 0;
    float m_HFReference = 0;
    float m_LFReference = 0;
    float m_RoomRolloffFactor = 0;
    float m_Diffusion = 0;
    float m_Density = 0;

protected:
    ~AudioReverbZone() override = default;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void SendPosition() const;

    soundkit::Reverb3D* m_KitReverb = nullptr;
    bool m_Listed = false;
};
