// Occlusion data blocks through the occlusion module, as a scene's stored m_PVSData reaches it: a
// block that loads is queried from inside its first cell, with every portal closed and open, and
// its portal states are set; a refused block must come back as null.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Host/Visibility/VisibilityRuntime.h"
#include "Runtime/Camera/Occlusion/OcclusionCullingModule.h"
#include "Runtime/Camera/Occlusion/OcclusionRecords.h"
#include "Runtime/Camera/SceneCullingParameters.h"
#include "Testing/Fuzz/FuzzEnvironment.h"
#include "Testing/LogCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzEnvironment();
    static OcclusionCullingModule module;
    OcclusionData* occlusion = module.LoadOcclusionData(data, uint32_t(std::min<size_t>(size, UINT32_MAX)));
    if (occlusion == nullptr)
        return 0;
    const auto* block = reinterpret_cast<const visibility::DataBlock*>(occlusion);
    if (module.GetOcclusionDataSize(occlusion) != size)
        std::abort();
    const int32_t portals = visibility::GetPortalCount(block);
    std::vector<uint32_t> states(visibility::GetPortalStateSize(portals) / 4 + 1, 0u);
    auto* portalStates = reinterpret_cast<PortalStates*>(states.data());
    for (int32_t portal = 0; portal < portals; ++portal)
        module.SetPortalState(occlusion, portalStates, uint32_t(portal), portal % 2 == 0);
    {
        // One past the last is refused with its one error, kept out of the run's log.
        LogCapture refusal;
        module.SetPortalState(occlusion, portalStates, uint32_t(portals), true);
        if (refusal.CountMessage("Invalid portal index") != 1)
            std::abort();
    }

    SceneCullingParameters parameters;
    const visibility::Box& first = visibility::GetCellCount(block) > 0 ? visibility::GetCellBox(block, 0)
                                                                        : visibility::Box{{0, 0, 0}, {0, 0, 0}};
    parameters.position = Vector3f(first.min[0], first.min[1], first.min[2]);
    parameters.worldToClipMatrix.m_Data[0] = parameters.worldToClipMatrix.m_Data[5] = 0.001f;
    parameters.worldToClipMatrix.m_Data[10] = parameters.worldToClipMatrix.m_Data[15] = 1.0f;
    parameters.occlusionData = occlusion;
    parameters.portalStates = portalStates;
    const int32_t objects = module.GetStaticObjectCount(occlusion);
    std::vector<int32_t> buffer(size_t(std::max(objects, 1)));
    IndexList visible{buffer.data(), 0, objects};
    OcclusionRecord record{&visible, true, nullptr};
    Visibility* results[2] = {module.CreateVisibility(occlusion, buffer.data(), kMemTempJobAlloc),
                              module.CreateVisibility(occlusion, nullptr, kMemTempJobAlloc)};
    for (int32_t job = 0; job < 2; ++job)
        module.QueryPortalVisibility(results[job], parameters, 0, job, 2);
    module.CombineVisibility(record, occlusion, results, 2);
    if (visible.count > objects)
        std::abort();
    module.DestroyVisibility(results[0], false, kMemTempJobAlloc);
    module.DestroyVisibility(results[1], true, kMemTempJobAlloc);
    module.UnloadOcclusionData(occlusion);
    return 0;
}
