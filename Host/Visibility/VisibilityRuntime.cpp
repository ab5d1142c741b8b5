/*
 * Loads a binary block of cells, portals and static objects, and answers from it what a camera can
 * see. LoadDataBlock checks and copies the bytes and builds the lookup tables that the queries
 * read. QueryPortalVisibility then finds the camera's cell, floods through open portals that pass
 * the camera's planes, and lists the reached cells and the objects in them. Those cells feed the
 * later steps: the occlusion buffer for box tests, the filter for local lights and the cells for
 * shadow casters. Queries, buffers and caster data keep plain pointers to the block, so it must be
 * freed after them. InitQuery and SetupQueryCamera come before a query.
 */
#include "Host/Visibility/VisibilityRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace visibility
{
namespace
{
// The cell is an index into the block's cells, and ParseBlock refuses a block where it is out of
// range, so queries use it unchecked.
struct StaticObject
{
    int32_t userID;
    int32_t cell;
    Box box;
};

// An opening that joins two cells and can be passed either way. Its position in the block's list,
// not its userID, is its bit number in the portal states.
struct Portal
{
    int32_t userID;
    int32_t cells[2];
    Box box;
};

// Reads little-endian values and never past the end.
class ByteReader
{
public:
    ByteReader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}
    // Cannot wrap below zero, because the offset moves on only after a read has been found to fit.
    size_t Remaining() const { return m_Size - m_Offset; }
    bool ReadU32(uint32_t& value)
    {
        if (Remaining() < 4)
            return false;
        // Each byte is widened to unsigned before its shift, since a high byte moved up by 24
        // could overflow a signed int. Bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
        value = uint32_t(m_Bytes[m_Offset]) | uint32_t(m_Bytes[m_Offset + 1]) << 8 |
                uint32_t(m_Bytes[m_Offset + 2]) << 16 | uint32_t(m_Bytes[m_Offset + 3]) << 24;
        m_Offset += 4;
        return true;
    }
    bool ReadI32(int32_t& value)
    {
        uint32_t bits;
        if (!ReadU32(bits))
            return false;
        std::memcpy(&value, &bits, 4);
        return true;
    }
    bool ReadBox(Box& box)
    {
        float values[6];
        for (float& value : values)
        {
            uint32_t bits;
            if (!ReadU32(bits))
                return false;
            std::memcpy(&value, &bits, 4);
            // Not a number must be refused here, because it would slip through the min and max
            // comparison below, which is false for it.
            if (!std::isfinite(value))
                return false;
        }
        for (int axis = 0; axis < 3; ++axis)
        {
            box.min[axis] = values[axis];
            box.max[axis] = values[axis + 3];
            // Equal values are accepted, so a box may be flat on an axis, as a portal in a wall
            // is.
            if (box.min[axis] > box.max[axis])
                return false;
        }
        return true;
    }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Offset = 0;
};

// Boxes that merely touch count as overlapping: 0..1 and 1..2 share the value 1 on that axis. One
// axis with a gap is enough to part them.
bool BoxesOverlap(const Box& a, const Box& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (a.max[axis] < b.min[axis] || b.max[axis] < a.min[axis])
            return false;
    return true;
}

// The faces belong to the box, so a point on a face shared by two cells lies in both.
bool BoxContains(const Box& box, const float point[3])
{
    for (int axis = 0; axis < 3; ++axis)
        if (point[axis] < box.min[axis] || point[axis] > box.max[axis])
            return false;
    return true;
}

// Tests for each plane just the corner that lies furthest along its normal; if that corner is
// behind, the whole box is. For the plane x - 5 >= 0, a box over x 2..6 gives 6 - 5 = 1 and
// passes, and one over 2..4 gives -1 and fails. A box near an edge of the view can pass while
// outside, so the answer errs towards visible.
bool BoxPassesPlanes(const Box& box, const QueryCamera& camera)
{
    for (int p = 0; p < camera.planeCount; ++p)
    {
        const float* plane = camera.planes[p];
        float distance = plane[3];
        for (int axis = 0; axis < 3; ++axis)
            distance += plane[axis] * (plane[axis] >= 0.0f ? box.max[axis] : box.min[axis]);
        if (distance < 0.0f)
            return false;
    }
    return true;
}

// The sphere is its centre followed by its radius. Squared lengths avoid a square root: a centre 2
// units beyond a face with radius 2 gives 4 <= 4 and touches.
bool SphereTouchesBox(const float* sphere, const Box& box)
{
    float squared = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // At most one of the two differences is positive, and between the faces neither is, so the
        // axis then adds nothing.
        const float outside = std::max({box.min[axis] - sphere[axis], 0.0f, sphere[axis] - box.max[axis]});
        squared += outside * outside;
    }
    return squared <= sphere[3] * sphere[3];
}

// The word is the bit number divided by 32 and the place in it the remainder: bit 37 is bit 5 of
// word 1. The caller must make sure the word exists.
bool TestBit(const uint32_t* words, uint32_t bit)
{
    return (words[bit >> 5] >> (bit & 31)) & 1u;
}

void SetBit(uint32_t* words, uint32_t bit)
{
    words[bit >> 5] |= 1u << (bit & 31);
}

// A full list drops the value without a sign, so a list whose size equals its capacity may be
// incomplete.
void Append(IndexList& list, int32_t value)
{
    if (list.size < list.capacity)
        list.buffer[list.size++] = value;
}
} // namespace

namespace
{
// What a loaded block knows beyond its bytes. It sits just before the bytes in one allocation, so
// the block's address is the address of its bytes.
struct LoadedBlock
{
    // Counts the whole block with its header, but not the LoadedBlock in front of it. ParseBlock
    // sets it last.
    uint32_t size = 0;
    std::vector<Box> cells;
    std::vector<StaticObject> objects;
    std::vector<Portal> portals;
    // The portals of cell c: portalsOfCell[firstPortalOfCell[c] .. firstPortalOfCell[c + 1]).
    std::vector<uint32_t> firstPortalOfCell;
    std::vector<int32_t> portalsOfCell;
    // A uniform grid over the cells' bounds; bucket b lists the cells overlapping it:
    // cellsOfBucket[firstCellOfBucket[b] .. firstCellOfBucket[b + 1]). Measured in double: the
    // difference of two finite floats can overflow a float.
    double gridOrigin[3] = {};
    double bucketsPerUnit[3] = {1.0, 1.0, 1.0};
    int32_t gridSize[3] = {1, 1, 1};
    std::vector<uint32_t> firstCellOfBucket;
    std::vector<int32_t> cellsOfBucket;
};

// Holds the whole grid to 64 * 64 * 64 = 262144 buckets, however small the cells are against their
// bounds.
constexpr int32_t kMaxBucketsPerAxis = 64;

// The buckets a box covers on one axis, clamped to the grid.
void BucketRange(const LoadedBlock& block, const Box& box, int axis, int32_t& first, int32_t& last)
{
    // With origin 0 and 5 buckets over 10 units the scale is 0.5: the value 7 gives 3.5 and lands
    // in bucket 3, while 10 gives 5 and is held to the last bucket, 4. Values outside the grid go
    // to its edge buckets. The order of values is kept, so two overlapping boxes share at least
    // one bucket and clamping loses no overlap.
    const double scale = block.bucketsPerUnit[axis];
    const int32_t top = block.gridSize[axis] - 1;
    auto bucketOf = [&](float value) {
        const double position = (double(value) - block.gridOrigin[axis]) * scale;
        // Not a number falls in the first bucket rather than into an undefined conversion.
        return !(position > 0.0) ? 0 : position >= double(top) ? top : int32_t(position);
    };
    first = bucketOf(box.min[axis]);
    last = bucketOf(box.max[axis]);
}

// Visits the index of every bucket the box covers until the visit answers true.
template <class Visit>
bool AnyBucketOfBox(const LoadedBlock& block, const Box& box, Visit&& visit)
{
    // Buckets are numbered with x fastest, then y, then z. In a grid of 4 by 3 by 2, bucket x 1, y
    // 2, z 1 is (1 * 3 + 2) * 4 + 1 = 21.
    int32_t first[3], last[3];
    for (int axis = 0; axis < 3; ++axis)
        BucketRange(block, box, axis, first[axis], last[axis]);
    for (int32_t z = first[2]; z <= last[2]; ++z)
        for (int32_t y = first[1]; y <= last[1]; ++y)
            for (int32_t x = first[0]; x <= last[0]; ++x)
                if (visit((size_t(z) * size_t(block.gridSize[1]) + size_t(y)) * size_t(block.gridSize[0]) + size_t(x)))
                    return true;
    return false;
}

// Whether a cell whose bit is set overlaps the box; the grid keeps the test to the cells near it.
bool AnyMarkedCellOverlaps(const LoadedBlock& block, const uint32_t* cellBits, const Box& box)
{
    // A bucket only suggests candidates, so the exact box test still decides. A large cell may
    // come up in several buckets, which costs time but cannot change the answer.
    return AnyBucketOfBox(block, box, [&](size_t bucket) {
        for (uint32_t k = block.firstCellOfBucket[bucket]; k < block.firstCellOfBucket[bucket + 1]; ++k)
        {
            const int32_t cell = block.cellsOfBucket[k];
            if (TestBit(cellBits, uint32_t(cell)) && BoxesOverlap(block.cells[size_t(cell)], box))
                return true;
        }
        return false;
    });
}

// False when the cells' measures give no finite bucket count (the block is then refused).
bool BuildCellGrid(LoadedBlock& block)
{
    if (block.cells.empty())
    {
        // A lookup reads an entry and the one after it, so even a grid of one empty bucket needs
        // two zeros.
        block.firstCellOfBucket.assign(2, 0);
        return true;
    }
    Box bounds = block.cells.front();
    for (const Box& cell : block.cells)
        for (int axis = 0; axis < 3; ++axis)
        {
            bounds.min[axis] = std::min(bounds.min[axis], cell.min[axis]);
            bounds.max[axis] = std::max(bounds.max[axis], cell.max[axis]);
        }
    // Buckets about as large as the average cell, so a small box meets few cells.
    double averageSize[3] = {};
    for (const Box& cell : block.cells)
        for (int axis = 0; axis < 3; ++axis)
            averageSize[axis] += (double(cell.max[axis]) - double(cell.min[axis])) / double(block.cells.size());
    for (int axis = 0; axis < 3; ++axis)
    {
        const double extent = double(bounds.max[axis]) - double(bounds.min[axis]);
        // Cells over 0..4 and 4..10 average 5 units across an extent of 10, which makes 2 buckets.
        // Cells that are flat on this axis have average 0 and get one bucket instead of a division
        // by zero.
        const double buckets = averageSize[axis] > 0.0 ? std::ceil(extent / averageSize[axis]) : 1.0;
        // Checked before the count is turned into an integer, which is undefined for a value that
        // is not a number.
        if (!std::isfinite(extent) || !std::isfinite(buckets))
            return false;
        block.gridOrigin[axis] = bounds.min[axis];
        block.gridSize[axis] = extent > 0.0 ? int32_t(std::clamp(buckets, 1.0, double(kMaxBucketsPerAxis))) : 1;
        // An extent of zero would divide by zero, so the scale stays 1 and the single bucket takes
        // everything.
        block.bucketsPerUnit[axis] = extent > 0.0 ? double(block.gridSize[axis]) / extent : 1.0;
    }
    const size_t buckets = size_t(block.gridSize[0]) * size_t(block.gridSize[1]) * size_t(block.gridSize[2]);
    std::vector<std::vector<int32_t>> lists(buckets);
    // Cells are visited in index order, so each bucket's list is ascending. QueryPortalVisibility
    // relies on that to pick the lowest cell when several contain the camera. Answering false
    // keeps the walk going through all the buckets of the cell.
    for (size_t c = 0; c < block.cells.size(); ++c)
        AnyBucketOfBox(block, block.cells[c], [&](size_t bucket) {
            lists[bucket].push_back(int32_t(c));
            return false;
        });
    // Flattens the lists into one array with running starts: lists of 2, 0 and 3 cells give starts
    // 0, 2, 2, 5, and the empty bucket has equal start and end.
    block.firstCellOfBucket.assign(buckets + 1, 0);
    for (size_t b = 0; b < buckets; ++b)
    {
        block.firstCellOfBucket[b + 1] = block.firstCellOfBucket[b] + uint32_t(lists[b].size());
        block.cellsOfBucket.insert(block.cellsOfBucket.end(), lists[b].begin(), lists[b].end());
    }
    return true;
}

constexpr size_t kBlockAlignment = 16;
// Rounds the size up to a multiple of 16, so the bytes that follow start on an aligned address
// too. A struct of 200 bytes would take 208.
constexpr size_t kLoadedSpace = (sizeof(LoadedBlock) + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;

// Steps back from the bytes to the struct in front of them. Valid just for a non-null pointer that
// came from LoadDataBlock and has not been freed.
const LoadedBlock& Loaded(const DataBlock* block)
{
    return *reinterpret_cast<const LoadedBlock*>(reinterpret_cast<const uint8_t*>(block) - kLoadedSpace);
}

// Reads the magic, then the version and three counts, then the cell, object and portal records in
// that order, and last builds the lookup tables. On failure the block may be partly filled, and
// the caller destroys it.
bool ParseBlock(const uint8_t* bytes, size_t size, LoadedBlock& block)
{
    if (size < kHeaderSize || size > UINT32_MAX || std::memcmp(bytes, kMagic, 4) != 0)
        return false;
    ByteReader reader(bytes + 4, size - 4);
    uint32_t version = 0, cellCount = 0, objectCount = 0, portalCount = 0;
    if (!reader.ReadU32(version) || !reader.ReadU32(cellCount) || !reader.ReadU32(objectCount) ||
        !reader.ReadU32(portalCount))
        return false;
    if (version != kFormatVersion || cellCount > kMaxCells || objectCount > kMaxObjects || portalCount > kMaxPortals)
        return false;
    // The counts must describe the bytes exactly before anything is sized from them.
    const uint64_t expected = uint64_t(cellCount) * kCellRecordSize + uint64_t(objectCount) * kObjectRecordSize +
                              uint64_t(portalCount) * kPortalRecordSize;
    if (expected != reader.Remaining())
        return false;

    block.cells.resize(cellCount);
    for (Box& cell : block.cells)
        if (!reader.ReadBox(cell))
            return false;
    block.objects.resize(objectCount);
    // The sign is tested before the cast, and with no cells at all any object is refused.
    for (StaticObject& object : block.objects)
        if (!reader.ReadI32(object.userID) || !reader.ReadI32(object.cell) || !reader.ReadBox(object.box) ||
            object.cell < 0 || uint32_t(object.cell) >= cellCount)
            return false;
    block.portals.resize(portalCount);
    for (Portal& portal : block.portals)
        if (!reader.ReadI32(portal.userID) || !reader.ReadI32(portal.cells[0]) || !reader.ReadI32(portal.cells[1]) ||
            !reader.ReadBox(portal.box) || portal.cells[0] < 0 || uint32_t(portal.cells[0]) >= cellCount ||
            portal.cells[1] < 0 || uint32_t(portal.cells[1]) >= cellCount)
            return false;

    // Counts each cell's portals one place to the right, so the running sum turns the counts into
    // starts. With portal 0 joining cells 0 and 1 and portal 1 joining 1 and 2, the counts 0, 1,
    // 2, 1 become the starts 0, 1, 3, 4, and the filled list is 0, 0, 1, 1.
    block.firstPortalOfCell.assign(size_t(cellCount) + 1, 0);
    for (const Portal& portal : block.portals)
        for (const int32_t cell : portal.cells)
            ++block.firstPortalOfCell[size_t(cell) + 1];
    for (size_t c = 0; c < cellCount; ++c)
        block.firstPortalOfCell[c + 1] += block.firstPortalOfCell[c];
    block.portalsOfCell.resize(block.firstPortalOfCell.back());
    // A copy of the starts serves as write positions, because each write advances one and the
    // starts themselves must stay as they are.
    std::vector<uint32_t> fill(block.firstPortalOfCell.begin(), block.firstPortalOfCell.end() - 1);
    for (size_t p = 0; p < block.portals.size(); ++p)
        for (const int32_t cell : block.portals[p].cells)
            block.portalsOfCell[fill[size_t(cell)]++] = int32_t(p);
    if (!BuildCellGrid(block))
        return false;
    block.size = uint32_t(size);
    return true;
}
} // namespace

// Returns null when the input is null, too short, too large or malformed, or when the block's
// memory cannot be had. The bytes are copied, so the caller may release its own at once. The
// result belongs to the caller and goes back through FreeDataBlock.
DataBlock* LoadDataBlock(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < kHeaderSize || size > UINT32_MAX)
        return nullptr;
    void* memory = ::operator new(kLoadedSpace + size, std::align_val_t(kBlockAlignment), std::nothrow);
    if (memory == nullptr)
        return nullptr;
    // The struct is built in raw memory, so its destructor has to be called by hand to release its
    // vectors, and the memory must be returned with the same alignment it was asked for.
    LoadedBlock* loaded = ::new (memory) LoadedBlock;
    uint8_t* copy = static_cast<uint8_t*>(memory) + kLoadedSpace;
    std::memcpy(copy, bytes, size);
    // Parses the copy rather than the caller's bytes, so what was checked is what is kept.
    if (!ParseBlock(copy, size, *loaded))
    {
        loaded->~LoadedBlock();
        ::operator delete(memory, std::align_val_t(kBlockAlignment));
        return nullptr;
    }
    return reinterpret_cast<DataBlock*>(copy);
}

// Null is accepted and does nothing. Queries, occlusion buffers and caster data that still hold
// the block must not be used afterwards.
void FreeDataBlock(DataBlock* block)
{
    if (block == nullptr)
        return;
    uint8_t* memory = reinterpret_cast<uint8_t*>(block) - kLoadedSpace;
    reinterpret_cast<LoadedBlock*>(memory)->~LoadedBlock();
    ::operator delete(memory, std::align_val_t(kBlockAlignment));
}

bool IsDataBlockValid(const DataBlock* block)
{
    // Only a block that parsed is ever handed out.
    return block != nullptr;
}

uint32_t GetDataSize(const DataBlock* block)
{
    return IsDataBlockValid(block) ? Loaded(block).size : 0;
}

const uint8_t* GetDataBytes(const DataBlock* block)
{
    return reinterpret_cast<const uint8_t*>(block);
}

int32_t GetCellCount(const DataBlock* block)
{
    return block != nullptr ? int32_t(Loaded(block).cells.size()) : 0;
}

// Unlike the userID getters this does no checking: the block must not be null and the cell must be
// below GetCellCount. The reference lasts as long as the block.
const Box& GetCellBox(const DataBlock* block, int32_t cell)
{
    return Loaded(block).cells[size_t(cell)];
}

int32_t GetObjectCount(const DataBlock* block)
{
    return block != nullptr ? int32_t(Loaded(block).objects.size()) : 0;
}

// Answers -1 for a null block or an index out of range. The loader puts no limit on userIDs, so a
// stored one may be -1 too.
int32_t GetObjectUserID(const DataBlock* block, int32_t object)
{
    if (block == nullptr || object < 0 || size_t(object) >= Loaded(block).objects.size())
        return -1;
    return Loaded(block).objects[size_t(object)].userID;
}

int32_t GetPortalCount(const DataBlock* block)
{
    return block != nullptr ? int32_t(Loaded(block).portals.size()) : 0;
}

int32_t GetPortalUserID(const DataBlock* block, int32_t portal)
{
    if (block == nullptr || portal < 0 || size_t(portal) >= Loaded(block).portals.size())
        return -1;
    return Loaded(block).portals[size_t(portal)].userID;
}

// The size is in bytes, rounded up to whole 32-bit words: 33 portals need 2 words, 8 bytes.
size_t GetPortalStateSize(int32_t portalCount)
{
    return portalCount > 0 ? 4 * ((size_t(portalCount) + 31) / 32) : 0;
}

void SetPortalOpen(uint32_t* states, uint32_t portal, bool open)
{
    if (open)
        SetBit(states, portal);
    else
        states[portal >> 5] &= ~(1u << (portal & 31));
}

// Without a state array all portals count as open, so a caller that closes none can pass null.
bool IsPortalOpen(const uint32_t* states, uint32_t portal)
{
    return states == nullptr || TestBit(states, portal);
}

size_t GetCellBitWordCount(int32_t cellCount)
{
    return (size_t(std::max(cellCount, 0)) + 31) / 32;
}

// The capacity serves both arrays: the list holds that many cells, and cellBits must have
// GetCellBitWordCount(capacity) words, which are cleared here. The buffer refers to both arrays
// and owns neither.
void InitOcclusionBuffer(OcclusionBuffer& buffer, int32_t* cellBuffer, int32_t capacity, uint32_t* cellBits)
{
    buffer = OcclusionBuffer{};
    buffer.cells = IndexList{cellBuffer, capacity, 0};
    buffer.cellBits = cellBits;
    std::fill(cellBits, cellBits + GetCellBitWordCount(capacity), 0u);
}

bool IsBoxVisible(const OcclusionBuffer& buffer, const Box& box)
{
    // With no query result in the buffer nothing can be ruled out, so the box counts as visible.
    if (!buffer.hasContent || buffer.data == nullptr)
        return true;
    return AnyMarkedCellOverlaps(Loaded(buffer.data), buffer.cellBits, box);
}

// Adds the other buffer's cells to this one without duplicates: 0, 2 merged with 2, 5 gives 0, 2,
// 5. Cell numbers mean something only within one block, so both buffers must come from the same
// one.
void MergeOcclusionBuffers(OcclusionBuffer& into, const OcclusionBuffer& other)
{
    if (!other.hasContent)
        return;
    if (!into.hasContent)
    {
        // The first merge into a buffer without content takes over the block and drops stale cells
        // and bits.
        into.data = other.data;
        into.cells.size = 0;
        std::fill(into.cellBits, into.cellBits + GetCellBitWordCount(into.cells.capacity), 0u);
    }
    into.hasContent = true;
    for (int32_t k = 0; k < other.cells.size; ++k)
    {
        const int32_t cell = other.cells.buffer[k];
        // A cell at or beyond the capacity has no bit here, so it is left out.
        if (cell < 0 || cell >= into.cells.capacity || TestBit(into.cellBits, uint32_t(cell)))
            continue;
        SetBit(into.cellBits, uint32_t(cell));
        Append(into.cells, cell);
    }
}

void SetupQueryCamera(QueryCamera& camera, const float worldToClip[16], const float position[3],
                      const float* extraPlanes, int extraPlaneCount)
{
    camera = QueryCamera{};
    std::copy(position, position + 3, camera.position);
    // Row r of the column-major matrix is m[r], m[4 + r], m[8 + r], m[12 + r].
    auto row = [&](int r, int axis) { return worldToClip[axis * 4 + r]; };
    // A point is in view when each of x, y and z lies between -w and w, which gives two planes per
    // row: w + x >= 0 and w - x >= 0. For the identity matrix the first pair is x >= -1 and x <=
    // 1. The planes are not scaled to unit length, which is enough since only the sign of the
    // distance is used.
    for (int r = 0; r < 3; ++r)
        for (const float sign : {1.0f, -1.0f})
        {
            float* plane = camera.planes[camera.planeCount++];
            for (int axis = 0; axis < 4; ++axis)
                plane[axis] = row(3, axis) + sign * row(r, axis);
        }
    // Planes beyond the limit are dropped, which can let more through but hides nothing extra.
    for (int p = 0; p < extraPlaneCount && camera.planeCount < kMaxQueryPlanes; ++p)
        std::copy(extraPlanes + 4 * p, extraPlanes + 4 * p + 4, camera.planes[camera.planeCount++]);
}

// Keeps the pointers without copying, so the block and the portal states must outlive the query.
// Later changes to the states show in the next query.
void InitQuery(Query& query, const DataBlock* data, const uint32_t* portalStates, const void* observer)
{
    query.data = data;
    query.portalStates = portalStates;
    query.observer = observer;
    std::fill(std::begin(query.reached), std::end(query.reached), 0u);
}

// Works in three steps: find the camera's cell, flood from it, then list the objects of this job's
// share. The flood is repeated in full by each job and only the objects are divided, so jobs
// running side by side need their own query and result. When it answers kQueryOutsideCells the
// result lists are left as they were.
int32_t QueryPortalVisibility(Query& query, uint32_t, const VisibilityResult& result, const QueryCamera& camera,
                              int32_t job, int32_t jobCount, float, float)
{
    if (!IsDataBlockValid(query.data) || result.cells == nullptr || result.objects == nullptr || jobCount <= 0 ||
        job < 0 || job >= jobCount)
        return kQueryOutsideCells;
    const LoadedBlock* data = &Loaded(query.data);
    // The camera's point lies in one bucket, whose list holds every cell containing it in index order.
    const float* position = camera.position;
    // A box of no size covers exactly one bucket. A camera outside the grid is sent to an edge
    // bucket, where the containment test then turns it away.
    const Box point{{position[0], position[1], position[2]}, {position[0], position[1], position[2]}};
    int32_t start = -1;
    AnyBucketOfBox(*data, point, [&](size_t bucket) {
        for (uint32_t k = data->firstCellOfBucket[bucket]; k < data->firstCellOfBucket[bucket + 1] && start < 0; ++k)
            if (BoxContains(data->cells[size_t(data->cellsOfBucket[k])], position))
                start = data->cellsOfBucket[k];
        return start >= 0;
    });
    if (start < 0)
        return kQueryOutsideCells;

    // Cleared on each call, so one query can be run again for another camera.
    std::fill(std::begin(query.reached), std::end(query.reached), 0u);
    IndexList& cells = *result.cells;
    cells.size = 0;
    SetBit(query.reached, uint32_t(start));
    Append(cells, start);
    // The cell list is the flood's queue: each cell reached once.
    for (int32_t next = 0; next < cells.size; ++next)
    {
        const int32_t cell = cells.buffer[next];
        // With portals 0-1 and 1-2 a flood from cell 0 grows the list to 0, 1, 2; closing the
        // second portal stops it at 0, 1. Each portal is tested against the camera's full set of
        // planes, which are not narrowed by the portals already passed.
        for (uint32_t k = data->firstPortalOfCell[size_t(cell)]; k < data->firstPortalOfCell[size_t(cell) + 1]; ++k)
        {
            const int32_t p = data->portalsOfCell[k];
            const Portal& portal = data->portals[size_t(p)];
            if (!IsPortalOpen(query.portalStates, uint32_t(p)) || !BoxPassesPlanes(portal.box, camera))
                continue;
            const int32_t other = portal.cells[0] == cell ? portal.cells[1] : portal.cells[0];
            // The reached bit is what ends the flood when portals form a ring, or when a portal
            // joins a cell to itself.
            if (TestBit(query.reached, uint32_t(other)))
                continue;
            SetBit(query.reached, uint32_t(other));
            Append(cells, other);
        }
    }

    IndexList& objects = *result.objects;
    objects.size = 0;
    // 64-bit products keep count times job from overflowing. Ten objects over three jobs give
    // 0..3, 3..6 and 6..10: each share ends where the next begins, so no object is missed or
    // listed twice.
    const int64_t objectCount = int64_t(data->objects.size());
    const int32_t first = int32_t(objectCount * job / jobCount);
    const int32_t end = int32_t(objectCount * (job + 1) / jobCount);
    for (int32_t o = first; o < end; ++o)
    {
        const StaticObject& object = data->objects[size_t(o)];
        if (TestBit(query.reached, uint32_t(object.cell)) && BoxPassesPlanes(object.box, camera))
            Append(objects, o);
    }

    // The buffer is optional. It gets all the reached cells that fit its capacity, whichever job
    // this is, and replaces what it held before.
    if (OcclusionBuffer* buffer = result.buffer)
    {
        buffer->data = query.data;
        buffer->hasContent = true;
        buffer->cells.size = 0;
        std::fill(buffer->cellBits, buffer->cellBits + GetCellBitWordCount(buffer->cells.capacity), 0u);
        for (int32_t k = 0; k < cells.size; ++k)
            if (cells.buffer[k] < buffer->cells.capacity)
            {
                SetBit(buffer->cellBits, uint32_t(cells.buffer[k]));
                Append(buffer->cells, cells.buffer[k]);
            }
    }
    return kQueryOK;
}

// Keeps the lights whose sphere touches a visible cell, packing them to the front in their old
// order. Lights 4, 7, 9 with 7 touching nothing become 4, 9 and the count 2. Writing in place
// works because the write position never passes the read position. Without a block the list stays
// as it is.
void QueryLocalLights(const Query& query, int32_t* lights, int32_t& count, const float* spheres, int32_t lightCount,
                      const IndexList& visibleCells)
{
    if (!IsDataBlockValid(query.data))
        return;
    int32_t kept = 0;
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t light = lights[k];
        if (light < 0 || light >= lightCount)
            continue;
        for (int32_t c = 0; c < visibleCells.size; ++c)
            if (SphereTouchesBox(spheres + 4 * light, Loaded(query.data).cells[size_t(visibleCells.buffer[c])]))
            {
                // One touched cell is enough; going on could list the light twice.
                lights[kept++] = light;
                break;
            }
    }
    count = kept;
}

// In this state IsShadowCasterBoxVisible answers true for any box, while QueryStaticShadowCasters
// lists nothing because there is no block.
void InitShadowCasterData(ShadowCasterData& casters)
{
    casters.data = nullptr;
    casters.hasContent = false;
    std::fill(std::begin(casters.casterCells), std::end(casters.casterCells), 0u);
}

// Marks the visible cells and their direct neighbours, since a caster next door can throw its
// shadow into view. In a chain of cells 0, 1, 2 with only 0 visible, 0 and 1 are marked. Portals
// count here whether open or closed, and the unnamed parameters have no influence.
int32_t QueryShadowCasterCells(ShadowCasterData& casters, const Query& query, const IndexList& visibleCells,
                               const float*, const Box*, int32_t)
{
    InitShadowCasterData(casters);
    if (!IsDataBlockValid(query.data))
        return kQueryOutsideCells;
    casters.data = query.data;
    const LoadedBlock* data = &Loaded(query.data);
    casters.hasContent = true;
    const int32_t cellCount = int32_t(data->cells.size());
    for (int32_t k = 0; k < visibleCells.size; ++k)
    {
        const int32_t cell = visibleCells.buffer[k];
        if (cell < 0 || cell >= cellCount)
            continue;
        SetBit(casters.casterCells, uint32_t(cell));
        // Both ends of the portal are marked without asking which one is the cell itself; setting
        // its bit again changes nothing.
        for (uint32_t p = data->firstPortalOfCell[size_t(cell)]; p < data->firstPortalOfCell[size_t(cell) + 1]; ++p)
            for (const int32_t joined : data->portals[size_t(data->portalsOfCell[p])].cells)
                SetBit(casters.casterCells, uint32_t(joined));
    }
    return kQueryOK;
}

bool IsShadowCasterBoxVisible(const ShadowCasterData& casters, const Box& box)
{
    if (!casters.hasContent || casters.data == nullptr)
        return true;
    return AnyMarkedCellOverlaps(Loaded(casters.data), casters.casterCells, box);
}

// Lists one batch of objects, divided in the same way as the jobs of QueryPortalVisibility. An
// object counts when its box overlaps a marked cell, even if the cell it is assigned to is not
// marked. The list is emptied first, so a bad batch number or a missing block gives an empty list.
void QueryStaticShadowCasters(const ShadowCasterData& casters, IndexList& out, int32_t batch, int32_t batchCount)
{
    out.size = 0;
    if (casters.data == nullptr || batchCount <= 0 || batch < 0 || batch >= batchCount)
        return;
    const LoadedBlock& data = Loaded(casters.data);
    const int64_t objectCount = int64_t(data.objects.size());
    const int32_t first = int32_t(objectCount * batch / batchCount);
    const int32_t end = int32_t(objectCount * (batch + 1) / batchCount);
    for (int32_t o = first; o < end; ++o)
        if (IsShadowCasterBoxVisible(casters, data.objects[size_t(o)].box))
            Append(out, o);
}
} // namespace visibility
