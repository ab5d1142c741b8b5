// Reflection-probe selection for 2,000 renderers among 64 cube probes: over the manager's flat
// arrays (rebuilt once per frame) beside the same selection walking the probe components, which
// reads each probe's transform and fields per renderer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Times the choice of up to two blended reflection probes per renderer, once through the manager's
// prepared arrays and once by reading the components anew. Scene places the probes and renderers
// from a fixed seed and then has the manager update its data, so both benchmarks choose from the
// same input. The walking version gathers overlapping probes as Candidates, orders the best two,
// and writes them with FillSlot, falling back on the manager's default blend data where a slot has
// no probe.
constexpr int32_t kRenderers = 2000;
constexpr int32_t kProbes = 64;

void RegisterClasses(ClassRegistry& registry)
{
    RegisterPlayerManagerClasses(registry);
    RegisterLightingClasses(registry);
}

// Probes of box size 8 to 20 on an 8 x 8 grid 10 apart; renderers of size 0.5 to 3 scattered over it.
struct Scene
{
    Scene()
    {
        // The manager has to exist before the first probe component is created and before
        // GetReflectionProbes is used below.
        InitializeReflectionProbes();
        std::mt19937 random(7);
        std::uniform_real_distribution<float> size(8.0f, 20.0f);
        std::uniform_int_distribution<int32_t> importance(0, 2);
        for (int32_t i = 0; i < kProbes; ++i)
        {
            Kolvi::GameObject& object = CreateGameObject("Probe", {"Transform", "ReflectionProbe"});
            // Column i % 8 and row i / 8: probe 13 sits at (50, 0, 10). Boxes of 8 to 20 on a
            // spacing of 10 often overlap, which gives renderers several probes to choose between.
            object.QueryTransform()->SetLocalPosition(Vector3f(float(i % 8) * 10.0f, 0.0f, float(i / 8) * 10.0f));
            ReflectionProbe& probe = *object.QueryComponent<ReflectionProbe>();
            const float s = size(random);
            probe.m_BoxSize = Vector3f(s, s, s);
            probe.m_Importance = importance(random);
            probe.m_BoxProjection = (i % 3) == 0;
        }
        std::uniform_real_distribution<float> across(-5.0f, 75.0f);
        std::uniform_real_distribution<float> extent(0.25f, 1.5f);
        for (int32_t i = 0; i < kRenderers; ++i)
        {
            // A half size, so 0.25 to 1.5 makes boxes 0.5 to 3 wide.
            const float e = extent(random);
            renderers.push_back(AABB{Vector3f(across(random), 0.0f, across(random)), Vector3f(e, e, e)});
        }
        // Has to follow the placing and sizing of the probes, as the flat-array selection works
        // from the data prepared here; a probe changed later would need another update.
        GetReflectionProbes()->UpdateProbeData();
    }
    ~Scene() { DestroyAllLiveObjects(); }

    std::vector<AABB> renderers;
};

// One probe that overlaps the current renderer, with its box and overlap volume kept so that
// sorting and slot filling do not work them out again.
struct Candidate
{
    const ReflectionProbe* probe;
    AABB box;
    float weight;
};

void FillSlot(ReflectionProbeSlot& slot, const Candidate& candidate)
{
    const ReflectionProbe& probe = *candidate.probe;
    const Texture* texture = probe.GetProbeTexture();
    slot.boxCenter = candidate.box.m_Center;
    slot.boxExtents = candidate.box.m_Extent;
    // A probe without a texture still fills its slot, with texture ID 0.
    slot.textureID = texture ? texture->GetTextureID() : 0;
    slot.decodeValues = GetProbeTextureDecodeValues(texture, probe.m_IntensityMultiplier);
    // Taken from the transform and stored apart from the box centre, which comes from the probe's
    // bounds.
    slot.probePosition = probe.GetGameObject().QueryTransform()->GetPosition();
    slot.boxProjection = probe.m_BoxProjection ? 1.0f : 0.0f;
}

// The same choice as the manager's, reading the components for every renderer.
void SelectWalkingProbes(const dynamic_array<ReflectionProbe*>& probes, const AABB& renderer,
                         const ReflectionProbeBlendData& defaults, std::vector<Candidate>& candidates,
                         ReflectionProbeBlendData& out)
{
    // The caller's vector is reused between renderers, so its memory is allocated once and then
    // kept.
    candidates.clear();
    for (const ReflectionProbe* probe : probes)
    {
        if (probe->m_Type != ReflectionProbe::kTypeCube)
            continue;
        const AABB box = probe->GetBounds();
        const float weight = CalculateIntersectionVolume(renderer, box);
        // Boxes that miss the renderer have no weight and drop out, which also keeps the blend's
        // divisor below above zero.
        if (weight > 0.0f)
            candidates.push_back({probe, box, weight});
    }
    if (candidates.empty())
    {
        // With no overlapping probe the whole result is the default, blend weight included.
        out = defaults;
        return;
    }
    // Importance decides first, then the larger overlap, then the nearer box centre. Overlaps
    // closer than about 0.003 count as equal: 2.000 and 2.002 differ by 0.000004 when squared,
    // under the limit of 0.00001, so distance settles it.
    const auto goesFirst = [&](const Candidate& a, const Candidate& b) {
        if (a.probe->m_Importance != b.probe->m_Importance)
            return a.probe->m_Importance > b.probe->m_Importance;
        const float d = a.weight - b.weight;
        if (d * d > 0.00001f)
            return a.weight > b.weight;
        const Vector3f da = renderer.m_Center - a.box.m_Center, db = renderer.m_Center - b.box.m_Center;
        return da.x * da.x + da.y * da.y + da.z * da.z < db.x * db.x + db.y * db.y + db.z * db.z;
    };
    // Two slots need no more than the two best, so the rest stay unsorted; the minimum keeps the
    // range valid for a single candidate.
    const size_t sorted = std::min<size_t>(2, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + sorted, candidates.end(), goesFirst);
    FillSlot(out.slots[0], candidates[0]);
    if (candidates.size() > 1)
        FillSlot(out.slots[1], candidates[1]);
    else
        out.slots[1] = defaults.slots[1];
    // The first probe's share of the two overlaps: volumes of 3 and 1 give 0.75. It can fall below
    // one half, since a more important probe goes first even with the smaller overlap. A lone
    // probe gets 1, so the default in slot 1 adds nothing.
    out.blendWeight = candidates.size() > 1 ? candidates[0].weight / (candidates[0].weight + candidates[1].weight)
                                            : 1.0f;
}

void BM_SelectProbesOverFlatArrays(benchmark::State& state)
{
    // Declared before the scene, because the classes must be registered before objects are created
    // and must outlast them.
    ObjectModelEnvironment environment(&RegisterClasses);
    Scene scene;
    const ReflectionProbes& manager = *GetReflectionProbes();
    ReflectionProbeBlendData out;
    for (auto _ : state)
    {
        for (const AABB& renderer : scene.renderers)
        {
            manager.SelectProbesForRenderer(renderer, 0, kReflectionProbesBlend, out);
            // Keeps the selection from being optimised away, as nothing else reads the result.
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}

void BM_SelectProbesWalkingComponents(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterClasses);
    Scene scene;
    const ReflectionProbes& manager = *GetReflectionProbes();
    // Lives outside the loop so that the walk is not charged with an allocation for each renderer.
    std::vector<Candidate> candidates;
    ReflectionProbeBlendData out;
    for (auto _ : state)
    {
        for (const AABB& renderer : scene.renderers)
        {
            SelectWalkingProbes(manager.GetProbes(), renderer, manager.GetDefaultBlendData(), candidates, out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
} // namespace

BENCHMARK(BM_SelectProbesOverFlatArrays)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectProbesWalkingComponents)->Unit(benchmark::kMicrosecond);
