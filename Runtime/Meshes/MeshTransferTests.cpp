/*
 * Checks that a mesh written to the stored form reads back the same, across plain, byte-swapped
 * and checked reads, several compression levels, older stored versions and damaged data. Tests
 * start from a small mesh built by the fixture or from bytes and structs laid out by hand, write
 * or spoil a byte stream, read it into another mesh and compare the two field by field. The stream
 * layout is spelt out as offsets and byte patterns in several tests, so a change to the order,
 * width or alignment of stored mesh fields must be followed here. Reads expected to fail go into a
 * mesh that already has geometry, so an empty result shows the old content was dropped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
struct MeshTransferTest : ::testing::Test
{
    // gtest builds a new fixture object for each test, so the mesh classes are registered anew
    // each time and before the body can create a mesh.
    ObjectModelEnvironment environment{&RegisterMeshClasses};

    Mesh* NewMesh() { return CreateObject<Mesh>(kMemBaseObject); }

    // Four vertices in two streams (the skin splits them), two sub-meshes, two bind poses, a skin,
    // one blend-shape channel of one frame.
    Mesh* MakeRichMesh()
    {
        Mesh* mesh = NewMesh();
        mesh->SetName("rich");
        const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5f}};
        const Vector3f normals[] = {{0, 0, 1}, {0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0.8f, 0.6f}};
        const float uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
        // Each entry holds four weights, then the four bone indices they belong to, and the
        // weights of each vertex sum to 1. The last vertex takes 0.75 from bone 1 and 0.25 from
        // bone 0. Both bones are used, matching the two bind poses below.
        const BoneInfluence skin[] = {{{1, 0, 0, 0}, {0, 0, 0, 0}},
                                      {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}},
                                      {{1, 0, 0, 0}, {1, 0, 0, 0}},
                                      {{0.75f, 0.25f, 0, 0}, {1, 0, 0, 0}}};
        mesh->SetVertices(positions, 4);
        EXPECT_TRUE(mesh->SetBoneWeights(skin, 4));
        mesh->SetNormals(normals, 4);
        mesh->SetUVs(0, uvs, 2, 4);
        // The count goes up to two first, so that sub-mesh 1 exists when the second triangle is
        // assigned to it.
        mesh->SetSubMeshCount(2, false);
        const uint32_t first[] = {0, 1, 2};
        // Together the two triangles give the index buffer 0, 1, 2, 2, 1, 3. As 16-bit values that
        // is 12 bytes, and the corruption tests search for parts of exactly this sequence.
        const uint32_t second[] = {2, 1, 3};
        mesh->SetTriangles(first, 3, 0);
        mesh->SetTriangles(second, 3, 1);
        Matrix4x4f poses[2];
        poses[0].SetIdentity();
        poses[1].SetIdentity();
        // An identity matrix equals its own transpose, so two identities could not reveal swapped
        // rows and columns. The 2 in row 0, column 3 makes the second pose asymmetric.
        poses[1].Get(0, 3) = 2.0f;
        mesh->SetBindPoses(poses, 2);
        BlendShapeData shapes;
        // The last member is the index of the mesh vertex that the deltas apply to. 3 is the
        // highest index valid for four vertices; a corruption case raises it to 4.
        shapes.vertices.push_back({{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, 3});
        // The shape covers one entry from position 0 of the vertex list and has normals but no
        // tangents. Different flag values let a comparison notice if the two were exchanged.
        shapes.shapes.push_back({0, 1, true, false});
        // The channel starts at shape 0 and spans one frame, which uses up the single shape above.
        // The matching full weight of 100 is pushed next.
        shapes.channels.push_back({"smile", 0x1234u, 0, 1});
        shapes.fullWeights.push_back(100.0f);
        mesh->SetBlendShapeData(shapes);
        mesh->SetBoneNameHashes({11u, 22u});
        mesh->SetRootBoneNameHash(33u);
        mesh->SetMeshUsageFlags(Mesh::kMeshUsageConvexCollision);
        return mesh;
    }
};

// Compares the layout first (count, channel mask, channels, streams) and the raw bytes last. A
// failing ASSERT returns from this helper only, so the calling test goes on with its later checks.
void ExpectSameVertexData(const VertexData& a, const VertexData& b)
{
    ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
    EXPECT_EQ(a.GetChannelMask(), b.GetChannelMask());
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        EXPECT_EQ(a.GetChannel(channel), b.GetChannel(channel)) << channel;
    for (int32_t stream = 0; stream < 4; ++stream)
        EXPECT_EQ(a.GetStream(stream), b.GetStream(stream)) << stream;
    // Equal sizes are a precondition of the memcmp below, which reads the same number of bytes
    // from both blocks.
    ASSERT_EQ(a.GetDataSize(), b.GetDataSize());
    // Both pointers must be null or both non-null, so testing only the pointer of a is enough
    // before the bytes are compared.
    ASSERT_EQ(a.GetData() == nullptr, b.GetData() == nullptr);
    if (a.GetData())
    {
        EXPECT_EQ(std::memcmp(a.GetData(), b.GetData(), a.GetDataSize()), 0);
    }
}

// Compares the two meshes field by field, vertex data included. Each list has its size asserted
// before its elements are visited, since the loops index both meshes by the size of the first. A
// field added to the stored mesh has to be added here too, or the round-trip tests will not notice
// when it is lost.
void ExpectSameMesh(const Mesh& a, const Mesh& b)
{
    EXPECT_STREQ(a.GetName(), b.GetName());
    ASSERT_EQ(a.GetSubMeshCount(), b.GetSubMeshCount());
    for (uint32_t i = 0; i < a.GetSubMeshCount(); ++i)
    {
        const SubMesh& x = a.GetSubMesh(i);
        const SubMesh& y = b.GetSubMesh(i);
        EXPECT_EQ(x.firstByte, y.firstByte);
        EXPECT_EQ(x.indexCount, y.indexCount);
        EXPECT_EQ(x.topology, y.topology);
        EXPECT_EQ(x.firstVertex, y.firstVertex);
        EXPECT_EQ(x.vertexCount, y.vertexCount);
        // Centers and extents are compared for exact equality, so this helper suits only plain
        // storage. Level two changes positions slightly and is tested with a tolerance instead.
        EXPECT_EQ(x.localAABB.m_Center, y.localAABB.m_Center);
        EXPECT_EQ(x.localAABB.m_Extent, y.localAABB.m_Extent);
    }
    const BlendShapeData& s = a.GetBlendShapeData();
    const BlendShapeData& t = b.GetBlendShapeData();
    ASSERT_EQ(s.vertices.size(), t.vertices.size());
    for (size_t i = 0; i < s.vertices.size(); ++i)
    {
        EXPECT_EQ(s.vertices[i].vertex, t.vertices[i].vertex);
        EXPECT_EQ(s.vertices[i].normal, t.vertices[i].normal);
        EXPECT_EQ(s.vertices[i].tangent, t.vertices[i].tangent);
        EXPECT_EQ(s.vertices[i].index, t.vertices[i].index);
    }
    ASSERT_EQ(s.shapes.size(), t.shapes.size());
    for (size_t i = 0; i < s.shapes.size(); ++i)
    {
        EXPECT_EQ(s.shapes[i].firstVertex, t.shapes[i].firstVertex);
        EXPECT_EQ(s.shapes[i].vertexCount, t.shapes[i].vertexCount);
        EXPECT_EQ(s.shapes[i].hasNormals, t.shapes[i].hasNormals);
        EXPECT_EQ(s.shapes[i].hasTangents, t.shapes[i].hasTangents);
    }
    ASSERT_EQ(s.channels.size(), t.channels.size());
    for (size_t i = 0; i < s.channels.size(); ++i)
    {
        EXPECT_EQ(s.channels[i].name, t.channels[i].name);
        EXPECT_EQ(s.channels[i].nameHash, t.channels[i].nameHash);
        EXPECT_EQ(s.channels[i].frameIndex, t.channels[i].frameIndex);
        EXPECT_EQ(s.channels[i].frameCount, t.channels[i].frameCount);
    }
    EXPECT_EQ(s.fullWeights, t.fullWeights);
    ASSERT_EQ(a.GetBindPoses().size(), b.GetBindPoses().size());
    // Matrices are compared as bytes, which is stricter than comparing floats: 0 and -0 would
    // count as different.
    for (size_t i = 0; i < a.GetBindPoses().size(); ++i)
        EXPECT_EQ(std::memcmp(&a.GetBindPoses()[i], &b.GetBindPoses()[i], sizeof(Matrix4x4f)), 0) << i;
    EXPECT_EQ(a.GetBoneNameHashes(), b.GetBoneNameHashes());
    EXPECT_EQ(a.GetRootBoneNameHash(), b.GetRootBoneNameHash());
    EXPECT_EQ(a.GetMeshCompression(), b.GetMeshCompression());
    EXPECT_EQ(a.IsReadable(), b.IsReadable());
    EXPECT_EQ(a.GetIndexBuffer(), b.GetIndexBuffer());
    ASSERT_EQ(a.GetSkin().size(), b.GetSkin().size());
    for (size_t i = 0; i < a.GetSkin().size(); ++i)
        EXPECT_EQ(std::memcmp(&a.GetSkin()[i], &b.GetSkin()[i], sizeof(BoneInfluence)), 0) << i;
    ExpectSameVertexData(a.GetVertexData(), b.GetVertexData());
    EXPECT_EQ(a.GetLocalAABB().m_Center, b.GetLocalAABB().m_Center);
    EXPECT_EQ(a.GetLocalAABB().m_Extent, b.GetLocalAABB().m_Extent);
    EXPECT_EQ(a.GetMeshUsageFlags(), b.GetMeshUsageFlags());
}

// Reverses every `width` bytes of the one place `block` lies in the stream.
void ReverseInStream(std::vector<uint8_t>& stream, const uint8_t* block, size_t size, size_t width)
{
    // The block is found by its content, not by an offset, so callers need not know the layout of
    // the stream around it. It must still be in the order it has in memory when this runs.
    auto at = std::search(stream.begin(), stream.end(), block, block + size);
    ASSERT_NE(at, stream.end());
    // A second match, even an overlapping one, fails the helper, because the wrong copy might
    // otherwise be reversed. An empty block fails here as well in a stream of more than one byte,
    // since std::search matches an empty pattern at any position.
    ASSERT_EQ(std::search(at + 1, stream.end(), block, block + size), stream.end()) << "the block is not unique";
    // With width 2 the bytes 1 0 2 0 become 0 1 0 2: each unit is turned around and the units keep
    // their order. A remainder shorter than the width is left as it is.
    for (size_t i = 0; i + width <= size; i += width)
        std::reverse(at + ptrdiff_t(i), at + ptrdiff_t(i + width));
}

// The mesh's stored bytes as a machine of the other byte order writes them: the tree's values
// swapped, and the index and vertex bytes (opaque to the tree) swapped in their own units.
std::vector<uint8_t> OtherByteOrderBytes(Mesh& mesh, const TypeTree& tree)
{
    std::vector<uint8_t> bytes = WriteRootToBytes(mesh);
    const std::vector<uint16_t> indices = mesh.GetIndexBuffer();
    const VertexData& vertices = mesh.GetVertexData();
    std::vector<uint8_t> vertexBytes(vertices.GetData(), vertices.GetData() + vertices.GetDataSize());
    // The swap driven by the tree leaves index and vertex bytes alone, which is why the two
    // searches afterwards can still find them in memory order. EXPECT is used because gtest's
    // ASSERT macros cannot appear in a function that returns a value.
    EXPECT_TRUE(SwapStoredByteOrder(tree, bytes));
    // Six indices of two bytes each make a block of 12 bytes, reversed in pairs.
    ReverseInStream(bytes, reinterpret_cast<const uint8_t*>(indices.data()), indices.size() * 2, 2);
    // Every channel of the fixture is float.
    ReverseInStream(bytes, vertexBytes.data(), vertexBytes.size(), 4);
    return bytes;
}
} // namespace

// Reads one mesh in four ways: directly and through the stored type tree, each in this machine's
// byte order and in the other. All four results must equal the source.
TEST_F(MeshTransferTest, AnUncompressedMeshComesBackFieldForFieldInEveryReadingKind)
{
    Mesh* source = MakeRichMesh();
    // Guards the premise of the test: with the texture coordinates alone in stream 1, the
    // comparison covers offsets and strides of more than one stream.
    ASSERT_EQ(source->GetVertexData().GetStream(1).channelMask, ChannelBit(kShaderChannelTexCoord0))
        << "the fixture has two streams";
    const std::vector<uint8_t> bytes = WriteRootToBytes(*source);
    const TypeTree tree = StoredTypeTree(*source);
    const std::vector<uint8_t> swapped = OtherByteOrderBytes(*source, tree);

    Mesh* read = NewMesh();
    // The read returns how many bytes it consumed. Equality with the size shows that reader and
    // writer agree on every width and alignment up to the end, which comparing fields alone would
    // not.
    EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(*read, bytes), bytes.size());
    ExpectSameMesh(*source, *read);

    Mesh* swappedRead = NewMesh();
    EXPECT_EQ(ReadRootFromBytes<SwappedReadTransfer>(*swappedRead, swapped), swapped.size());
    ExpectSameMesh(*source, *swappedRead);

    Mesh* checked = NewMesh();
    ReadRootCheckedFromBytes(*checked, tree, bytes, 0);
    ExpectSameMesh(*source, *checked);

    Mesh* checkedSwapped = NewMesh();
    // The flag tells the checked reader that the bytes are in the other order. The tree itself is
    // the same one used for the unswapped read.
    ReadRootCheckedFromBytes(*checkedSwapped, tree, swapped, kTransferSwapEndian);
    ExpectSameMesh(*source, *checkedSwapped);
}

// A read reuses the block of a mesh that already has the stored layout: none of its old bytes
// may survive, the spare bytes past the data included.
TEST_F(MeshTransferTest, AReadIntoAMeshOfTheSameLayoutKeepsNoneOfItsOldVertexBytes)
{
    Mesh* source = MakeRichMesh();
    const std::vector<uint8_t> bytes = WriteRootToBytes(*source);
    const VertexData& stored = source->GetVertexData();
    const size_t dataSize = stored.GetDataSize();

    // The same layout with every byte of its block set.
    Mesh* whole = NewMesh();
    // The first read gives this mesh the stored layout, so the second one meets a block that
    // already fits.
    ASSERT_EQ(ReadRootFromBytes<ReadTransfer>(*whole, bytes), bytes.size());
    // Fills the data and the spare bytes after it with a non-zero value. Without this, bytes that
    // the second read failed to write would still hold the right values from the first and the
    // test could not tell.
    std::memset(const_cast<uint8_t*>(whole->GetVertexData().GetData()), 0xA5, dataSize + VertexData::kSpareBytes);
    EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(*whole, bytes), bytes.size());
    ExpectSameMesh(*source, *whole);
    const uint8_t* spare = whole->GetVertexData().GetData() + dataSize;
    // The spare bytes are not part of GetDataSize(), so ExpectSameMesh does not cover them. They
    // must be zero again after the read.
    EXPECT_TRUE(std::all_of(spare, spare + VertexData::kSpareBytes, [](uint8_t b) { return b == 0; }));
}

TEST_F(MeshTransferTest, AnUncompressedMeshStoresAnEmptyCompressedMeshAndNoBakedCollision)
{
    Mesh* source = MakeRichMesh();
    const TypeTree tree = StoredTypeTree(*source);
    const std::vector<uint8_t> bytes = WriteRootToBytes(*source);
    // The stream ends with: 10 float or integer packed vectors (all zero), m_UVInfo 0, the box,
    // the usage flags and two empty collision arrays.
    const size_t floatVector = 4 + 4 + 4 + 4 + 4;
    // An integer vector is an item count, a byte count and a bit size padded to four bytes, 12 in
    // all. A float vector also has a range and a start, which makes 20.
    const size_t intVector = 4 + 4 + 4;
    // Five vectors of each kind and the four bytes of m_UVInfo: 5 * 20 + 5 * 12 + 4 = 164 bytes.
    const size_t compressed = 5 * floatVector + 5 * intVector + 4;
    // The box is six floats, 24 bytes, followed by the usage flags and two array counts of 4 bytes
    // each: 164 + 24 + 12 = 200 bytes counted from the end. Measuring backwards keeps the test
    // independent of the fields in front.
    const size_t tail = compressed + 24 + 4 + 4 + 4;
    ASSERT_GT(bytes.size(), tail);
    const size_t start = bytes.size() - tail;
    EXPECT_TRUE(std::all_of(bytes.begin() + ptrdiff_t(start), bytes.begin() + ptrdiff_t(start + compressed),
                            [](uint8_t b) { return b == 0; }));
    // The last 8 bytes are the item counts of the two baked collision arrays; zero means that
    // nothing follows either count.
    EXPECT_TRUE(std::all_of(bytes.end() - 8, bytes.end(), [](uint8_t b) { return b == 0; }));
    int32_t usage = 0;
    // The flags sit just before those two counts, so they begin 12 bytes from the end. memcpy
    // avoids reading an int through a byte pointer that may not be aligned for it.
    std::memcpy(&usage, &bytes[bytes.size() - 12], 4);
    EXPECT_EQ(usage, Mesh::kMeshUsageConvexCollision);
}

// The compression level changes what the fields contain, not which fields exist: a compressed mesh
// still has its plain fields and a plain mesh still has m_CompressedMesh. One tree can therefore
// describe both.
TEST_F(MeshTransferTest, CompressedAndPlainMeshesGiveOneTypeTreeOfVersionEight)
{
    Mesh* plain = MakeRichMesh();
    Mesh* compressed = MakeRichMesh();
    compressed->SetMeshCompression(2);
    const TypeTree plainTree = StoredTypeTree(*plain);
    const TypeTree compressedTree = StoredTypeTree(*compressed);
    EXPECT_TRUE(EqualTypeTrees(plainTree.Root(), compressedTree.Root()));
    EXPECT_STREQ(plainTree.Root().Type(), "Mesh");
    EXPECT_EQ(plainTree.Root().GetNode().m_Version, 8);
    // The path passes through the array node to its element, so the type and version checked here
    // are those of one sub-mesh and not of the list.
    const TypeTreeCursor subMesh = plainTree.Root().FindChildByPath("m_SubMeshes.Array.data");
    ASSERT_FALSE(subMesh.IsNull());
    EXPECT_STREQ(subMesh.Type(), "SubMesh");
    EXPECT_EQ(subMesh.GetNode().m_Version, 2);
    for (const char* vector : {"m_SubMeshes.Array.data.localAABB.m_Center", "m_LocalAABB.m_Extent",
                               "m_Shapes.vertices.Array.data.normal"})
    {
        const TypeTreeCursor node = plainTree.Root().FindChildByPath(vector);
        ASSERT_FALSE(node.IsNull()) << vector;
        EXPECT_EQ(node.GetNode().m_MetaFlag & 0x200000u, 0x200000u) << vector;
    }
    EXPECT_EQ(plainTree.Root().FindChildByPath("m_LocalAABB").GetNode().m_MetaFlag & 0x1u, 0x1u);
    // The stream aligns after these nodes.
    for (const char* aligned : {"m_KeepIndices", "m_IndexBuffer.Array", "m_VertexData", "m_Shapes.shapes.Array.data.hasTangents",
                                "m_CompressedMesh.m_Vertices.m_BitSize", "m_BakedTriangleCollisionMesh.Array"})
    {
        const TypeTreeCursor node = plainTree.Root().FindChildByPath(aligned);
        ASSERT_FALSE(node.IsNull()) << aligned;
        EXPECT_EQ(node.GetNode().m_MetaFlag & 0x4000u, 0x4000u) << aligned;
    }
    for (const char* field : {"m_IndexBuffer", "m_Skin", "m_VertexData", "m_CompressedMesh.m_UVInfo",
                              "m_BakedConvexCollisionMesh", "m_BakedTriangleCollisionMesh"})
        EXPECT_FALSE(plainTree.Root().FindChildByPath(field).IsNull()) << field;
}

// Lossy storage is checked by field: level, vertex count and indices must match exactly, the skin
// only by its size, and positions within a tolerance.
TEST_F(MeshTransferTest, LevelTwoStoresEmptyPlainFieldsAndReadsPositionsBackWithinAStep)
{
    Mesh* source = MakeRichMesh();
    source->SetMeshCompression(2);
    Mesh* plainCopy = MakeRichMesh();
    const std::vector<uint8_t> compressedBytes = WriteRootToBytes(*source);
    const std::vector<uint8_t> plainBytes = WriteRootToBytes(*plainCopy);
    EXPECT_LT(compressedBytes.size(), plainBytes.size());

    Mesh* read = NewMesh();
    ReadRootFromBytes<ReadTransfer>(*read, compressedBytes);
    EXPECT_EQ(read->GetMeshCompression(), 2);
    ASSERT_EQ(read->GetVertexCount(), 4u);
    EXPECT_EQ(read->GetIndexBuffer(), source->GetIndexBuffer());
    EXPECT_EQ(read->GetSkin().size(), 4u);
    std::vector<Vector3f> expected(4), back(4);
    source->GetVertices(expected.data());
    read->GetVertices(back.data());
    // Positions span 1 on x and y and 0.5 on z, in 16 bits.
    const float step = 1.0f / 65535.0f;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_LE(Magnitude(back[i] - expected[i]), 2 * step) << i;
}

// Level 3 would normally pack the mesh. With the option the data is plain and must come back
// exactly, while the level still reads 3. The level alone therefore does not tell how the data is
// stored, and the same option is passed to the write and the read.
TEST_F(MeshTransferTest, TheUncompressedOptionKeepsLevelThreePlain)
{
    Mesh* source = MakeRichMesh();
    source->SetMeshCompression(3);
    const std::vector<uint8_t> bytes = WriteRootToBytes(*source, Mesh::kTransferMeshesUncompressed);
    Mesh* read = NewMesh();
    ReadRootFromBytes<ReadTransfer>(*read, bytes, Mesh::kTransferMeshesUncompressed);
    EXPECT_EQ(read->GetMeshCompression(), 3);
    ExpectSameMesh(*source, *read);
}

// ExpectSameMesh also compares the level, so 7 has to survive the round trip and is not clamped to
// 3.
TEST_F(MeshTransferTest, ALevelAboveThreeIsStoredPlainWithItsLevel)
{
    Mesh* source = MakeRichMesh();
    source->SetMeshCompression(7);
    const std::vector<uint8_t> bytes = WriteRootToBytes(*source);
    Mesh* read = NewMesh();
    ReadRootFromBytes<ReadTransfer>(*read, bytes);
    ExpectSameMesh(*source, *read);
}

// A 3-vertex mesh laid out by hand: positions only, one triangle.
TEST_F(MeshTransferTest, AHandAssembledThreeVertexMeshReadsAsExpected)
{
    std::vector<uint8_t> b;
    // Copies the value as it lies in memory, so the stream is in the byte order of the running
    // machine, which is what ReadTransfer expects.
    auto u32 = [&](uint32_t v) { b.insert(b.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4); };
    auto f32 = [&](float v) { b.insert(b.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4); };
    auto u8 = [&](uint8_t v) { b.push_back(v); };
    // Pads with zeros to the next multiple of four and adds nothing when the size is already one.
    auto align = [&] { while (b.size() % 4) b.push_back(0); };
    // A string is its length, its characters and padding: 4 + 3 + 1 = 8 bytes for this name.
    u32(3), b.insert(b.end(), {'t', 'r', 'i'}), align();
    u32(1);                                   // one sub-mesh
    u32(0), u32(3), u32(0), u32(0), u32(3);   // firstByte, indexCount, topology, firstVertex, vertexCount
    // The sub-mesh box as center (0.5, 0.5, 0) and extent (0.5, 0.5, 0), covering the triangle
    // from (0, 0, 0) to (1, 1, 0).
    f32(0.5f), f32(0.5f), f32(0), f32(0.5f), f32(0.5f), f32(0);
    u32(0), u32(0), u32(0), u32(0);           // blend shapes
    u32(0), u32(0), u32(0);                   // bind poses, hashes, root hash
    u8(0), u8(1), u8(0), u8(0), align();      // level, readable, keep vertices, keep indices
    // The index buffer is counted in bytes: 6 for the three 16-bit indices 0, 1 and 2, each with
    // its low byte first, then 2 bytes of padding.
    u32(6), u8(0), u8(0), u8(1), u8(0), u8(2), u8(0), align();
    u32(0);                                   // skin
    u32(1), u32(3), u32(8);                   // channel mask, vertex count, 8 channel records
    // The position record: stream 0, offset 0, format 0 (float) and 3 components. The seven
    // records after it are all zero because the mask names only the first channel.
    u8(0), u8(0), u8(0), u8(3);
    for (int i = 1; i < 8; ++i)
        u32(0);
    // Size of the vertex block in bytes: 3 vertices of 3 floats, 3 * 12 = 36.
    u32(36);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        f32(v);
    align();
    // The empty compressed mesh: float vectors carry range and start, integer ones do not.
    for (bool isFloat : {true, true, true, true, false, false, false, true, false, false})
    {
        // The item count, then range and start for float vectors, then the byte count and the
        // padded bit size. The order of the flags in the loop is the order of the vectors in the
        // stream, so the two kinds cannot be regrouped.
        u32(0);
        if (isFloat)
            f32(0), f32(0);
        u32(0), u8(0), align();
    }
    u32(0);                                           // m_UVInfo
    f32(0.5f), f32(0.5f), f32(0), f32(0.5f), f32(0.5f), f32(0);
    u32(0), u32(0), u32(0);                           // usage flags, two empty baked arrays

    Mesh* mesh = NewMesh();
    EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(*mesh, b), b.size());
    EXPECT_STREQ(mesh->GetName(), "tri");
    ASSERT_EQ(mesh->GetVertexCount(), 3u);
    EXPECT_EQ(mesh->GetVertexData().GetChannelMask(), 1u);
    EXPECT_EQ(mesh->GetIndexBuffer(), (std::vector<uint16_t>{0, 1, 2}));
    std::vector<Vector3f> positions(3);
    mesh->GetVertices(positions.data());
    EXPECT_EQ(positions[1], Vector3f(1, 0, 0));
    EXPECT_EQ(positions[2], Vector3f(0, 1, 0));
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(0.5f, 0.5f, 0));
}

// Matrices are stored row by row but held in memory column by column. The second stored float, row
// 0 and column 1, therefore belongs at memory index 1 * 4 + 0 = 4.
TEST_F(MeshTransferTest, ABindPoseElementOfRowZeroColumnOneLandsAtMemoryIndexFour)
{
    Mesh* source = NewMesh();
    Matrix4x4f pose;
    for (int i = 0; i < 16; ++i)
        pose.Get(i / 4, i % 4) = 0.0f;
    source->SetBindPoses(&pose, 1);
    std::vector<uint8_t> bytes = WriteRootToBytes(*source);
    const TypeTree tree = StoredTypeTree(*source);
    // Name (empty), one empty sub-mesh, four empty blend-shape arrays, the bind-pose count, then
    // e00 and e01.
    const size_t offset = 4 + 4 + 44 + 16 + 4;
    uint32_t storedCount = 0;
    std::memcpy(&storedCount, &bytes[offset - 4], 4);
    // Finding the pose count right in front of the computed offset confirms the arithmetic before
    // the bytes there are overwritten.
    ASSERT_EQ(storedCount, 1u);
    const float five = 5.0f;
    std::memcpy(&bytes[offset + 4], &five, 4);
    for (bool checked : {false, true})
    {
        Mesh* read = NewMesh();
        if (checked)
            ReadRootCheckedFromBytes(*read, tree, bytes, 0);
        else
            ReadRootFromBytes<ReadTransfer>(*read, bytes);
        ASSERT_EQ(read->GetBindPoses().size(), 1u);
        // Reads the matrix as 16 plain floats, because going through Get(row, column) would hide
        // the order in memory that is being tested.
        const float* floats = reinterpret_cast<const float*>(&read->GetBindPoses()[0]);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(floats[i], i == 4 ? 5.0f : 0.0f) << checked << " " << i;
    }
}

// Where a byte pattern first lies in a stored mesh.
size_t FindFirst(const std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> pattern)
{
    // Returns the offset of the first match only, so a pattern has to be long enough not to occur
    // earlier in the stream by chance.
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    EXPECT_NE(at, bytes.end());
    return size_t(at - bytes.begin());
}

// Each case damages one thing, either in the mesh before it is written or in the bytes afterwards.
// Whichever it is, the read must log exactly one error with the fault's text and leave no geometry
// behind.
TEST_F(MeshTransferTest, StoredGeometryThatDoesNotFitLeavesAnEmptyMeshWithOneErrorNamingIt)
{
    struct Case
    {
        const char* fault;
        // Called on the source before writing, for faults that the setters accept and the writer
        // stores. Null when the case edits the bytes instead.
        void (*spoilMesh)(Mesh&);
        void (*spoilBytes)(std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"a sub-mesh beyond the index buffer", nullptr,
         [](std::vector<uint8_t>& b) {
             // The first sub-mesh: first byte 0, 3 indices, triangles; it asks for 30.
             b[FindFirst(b, {0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}) + 4] = 30;
         }},
        {"an index beyond the vertices", nullptr, [](std::vector<uint8_t>& b) { b[FindFirst(b, {0, 0, 1, 0, 2, 0, 2, 0})] = 9; }},
        {"vertex channels that do not describe their data", nullptr,
         [](std::vector<uint8_t>& b) {
             // The position record (stream 0, offset 0, float, 3) in format 7.
             b[FindFirst(b, {8, 0, 0, 0, 0, 0, 0, 3}) + 6] = 7;
         }},
        {"vertex channels that do not describe their data", nullptr,
         [](std::vector<uint8_t>& b) {
             // Channel mask 0x0B, then a vertex count whose layout would overflow.
             const size_t count = FindFirst(b, {0x0B, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0}) + 4;
             // Writes 0x7FFFFFFF, low byte first. At 32 bytes a vertex (position 12, normal 12,
             // coordinates 8) the data would need about 64 GiB, more than a 32-bit size can
             // express.
             b[count] = 0xFF, b[count + 1] = 0xFF, b[count + 2] = 0xFF, b[count + 3] = 0x7F;
         }},
        {"a blend-shape vertex beyond the vertices",
         [](Mesh& m) {
             BlendShapeData shapes = m.GetBlendShapeData();
             // The vertices are numbered 0 to 3, so 4 is the smallest index that is out of range.
             shapes.vertices[0].index = 4;
             m.SetBlendShapeData(shapes);
         },
         nullptr},
        {"a blend-shape channel beyond its shapes",
         [](Mesh& m) {
             BlendShapeData shapes = m.GetBlendShapeData();
             // The channel starts at shape 0 and now claims two frames, but only one shape is
             // stored.
             shapes.channels[0].frameCount = 2;
             m.SetBlendShapeData(shapes);
         },
         nullptr},
    };
    for (const Case& c : cases)
    {
        Mesh* source = MakeRichMesh();
        if (c.spoilMesh)
            c.spoilMesh(*source);
        std::vector<uint8_t> bytes = WriteRootToBytes(*source);
        if (c.spoilBytes)
            c.spoilBytes(bytes);
        // The target starts with full geometry, so the checks for emptiness below would fail if
        // the read merely gave up and left the old mesh in place.
        Mesh* read = MakeRichMesh();
        // Capturing starts after the meshes are built and the source is written, so the single
        // message counted below can only come from the read.
        LogCapture log;
        ReadRootFromBytes<ReadTransfer>(*read, bytes);
        EXPECT_EQ(log.GetMessages().size(), 1u) << c.fault;
        EXPECT_EQ(log.CountMessage(std::string("Mesh 'rich' has corrupt stored geometry (") + c.fault +
                                   "); it is left empty"),
                  1u)
            << c.fault;
        EXPECT_EQ(read->GetVertexCount(), 0u) << c.fault;
        // An emptied mesh still has one sub-mesh, with no indices. The ASSERT protects the access
        // to sub-mesh 0 on the next line.
        ASSERT_EQ(read->GetSubMeshCount(), 1u) << c.fault;
        EXPECT_EQ(read->GetSubMesh(0).indexCount, 0u) << c.fault;
        EXPECT_TRUE(read->GetIndexBuffer().empty()) << c.fault;
        EXPECT_TRUE(read->GetSkin().empty()) << c.fault;
        EXPECT_TRUE(read->GetBlendShapeData().vertices.empty()) << c.fault;
    }
}

// Here the fault lies in the packed form, which has its own message. The result is the same as for
// bad plain data: no vertices and a single sub-mesh.
TEST_F(MeshTransferTest, ACorruptCompressedMeshLogsItsMessageAndLeavesAnEmptyMesh)
{
    Mesh* source = MakeRichMesh();
    source->SetMeshCompression(2);
    std::vector<uint8_t> bytes = WriteRootToBytes(*source);
    // m_Vertices' item count (12 for four positions) comes first in the compressed mesh: make it 10.
    const uint32_t items = 12;
    const uint8_t* pattern = reinterpret_cast<const uint8_t*>(&items);
    auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 4);
    ASSERT_NE(at, bytes.end());
    *at = 10;
    Mesh* read = MakeRichMesh();
    LogCapture log;
    ReadRootFromBytes<ReadTransfer>(*read, bytes);
    EXPECT_EQ(log.CountMessage("Corrupt compressed mesh"), 1u);
    EXPECT_EQ(log.GetMessages().size(), 1u);
    EXPECT_EQ(read->GetVertexCount(), 0u);
    EXPECT_EQ(read->GetSubMeshCount(), 1u);
}

// Item counts far larger than their bytes can hold must be rejected by the reader. The stored byte
// counts stay as they were, so the claim and the data contradict each other.
TEST_F(MeshTransferTest, AStoredMeshClaimingBillionsOfPackedItemsInAFewBytesLoadsEmpty)
{
    Mesh* source = MakeRichMesh();
    source->SetMeshCompression(2);
    const std::vector<uint8_t> bytes = WriteRootToBytes(*source);
    // The same streams the writer packed, to find each one's item and byte counts in the bytes.
    CompressedMesh packed;
    MeshCompressionBits bits{};
    ASSERT_TRUE(GetMeshCompressionBits(2, bits));
    CompressMesh(packed, *source, bits);
    // The skin is packed by a separate call. Without it the weight and bone index streams in
    // packed would not match those in the stored bytes, and the search for their counts would be
    // meaningless.
    CompressSkinWeights(packed, source->GetSkin().data(), source->GetVertexCount());
    struct Case
    {
        const char* name;
        // Refers to a vector inside packed, which has to outlive the table of cases.
        const PackedBitVector& stream;
        uint32_t claimed;
    };
    const Case cases[] = {
        {"four billion triangle indices", packed.m_Triangles, 0xFFFFFFFFu},
        {"a billion and a half weights", packed.m_Weights, 0x60000000u},
        {"a billion and a half bone indices", packed.m_BoneIndices, 0x60000000u},
    };
    for (const Case& c : cases)
    {
        // An integer stream is stored as its item count, then its byte count: the last such pair.
        const uint32_t counts[2] = {c.stream.m_NumItems, uint32_t(c.stream.m_Data.size())};
        const uint8_t* pattern = reinterpret_cast<const uint8_t*>(counts);
        // Each case spoils its own copy, so the damage does not add up from one case to the next.
        std::vector<uint8_t> spoilt = bytes;
        // Small numbers like these can also occur earlier in the stream; the packed streams lie
        // near its end, hence the search for the last match.
        auto at = std::find_end(spoilt.begin(), spoilt.end(), pattern, pattern + sizeof(counts));
        ASSERT_NE(at, spoilt.end()) << c.name;
        // Overwrites only the first number of the pair, the item count. The byte count after it
        // stays true to the data.
        std::memcpy(&*at, &c.claimed, sizeof(c.claimed));
        ASSERT_LT(spoilt.size(), 1024u) << c.name;
        Mesh* read = MakeRichMesh();
        LogCapture log;
        ReadRootFromBytes<ReadTransfer>(*read, spoilt);
        EXPECT_EQ(log.CountMessage("Corrupt compressed mesh"), 1u) << c.name;
        EXPECT_EQ(log.GetMessages().size(), 1u) << c.name;
        EXPECT_EQ(read->GetVertexCount(), 0u) << c.name;
        EXPECT_TRUE(read->GetIndexBuffer().empty()) << c.name;
        EXPECT_TRUE(read->GetSkin().empty()) << c.name;
    }
}

// The level says compressed and the plain index field is stored empty, but no packed data can be
// found by name. The mesh must then keep the indices, vertices and skin it had before the read,
// and only take over the level.
TEST_F(MeshTransferTest, ACheckedReadOfCompressedDataWithoutTheCompressedMeshDecompressesNothing)
{
    // Stored data with every field but m_CompressedMesh: a tree and bytes made without it.
    Mesh* source = MakeRichMesh();
    source->SetMeshCompression(2);
    TypeTree tree = StoredTypeTree(*source);
    std::vector<uint8_t> bytes = WriteRootToBytes(*source);
    const TypeTreeCursor field = tree.Root().FindChildByPath("m_CompressedMesh");
    ASSERT_FALSE(field.IsNull());
    // The checked read matches fields by name, so renaming the node makes m_CompressedMesh absent
    // to it. The bytes need no change: the renamed node still describes them and lets the reader
    // step over them.
    tree.SetName(field, "m_OtherField");
    Mesh* read = MakeRichMesh();
    // Copied before the read, to show afterwards that the indices are still those of the target.
    const std::vector<uint16_t> indices = read->GetIndexBuffer();
    ReadRootCheckedFromBytes(*read, tree, bytes, 0);
    EXPECT_EQ(read->GetMeshCompression(), 2);
    EXPECT_EQ(read->GetIndexBuffer(), indices);
    EXPECT_EQ(read->GetVertexCount(), 4u);
    EXPECT_EQ(read->GetSkin().size(), 4u);
}

// The tree sees the index buffer as single bytes and does not swap it, so a reader for the other
// byte order has to turn each pair itself. The stored bytes are left unturned here, which makes
// that step visible: 1 must arrive as 0x0100 and 2 as 0x0200.
TEST_F(MeshTransferTest, ReadsOfTheOtherByteOrderTurnEachIndexPairAround)
{
    // Enough vertices for the turned indices 0x0100 and 0x0200 to stay within them.
    Mesh* source = NewMesh();
    // The turned indices are 256 and 512. With 512 or fewer vertices the read would reject the
    // mesh for an index beyond its vertices.
    const std::vector<Vector3f> positions(600);
    source->SetVertices(positions.data(), uint32_t(positions.size()));
    const uint32_t triangle[] = {1, 2, 0};
    source->SetTriangles(triangle, 3, 0);
    const TypeTree tree = StoredTypeTree(*source);
    std::vector<uint8_t> bytes = WriteRootToBytes(*source);
    ASSERT_TRUE(SwapStoredByteOrder(tree, bytes));
    const uint8_t stored[] = {1, 0, 2, 0, 0, 0};
    // Confirms the premise that the swap left the index bytes in their original order; otherwise
    // the expected values below would be wrong.
    ASSERT_NE(std::search(bytes.begin(), bytes.end(), stored, stored + 6), bytes.end());
    const std::vector<uint16_t> expected = {0x0100, 0x0200, 0};
    Mesh* swapped = NewMesh();
    ReadRootFromBytes<SwappedReadTransfer>(*swapped, bytes);
    EXPECT_EQ(swapped->GetIndexBuffer(), expected);
    Mesh* checked = NewMesh();
    ReadRootCheckedFromBytes(*checked, tree, bytes, kTransferSwapEndian);
    EXPECT_EQ(checked->GetIndexBuffer(), expected);
    EXPECT_EQ(checked->GetVertexCount(), 600u);
}

namespace
{
// The per-channel arrays a version-5 mesh stored in place of its vertex data.
struct LegacyMeshFields
{
    static constexpr const char* kClassName = "Mesh";
    std::vector<Vector3f> positions{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    std::vector<Vector3f> normals{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}};
    // Deliberately two coordinates for four vertices, to cover an array shorter than the vertex
    // count.
    std::vector<Vector2f> uvs{{0.25f, 0.5f}, {0.75f, 1}};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version goes into the stored tree, where the checked read finds it and can take the
        // vertex data from these arrays.
        transfer.SetVersion(5);
        transfer.Transfer(positions, "m_Vertices");
        transfer.Transfer(uvs, "m_UV");
        transfer.Transfer(normals, "m_Normals");
    }
};

// What a stored mesh holds in its plain fields and the bit sizes of its packed vectors, read back by
// name from a stored mesh.
struct StoredBitSize
{
    uint32_t numItems = 0;
    uint8_t bitSize = 0;
    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(numItems, "m_NumItems");
        transfer.Transfer(bitSize, "m_BitSize");
    }
};

// Names just three of the packed vectors. The checked read looks fields up by name, so the others
// need not be declared.
struct StoredCompressedVectors
{
    StoredBitSize vertices, normals, colors;
    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "m_Vertices");
        transfer.Transfer(normals, "m_Normals");
        transfer.Transfer(colors, "m_FloatColors");
    }
};

struct StoredPlainAndCompressedFields
{
    static constexpr const char* kClassName = "Mesh";
    // Starts with one byte so that an empty vector after the read proves the field was found and
    // stored empty, not simply missed.
    std::vector<uint8_t> indexBuffer{1};
    StoredCompressedVectors compressed;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        transfer.Transfer(compressed, "m_CompressedMesh");
    }
};

// A version-1 sub-mesh: a strip flag in place of the topology, or (storeFlag false) nothing.
struct OldSubMesh
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t isTriStrip = 0;
    bool storeFlag = true;
    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        // With storeFlag false the field is left out altogether, which is a different case from
        // storing it as 0.
        if (storeFlag)
            transfer.Transfer(isTriStrip, "isTriStrip");
    }
};

struct OldSubMeshFields
{
    static constexpr const char* kClassName = "Mesh";
    std::vector<OldSubMesh> subMeshes;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The root has the current version while its sub-meshes have version 1, so the conversion
        // has to go by the version of the sub-mesh itself.
        transfer.SetVersion(8);
        transfer.Transfer(subMeshes, "m_SubMeshes");
    }
};
} // namespace

TEST_F(MeshTransferTest, AVersionFiveMeshGetsItsVertexDataFromThePerChannelArrays)
{
    LegacyMeshFields stored;
    Mesh* mesh = NewMesh();
    ReadCheckedFromStored(stored, [&](CheckedReadTransfer& transfer) { transfer.TransferRoot(*mesh); });
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    // 0x0B is bits 0, 1 and 3: positions, normals and the first texture coordinates, the three
    // arrays that were stored.
    EXPECT_EQ(mesh->GetVertexData().GetChannelMask(), 0x0Bu);
    std::vector<Vector3f> positions(4), normals(4);
    mesh->GetVertices(positions.data());
    mesh->GetNormals(normals.data());
    EXPECT_EQ(positions, stored.positions);
    EXPECT_EQ(normals, stored.normals);
    std::vector<float> uvs(8);
    mesh->GetUVs(0, uvs.data(), 2);
    // Vertices past the two stored coordinates keep what the resize gave them.
    EXPECT_EQ(uvs, (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 0, 0, 0, 0}));
}

TEST_F(MeshTransferTest, AVersionOneSubMeshTakesItsTopologyFromTheStripFlag)
{
    struct Case
    {
        uint32_t isTriStrip;
        bool storeFlag;
        int32_t topology;
    };
    // The flag is 7 in the first case to show that any non-zero value means a strip and not just
    // 1. A missing flag gives the same topology as 0.
    for (const Case& c : {Case{7, true, kPrimitiveTriangleStrip}, Case{0, true, kPrimitiveTriangles},
                          Case{0, false, kPrimitiveTriangles}})
    {
        OldSubMeshFields stored;
        // The sub-mesh has no indices, so it is valid without an index buffer and only the
        // topology is under test.
        stored.subMeshes.push_back({0, 0, c.isTriStrip, c.storeFlag});
        Mesh* mesh = NewMesh();
        ReadCheckedFromStored(stored, [&](CheckedReadTransfer& transfer) { transfer.TransferRoot(*mesh); });
        ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
        EXPECT_EQ(mesh->GetSubMesh(0).topology, c.topology) << c.isTriStrip << " " << c.storeFlag;
    }
}

// A caller asks for a channel with the format and the number of components it will read. A null
// pointer answers when the channel is absent, has another format or has too few components.
TEST_F(MeshTransferTest, AChannelIteratorAnswersOnlyForThePresentFormatAndEnoughComponents)
{
    Mesh* mesh = MakeRichMesh();
    const Mesh::ChannelIterator uv = mesh->GetChannelIterator(kShaderChannelTexCoord0, kChannelFormatFloat, 2);
    ASSERT_NE(uv.pointer, nullptr);
    const VertexData& data = mesh->GetVertexData();
    // The address is built from three parts: the block, the offset of the stream in the block and
    // the offset of the channel in its stream. The texture coordinates are in stream 1, so leaving
    // out the stream offset would be noticed.
    EXPECT_EQ(uv.pointer, data.GetData() + data.GetStream(1).offset + data.GetChannel(kShaderChannelTexCoord0).offset);
    EXPECT_EQ(uv.stride, data.GetStream(1).stride);
    // The channel holds two components, so asking for three must fail even though the format
    // matches.
    EXPECT_EQ(mesh->GetChannelIterator(kShaderChannelTexCoord0, kChannelFormatFloat, 3).pointer, nullptr);
    EXPECT_EQ(mesh->GetChannelIterator(kShaderChannelTexCoord0, kChannelFormatFloat16, 2).pointer, nullptr);
    EXPECT_EQ(mesh->GetChannelIterator(kShaderChannelColor, kChannelFormatColor, 4).pointer, nullptr);
    // Normals asked as halves of float normals: no pointer and no step.
    const Mesh::ChannelIterator halves = mesh->GetChannelIterator(kShaderChannelNormal, kChannelFormatFloat16, 3);
    EXPECT_EQ(halves.pointer, nullptr);
    EXPECT_EQ(halves.stride, 0u);
    // The end is the first plus the vertex count.
    const Mesh::ChannelIterator end = uv + mesh->GetVertexCount();
    // Adding n moves the pointer by n strides and not by n elements, which lets a loop run from uv
    // to end over interleaved data.
    EXPECT_EQ(end.pointer, uv.pointer + size_t(mesh->GetVertexCount()) * uv.stride);
}

TEST_F(MeshTransferTest, LevelTwoStoresNoPlainIndicesAndPacksWithItsRowOfBits)
{
    Mesh* source = MakeRichMesh();
    const ColorRGBA32 colors[4] = {{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    source->SetColors32(colors, 4);
    source->SetMeshCompression(2);
    const TypeTree tree = StoredTypeTree(*source);
    const std::vector<uint8_t> stream = WriteRootToBytes(*source);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The reader takes its bytes from this array through the provider, so both are declared before
    // the transfer and stay alive until it ends.
    bytes.assign(stream.begin(), stream.end());
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer(0, kMemTempAlloc);
    // The stored type and the input are set before TransferRoot, which needs the tree to find
    // fields by name and the reader to fetch their bytes.
    transfer.SetStoredType(tree.Root(), 0);
    transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
    StoredPlainAndCompressedFields stored;
    transfer.TransferRoot(stored);
    transfer.GetCachedReader().End();
    EXPECT_TRUE(stored.indexBuffer.empty());
    // Positions 16 bits, normals 8, colours 6 (texture coordinates take 10 adjusted by their range).
    EXPECT_EQ(stored.compressed.vertices.numItems, 12u);
    EXPECT_EQ(stored.compressed.vertices.bitSize, 16);
    EXPECT_EQ(stored.compressed.normals.bitSize, 8);
    EXPECT_EQ(stored.compressed.colors.bitSize, 6);
}
