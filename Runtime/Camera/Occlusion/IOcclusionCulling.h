#pragma once
// The occlusion module: precomputed visibility data of a scene and the queries culling makes of
// it. The data's inner layout, the query algorithms and the occlusion buffer stay behind these
// operations; a build without the module loads no occlusion data and culls by frustum only.
// Installed with SetIOcclusionCulling and reached with GetIOcclusionCulling (Runtime/Player/Modules/ModuleInterfaces.h).
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"

// Opaque records of the module.
struct OcclusionData;
struct PortalStates;
struct Visibility;
struct OcclusionBuffer;
struct ShadowCasterCullData;
struct OcclusionRecord;
// Records of the culling code the queries read and write.
struct LocalLightCullContext;
struct ShadowCasterCullJobData;
struct ShadowCasterCullInfo;
struct SceneCullingParameters;
struct IndexList;

class IOcclusionCulling
{
public:
    virtual OcclusionData* LoadOcclusionData(const uint8_t* bytes, uint32_t byteCount) = 0;
    virtual void UnloadOcclusionData(OcclusionData* data) = 0;
    virtual uint32_t GetOcclusionDataSize(const OcclusionData* data) = 0;
    virtual int32_t GetStaticObjectCount(const OcclusionData* data) = 0;
    // -1 when the data carries no user identifiers for its objects.
    virtual int32_t GetStaticObjectUserID(const OcclusionData* data, int32_t objectIndex) = 0;
    virtual ShadowCasterCullData* CreateShadowCasterCullData() = 0;
    virtual void DestroyShadowCasterCullData(ShadowCasterCullData* data) = 0;
    virtual OcclusionBuffer* GetOcclusionBuffer(Visibility* visibility) = 0;
    virtual Visibility* CreateVisibility(const OcclusionData* data, int32_t* buffer, MemoryLabel label) = 0;
    virtual void DestroyVisibility(Visibility* visibility, bool freeObjectBuffer, MemoryLabel label) = 0;
    virtual void SetPortalState(const OcclusionData* data, PortalStates* states, uint32_t portalIndex, bool open) = 0;
    // States for the data of the scene settings, allocated under the culling label (their holder
    // frees them); null when the data has no portals.
    virtual PortalStates* CreatePortalStates() = 0;
    virtual void CullLocalLights(LocalLightCullContext& context, int32_t begin, int32_t end) = 0;
    virtual int32_t CullShadowCasters(ShadowCasterCullJobData& jobData, int32_t begin, int32_t end,
                                      int32_t batchIndex) = 0;
    virtual void CombineVisibility(OcclusionRecord& record, const OcclusionData* data, Visibility* const* results,
                                   int32_t count) = 0;
    // True when the runtime failed the query.
    virtual bool QueryPortalVisibility(Visibility* visibility, const SceneCullingParameters& parameters,
                                       int32_t queryFlags, int32_t jobIndex, int32_t jobCount) = 0;
    virtual int32_t QueryShadowCasterCells(ShadowCasterCullData* data, const Visibility* cameraVisibility,
                                           const ShadowCasterCullInfo& info, const float lightDirection[3],
                                           const float* receiverBoxCorners, int32_t boxCount) = 0;
    // Keeps, in order, the indices whose box passes the buffer test.
    virtual void CullBoxes(const float* boxes, const OcclusionBuffer* buffer, IndexList& indices) = 0;
    virtual void FlagVisibleSpheres(const float* spheres, const OcclusionBuffer* buffer, int32_t begin, int32_t end,
                                    uint8_t* flags, uint8_t mask, bool clearHidden) = 0;

protected:
    // Installed and freed by the module's own start-up and clean-up, never through this interface.
    ~IOcclusionCulling() = default;
};
