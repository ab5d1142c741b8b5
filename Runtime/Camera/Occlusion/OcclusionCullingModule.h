#pragma once
// The occlusion module over the visibility runtime (Host/Visibility): the engine's handles are
// the runtime's records, allocated under the callers' labels. Holds no state; installed at engine
// start-up through the module callbacks and removed at shutdown.
//
// It implements IOcclusionCulling. The data is the runtime's checked copy of the bytes, so the
// stored block is written back from its start. A block the runtime refuses logs "Loading deprecated
// Occlusion Culling is not supported. Please rebake the occlusion culling data." and leaves frustum
// culling; a portal index at or past the count logs "Invalid portal index". The player's module
// callbacks install it (EngineClasses.cpp).
#include "Runtime/Camera/Occlusion/IOcclusionCulling.h"

class OcclusionCullingModule final : public IOcclusionCulling
{
public:
    OcclusionData* LoadOcclusionData(const uint8_t* bytes, uint32_t byteCount) override;
    void UnloadOcclusionData(OcclusionData* data) override;
    uint32_t GetOcclusionDataSize(const OcclusionData* data) override;
    int32_t GetStaticObjectCount(const OcclusionData* data) override;
    int32_t GetStaticObjectUserID(const OcclusionData* data, int32_t objectIndex) override;
    ShadowCasterCullData* CreateShadowCasterCullData() override;
    void DestroyShadowCasterCullData(ShadowCasterCullData* data) override;
    OcclusionBuffer* GetOcclusionBuffer(Visibility* visibility) override;
    Visibility* CreateVisibility(const OcclusionData* data, int32_t* buffer, MemoryLabel label) override;
    void DestroyVisibility(Visibility* visibility, bool freeObjectBuffer, MemoryLabel label) override;
    void SetPortalState(const OcclusionData* data, PortalStates* states, uint32_t portalIndex, bool open) override;
    PortalStates* CreatePortalStates() override;
    void CullLocalLights(LocalLightCullContext& context, int32_t begin, int32_t end) override;
    int32_t CullShadowCasters(ShadowCasterCullJobData& jobData, int32_t begin, int32_t end,
                              int32_t batchIndex) override;
    void CombineVisibility(OcclusionRecord& record, const OcclusionData* data, Visibility* const* results,
                           int32_t count) override;
    bool QueryPortalVisibility(Visibility* visibility, const SceneCullingParameters& parameters, int32_t queryFlags,
                               int32_t jobIndex, int32_t jobCount) override;
    int32_t QueryShadowCasterCells(ShadowCasterCullData* data, const Visibility* cameraVisibility,
                                   const ShadowCasterCullInfo& info, const float lightDirection[3],
                                   const float* receiverBoxCorners, int32_t boxCount) override;
    void CullBoxes(const float* boxes, const OcclusionBuffer* buffer, IndexList& indices) override;
    void FlagVisibleSpheres(const float* spheres, const OcclusionBuffer* buffer, int32_t begin, int32_t end,
                            uint8_t* flags, uint8_t mask, bool clearHidden) override;
};

// The module's start-up and shutdown, which the player's module callbacks run.
void InitializeOcclusionCullingModule();
void CleanupOcclusionCullingModule();
