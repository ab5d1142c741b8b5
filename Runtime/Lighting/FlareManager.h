#pragma once
// The lens flares of the process: one slot per flare (its handle is the slot index, stable while
// used) and, per camera that shows flares, one fade value per slot. A camera with a flare layer
// tests each flare with a ray after its render, fades it toward what the ray found and draws the
// flare's elements over the image. Main thread only, except the occlusion and geometry jobs
// (an occlusion job reads its flares straight from the slots and writes only their fades while
// the main thread waits; a geometry job owns its batch).
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/PPtr.h"

class Camera;
class Material;
class IRaycast;
struct EffectVertex;
struct FlareElement;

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
    // Makes the flare material of "Hidden/Internal-Flare"; without the shader there is none and
    // flares are kept but never drawn.
    FlareManager();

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

    // Gives the camera one 0 fade per slot (replacing what it had), or erases the fades of the
    // camera of that instance identifier (which may be gone already).
    void AddCamera(const Camera& camera);
    void RemoveCamera(int32_t cameraInstanceID);

    const dynamic_array<FlareSlot>& GetSlots() const { return m_Slots; }
    // Null for a camera without fades.
    const std::vector<float>* GetCameraFades(const Camera& camera) const;

    static constexpr int32_t kFlaresPerOcclusionJob = 10;
    static constexpr int32_t kElementsPerBatch = 64;
    static constexpr float kDirectionalRayLength = 10000.0f;

    // Fades every used slot of the camera toward 1 when the flare is on screen (inside the
    // viewport, before the far plane unless directional) and no ray to it hits, else toward 0
    // at half the rate. Without a raycast interface every on-screen flare counts as visible.
    void UpdateVisibility(const Camera& camera, float deltaTime, IRaycast* raycast);
    // The current camera's visibility update and the drawing of its visible flares, one draw per
    // run of flares sharing a texture. Nothing without the flare material.
    void RenderFlares();
    Material* GetMaterial() const;

    // The fade one frame moves toward the target.
    static float StepFade(float fade, float target, float step);
    // The texture cell (u0, u1, v0, v1) of an image of the layout, inset by the half texel.
    static void GetImageCell(int32_t layout, uint32_t image, float halfTexelX, float halfTexelY, float cell[4]);

    // What the geometry job draws of one element.
    struct DrawnElement
    {
        const FlareElement* element = nullptr;
        float brightness = 0.0f;
        ColorRGBAf slotColor;
        int32_t layout = 0;
        Vector3f viewPosition;
        float halfTexelX = 0.0f, halfTexelY = 0.0f;
    };
    // The element's four corners, colours in linear space when asked.
    static void WriteElementVertices(const DrawnElement& drawn, bool linear, EffectVertex* vertices);

private:
    dynamic_array<FlareSlot> m_Slots{kMemRenderer};
    // By the camera's instance identifier: a camera destroyed before its flare layer is never
    // touched again, and a new camera at a freed one's address starts without its fades.
    std::map<int32_t, std::vector<float>> m_CameraFades;
    PPtr<Material> m_Material;
};

// Made on first use; freed by CleanupFlareManager (the lighting classes' clean-up).
FlareManager& GetFlareManager();
void CleanupFlareManager();
