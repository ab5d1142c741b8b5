#pragma once
// The ring of enabled lights and the lights one camera renders: gathering the usable ones,
// ranking the directional ones for the main light, and culling spot and point lights against the
// camera's planes on job workers. Main thread, except the cull jobs, which write only their own
// batches' results and counts.
#include <atomic>
#include <cstdint>
#include <thread>

#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Math/AABB.h"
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

// How much of a light's lighting is baked.
enum LightmapKind : int32_t
{
    kLightmapKindRealtime = 0,
    // Lightmapped in mode 1: the lighting is baked, its shadows stay real-time.
    kLightmapKindMixed = 1,
    kLightmapKindBaked = 2,
};

// One light that takes part in a camera's rendering. Holds a reference on its light data, which
// the owner of the record releases when the camera is done.
struct ActiveLight
{
    SharedLightData* light = nullptr;
    // Filled by the shadow code; none while the light gets no shadow casters in this view.
    ShadowedLightCullRecord* shadowedLight = nullptr;
    bool inShadowRange = false;
    bool visible = false;
    int32_t lightmapKind = kLightmapKindRealtime;
    uint32_t cullingMask = 0;
    bool crossesNearPlane = false;
    bool crossesFarPlane = false;
    AABB bounds = AABB::zero;
    // In viewport units.
    Rectf screenRect;
    bool hasCookie = false;
    int32_t renderMode = kLightRenderModeAuto;
    int32_t type = 0;
    // The light's index in the camera's local lights (spot and point lights).
    int32_t lightIndex = -1;
    Vector3f position = Vector3f::zero;
    float range = 0.0f;
    // Intensity times the colour's luminance; objects rank their lights by it.
    float luminance = 0.0f;
    // Not in view but close enough to fade.
    bool offScreen = false;
    float fade = 1.0f;
};

// One camera's active lights: the main directional light, the other directional lights, spot and
// point lights in view, then spot and point lights just outside it.
struct ActiveLights
{
    int32_t GetLocalInViewCount() const { return visibleSpotCount + visiblePointCount; }
    int32_t GetLocalOutsideCount() const { return offScreenSpotCount + offScreenPointCount; }

    dynamic_array<ActiveLight> lights{kMemTempJobAlloc};
    bool hasMainLight = false;
    int32_t directionalCount = 0;
    int32_t visibleSpotCount = 0;
    int32_t visiblePointCount = 0;
    int32_t offScreenSpotCount = 0;
    int32_t offScreenPointCount = 0;
    // Some directional light casts shadows.
    bool hasDirectionalShadows = false;
};

// Every light enabled on an active game object, in the order they joined. Made by the render
// settings' class start-up. Main thread only.
class LightManager
{
public:
    LightManager() = default;
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;
    // Unlinks the lights still held, so that they may outlive the ring.
    ~LightManager();

    // Unlinks the light if it is linked, then appends it.
    void AddLight(Light& light);
    void RemoveLight(Light& light);
    // The lights in ring order of the given type whose culling mask holds the layer.
    dynamic_array<Light*> GetLightsOfType(int32_t type, int32_t layer) const;
    bool IsEmpty() const { return !m_Lights.IsLinked(); }
    int32_t GetCount() const;

    template <class Visit>
    void ForEachLight(Visit visit) const
    {
        for (const ListNode<Light>* node = m_Lights.GetNext(); node != &m_Lights; node = node->GetNext())
            visit(*node->GetOwner());
    }

private:
    ListNode<Light> m_Lights;
};
LightManager* GetLightManagerPtr();
void InitializeLightManager();
void CleanupLightManager();

// Intensity times the colour's luminance.
float LightLuminance(const SharedLightData& light);
// The main-light rule among every directional light of the ring, or (usableOnly) among those a
// camera of every layer would gather; none without such a light or without the ring.
Light* FindBrightestDirectionalLight(bool usableOnly);

// A camera's usable lights split by kind, for one render. Local lights keep a bounding sphere
// (centre, radius) and whether they cast shadows.
struct GatheredLights
{
    dynamic_array<const SharedLightData*> directional{kMemTempJobAlloc};
    dynamic_array<const SharedLightData*> local{kMemTempJobAlloc};
    dynamic_array<Vector4f> localSpheres{kMemTempJobAlloc};
    dynamic_array<int32_t> localShadows = dynamic_array<int32_t>(kMemTempJobAlloc);
};

// A local light's projected rectangle in viewport units; hasRectangle is 0 when its volume
// projects to nothing.
struct LightRectangle
{
    float x;
    float y;
    float width;
    float height;
    uint8_t hasRectangle;
};

// What a cull batch found of a light, in the order the lights are appended: spot lights then
// point lights in view; then outside, spot lights (within two radii, then those in view whose
// volume projects to nothing, at full strength) and point lights likewise.
enum LightCullKind : uint8_t
{
    kLightCullInViewSpot,
    kLightCullInViewPoint,
    kLightCullOutsideSpot,
    kLightCullUnprojectedSpot,
    kLightCullOutsidePoint,
    kLightCullUnprojectedPoint,
    kLightCullKindCount,
    kLightCullDropped = kLightCullKindCount,
};

// What a cull batch found of one light: its kind, with its rectangle in view or its fade outside.
struct LightCullResult
{
    Rectf screenRect;
    float fade;
    uint8_t kind;
};

// Most batches one cull is split into.
constexpr int32_t kMaxLightCullBatches = 64;

// One cull batch's state, on a cache line of its own: the thread that culls the batch writes it
// while other threads cull theirs.
struct alignas(64) LightCullBatch
{
    // The batch's results and counts are written.
    std::atomic<uint8_t> culled{0};
    // Only the thread making the records writes this.
    bool recordsMade = false;
    int32_t runCounts[kLightCullKindCount] = {};
};

// What the cull writes. Each batch finds by light index what each light is, with its rectangle or
// fade, and counts its kinds; the scheduling thread, when it takes a share while it waits on the
// fence (otherwise `AddLocalActiveLights`), makes the records of the listed lights (each taking
// its light's reference) in the batch's slice, grouped by kind in append order, as batches finish,
// so that appending them copies runs from that thread's own cache. Lives, with the lights, spheres and culling parameters given to the cull, until the
// records are appended; references of records never appended are released when it is resized or
// destroyed.
struct LightCullingOutput
{
    LightCullingOutput() = default;
    LightCullingOutput(const LightCullingOutput&) = delete;
    LightCullingOutput& operator=(const LightCullingOutput&) = delete;
    ~LightCullingOutput();

    // Sized for count local lights, in one allocation: the records, then the results from the
    // next cache line on.
    void Resize(int32_t count);
    // The references of the records made and not appended.
    void ReleaseUnlistedRecords();

    ActiveLight* records = nullptr;
    // By light index; each batch's start on a cache line of its own.
    LightCullResult* results = nullptr;
    int32_t count = 0;
    dynamic_array<ActiveLight> block{kMemTempJobAlloc};
    // What the cull was given.
    const SceneCullingParameters* parameters = nullptr;
    const SharedLightData* const* lights = nullptr;
    const Vector4f* spheres = nullptr;
    int32_t batchCount = 0;
    // Each batch's lights but the last's, which ends at count.
    int32_t batchSize = 0;
    // The thread that makes the records: the one that scheduled the cull and then waits on it.
    std::thread::id recordMaker;
    bool recordMakerStarted = false;
    // The next batch nobody has taken: each thread culls the batches it takes from here.
    alignas(64) std::atomic<int32_t> nextBatch{0};
    LightCullBatch batches[kMaxLightCullBatches];
};

// The usable lights of the given ones for a camera of the given culling mask: no area lights, no
// lights baked in a mode other than 1, none outside the mask or dimmer than 0.001, no point light
// of range below 1e-8 and no spot light of range or angle below 0.001. "Unsupported light type"
// (once per gather) for a type that is none of spot, directional, point and area.
void GatherLights(const SharedLightData* const* lights, int32_t count, uint32_t cameraCullingMask,
                  GatheredLights& out);
// The lights of the ring, in ring order, as GatherLights takes them.
void CollectLightData(const LightManager& manager, dynamic_array<const SharedLightData*>& out);
// Appends the main light (the greatest luminance, 16 times that with shadows, the first of
// equals, never render mode 2) then the others in order, and sets the counts and shadows flag.
void AddDirectionalActiveLights(const SharedLightData* const* lights, int32_t count, ActiveLights& active);
// Tests the local lights' spheres against the culling planes in batches of 16 or more, taken by a
// worker for every 64 lights and by the scheduling thread while it waits on the fence (inline, as
// one batch, without a queue or for 64 lights or fewer): in view within one radius (with its screen
// rectangle), outside with a fade within two; the scheduling thread makes each listed light's
// active-light record as batches finish. The parameters, lights, spheres and output must live until
// AddLocalActiveLights.
void ScheduleLightCulling(JobFence& outFence, JobFence dependency, const SceneCullingParameters& parameters,
                          const SharedLightData* const* lights, const Vector4f* spheres, int32_t count,
                          LightCullingOutput& output, JobQueue* queue);
// Appends the records of the lights the cull listed (spot lights then point lights in view, then
// those outside), each holding its light's reference, and sets their counts; makes first those the
// scheduling thread did not. After the culling fence.
void AddLocalActiveLights(const SceneCullingParameters& parameters, const GatheredLights& lights,
                          LightCullingOutput& output, ActiveLights& active);
// The screen rectangle of a spot or point light for the camera's world-to-clip matrix, near plane
// and view axis.
LightRectangle ComputeLightRectangle(const SharedLightData& light, const SceneCullingParameters& parameters);
