#pragma once
// The kit's 3D reverbs: spheres of reverb properties around a position. Each update the system
// weighs every active reverb at the listener (1 within its minimum distance, falling linearly to
// 0 at its maximum), sets the system's one "SFX Reverb" unit to the heaviest one's properties with
// its room level lowered by the weight, and bypasses the unit when no reverb weighs anything. The
// unit is made with the first reverb and sits in no chain until the caller puts it in one. Main
// thread.
#include <cstdint>

#include "Host/SoundKit/Channel.h"
#include "Host/SoundKit/SoundResult.h"

namespace soundkit {

// Levels in millibels, times in seconds, frequencies in Hz, diffusion and density in percent.
struct ReverbProperties
{
    int32_t instance = 0;
    int32_t environment = -1;
    float envDiffusion = 1;
    int32_t room = -10000;
    int32_t roomHF = -10000;
    int32_t roomLF = 0;
    float decayTime = 1;
    float decayHFRatio = 1;
    float decayLFRatio = 1;
    int32_t reflections = -2602;
    float reflectionsDelay = 0.007f;
    int32_t reverb = 200;
    float reverbDelay = 0.011f;
    float modulationTime = 0.25f;
    float modulationDepth = 0;
    float hfReference = 5000;
    float lfReference = 250;
    float diffusion = 0;
    float density = 0;
    uint32_t flags = 0x33f;
};
static_assert(sizeof(ReverbProperties) == 80, "twenty 32-bit fields");

class Reverb3D
{
public:
    Result SetActive(bool active);
    bool GetActive() const { return m_Active; }
    // A null position leaves it; distances below 0 are refused, a maximum below the minimum raised.
    Result Set3DAttributes(const Vector3* position, float minDistance, float maxDistance);
    void Get3DAttributes(Vector3& position, float& minDistance, float& maxDistance) const;
    Result SetProperties(const ReverbProperties& properties);
    const ReverbProperties& GetProperties() const { return m_Properties; }
    // 1 within the minimum distance, 0 beyond the maximum, linear between; 0 while inactive.
    float WeightAt(const Vector3& listener) const;

private:
    bool m_Active = true;
    Vector3 m_Position;
    float m_MinDistance = 0;
    float m_MaxDistance = 0;
    ReverbProperties m_Properties;
};

} // namespace soundkit
