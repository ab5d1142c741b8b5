#pragma once
// The occlusion-culling runtime: precomputed cells (boxes of space) joined by portals, with the
// static objects that lie in each cell. A query floods from the cell holding the camera through
// the open portals the frustum sees; what it reaches is visible, and its cells make the occlusion
// buffer that later box tests ask. Nothing here allocates after loading: queries work in the
// caller's buffers, so they may run on any thread over data nobody changes meanwhile.
//
// The data block, all little-endian: "KVOC", version 1 (u32), cell, object and portal counts
// (u32 each); the cells (a box each: minimum x, y, z, maximum x, y, z as f32); the static objects
// (user ID i32, cell i32, box); the portals (user ID i32, two cells i32, box). A block that is not
// exactly that (other magic or version, a count past the bytes or the limits, a cell index out of
// range, a box that is not finite or turned inside out) does not load.
#include <cstddef>
#include <cstdint>

namespace visibility
{
constexpr char kMagic[4] = {'K', 'V', 'O', 'C'};
constexpr uint32_t kFormatVersion = 1;
constexpr uint32_t kMaxCells = 65536;
constexpr uint32_t kMaxPortals = 65536;
constexpr uint32_t kMaxObjects = 1u << 24;
constexpr size_t kHeaderSize = 20;
constexpr size_t kCellRecordSize = 24;
constexpr size_t kObjectRecordSize = 32;
constexpr size_t kPortalRecordSize = 36;

struct Box
{
    float min[3];
    float max[3];
};

class DataBlock;

// A checked copy of the bytes, 16-byte aligned; the block's address is that of its bytes. Null
// when they are not a valid block.
DataBlock* LoadDataBlock(const uint8_t* bytes, size_t size);
void FreeDataBlock(DataBlock* block);
bool IsDataBlockValid(const DataBlock* block);
uint32_t GetDataSize(const DataBlock* block);
// The block's bytes as loaded (GetDataSize of them): the block's own address.
const uint8_t* GetDataBytes(const DataBlock* block);
int32_t GetCellCount(const DataBlock* block);
const Box& GetCellBox(const DataBlock* block, int32_t cell);
int32_t GetObjectCount(const DataBlock* block);
// -1 for an index out of range.
int32_t GetObjectUserID(const DataBlock* block, int32_t object);
int32_t GetPortalCount(const DataBlock* block);
int32_t GetPortalUserID(const DataBlock* block, int32_t portal);

// Portal states: one bit per portal (set = open) in 32-bit words.
size_t GetPortalStateSize(int32_t portalCount);
void SetPortalOpen(uint32_t* states, uint32_t portal, bool open);
bool IsPortalOpen(const uint32_t* states, uint32_t portal);

// An index list over a caller's buffer.
struct IndexList
{
    int32_t* buffer = nullptr;
    int32_t capacity = 0;
    int32_t size = 0;
};

// The visible cells of a query, listed and as bits; a buffer that received no query answers every
// box visible.
struct OcclusionBuffer
{
    const DataBlock* data = nullptr;
    IndexList cells;
    uint32_t* cellBits = nullptr;
    bool hasContent = false;
};
// Words of one bit per cell.
size_t GetCellBitWordCount(int32_t cellCount);
// Over the caller's cell list (capacity cells) and bits (GetCellBitWordCount(capacity) words).
void InitOcclusionBuffer(OcclusionBuffer& buffer, int32_t* cellBuffer, int32_t capacity, uint32_t* cellBits);
// Visible when the box overlaps a visible cell; the block's grid of cells keeps the test to the
// cells near the box.
bool IsBoxVisible(const OcclusionBuffer& buffer, const Box& box);
// The other's cells join this one's (each once); a buffer without content takes the other's.
void MergeOcclusionBuffers(OcclusionBuffer& into, const OcclusionBuffer& other);

// What one query writes: the visible static objects (indices into the block's objects), the
// visible cells and the buffer.
struct VisibilityResult
{
    IndexList* objects = nullptr;
    IndexList* cells = nullptr;
    OcclusionBuffer* buffer = nullptr;
};

constexpr int kMaxQueryPlanes = 16;
struct QueryCamera
{
    float position[3] = {};
    // Inside where a x + b y + c z + d >= 0.
    float planes[kMaxQueryPlanes][4] = {};
    int planeCount = 0;
};
// The six planes of a column-major world-to-clip matrix (clip depth -1 to 1), then the extra ones
// (four floats each, cut to what fits).
void SetupQueryCamera(QueryCamera& camera, const float worldToClip[16], const float position[3],
                      const float* extraPlanes, int extraPlaneCount);

// Per-query scratch over one block: the portal states (null: every portal open) and an observer
// the runtime only carries.
struct Query
{
    const DataBlock* data = nullptr;
    const uint32_t* portalStates = nullptr;
    const void* observer = nullptr;
    uint32_t reached[kMaxCells / 32] = {};
};
void InitQuery(Query& query, const DataBlock* data, const uint32_t* portalStates, const void* observer);

enum QueryStatus : int32_t
{
    kQueryOK = 0,
    // The camera is in no cell: the caller culls by frustum alone.
    kQueryOutsideCells = 5,
};
// Job job of jobCount: every job lists all visible cells and fills the buffer; the objects are
// the jobCount-th share of the block's objects that lie in visible cells and pass the planes.
// The flags and thresholds are accepted for the caller's sake and change nothing.
int32_t QueryPortalVisibility(Query& query, uint32_t flags, const VisibilityResult& result, const QueryCamera& camera,
                              int32_t job, int32_t jobCount, float threshold, float secondThreshold);

// Keeps, in order, the lights (spheres x, y, z, radius; indices below lightCount) that reach a
// visible cell.
void QueryLocalLights(const Query& query, int32_t* lights, int32_t& count, const float* spheres, int32_t lightCount,
                      const IndexList& visibleCells);

// The cells whose contents can cast shadows into view: the visible cells and those a portal
// joins to one.
struct ShadowCasterData
{
    const DataBlock* data = nullptr;
    uint32_t casterCells[kMaxCells / 32] = {};
    bool hasContent = false;
};
void InitShadowCasterData(ShadowCasterData& casters);
// The light direction and receivers are accepted for the caller's sake; the cells decide.
int32_t QueryShadowCasterCells(ShadowCasterData& casters, const Query& query, const IndexList& visibleCells,
                               const float lightDirection[3], const Box* receivers, int32_t receiverCount);
// The static objects of batch of batchCount (a contiguous share) in a caster cell.
void QueryStaticShadowCasters(const ShadowCasterData& casters, IndexList& out, int32_t batch, int32_t batchCount);
// Without content every box may cast.
bool IsShadowCasterBoxVisible(const ShadowCasterData& casters, const Box& box);
} // namespace visibility
