#pragma once
// The lens flares of the process: one slot per flare (its handle is the slot index, stable while
// used) and, per camera that shows flares, one fade value per slot. This is the slots' and fades'
// half; visibility and drawing come with flare drawing. Main thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class Camera;

struct FlareSlot
{
    ColorRGBAf color{0.0f, 0.0f, 0.0f, 0.0f};
    // A world direction for a directional flare.
    Vector3f position{0.0f, 0.0f, 0.0f};
    // Instance ID of the flare asset, 0 for none.
    int32_t flare = 0;
    uint32_t layerMask = 0xFFFFFFFFu;
    // Layers the occlusion ray passes through.
    uint32_t ignoreLayers = 0xFFFFFFFFu;
    float brightness = 0.0f;
    // Fade per second.
    float fadeSpeed = 3.0f;
    bool directional = false;
    bool used = true;
};

class FlareManager
{
public:
    // The first unused slot, made used with its fades reset to 0 (its values stay until the next
    // update), or a new slot; slots are never removed.
    int32_t AddFlare();
    // Stores the values (the flare asset by instance ID, 0 for none); the used flag stays. A slot
    // outside the array changes nothing.
    void UpdateFlare(int32_t slot, int32_t flare, const Vector3f& position, bool directional,
                     const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers, float brightness,
                     float fadeSpeed);
    // Clears the used flag only.
    void DeleteFlare(int32_t slot);

    // Gives the camera one 0 fade per slot (replacing what it had), or erases its fades.
    void AddCamera(const Camera& camera);
    void RemoveCamera(const Camera& camera);

    const dynamic_array<FlareSlot>& GetSlots() const { return m_Slots; }
    // Null for a camera without fades.
    const std::vector<float>* GetCameraFades(const Camera& camera) const;

private:
    dynamic_array<FlareSlot> m_Slots{kMemRenderer};
    std::map<const Camera*, std::vector<float>> m_CameraFades;
};

// Made on first use; freed by CleanupFlareManager (the lighting classes' clean-up).
FlareManager& GetFlareManager();
void CleanupFlareManager();
