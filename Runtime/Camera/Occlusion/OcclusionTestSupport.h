#pragma once
// A stand-in occlusion module for the scene and culling tests.
#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "Runtime/Camera/Culling/IndexList.h"
#include "Runtime/Camera/Occlusion/IOcclusionCulling.h"
#include "Runtime/Core/Memory/MemoryManager.h"

// The occlusion module as the scene and culling see it: static objects with user identifiers,
// portals, and a buffer test that hides the listed node indices. With makesVisibility it also
// hands out visibility tokens (each its own buffer) and answers query parts, recording each part
// (from any worker) and failing the part given in failingPart.
class OcclusionDouble final : public IOcclusionCulling
{
public:
    OcclusionData* LoadOcclusionData(const uint8_t*, uint32_t) override { return nullptr; }
    void UnloadOcclusionData(OcclusionData*) override {}
    uint32_t GetOcclusionDataSize(const OcclusionData*) override { return 0; }
    int32_t GetStaticObjectCount(const OcclusionData*) override { return int32_t(userIDs.size()); }
    int32_t GetStaticObjectUserID(const OcclusionData*, int32_t object) override { return userIDs[size_t(object)]; }
    ShadowCasterCullData* CreateShadowCasterCullData() override { return nullptr; }
    void DestroyShadowCasterCullData(ShadowCasterCullData*) override {}
    OcclusionBuffer* GetOcclusionBuffer(Visibility* visibility) override
    {
        return makesVisibility ? reinterpret_cast<OcclusionBuffer*>(visibility) : nullptr;
    }
    Visibility* CreateVisibility(const OcclusionData*, int32_t*, MemoryLabel) override
    {
        if (!makesVisibility || createdVisibilities >= kMaxVisibilities)
            return nullptr;
        return reinterpret_cast<Visibility*>(&m_VisibilityTokens[createdVisibilities++]);
    }
    void DestroyVisibility(Visibility*, bool, MemoryLabel) override { ++destroyedVisibilities; }
    void SetPortalState(const OcclusionData* data, PortalStates* states, uint32_t index, bool open) override
    {
        portalCalls.push_back({data != nullptr && states != nullptr, index, open});
    }
    PortalStates* CreatePortalStates() override
    {
        return static_cast<PortalStates*>(AllocateMemory(16, 16, kMemCulling, kAllocateOptionNone, __FILE__, __LINE__));
    }
    void CullLocalLights(LocalLightCullContext&, int32_t, int32_t) override {}
    int32_t CullShadowCasters(ShadowCasterCullJobData&, int32_t, int32_t, int32_t) override { return 0; }
    void CombineVisibility(OcclusionRecord&, const OcclusionData*, Visibility* const*, int32_t count) override
    {
        mergedCounts.push_back(count);
    }
    bool QueryPortalVisibility(Visibility*, const SceneCullingParameters&, int32_t, int32_t part, int32_t count) override
    {
        std::lock_guard<std::mutex> lock(m_QueryMutex);
        queriedParts.emplace_back(part, count);
        return part == failingPart;
    }
    int32_t QueryShadowCasterCells(ShadowCasterCullData*, const Visibility*, const ShadowCasterCullInfo&,
                                   const float[3], const float*, int32_t) override
    {
        return 0;
    }
    void CullBoxes(const float*, const OcclusionBuffer*, IndexList& list) override
    {
        int32_t kept = 0;
        for (int32_t i = 0; i < list.count; ++i)
            if (std::find(hiddenIndices.begin(), hiddenIndices.end(), list.indices[i]) == hiddenIndices.end())
                list.indices[kept++] = list.indices[i];
        list.count = kept;
        ++cullBoxesCalls;
    }
    void FlagVisibleSpheres(const float*, const OcclusionBuffer*, int32_t, int32_t, uint8_t*, uint8_t, bool) override {}

    struct PortalCall
    {
        bool hadData;
        uint32_t index;
        bool open;
    };
    std::vector<int32_t> userIDs;
    std::vector<PortalCall> portalCalls;
    std::vector<int32_t> hiddenIndices;
    int cullBoxesCalls = 0;
    bool makesVisibility = false;
    int32_t failingPart = -1;
    static constexpr int32_t kMaxVisibilities = 16;
    int32_t createdVisibilities = 0;
    int32_t destroyedVisibilities = 0;
    // (part, part count) of each query, in the order the workers ran them.
    std::vector<std::pair<int32_t, int32_t>> queriedParts;
    std::vector<int32_t> mergedCounts;

private:
    std::mutex m_QueryMutex;
    int32_t m_VisibilityTokens[kMaxVisibilities] = {};
};
