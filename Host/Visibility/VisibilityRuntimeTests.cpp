// The visibility runtime over hand-assembled blocks: what loads and what is refused, the flood
// through open portals, job shares, the buffer's box test and merge, lights and shadow casters.
#include "Host/Visibility/VisibilityRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using visibility::Box;

// Little-endian block bytes, written field by field.
class BlockBytes
{
public:
    // Writes exactly four characters and no terminator, so the string needs at least four. A
    // different magic such as "KVOD" still gives a header of the right length.
    BlockBytes& Magic(const char* magic)
    {
        for (int k = 0; k < 4; ++k)
            bytes.push_back(uint8_t(magic[k]));
        return *this;
    }
    // Shifts the value out lowest byte first, so the layout doesn't depend on the host's byte
    // order: 0x01020304 becomes 04 03 02 01. Negative indices pass through as their two's
    // complement, -1 becoming FF FF FF FF.
    BlockBytes& U32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(value >> shift));
        return *this;
    }
    BlockBytes& F32(float value)
    {
        uint32_t bits;
        // Copies the bit pattern; a conversion to uint32_t would turn 1.5 into 1 and could not
        // carry the NaN that one refusal case needs.
        std::memcpy(&bits, &value, 4);
        return U32(bits);
    }
    // Writes the minimum corner and then the maximum without checking their order, so a test can
    // also build an inside-out box.
    BlockBytes& BoxOf(float x0, float y0, float z0, float x1, float y1, float z1)
    {
        return F32(x0).F32(y0).F32(z0).F32(x1).F32(y1).F32(z1);
    }
    // Open to the tests, which cut or append bytes after a block is assembled.
    std::vector<uint8_t> bytes;
};

// Three rooms along x, 10 wide: A [0, 10], B [10, 20], C [20, 30]; a door between each pair; one
// object in each room, user IDs 100 + room.
BlockBytes ThreeRooms()
{
    BlockBytes block;
    // Counts go cells, objects, portals, and the records must follow in that order. The finished
    // block is 20 + 3 * 24 + 3 * 32 + 2 * 36 = 260 bytes.
    block.Magic("KVOC").U32(1).U32(3).U32(3).U32(2);
    // Neighbouring rooms share a face, room 0 ending at x = 10 where room 1 begins.
    for (int room = 0; room < 3; ++room)
        block.BoxOf(10.0f * room, 0.0f, -5.0f, 10.0f * room + 10.0f, 5.0f, 5.0f);
    // Each object lies well inside its room, room 1's spanning x 14 to 16, so neither touches a
    // neighbouring cell.
    for (int room = 0; room < 3; ++room)
        block.U32(100 + room).U32(room).BoxOf(10.0f * room + 4.0f, 1.0f, -1.0f, 10.0f * room + 6.0f, 2.0f, 1.0f);
    // Each door box straddles its shared wall, here x 9.5 to 10.5 around the wall at 10. Tests
    // rely on that extent when they place a clipping plane in front of it.
    block.U32(200).U32(0).U32(1).BoxOf(9.5f, 0.0f, -1.0f, 10.5f, 3.0f, 1.0f);
    block.U32(201).U32(1).U32(2).BoxOf(19.5f, 0.0f, -1.0f, 20.5f, 3.0f, 1.0f);
    return block;
}

// Null when the block is refused; otherwise the caller owns the result and must give it to
// FreeDataBlock.
visibility::DataBlock* Load(const BlockBytes& block)
{
    return visibility::LoadDataBlock(block.bytes.data(), block.bytes.size());
}

// An orthographic view of the box [-50, 50]^3 around the origin: every plane far away.
void WideCamera(visibility::QueryCamera& camera, float x)
{
    // Clip x is (world x - x) / 50, so the view follows the camera along x only: for x = 5 it
    // spans -45 to 55. In y and z it stays at -50 to 50.
    const float scale = 1.0f / 50.0f;
    // Column-major, so the translation sits in elements 12 to 14. Depth is negated, which leaves
    // the symmetric z range the same.
    const float matrix[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, -scale, 0, -x * scale, 0, 0, 1};
    const float position[3] = {x, 2.0f, 0.0f};
    visibility::SetupQueryCamera(camera, matrix, position, nullptr, 0);
}

// Owns the storage for one query's output. The lists, the buffer and the result point into this
// object's own vectors and members, so it must not be copied or moved, nor its vectors resized,
// while they are in use.
struct QueryBuffers
{
    // Members initialise in declaration order, and bufferCells and cellBits are sized from cells,
    // so cells has to stay declared before both.
    explicit QueryBuffers(const visibility::DataBlock* data)
        : objects(size_t(visibility::GetObjectCount(data))), cells(size_t(visibility::GetCellCount(data))),
          bufferCells(cells.size()), cellBits(visibility::GetCellBitWordCount(int32_t(cells.size())))
    {
        objectList = {objects.data(), int32_t(objects.size()), 0};
        cellList = {cells.data(), int32_t(cells.size()), 0};
        // The buffer gets its own cell storage, separate from the result's cell list, because a
        // query writes both.
        visibility::InitOcclusionBuffer(buffer, bufferCells.data(), int32_t(bufferCells.size()), cellBits.data());
        result = {&objectList, &cellList, &buffer};
    }
    // Takes only the first size entries; the rest of the vector is unused capacity.
    std::vector<int32_t> ObjectIndices() const { return {objects.begin(), objects.begin() + objectList.size}; }
    std::vector<int32_t> CellIndices() const { return {cells.begin(), cells.begin() + cellList.size}; }

    std::vector<int32_t> objects, cells, bufferCells;
    std::vector<uint32_t> cellBits;
    visibility::IndexList objectList, cellList;
    visibility::OcclusionBuffer buffer;
    visibility::VisibilityResult result;
};

TEST(VisibilityRuntime, AWellFormedBlockLoadsWithItsCountsUserIDsAndBytes)
{
    const BlockBytes block = ThreeRooms();
    visibility::DataBlock* data = Load(block);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(visibility::IsDataBlockValid(data));
    EXPECT_EQ(visibility::GetDataSize(data), block.bytes.size());
    // The block must hand back the bytes unchanged, not a converted form of them.
    EXPECT_EQ(std::memcmp(visibility::GetDataBytes(data), block.bytes.data(), block.bytes.size()), 0);
    EXPECT_EQ(visibility::GetCellCount(data), 3);
    EXPECT_EQ(visibility::GetObjectCount(data), 3);
    EXPECT_EQ(visibility::GetObjectUserID(data, 2), 102);
    // The block has objects 0 to 2, so 3 is the first index past the end; the portal lookup below
    // tries the negative side.
    EXPECT_EQ(visibility::GetObjectUserID(data, 3), -1);
    EXPECT_EQ(visibility::GetPortalCount(data), 2);
    EXPECT_EQ(visibility::GetPortalUserID(data, 1), 201);
    EXPECT_EQ(visibility::GetPortalUserID(data, -1), -1);
    visibility::FreeDataBlock(data);
}

TEST(VisibilityRuntime, BlocksThatAreNotExactlyTheFormatAreRefused)
{
    struct Case
    {
        const char* name;
        BlockBytes block;
    };
    std::vector<Case> cases;
    // Each case aims at one rule and keeps the remaining fields plausible, so that an earlier
    // check is less likely to refuse it for another reason.
    cases.push_back({"empty", BlockBytes{}});
    cases.push_back({"wrong magic", BlockBytes().Magic("KVOD").U32(1).U32(0).U32(0).U32(0)});
    cases.push_back({"wrong version", BlockBytes().Magic("KVOC").U32(2).U32(0).U32(0).U32(0)});
    // Announces one cell, but none of its 24 bytes follow the header.
    cases.push_back({"count past the bytes", BlockBytes().Magic("KVOC").U32(1).U32(1).U32(0).U32(0)});
    // 0xFFFFFFFF is far above kMaxObjects (16777216) and would be -1 if read as signed, so neither
    // sign nor size arithmetic may let it through.
    cases.push_back({"huge count", BlockBytes().Magic("KVOC").U32(1).U32(0).U32(0xFFFFFFFFu).U32(0)});
    cases.push_back({"too many cells", BlockBytes().Magic("KVOC").U32(1).U32(visibility::kMaxCells + 1).U32(0).U32(0)});
    BlockBytes truncated = ThreeRooms();
    // 259 bytes where the counts call for 260.
    truncated.bytes.pop_back();
    cases.push_back({"truncated", truncated});
    BlockBytes trailing = ThreeRooms();
    // 261 bytes: the size has to match the counts exactly, not merely suffice.
    trailing.bytes.push_back(0);
    cases.push_back({"a trailing byte", trailing});
    // With one cell the only valid index is 0, and the object names cell 1. Its box and the
    // block's length are correct.
    cases.push_back({"object cell out of range",
                     BlockBytes().Magic("KVOC").U32(1).U32(1).U32(1).U32(0).BoxOf(0, 0, 0, 1, 1, 1).U32(7).U32(1).BoxOf(
                         0, 0, 0, 1, 1, 1)});
    // The first cell index is valid and the second reads as -1, which a signed check against the
    // upper bound alone would accept.
    cases.push_back({"portal cell negative",
                     BlockBytes().Magic("KVOC").U32(1).U32(1).U32(0).U32(1).BoxOf(0, 0, 0, 1, 1, 1).U32(7).U32(0).U32(
                         uint32_t(-1)).BoxOf(0, 0, 0, 1, 1, 1)});
    cases.push_back({"inside-out box", BlockBytes().Magic("KVOC").U32(1).U32(1).U32(0).U32(0).BoxOf(1, 0, 0, 0, 1, 1)});
    // Comparisons with NaN are false, so a test for minimum above maximum would not catch this
    // box; it takes a check for finite values.
    cases.push_back({"not finite", BlockBytes().Magic("KVOC").U32(1).U32(1).U32(0).U32(0).BoxOf(
                                       0, 0, 0, std::numeric_limits<float>::quiet_NaN(), 1, 1)});
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.block), nullptr) << c.name;
    // The size equals a bare header's, so the length alone gives no reason to refuse; the null
    // pointer must.
    EXPECT_EQ(visibility::LoadDataBlock(nullptr, 20), nullptr);
}

// The three rooms loaded, a query without portal states and a wide camera in room A.
class ThreeRoomsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = Load(ThreeRooms());
        ASSERT_NE(data, nullptr);
        // The query refers to the block, so it is set up only after the load has been asserted.
        visibility::InitQuery(query, data, nullptr, nullptr);
        // From x = 5 the view reaches x = 55, past room C's end at 30, so the planes hide nothing
        // and the portals alone decide.
        WideCamera(camera, 5.0f);
    }
    void TearDown() override { visibility::FreeDataBlock(data); }

    visibility::DataBlock* data = nullptr;
    visibility::Query query;
    visibility::QueryCamera camera;
};

TEST_F(ThreeRoomsTest, TheFloodPassesOpenPortalsOnlyAndObjectsFollowTheirCells)
{
    // GetPortalStateSize answers in bytes, hence the division into 32-bit words. All bits set
    // means every portal starts open.
    std::vector<uint32_t> states(visibility::GetPortalStateSize(2) / 4, ~0u);
    visibility::SetPortalOpen(states.data(), 1, false);
    EXPECT_FALSE(visibility::IsPortalOpen(states.data(), 1));
    visibility::InitQuery(query, data, states.data(), nullptr);
    QueryBuffers buffers(data);
    // The flood goes from A through portal 0 into B and stops at the closed portal 1, so C and its
    // object stay out.
    EXPECT_EQ(visibility::QueryPortalVisibility(query, 2, buffers.result, camera, 0, 1, 0.0f, -1.0f), visibility::kQueryOK);
    EXPECT_EQ(buffers.CellIndices(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(buffers.ObjectIndices(), (std::vector<int32_t>{0, 1}));
    // The buffer: boxes overlapping rooms A or B are visible, one wholly in C is not.
    EXPECT_TRUE(visibility::IsBoxVisible(buffers.buffer, Box{{12, 1, 0}, {13, 2, 1}}));
    EXPECT_FALSE(visibility::IsBoxVisible(buffers.buffer, Box{{24, 1, 0}, {26, 2, 1}}));

    // The query is not set up again: it reads the caller's words when it runs, so they must
    // outlive it. The output lists are reused too, and the next results show that each query
    // starts them over.
    visibility::SetPortalOpen(states.data(), 0, false);
    EXPECT_EQ(visibility::QueryPortalVisibility(query, 2, buffers.result, camera, 0, 1, 0.0f, -1.0f), visibility::kQueryOK);
    EXPECT_EQ(buffers.CellIndices(), (std::vector<int32_t>{0}));
    EXPECT_EQ(buffers.ObjectIndices(), (std::vector<int32_t>{0}));

    // Without states every portal is open.
    visibility::InitQuery(query, data, nullptr, nullptr);
    EXPECT_EQ(visibility::QueryPortalVisibility(query, 2, buffers.result, camera, 0, 1, 0.0f, -1.0f), visibility::kQueryOK);
    EXPECT_EQ(buffers.CellIndices(), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(ThreeRoomsTest, PortalsAndObjectsOutsideThePlanesAreNotSeen)
{
    // An extra plane x <= 9 hides the first door: the flood stays in room A.
    const float plane[4] = {-1.0f, 0.0f, 0.0f, 9.0f};
    // The same view as WideCamera at x = 5, written out: 0.02 is 1 / 50 and -0.1 is -5 / 50.
    const float matrix[16] = {0.02f, 0, 0, 0, 0, 0.02f, 0, 0, 0, 0, -0.02f, 0, -0.1f, 0, 0, 1};
    const float position[3] = {5.0f, 2.0f, 0.0f};
    visibility::SetupQueryCamera(camera, matrix, position, plane, 1);
    // Six planes from the matrix and one extra. The door's nearest point, x = 9.5, gives -9.5 + 9
    // = -0.5, wholly outside, so B is not reached though its portal is open.
    EXPECT_EQ(camera.planeCount, 7);
    QueryBuffers buffers(data);
    visibility::QueryPortalVisibility(query, 2, buffers.result, camera, 0, 1, 0.0f, -1.0f);
    EXPECT_EQ(buffers.CellIndices(), (std::vector<int32_t>{0}));
}

TEST_F(ThreeRoomsTest, ACameraOutsideEveryCellFailsTheQuery)
{
    // The view still spans x -70 to 30 and covers all the rooms; only the position, left of A's
    // start at 0, makes the query fail.
    WideCamera(camera, -20.0f);
    QueryBuffers buffers(data);
    EXPECT_EQ(visibility::QueryPortalVisibility(query, 2, buffers.result, camera, 0, 1, 0.0f, -1.0f),
              visibility::kQueryOutsideCells);
    EXPECT_FALSE(buffers.buffer.hasContent);
    EXPECT_TRUE(visibility::IsBoxVisible(buffers.buffer, Box{{24, 1, 0}, {26, 2, 1}})) << "an empty buffer hides nothing";
}

TEST_F(ThreeRoomsTest, JobSharesSplitTheObjectsAndMergedBuffersKeepEachCellOnce)
{
    std::vector<int32_t> all;
    // Receives no query itself, so the first merge fills it and the later two must add nothing.
    QueryBuffers first(data);
    for (int32_t job = 0; job < 3; ++job)
    {
        visibility::InitQuery(query, data, nullptr, nullptr);
        QueryBuffers buffers(data);
        ASSERT_EQ(visibility::QueryPortalVisibility(query, 2, buffers.result, camera, job, 3, 0.0f, -1.0f),
                  visibility::kQueryOK);
        // Three objects over three jobs give one each, and job n gets object n.
        EXPECT_EQ(buffers.ObjectIndices(), std::vector<int32_t>{job});
        all.insert(all.end(), buffers.objects.begin(), buffers.objects.begin() + buffers.objectList.size);
        visibility::MergeOcclusionBuffers(first.buffer, buffers.buffer);
    }
    EXPECT_EQ(all, (std::vector<int32_t>{0, 1, 2}));
    // Every job lists all three cells, so a merge that kept duplicates would arrive at nine, past
    // the buffer's capacity of three.
    EXPECT_EQ(first.buffer.cells.size, 3);
}

TEST_F(ThreeRoomsTest, LightsAndShadowCastersFollowTheVisibleCells)
{
    // The visible list is made by hand, with A alone, so this test doesn't depend on a flood.
    int32_t visibleCell[] = {0};
    const visibility::IndexList cells{visibleCell, 1, 1};
    // Light 0 in A, light 1 reaching into A from B, light 2 in C, index 7 past the lights.
    const float spheres[] = {5, 2, 0, 1, 12, 2, 0, 3, 25, 2, 0, 1};
    // Light 1 at x = 12 with radius 3 reaches back to 9, inside A. Index 7 must be dropped before
    // its sphere is read, as only three spheres exist.
    int32_t lights[] = {0, 1, 2, 7};
    int32_t count = 4;
    // Filters in place: the kept indices move to the front and count falls from 4 to 2.
    visibility::QueryLocalLights(query, lights, count, spheres, 3, cells);
    EXPECT_EQ(std::vector<int32_t>(lights, lights + count), (std::vector<int32_t>{0, 1}));

    visibility::ShadowCasterData casters;
    visibility::InitShadowCasterData(casters);
    EXPECT_TRUE(visibility::IsShadowCasterBoxVisible(casters, Box{{24, 1, 0}, {26, 2, 1}})) << "no content yet";
    const float direction[3] = {0, -1, 0};
    // Casters extend one portal from the visible cells. A brings in B, while C, two portals away,
    // stays out.
    visibility::QueryShadowCasterCells(casters, query, cells, direction, nullptr, 0);
    EXPECT_TRUE(visibility::IsShadowCasterBoxVisible(casters, Box{{14, 1, 0}, {16, 2, 1}})) << "B joins A";
    EXPECT_FALSE(visibility::IsShadowCasterBoxVisible(casters, Box{{24, 1, 0}, {26, 2, 1}}));
    int32_t out[3];
    visibility::IndexList casterList{out, 3, 0};
    // Batch 0 of 1 covers all the objects, leaving only the caster cells to choose among them.
    visibility::QueryStaticShadowCasters(casters, casterList, 0, 1);
    EXPECT_EQ(std::vector<int32_t>(out, out + casterList.size), (std::vector<int32_t>{0, 1}));
}
} // namespace

namespace
{
// Sixteen cells of 10 x 10 in a 4 x 4 grid (cell 4 z + x at x 10 x, z 10 z), no portals.
BlockBytes SixteenCells()
{
    BlockBytes block;
    block.Magic("KVOC").U32(1).U32(16).U32(0).U32(0);
    // z is the outer loop, which gives the numbering: x = 1, z = 1 makes cell 4 * 1 + 1 = 5.
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
            block.BoxOf(10.0f * x, 0.0f, 10.0f * z, 10.0f * x + 10.0f, 5.0f, 10.0f * z + 10.0f);
    return block;
}

TEST(VisibilityRuntime, TheBoxTestFindsVisibleCellsWhereverTheBoxLies)
{
    // The query makes only cell 5 (x 10-20, z 10-20) visible: the camera is inside it.
    visibility::DataBlock* data = Load(SixteenCells());
    ASSERT_NE(data, nullptr);
    visibility::Query query;
    visibility::InitQuery(query, data, nullptr, nullptr);
    visibility::QueryCamera camera;
    WideCamera(camera, 15.0f);
    // Moves only the position; the planes were already built and their z range, -50 to 50, covers
    // the grid. Without this the camera would sit at z = 0, in cell 1.
    camera.position[2] = 15.0f;
    QueryBuffers buffers(data);
    ASSERT_EQ(visibility::QueryPortalVisibility(query, 2, buffers.result, camera, 0, 1, 0.0f, -1.0f), visibility::kQueryOK);
    ASSERT_EQ(buffers.CellIndices(), std::vector<int32_t>{5});
    struct Case
    {
        const char* name;
        Box box;
        bool visible;
    };
    // Contact counts as overlap: the box starting at x = 20 is visible because cell 5 ends there.
    // The box from x 5 to 12 begins in hidden cell 4, so every cell it touches has to be tried,
    // not just the first.
    const Case cases[] = {
        {"inside the visible cell", Box{{12, 1, 12}, {13, 2, 13}}, true},
        {"inside a hidden cell", Box{{32, 1, 32}, {33, 2, 33}}, false},
        {"across a hidden and the visible cell", Box{{5, 1, 12}, {12, 2, 13}}, true},
        {"touching the visible cell's edge", Box{{20, 1, 12}, {25, 2, 13}}, true},
        {"outside the grid", Box{{100, 1, 100}, {101, 2, 101}}, false},
        {"below the grid", Box{{12, -9, 12}, {13, -8, 13}}, false},
        {"around the whole grid", Box{{-50, -50, -50}, {90, 90, 90}}, true},
        // Lands in the first buckets, whose cells are hidden.
        {"not a number", Box{{std::nanf(""), 1, 2}, {std::nanf(""), 2, 3}}, false},
    };
    // Without portals the caster cells are the visible ones, and the caster test answers alike.
    visibility::ShadowCasterData casters;
    const float direction[3] = {0, -1, 0};
    visibility::QueryShadowCasterCells(casters, query, buffers.cellList, direction, nullptr, 0);
    for (const Case& c : cases)
    {
        EXPECT_EQ(visibility::IsBoxVisible(buffers.buffer, c.box), c.visible) << c.name;
        EXPECT_EQ(visibility::IsShadowCasterBoxVisible(casters, c.box), c.visible) << "caster: " << c.name;
    }
    visibility::FreeDataBlock(data);
}

TEST(VisibilityRuntime, TheQueryStartsInTheLowestCellHoldingTheCamera)
{
    visibility::DataBlock* data = Load(SixteenCells());
    ASSERT_NE(data, nullptr);
    struct Case
    {
        const char* name;
        float x, z;
        int32_t cell;
    };
    // Cell bounds include their faces, so a shared point has several candidates and the lowest
    // index wins: (20, 20) touches cells 5, 6, 9 and 10 and gives 5. A cell of -1 marks an
    // expected failure.
    const Case cases[] = {
        {"inside one cell", 35.0f, 5.0f, 3},
        {"on the face of two", 10.0f, 15.0f, 4},
        {"on the corner of four", 20.0f, 20.0f, 5},
        {"on the grid's far corner", 40.0f, 40.0f, 15},
        {"outside the grid", 41.0f, 15.0f, -1},
    };
    for (const Case& c : cases)
    {
        visibility::Query query;
        visibility::InitQuery(query, data, nullptr, nullptr);
        visibility::QueryCamera camera;
        WideCamera(camera, c.x);
        // Set after WideCamera, which puts the position at z = 0.
        camera.position[2] = c.z;
        QueryBuffers buffers(data);
        const int32_t status = visibility::QueryPortalVisibility(query, 2, buffers.result, camera, 0, 1, 0.0f, -1.0f);
        if (c.cell < 0)
            EXPECT_EQ(status, visibility::kQueryOutsideCells) << c.name;
        else
            EXPECT_EQ(buffers.CellIndices(), std::vector<int32_t>{c.cell}) << c.name;
    }
    visibility::FreeDataBlock(data);
}
} // namespace

// Finite bounds whose difference overflows a float: the grid is measured in double, so such a
// block loads and its cells are still found rather than the load throwing.
TEST(VisibilityRuntime, CellsSpanningTheWholeFloatRangeLoadAndHoldTheCamera)
{
    struct Case
    {
        const char* name;
        BlockBytes block;
    };
    // 3e38 fits a float, but the extent from -3e38 to 3e38 is 6e38 and becomes infinity in one.
    // The second case adds the opposite extreme, a cell 1e-30 wide beside the huge one.
    const Case cases[] = {
        {"one cell", BlockBytes().Magic("KVOC").U32(1).U32(1).U32(0).U32(0).BoxOf(-3e38f, -3e38f, -3e38f, 3e38f,
                                                                                       3e38f, 3e38f)},
        {"a huge cell and a tiny one",
         BlockBytes().Magic("KVOC").U32(1).U32(2).U32(0).U32(0).BoxOf(-3e38f, -1, -1, 3e38f, 1, 1).BoxOf(
             0, 0, 0, 1e-30f, 1e-30f, 1e-30f)},
    };
    for (const Case& c : cases)
    {
        visibility::DataBlock* data = Load(c.block);
        ASSERT_NE(data, nullptr) << c.name;
        visibility::Query query;
        visibility::InitQuery(query, data, nullptr, nullptr);
        visibility::QueryCamera camera;
        WideCamera(camera, 0.5f);
        // WideCamera's height of 2 would lie above the second case's huge cell, which ends at y =
        // 1. At x = y = 0.5 the camera is also far outside the tiny cell, so cell 0 is the only
        // answer in both cases.
        camera.position[1] = 0.5f;
        QueryBuffers buffers(data);
        EXPECT_EQ(visibility::QueryPortalVisibility(query, 2, buffers.result, camera, 0, 1, 0.0f, -1.0f),
                  visibility::kQueryOK)
            << c.name;
        EXPECT_EQ(buffers.CellIndices(), std::vector<int32_t>{0}) << c.name;
        visibility::FreeDataBlock(data);
    }
}
