/*
 * Answers culling's occlusion queries by passing them to the visibility runtime, converting boxes,
 * planes and handles on the way and owning the memory of results. Loaded data yields the handle
 * that later calls take; CreateVisibility makes a result, QueryPortalVisibility fills it, and
 * CombineVisibility folds the results of several jobs into the first. The light, box and sphere
 * tests read a result's occlusion buffer, so a query must have filled it before them. Memory has
 * to be freed under the label it was allocated with. One module object, kept in a global, is
 * installed and removed by the two functions at the end.
 */
#include "Runtime/Camera/Occlusion/OcclusionCullingModule.h"

#include <algorithm>
#include <new>

#include "Host/Visibility/VisibilityRuntime.h"
#include "Runtime/Camera/Occlusion/OcclusionPortal.h"
#include "Runtime/Camera/Occlusion/OcclusionRecords.h"
#include "Runtime/Camera/Occlusion/SceneSettings.h"
#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

// The engine's opaque handles are the runtime's records.
struct OcclusionData
{
};
// Stands for an array of 32-bit words; the struct is never built, and WordsOf casts between the
// two.
struct PortalStates
{
};
// Points at the buffer member inside a Visibility, so it is valid only as long as that result
// lives.
struct OcclusionBuffer
{
};
struct ShadowCasterCullData
{
};

// One query's result: the runtime's three lists, each over a buffer of its own.
struct Visibility
{
    // The index storage may belong to the caller; see the free flag of DestroyVisibility.
    visibility::IndexList objects;
    visibility::IndexList cells;
    visibility::OcclusionBuffer buffer;
    // The array given to the occlusion buffer at creation, remembered here so that it can be
    // freed.
    int32_t* bufferCells;
};

namespace
{
OcclusionCullingModule* g_OcclusionCullingModule = nullptr;

// A live object only: nothing is loaded for a reference the portal table holds.
Object* FindLiveObject(int32_t instanceID)
{
    // Without a map the answer is null, the same as for an unknown ID, and callers need one check
    // for both.
    const InstanceIDMap* map = GetInstanceIDMap();
    return map != nullptr ? map->Find(instanceID) : nullptr;
}

// This and the casts below only change the pointer's type; a null handle stays null, so callers
// check before use.
const visibility::DataBlock* BlockOf(const OcclusionData* data)
{
    return reinterpret_cast<const visibility::DataBlock*>(data);
}

uint32_t* WordsOf(PortalStates* states)
{
    return reinterpret_cast<uint32_t*>(states);
}

const uint32_t* WordsOf(const PortalStates* states)
{
    return reinterpret_cast<const uint32_t*>(states);
}

const visibility::OcclusionBuffer* RuntimeBufferOf(const OcclusionBuffer* buffer)
{
    return reinterpret_cast<const visibility::OcclusionBuffer*>(buffer);
}

visibility::ShadowCasterData* CasterDataOf(ShadowCasterCullData* data)
{
    return reinterpret_cast<visibility::ShadowCasterData*>(data);
}

visibility::Box BoxAround(const float* centre, const float halfSizes[3])
{
    // A centre of 5 with a half size of 0.5 gives 4.5 to 5.5 on that axis.
    visibility::Box box;
    for (int axis = 0; axis < 3; ++axis)
    {
        box.min[axis] = centre[axis] - halfSizes[axis];
        box.max[axis] = centre[axis] + halfSizes[axis];
    }
    return box;
}

visibility::Box BoxOf(const float* centreAndExtents)
{
    // Six floats in a row: the centre, then the half sizes.
    return BoxAround(centreAndExtents, centreAndExtents + 3);
}

visibility::Box SphereBox(const float* sphere)
{
    // Four floats: the centre, then the radius. The cube encloses the sphere, so a sphere can
    // count as visible when only a corner of its cube is.
    const float radius[3] = {sphere[3], sphere[3], sphere[3]};
    return BoxAround(sphere, radius);
}

// Query scratch from the temporary job allocator, freed before the operation returns.
struct ScopedQuery
{
    ScopedQuery(const OcclusionData* data, const PortalStates* states, const void* observer)
    {
        // Raw aligned memory, so the object is constructed in place and then initialised; the
        // runtime may use it only after both steps.
        void* memory = KV_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(visibility::Query), 16);
        query = ::new (memory) visibility::Query;
        visibility::InitQuery(*query, BlockOf(data), WordsOf(states), observer);
    }
    // Only the memory is released and no destructor runs, so the query type must not need one.
    ~ScopedQuery() { KV_FREE(kMemTempJobAlloc, query); }
    // A copy would free the same memory twice.
    ScopedQuery(const ScopedQuery&) = delete;
    ScopedQuery& operator=(const ScopedQuery&) = delete;
    visibility::Query* query;
};

// Appends the indices of list not yet marked in the bit set (capacity bits) and marks them.
void AppendUnmarked(uint32_t* marks, int32_t capacity, const int32_t* source, int32_t sourceCount, int32_t* target,
                    int32_t& targetCount, int32_t targetCapacity)
{
    for (int32_t k = 0; k < sourceCount; ++k)
    {
        const int32_t index = source[k];
        // The range check comes first because the index selects a word of the bit set: index 37 is
        // bit 5 of word 1, and a negative one would read outside it.
        if (index < 0 || index >= capacity || ((marks[index >> 5] >> (index & 31)) & 1u) != 0)
            continue;
        marks[index >> 5] |= 1u << (index & 31);
        // Once the target is full, further indices are marked but dropped, so the list never
        // outgrows its buffer.
        if (targetCount < targetCapacity)
            target[targetCount++] = index;
    }
}

// The union of the first list and the others, in order and without duplicates, into the first.
void MergeIndexLists(int32_t* first, int32_t& firstCount, int32_t firstCapacity, int32_t capacity,
                     Visibility* const* others, int32_t otherCount, bool objects)
{
    // With no possible index there is nothing to merge, and the first list stays as it is.
    if (capacity <= 0)
        return;
    // Rounded up to whole words: 400 indices need 13 words, 32 need one.
    const size_t words = (size_t(capacity) + 31) / 32;
    auto* marks = static_cast<uint32_t*>(KV_MALLOC_ALIGNED(kMemTempJobAlloc, words * 4, 16));
    std::fill(marks, marks + words, 0u);
    int32_t count = 0;
    // The first list is compacted onto itself. This works because the write position never passes
    // the read position. It also marks the first list's indices, so the others add only new ones
    // behind them.
    AppendUnmarked(marks, capacity, first, firstCount, first, count, firstCapacity);
    for (int32_t k = 0; k < otherCount; ++k)
    {
        if (others[k] == nullptr)
            continue;
        const visibility::IndexList& list = objects ? others[k]->objects : others[k]->cells;
        AppendUnmarked(marks, capacity, list.buffer, list.size, first, count, firstCapacity);
    }
    firstCount = count;
    KV_FREE(kMemTempJobAlloc, marks);
}
} // namespace

OcclusionData* OcclusionCullingModule::LoadOcclusionData(const uint8_t* bytes, uint32_t byteCount)
{
    // Missing bytes are an ordinary case and give null with no warning, unlike the rejected block
    // below.
    if (bytes == nullptr || byteCount == 0)
        return nullptr;
    visibility::DataBlock* block = visibility::LoadDataBlock(bytes, byteCount);
    if (!visibility::IsDataBlockValid(block))
    {
        KV_LOG_WARNING("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling "
                       "data.");
        // A rejected block is freed here, so the caller gets null and has nothing to unload.
        visibility::FreeDataBlock(block);
        return nullptr;
    }
    // The handle is the block's own address; UnloadOcclusionData casts it back to free it.
    return reinterpret_cast<OcclusionData*>(block);
}

void OcclusionCullingModule::UnloadOcclusionData(OcclusionData* data)
{
    visibility::FreeDataBlock(reinterpret_cast<visibility::DataBlock*>(data));
}

uint32_t OcclusionCullingModule::GetOcclusionDataSize(const OcclusionData* data)
{
    return visibility::GetDataSize(BlockOf(data));
}

int32_t OcclusionCullingModule::GetStaticObjectCount(const OcclusionData* data)
{
    return visibility::GetObjectCount(BlockOf(data));
}

int32_t OcclusionCullingModule::GetStaticObjectUserID(const OcclusionData* data, int32_t objectIndex)
{
    return visibility::GetObjectUserID(BlockOf(data), objectIndex);
}

ShadowCasterCullData* OcclusionCullingModule::CreateShadowCasterCullData()
{
    // DestroyShadowCasterCullData frees under this same label, so the two must change together.
    void* memory = KV_MALLOC_ALIGNED(kMemTempAlloc, sizeof(visibility::ShadowCasterData), 16);
    visibility::ShadowCasterData* casters = ::new (memory) visibility::ShadowCasterData;
    visibility::InitShadowCasterData(*casters);
    return reinterpret_cast<ShadowCasterCullData*>(casters);
}

void OcclusionCullingModule::DestroyShadowCasterCullData(ShadowCasterCullData* data)
{
    if (data != nullptr)
        KV_FREE(kMemTempAlloc, data);
}

OcclusionBuffer* OcclusionCullingModule::GetOcclusionBuffer(Visibility* visibility)
{
    // Borrowed from the result and not to be freed by the caller.
    return visibility != nullptr ? reinterpret_cast<OcclusionBuffer*>(&visibility->buffer) : nullptr;
}

Visibility* OcclusionCullingModule::CreateVisibility(const OcclusionData* data, int32_t* buffer, MemoryLabel label)
{
    // A null result is a valid outcome: QueryPortalVisibility reports it as failed, and
    // DestroyVisibility ignores it.
    if (data == nullptr)
        return nullptr;
    const int32_t cells = visibility::GetCellCount(BlockOf(data));
    const int32_t objects = GetStaticObjectCount(data);
    // A buffer passed in must hold one index per static object, because that count becomes the
    // list's capacity below. If it is allocated here, the owner has to pass true for
    // freeObjectBuffer later.
    if (buffer == nullptr)
        buffer = static_cast<int32_t*>(KV_MALLOC_ALIGNED(label, size_t(std::max(objects, 1)) * 4, 16));
    // At least one entry is requested, so data without cells still gets a real allocation.
    auto* cellBuffer = static_cast<int32_t*>(KV_MALLOC_ALIGNED(label, size_t(std::max(cells, 1)) * 4, 16));
    auto* bufferCells = static_cast<int32_t*>(KV_MALLOC_ALIGNED(label, size_t(std::max(cells, 1)) * 4, 16));
    auto* cellBits = static_cast<uint32_t*>(
        KV_MALLOC_ALIGNED(label, std::max<size_t>(visibility::GetCellBitWordCount(cells), 1) * 4, 16));
    void* memory = KV_MALLOC_ALIGNED(label, sizeof(Visibility), 16);
    Visibility* result = ::new (memory) Visibility;
    // The fields are storage, capacity and size; the lists start empty.
    result->objects = visibility::IndexList{buffer, objects, 0};
    result->cells = visibility::IndexList{cellBuffer, cells, 0};
    visibility::InitOcclusionBuffer(result->buffer, bufferCells, cells, cellBits);
    result->bufferCells = bufferCells;
    return result;
}

void OcclusionCullingModule::DestroyVisibility(Visibility* visibility, bool freeObjectBuffer, MemoryLabel label)
{
    if (visibility == nullptr)
        return;
    // False leaves the object indices alive for a caller who supplied the storage.
    if (freeObjectBuffer)
        KV_FREE(label, visibility->objects.buffer);
    KV_FREE(label, visibility->cells.buffer);
    KV_FREE(label, visibility->bufferCells);
    KV_FREE(label, visibility->buffer.cellBits);
    // Last, because the pointers freed above are read from this record.
    KV_FREE(label, visibility);
}

void OcclusionCullingModule::SetPortalState(const OcclusionData* data, PortalStates* states, uint32_t portalIndex,
                                            bool open)
{
    if (data == nullptr || states == nullptr)
        return;
    // The count itself is already out of range: with 9 portals, 8 is the last valid index.
    if (portalIndex >= uint32_t(visibility::GetPortalCount(BlockOf(data))))
    {
        KV_LOG_ERROR("Invalid portal index");
        return;
    }
    visibility::SetPortalOpen(WordsOf(states), portalIndex, open);
}

PortalStates* OcclusionCullingModule::CreatePortalStates()
{
    const SceneSettings* settings = GetSceneSettings();
    // Works on the data of the current scene settings, so without settings or data there are no
    // states to make.
    if (settings == nullptr || settings->GetOcclusionData() == nullptr)
        return nullptr;
    const visibility::DataBlock* block = BlockOf(settings->GetOcclusionData());
    const int32_t portals = visibility::GetPortalCount(block);
    const dynamic_array<int32_t>& portalTable = settings->GetPVSPortals();
    if (portals <= 0 || portalTable.empty())
        return nullptr;
    const size_t size = visibility::GetPortalStateSize(portals);
    auto* words = static_cast<uint32_t*>(KV_MALLOC_ALIGNED(kMemCulling, size, 16));
    // Portals start open, and those for which no live component is found below stay that way.
    std::fill(words, words + size / 4, ~0u);
    // User IDs number the objects first and the portals after them: with 400 objects, ID 402 is
    // entry 2 of the portal table.
    const uint32_t objectTableSize = uint32_t(settings->GetPVSObjects().size());
    for (int32_t portal = 0; portal < portals; ++portal)
    {
        // User IDs below the object table's size wrap to large numbers and are skipped too.
        const uint32_t k = uint32_t(visibility::GetPortalUserID(block, portal)) - objectTableSize;
        if (k >= portalTable.size())
            continue;
        // The cast turns a missing object and one of another type into the same null.
        OcclusionPortal* component = dynamic_cast<OcclusionPortal*>(FindLiveObject(portalTable[k]));
        if (component == nullptr)
            continue;
        // Tells the component its index within the data, the numbering SetPortalState also
        // expects.
        component->SetPortalIndex(portal);
        visibility::SetPortalOpen(words, uint32_t(portal), component->IsOpen());
    }
    return reinterpret_cast<PortalStates*>(words);
}

void OcclusionCullingModule::CullLocalLights(LocalLightCullContext& context, int32_t begin, int32_t end)
{
    const SceneCullingParameters& parameters = *context.parameters;
    const OcclusionRecord* record = parameters.occlusionRecord;
    // Set before the early return, so that lights are all kept when there is no usable occlusion
    // result.
    context.keptCount = end - begin;
    if (record == nullptr || !record->enabled || record->visibility == nullptr || begin >= end)
        return;
    const visibility::OcclusionBuffer& buffer = record->visibility->buffer;
    auto* unflagged = static_cast<int32_t*>(KV_MALLOC_ALIGNED(kMemTempAlloc, size_t(end - begin) * 4, 16));
    int32_t unflaggedCount = 0;
    int32_t kept = 0;
    // The range is filtered in place: kept lights move to its front, and the write position never
    // passes the one being read.
    int32_t* list = context.visibleLights + begin;
    for (int32_t k = 0; k < end - begin; ++k)
    {
        const int32_t light = list[k];
        // The index is checked before it selects a sphere. Lights hidden in the occlusion buffer
        // are dropped here, flagged or not.
        if (light < 0 || light >= context.lightCount ||
            !visibility::IsBoxVisible(buffer, SphereBox(context.spheres + 4 * light)))
            continue;
        // Flagged lights gather at the front for the portal query; the rest are set aside and skip
        // it. Without a flag array, every light that passes is set aside.
        if (context.flags != nullptr && context.flags[light] != 0)
            list[kept++] = light;
        else
            unflagged[unflaggedCount++] = light;
    }
    ScopedQuery query(parameters.occlusionData, parameters.portalStates, parameters.occlusionObserver);
    // Sees only the flagged lights at the front of the range and tests them from the cells of the
    // camera's result.
    visibility::QueryLocalLights(*query.query, list, kept, context.spheres, context.lightCount,
                                 record->visibility->cells);
    // The set-aside lights go behind the flagged ones, so the order can change: 4, 7, 9 with only
    // 7 flagged becomes 7, 4, 9 if the query keeps it. Together they never exceed the range.
    std::copy(unflagged, unflagged + unflaggedCount, list + kept);
    context.keptCount = kept + unflaggedCount;
    KV_FREE(kMemTempAlloc, unflagged);
}

int32_t OcclusionCullingModule::CullShadowCasters(ShadowCasterCullJobData& jobData, int32_t begin, int32_t end,
                                                  int32_t batchIndex)
{
    const ShadowCasterCullInfo& info = *jobData.info;
    const visibility::ShadowCasterData& casters = *CasterDataOf(jobData.casterData);
    // Output starts at the batch's own offset, so batches with separate ranges never write to the
    // same entries.
    visibility::IndexList output{jobData.outputIndices + begin, std::max(end - begin, 0), 0};
    // List 0 is answered from the runtime's own static objects, shared out by batch number instead
    // of by the range.
    if (jobData.listIndex == 0)
    {
        visibility::QueryStaticShadowCasters(casters, output, batchIndex, jobData.batchCount);
        return output.size;
    }
    // Indices outside the table fall to its nearest end, so the lookups below stay inside it.
    const int32_t list = std::clamp(jobData.listIndex, 0, kRendererListCount - 1);
    const AABB* bounds = info.listBounds[list];
    // A range reaching past the list is cut at the list's length; with no bounds the loop does
    // nothing and the result is 0.
    const int32_t count = std::min(end, info.listCounts[list]);
    for (int32_t j = std::max(begin, 0); j < count && bounds != nullptr; ++j)
        if (visibility::IsShadowCasterBoxVisible(casters, BoxOf(&bounds[j].m_Center.x)))
            output.buffer[output.size++] = j;
    // Survivors are packed from the batch's offset on, and this is how many there are.
    return output.size;
}

void OcclusionCullingModule::CombineVisibility(OcclusionRecord& record, const OcclusionData* data,
                                               Visibility* const* results, int32_t count)
{
    // The first result is the target of the merge, so nothing can be combined without it.
    if (count <= 0 || results[0] == nullptr || record.visibleObjects == nullptr)
        return;
    Visibility& first = *results[0];
    // A single job ends here: its list is complete and only the count has to be passed on.
    record.visibleObjects->count = first.objects.size;
    if (count < 2)
        return;
    // The capacity serves twice, as room in the buffer and as limit for valid indices, since
    // CreateVisibility sets it to the object count.
    MergeIndexLists(first.objects.buffer, first.objects.size, first.objects.capacity, first.objects.capacity,
                    results + 1, count - 1, true);
    // Merging may have lengthened the list, so the count is passed on again.
    record.visibleObjects->count = first.objects.size;
    const int32_t cells = visibility::GetCellCount(BlockOf(data));
    MergeIndexLists(first.cells.buffer, first.cells.size, first.cells.capacity, cells, results + 1, count - 1, false);
    // Starts at 1 because the first buffer receives the others.
    for (int32_t k = 1; k < count; ++k)
        if (results[k] != nullptr)
            visibility::MergeOcclusionBuffers(first.buffer, results[k]->buffer);
}

bool OcclusionCullingModule::QueryPortalVisibility(Visibility* visibility, const SceneCullingParameters& parameters,
                                                   int32_t queryFlags, int32_t jobIndex, int32_t jobCount)
{
    // True means failure, so missing input counts as a failed query.
    if (visibility == nullptr || parameters.occlusionData == nullptr)
        return true;
    visibility::QueryCamera camera;
    // The first six planes are left out and only those after them are converted: with 8 planes,
    // numbers 6 and 7 become rows 0 and 1. With six or fewer there are none.
    const int extraPlanes = std::max(parameters.cullingPlaneCount - 6, 0);
    float planes[SceneCullingParameters::kMaxCullingPlanes][4];
    for (int p = 0; p < extraPlanes; ++p)
    {
        const Plane& plane = parameters.cullingPlanes[6 + p];
        planes[p][0] = plane.normal.x;
        planes[p][1] = plane.normal.y;
        planes[p][2] = plane.normal.z;
        planes[p][3] = plane.distance;
    }
    const float position[3] = {parameters.position.x, parameters.position.y, parameters.position.z};
    visibility::SetupQueryCamera(camera, parameters.worldToClipMatrix.m_Data, position, &planes[0][0], extraPlanes);
    ScopedQuery query(parameters.occlusionData, parameters.portalStates, parameters.occlusionObserver);
    // Pointers into the caller's result, so the query fills it directly and nothing is copied
    // back.
    const visibility::VisibilityResult result{&visibility->objects, &visibility->cells, &visibility->buffer};
    // Bit 1 is added to whatever flags the caller passes.
    const int32_t status = visibility::QueryPortalVisibility(*query.query, uint32_t(queryFlags) | 2u, result, camera,
                                                             jobIndex, jobCount, parameters.occlusionThreshold, -1.0f);
    // Only this status counts as failure; any other leaves the result in use.
    return status == visibility::kQueryOutsideCells;
}

int32_t OcclusionCullingModule::QueryShadowCasterCells(ShadowCasterCullData* data, const Visibility* cameraVisibility,
                                                       const ShadowCasterCullInfo& info, const float lightDirection[3],
                                                       const float* receiverBoxCorners, int32_t boxCount)
{
    // Missing input returns the same status as a query from outside the cells, so callers handle
    // one case.
    if (data == nullptr || cameraVisibility == nullptr)
        return visibility::kQueryOutsideCells;
    ScopedQuery query(info.occlusionData, info.portalStates, info.occlusionObserver);
    // The corners are read in place as runtime boxes, so they must have that layout; boxCount
    // counts boxes, not floats.
    return visibility::QueryShadowCasterCells(*CasterDataOf(data), *query.query, cameraVisibility->cells,
                                              lightDirection,
                                              reinterpret_cast<const visibility::Box*>(receiverBoxCorners), boxCount);
}

void OcclusionCullingModule::CullBoxes(const float* boxes, const OcclusionBuffer* buffer, IndexList& indices)
{
    // Without a buffer there is nothing to test against, and the indices all stay.
    if (buffer == nullptr)
        return;
    const visibility::OcclusionBuffer& occlusion = *RuntimeBufferOf(buffer);
    int32_t kept = 0;
    // Index 3 selects the box starting at float 18. Survivors move forward within the same array,
    // which keeps their order and never overwrites an unread index.
    for (int32_t k = 0; k < indices.count; ++k)
        if (visibility::IsBoxVisible(occlusion, BoxOf(boxes + 6 * size_t(indices.indices[k]))))
            indices.indices[kept++] = indices.indices[k];
    indices.count = kept;
}

void OcclusionCullingModule::FlagVisibleSpheres(const float* spheres, const OcclusionBuffer* buffer, int32_t begin,
                                                int32_t end, uint8_t* flags, uint8_t mask, bool clearHidden)
{
    // Leaves the flags untouched, even with clearHidden set.
    if (buffer == nullptr)
        return;
    const visibility::OcclusionBuffer& occlusion = *RuntimeBufferOf(buffer);
    for (int32_t i = begin; i < end; ++i)
    {
        // Only the bits of the mask change: flags 5 with mask 4 become 1 for a hidden sphere when
        // clearHidden is set, and stay 5 otherwise.
        if (visibility::IsBoxVisible(occlusion, SphereBox(spheres + 4 * size_t(i))))
            flags[i] |= mask;
        else if (clearHidden)
            flags[i] &= uint8_t(~mask);
    }
}

void InitializeOcclusionCullingModule()
{
    // Calling this again reuses the existing module and merely installs it once more.
    if (g_OcclusionCullingModule == nullptr)
        g_OcclusionCullingModule = KV_NEW(OcclusionCullingModule, kMemCulling);
    SetIOcclusionCulling(g_OcclusionCullingModule);
}

void CleanupOcclusionCullingModule()
{
    // Uninstalled before it is deleted, so the interface never hands out a dead module.
    SetIOcclusionCulling(nullptr);
    KV_DELETE(g_OcclusionCullingModule, kMemCulling);
    // Lets a later initialisation create a new module instead of installing the deleted one.
    g_OcclusionCullingModule = nullptr;
}

