// The navigation data asset's stream: empty tile lists and blobs, blob padding, every field
// written and read back, and tiles read from data of the other byte order.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "Content/NavMeshTileWriter.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
std::vector<uint8_t> ByteVector(const dynamic_array<uint8_t>& data) { return std::vector<uint8_t>(data.begin(), data.end()); }

dynamic_array<uint8_t> OwnedBlob(const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> blob(kMemDynamicArray);
    blob.assign(bytes.begin(), bytes.end());
    return blob;
}

// Reads four bytes in this machine's order. The copy lets the offset be unaligned; at + 4 must not
// pass the end of the bytes.
int32_t StreamIntAt(const std::vector<uint8_t>& bytes, size_t at)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// A stream of the other byte order than this machine's, written value by value.
class ForeignStream
{
public:
    void Int(int32_t value) { Value(value); }
    void Float(float value) { Value(value); }
    // Appends the bytes unchanged, then zeros until the whole stream is a multiple of 4 long. Ten
    // bytes added at offset 12 end at 22 and get two zeros. The count is not written here; the
    // caller puts it in front with Int.
    void Raw(const std::vector<uint8_t>& raw)
    {
        m_Bytes.insert(m_Bytes.end(), raw.begin(), raw.end());
        while (m_Bytes.size() % 4)
            m_Bytes.push_back(0);
    }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    // Copies out the value's native bytes and appends them last to first. On a little-endian
    // machine the int 1 is 1, 0, 0, 0 in memory and goes out as 0, 0, 0, 1.
    template <class T>
    void Value(T value)
    {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        for (size_t k = sizeof(T); k > 0; --k)
            m_Bytes.push_back(raw[k - 1]);
    }
    std::vector<uint8_t> m_Bytes;
};

// Both orders are worked out from the machine that compiles the test, so the conversion is
// exercised on either kind.
constexpr NavTileByteOrder kForeignOrder =
    std::endian::native == std::endian::little ? NavTileByteOrder::BigEndian : NavTileByteOrder::LittleEndian;
constexpr NavTileByteOrder kNativeOrder =
    std::endian::native == std::endian::little ? NavTileByteOrder::LittleEndian : NavTileByteOrder::BigEndian;

// The grid is the same whatever the order, so the native blob can serve as the expected result of
// converting the foreign one.
std::vector<uint8_t> GridTile(NavTileByteOrder order)
{
    NavTileGridDescription grid;
    grid.cellsX = 3;
    grid.cellsZ = 2;
    grid.boxTree = true;
    grid.byteOrder = order;
    return WriteNavMeshTile(grid);
}

// A data object named "" holding the given tile blobs, read from a foreign stream.
std::vector<uint8_t> ForeignDataStream(const std::vector<std::vector<uint8_t>>& blobs)
{
    // Repeats the field order of NavMeshData::Transfer by hand, so a change there has to be made
    // here too.
    ForeignStream stream;
    stream.Int(0);  // the name
    stream.Int(int32_t(blobs.size()));
    for (const std::vector<uint8_t>& blob : blobs)
    {
        stream.Int(int32_t(blob.size()));
        stream.Raw(blob);
    }
    // In order: tileSize, walkableHeight, walkableRadius, walkableClimb and cellSize.
    for (float value : {16.0f, 2.0f, 0.5f, 0.4f, 0.25f})
        stream.Float(value);
    // Zero counts for the heightmaps, the height meshes and the off-mesh links.
    stream.Int(0);
    stream.Int(0);
    stream.Int(0);
    return stream.Bytes();
}

class NavMeshDataTest : public ::testing::Test
{
protected:
    static void RegisterClasses(ClassRegistry& registry) { RegisterNavigationDataClasses(registry); }
    // The destructor body runs before m_Environment is destroyed, so the objects go while the
    // object model is still set up.
    ~NavMeshDataTest() override { DestroyAllLiveObjects(); }

    // The tests keep plain pointers and free nothing; the fixture's destructor destroys the
    // objects.
    NavMeshData* Make() { return CreateObject<NavMeshData>(kMemBaseObject); }

    std::vector<uint8_t> Write(NavMeshData& data)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToMemory(data, bytes, 0);
        return ByteVector(bytes);
    }

    ObjectModelEnvironment m_Environment{&RegisterClasses};
};

// Each case pairs the blob sizes with the offset at which the settings must start. For sizes 10, 0
// and 4 that is 8 for the name and tile count, 4 + 10 + 2 for the first blob, 4 for the empty one
// and 4 + 4 for the last, 36 in all.
TEST_F(NavMeshDataTest, TileListsAndBlobsTakeTheirCountsAndPadding)
{
    // The name takes 4 bytes (an empty string), the tile count 4; each blob its count, its
    // bytes and the padding to 4.
    for (const auto& [sizes, paramsAt] : {std::pair{std::vector<size_t>{}, size_t(8)},
                                          std::pair{std::vector<size_t>{0}, size_t(12)},
                                          std::pair{std::vector<size_t>{10}, size_t(24)},
                                          std::pair{std::vector<size_t>{10, 0, 4}, size_t(36)}})
    {
        NavMeshData* written = Make();
        for (size_t size : sizes)
        {
            NavMeshTileData tile;
            // The bytes count up from 1, so none of them is zero and could be mistaken for
            // padding.
            for (size_t k = 0; k < size; ++k)
                tile.m_MeshData.push_back(uint8_t(k + 1));
            written->m_NavMeshTiles.push_back(tile);
        }
        // tileSize is the first value after the tiles, so finding 7 at the expected offset shows
        // that the tiles took exactly the bytes worked out for them.
        written->m_NavMeshParams.tileSize = 7.0f;
        const std::vector<uint8_t> bytes = Write(*written);
        EXPECT_EQ(StreamIntAt(bytes, 4), int32_t(sizes.size()));
        ASSERT_GE(bytes.size(), paramsAt + 4);
        float tileSize = 0;
        std::memcpy(&tileSize, bytes.data() + paramsAt, 4);
        EXPECT_EQ(tileSize, 7.0f) << sizes.size();
        // The count stands at 8 and the ten bytes at 12 to 21, which leaves 22 and 23 as padding.
        if (sizes.size() == 1 && sizes[0] == 10)
        {
            EXPECT_EQ(StreamIntAt(bytes, 8), 10);
            EXPECT_EQ(bytes[22], 0);
            EXPECT_EQ(bytes[23], 0);
        }

        // The reader has to skip the same padding, or the later tiles and tileSize would be read
        // from the wrong place.
        NavMeshData* read = Make();
        ReadObjectFromMemory(*read, OwnedBlob(bytes), 0);
        ASSERT_EQ(read->m_NavMeshTiles.size(), sizes.size());
        for (size_t k = 0; k < sizes.size(); ++k)
            EXPECT_TRUE(read->m_NavMeshTiles[k].m_MeshData == written->m_NavMeshTiles[k].m_MeshData) << k;
        EXPECT_EQ(read->m_NavMeshParams.tileSize, 7.0f);
    }
}

TEST_F(NavMeshDataTest, EveryFieldReadsBackWhole)
{
    NavMeshData* written = Make();
    written->SetName("Level nav");
    written->m_NavMeshParams = NavMeshParams{16.0f, 2.0f, 0.5f, 0.4f, 0.1666f};
    NavMeshTileData tile;
    // The blob is native and so is the stream, so no conversion takes place and the bytes must
    // come back unchanged.
    tile.m_MeshData = OwnedBlob(GridTile(kNativeOrder));
    written->m_NavMeshTiles.push_back(tile);
    HeightmapData heightmap;
    heightmap.position = Vector3f(1, 2, 3);
    written->m_Heightmaps.push_back(heightmap);
    HeightMeshData heights;
    heights.m_Vertices.push_back(Vector3f(0, 1, 0));
    heights.m_Vertices.push_back(Vector3f(1, 1, 0));
    heights.m_Vertices.push_back(Vector3f(0, 1, 1));
    for (int32_t index : {0, 1, 2})
        heights.m_Indices.push_back(index);
    // The -1 checks that a negative value keeps its sign.
    heights.m_Nodes.push_back(HeightMeshBVNode{Vector3f(0, 1, 0), Vector3f(1, 1, 1), 0, -1});
    // Centre and half size of the three vertices above: x and z run from 0 to 1 and y stays at 1,
    // which makes a box of no height.
    heights.m_Bounds = AABB{Vector3f(0.5f, 1, 0.5f), Vector3f(0.5f, 0, 0.5f)};
    written->m_HeightMeshes.push_back(heights);
    // The type, area and direction get the different values 3, 7 and 1, so a mix-up among these
    // small integers would show.
    written->m_OffMeshLinks.push_back(AutoOffMeshLinkData{Vector3f(1, 0, 1), Vector3f(4, 1, 1), 0.5f, 3, 7, 1});

    NavMeshData* read = Make();
    ReadObjectFromMemory(*read, OwnedBlob(Write(*written)), 0);
    EXPECT_STREQ(read->GetName(), "Level nav");
    // Exact comparison is right for these floats, because the stream carries their bits without
    // any arithmetic.
    EXPECT_EQ(read->m_NavMeshParams.walkableClimb, 0.4f);
    EXPECT_EQ(read->m_NavMeshParams.cellSize, 0.1666f);
    ASSERT_EQ(read->m_NavMeshTiles.size(), 1u);
    EXPECT_TRUE(read->m_NavMeshTiles[0].m_MeshData == tile.m_MeshData);
    ASSERT_EQ(read->m_Heightmaps.size(), 1u);
    EXPECT_EQ(read->m_Heightmaps[0].position, Vector3f(1, 2, 3));
    ASSERT_EQ(read->m_HeightMeshes.size(), 1u);
    const HeightMeshData& got = read->m_HeightMeshes[0];
    ASSERT_EQ(got.m_Vertices.size(), 3u);
    EXPECT_EQ(got.m_Vertices[1], Vector3f(1, 1, 0));
    ASSERT_EQ(got.m_Indices.size(), 3u);
    EXPECT_EQ(got.m_Indices[2], 2);
    ASSERT_EQ(got.m_Nodes.size(), 1u);
    EXPECT_EQ(got.m_Nodes[0].max, Vector3f(1, 1, 1));
    EXPECT_EQ(got.m_Nodes[0].n, -1);
    EXPECT_TRUE(got.m_Bounds == heights.m_Bounds);
    ASSERT_EQ(read->m_OffMeshLinks.size(), 1u);
    const AutoOffMeshLinkData& link = read->m_OffMeshLinks[0];
    EXPECT_EQ(link.m_End, Vector3f(4, 1, 1));
    EXPECT_EQ(link.m_Radius, 0.5f);
    EXPECT_EQ(link.m_LinkType, 3);
    EXPECT_EQ(link.m_Area, 7);
    EXPECT_EQ(link.m_LinkDirection, 1);
}

TEST_F(NavMeshDataTest, ATileOfTheOtherByteOrderReadsAsTheNativeBlob)
{
    const std::vector<uint8_t> native = GridTile(kNativeOrder);
    const std::vector<uint8_t> foreign = GridTile(kForeignOrder);
    // Guards the test itself: if both blobs were equal, the comparison below would pass without
    // any conversion.
    ASSERT_NE(native, foreign);

    NavMeshData* read = Make();
    LogCapture log;
    // The second tile is empty and must go through without a message. The settings that follow it
    // show that the reader kept its place.
    ReadRootFromBytes<SwappedReadTransfer>(*read, ForeignDataStream({foreign, {}}));
    EXPECT_TRUE(log.GetMessages().empty());
    ASSERT_EQ(read->m_NavMeshTiles.size(), 2u);
    EXPECT_EQ(ByteVector(read->m_NavMeshTiles[0].m_MeshData), native);
    EXPECT_TRUE(read->m_NavMeshTiles[1].m_MeshData.empty());
    EXPECT_EQ(read->m_NavMeshParams.tileSize, 16.0f);
    EXPECT_EQ(read->m_NavMeshParams.cellSize, 0.25f);
}

// The two cases fail at different steps of the conversion, and each step has its own message.
TEST_F(NavMeshDataTest, AForeignBlobThatDoesNotConvertLogsAndStaysAsRead)
{
    std::vector<uint8_t> badHeader = GridTile(kForeignOrder);
    // Flipping the bits of the first byte makes the header step fail, so the body step is not
    // tried.
    badHeader[0] ^= 0xFF;  // the magic
    std::vector<uint8_t> cutBody = GridTile(kForeignOrder);
    // The header is whole, but the blob is now 4 bytes shorter than the sections it describes, so
    // the first step passes and the second fails.
    cutBody.resize(cutBody.size() - 4);
    struct Case
    {
        std::vector<uint8_t> blob;
        const char* error;
    };
    for (const Case& c : {Case{badHeader, "!dtNavMeshHeaderSwapEndian (&data[0])"},
                          Case{cutBody, "!dtNavMeshDataSwapEndian (&data[0], data.size ())"}})
    {
        NavMeshData* read = Make();
        LogCapture log;
        ReadRootFromBytes<SwappedReadTransfer>(*read, ForeignDataStream({c.blob}));
        // Exactly one message is expected, since a failed header returns before the body step
        // could log as well.
        EXPECT_EQ(log.CountMessage(c.error), 1u) << c.error;
        ASSERT_EQ(read->m_NavMeshTiles.size(), 1u);
        // A blob that fails to convert is kept at its full length, neither emptied nor cut.
        EXPECT_EQ(read->m_NavMeshTiles[0].m_MeshData.size(), c.blob.size());
        // The failure stays within the tile: the fields after it are still read.
        EXPECT_EQ(read->m_NavMeshParams.walkableHeight, 2.0f);
    }
}
} // namespace
