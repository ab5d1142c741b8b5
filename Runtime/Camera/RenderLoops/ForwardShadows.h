#pragma once
// Shadows received in the forward loop: before the opaque objects draw, the main light that lights
// them gets its shadow map drawn (and collected into a screen-space mask where the settings ask),
// its shadow values and texture published; its base passes then see the light's shadow keywords,
// every other base pass "SHADOWS_OFF". Shadowed spot and point lights that are additional pixel
// lights get their maps too, bound with their values before each of their additive passes (the
// opaque order draws every base pass before the additive ones). Maps a deferred light pass left in
// the camera's shadow cache are read from there. Main thread.
#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Shadows/LightShadowPreparation.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Lighting/ForwardLights.h"

struct ActiveLight;
struct PassApplyContext;
struct ShaderKeywordSet;
class RenderTexture;

class ForwardMainLightShadow
{
public:
    ForwardMainLightShadow() = default;
    ForwardMainLightShadow(const ForwardMainLightShadow&) = delete;
    ForwardMainLightShadow& operator=(const ForwardMainLightShadow&) = delete;
    // Returns what it still holds (textures to the pool, the map's header).
    ~ForwardMainLightShadow() { End(); }

    // The first shadowed main light among the objects' blocks; its receivers are the objects it
    // lights that receive shadows. Leaves the camera's target, viewport and matrices as it found
    // them. True when the light has a map to sample.
    bool Begin(RenderLoop& loop, const dynamic_array<RenderObjectEntry>& objects,
               const ForwardLightsBlockBuffer& blocks, const dynamic_array<int32_t>& blockOffsets,
               PassApplyContext& context);
    // Before a base pass of the block is set up.
    void SetKeywords(const ForwardLightsBlock* block, ShaderKeywordSet& keywords) const;
    // Before an additive pass of the light is set up: its map, values and keywords when it has a
    // map, else "SHADOWS_OFF".
    void SetAdditiveLight(const ActiveLight& light, PassApplyContext& context) const;
    void End();

private:
    // A shadowed spot or point light that is an additional pixel light of some object.
    struct LocalShadow
    {
        LightShadowRecord record;
        MinMaxAABB receivers;
        RenderTexture* map = nullptr;
    };
    // The main light's map (or mask) found in the camera's shadow cache, which keeps owning it.
    bool BeginCached(RenderLoop& loop, const ActiveLight& light, const ShadowEnvironment& environment,
                     PassApplyContext& context);
    void BeginLocalLights(RenderLoop& loop, const dynamic_array<RenderObjectEntry>& objects,
                          const ForwardLightsBlockBuffer& blocks, const dynamic_array<int32_t>& blockOffsets,
                          PassApplyContext& context);

    dynamic_array<LocalShadow> m_Local{kMemTempAlloc};
    LightShadowRecord m_Record;
    // The map until collection hands it back; the mask when collected.
    RenderTexture* m_Map = nullptr;
    RenderTexture* m_ScreenSpace = nullptr;
    int32_t m_LightType = 0;
    int32_t m_ShadowType = 0;
    bool m_SingleCascade = true;
    bool m_FromCache = false;
};
