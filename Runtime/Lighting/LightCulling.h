#pragma once
// The lights one camera can see: gathering them from the list of enabled lights, ordering the
// directional ones, and culling the local ones' bounding spheres on job workers. Main thread,
// except the local-light cull jobs.
#include <cstdint>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class Light;
class SharedLightData;
struct SceneCullingParameters;
struct ShadowedLightCullRecord;

// A light's "m_RenderMode": how strongly objects rank it among their lights.
enum LightRenderMode : int32_t
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2,
};

// One visible light of a camera. Holds a reference on its light data.
struct ActiveLight
{
    SharedLightData* light = nullptr;
    // None while the light gets no shadow casters in this view.
    ShadowedLightCullRecord* shadowedLight = nullptr;
    bool hasShadows = false;
    bool isOnScreen = false;
    bool crossesNearPlane = false;
    bool crossesFarPlane = false;
    uint32_t cullingMask = 0;
    // Intensity times the colour's luminance; objects rank their lights by it.
    float brightness = 0.0f;
    int32_t renderMode = kLightRenderModeAuto;
    // Lightmapped in mode 1: lights in real time only objects that take no baked lighting.
    bool isBakedOnly = false;
    // In viewport units.
    Rectf screenRect;
};

struct ActiveLights
{
    dynamic_array<ActiveLight> lights{kMemTempJobAlloc};
    // Entry 0 is the main directional light.
    bool hasMainLight = false;
};

// The enabled lights, in the order they were enabled. Main thread only.
class LightList
{
public:
    void Add(Light& light);
    void Remove(Light& light);
    int32_t GetCount() const { return int32_t(m_Lights.size()); }
    Light* const* begin() const { return m_Lights.data(); }
    Light* const* end() const { return m_Lights.data() + m_Lights.size(); }

private:
    dynamic_array<Light*> m_Lights{kMemRenderer};
};
LightList& GetLightList();

// The lights a camera can take, split by kind. Local lights keep a bounding sphere (centre,
// radius) and whether they cast shadows.
struct CullableLights
{
    dynamic_array<const SharedLightData*> directional{kMemTempJobAlloc};
    dynamic_array<const SharedLightData*> local{kMemTempJobAlloc};
    dynamic_array<Vector4f> localSpheres{kMemTempJobAlloc};
    dynamic_array<uint8_t> localShadows = dynamic_array<uint8_t>(kMemTempJobAlloc);
};

// Skips area lights, lights baked in a mode other than 1, lights outside the camera's mask and
// lights dimmer than 0.001; "Unsupported light type" for a type that is none of spot, directional,
// point and area.
void GatherCullableLights(const SharedLightData* const* lights, int32_t count, uint32_t cameraCullingMask,
                          CullableLights& out);
// Intensity times the colour's luminance.
float LightBrightness(const SharedLightData& light);
// LightBrightness, 16 times that with shadows.
float DirectionalLightBrightness(const SharedLightData& light);
// Appends the directional lights brightest first, a render-mode-2 light never first; returns
// whether any of them casts shadows.
bool AddDirectionalLights(const SharedLightData* const* lights, int32_t count, ActiveLights& visible);

// The planes test of the local lights' spheres, in batches of at least 16 lights on the queue's
// workers (inline without a queue). visibleFlags gets 1 per sphere in view; both arrays must
// live until the fence is done.
void ScheduleLocalLightCull(JobFence& outFence, JobFence dependency, const SceneCullingParameters& parameters,
                            const Vector4f* spheres, int32_t count, uint8_t* visibleFlags, JobQueue* queue);
// Appends the local lights flagged visible, on screen over the whole viewport; returns how many.
int32_t AddVisibleLocalLights(const CullableLights& lights, const uint8_t* visibleFlags, ActiveLights& visible);
