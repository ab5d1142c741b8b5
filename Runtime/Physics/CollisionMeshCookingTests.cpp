// Meshes as collision data and their cooked bytes: the messages of each mesh the extraction
// refuses, strips turned into triangles, welding, the non-finite vertex warning; the stream's
// growth and reads; baked bytes against created meshes, and bytes cut, inflated or mislabelled.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Host/PhysicsKit/CollisionMesh.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Fixture that owns the meshes its tests build: MakeMesh returns a plain reference, valid until
// TearDown destroys the mesh. Each mesh is named "M" because the expected messages quote that
// name.
class CollisionMeshCookingTest : public PhysicsComponentTest
{
protected:
    // A mesh named "M" of the positions with one sub-mesh of the indices and topology.
    Mesh& MakeMesh(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices,
                   int32_t topology = kPrimitiveTriangles)
    {
        Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
        mesh->SetName("M");
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        if (!indices.empty())
        {
            EXPECT_TRUE(mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, topology, 0));
        }
        m_Meshes.push_back(mesh);
        return *mesh;
    }
    void TearDown() override
    {
        // The meshes go first, while what the base fixture set up still stands.
        for (Mesh* mesh : m_Meshes)
            Object::DestroySingle(mesh);
        PhysicsComponentTest::TearDown();
    }
    // Points on a grid four wide: x is index % 4 and y is index / 4, so no two indices share a
    // position and none weld by accident. Index 5 gives (1, 1, 2), since 35 % 3 is 2. The changing
    // z keeps larger grids out of a single plane, which a convex hull needs.
    static std::vector<Vector3f> Grid(int count)
    {
        std::vector<Vector3f> positions;
        for (int index = 0; index < count; ++index)
            positions.push_back(Vector3f(float(index % 4), float(index / 4), float((index * 7) % 3)));
        return positions;
    }
    std::vector<Mesh*> m_Meshes;
    PhysicsModule m_Module;
};

TEST_F(CollisionMeshCookingTest, EachRefusedMeshIsNamedInItsMessage)
{
    const std::string where = " Mesh asset path \"\" Mesh name \"M\"";
    struct Case
    {
        int32_t topology;
        std::string message;
    };
    // Four indices make one quad or two lines, so the topology alone is at fault. The hint about
    // the import setting comes with quads and not with lines.
    const Case cases[] = {
        {kPrimitiveQuads, "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Quads\". Please "
                          "use either \"TriangleStrip\" or \"Triangles\". Please make sure you have unchecked \"Keep "
                          "Quads\" on your model's Import Settings." + where},
        {kPrimitiveLines, "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Lines\". Please "
                          "use either \"TriangleStrip\" or \"Triangles\"." + where},
        {7, "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Unknown type\". Please "
            "use either \"TriangleStrip\" or \"Triangles\"." + where},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = MakeMesh(Grid(4), {0, 1, 2, 3}, c.topology);
        LogCapture capture;
        EXPECT_EQ(m_Module.CreateCollisionMesh(mesh, kCollisionMeshTriangle, Matrix4x4f::identity, 0), nullptr);
        ASSERT_EQ(capture.GetMessages().size(), 1u);
        EXPECT_EQ(capture.GetMessages()[0].message, c.message);
    }

    Mesh& unreadable = MakeMesh(Grid(3), {0, 1, 2});
    // The flag is set after the vertices and indices went in, so the mesh is complete and the
    // refusal comes from the flag alone.
    unreadable.SetIsReadable(false);
    LogCapture capture;
    EXPECT_EQ(m_Module.CreateCollisionMesh(unreadable, kCollisionMeshConvex, Matrix4x4f::identity, 0), nullptr);
    ASSERT_EQ(capture.GetMessages().size(), 1u);
    EXPECT_EQ(capture.GetMessages()[0].message,
              "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible." + where);

    Mesh& noIndices = MakeMesh(Grid(3), {});
    // MakeMesh skipped SetIndices for the empty list, so this declares a sub-mesh that has no
    // indices behind it.
    noIndices.SetSubMeshCount(1, false);
    // The capture still holds the message about the unreadable mesh; without Clear the count below
    // would be 2.
    capture.Clear();
    EXPECT_EQ(m_Module.CreateCollisionMesh(noIndices, kCollisionMeshTriangle, Matrix4x4f::identity, 0), nullptr);
    ASSERT_EQ(capture.GetMessages().size(), 1u);
    EXPECT_EQ(capture.GetMessages()[0].message, "Failed getting triangles. Submesh 0 has no indices." + where);
}

TEST_F(CollisionMeshCookingTest, StripsBecomeTrianglesWithoutDegenerateOnesAndEqualPositionsWeld)
{
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> indices, map;
    ASSERT_TRUE(ExtractCollisionMeshData(MakeMesh(Grid(4), {0, 1, 2, 3}, kPrimitiveTriangleStrip), vertices, indices, map));
    // Each index from the third on makes a triangle with the two before it, and the second
    // triangle swaps its first two corners to keep the winding: 1, 2, 3 comes out as 2, 1, 3.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    // The strip's windows are 0 1 1, 1 1 2, 1 2 3 and 2 3 4. The first two go, the third stays as
    // it is, and the fourth is swapped to 3 2 4.
    ASSERT_TRUE(ExtractCollisionMeshData(MakeMesh(Grid(5), {0, 1, 1, 2, 3, 4}, kPrimitiveTriangleStrip), vertices,
                                         indices, map));
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{1, 2, 3, 3, 2, 4}))
        << "the two triangles holding 1 twice are dropped";

    std::vector<Vector3f> twice = Grid(3);
    // Vertex 3 repeats the position of vertex 1, so it welds away and index 3 becomes 1. The
    // output arrays still hold the strip's data when passed in, and must hold this mesh's data
    // alone afterwards.
    twice.push_back(twice[1]);
    ASSERT_TRUE(ExtractCollisionMeshData(MakeMesh(twice, {0, 1, 2, 3, 2, 0}), vertices, indices, map));
    EXPECT_EQ(vertices.size(), 3u);
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{0, 1, 2, 1, 2, 0}));
}

TEST_F(CollisionMeshCookingTest, OnlyTheFirstNonFiniteVertexIsWarnedAboutAndTheMeshStillCooks)
{
    std::vector<Vector3f> positions = Grid(12);
    // Vertex 5 is used by the fourth triangle and vertex 9 by none. Both are non-finite, yet the
    // one message names index 5, the lower.
    positions[5].y = std::numeric_limits<float>::quiet_NaN();
    positions[9].z = INFINITY;
    Mesh& mesh = MakeMesh(positions, {0, 1, 2, 3, 4, 6, 6, 7, 8, 4, 5, 6});
    LogCapture capture;
    PhysicsCollisionMesh* cooked = m_Module.CreateCollisionMesh(mesh, kCollisionMeshTriangle, Matrix4x4f::identity, 0);
    ASSERT_EQ(capture.GetMessages().size(), 1u);
    // A prefix match: rfind with position 0 finds the text at the start or not at all. The 1.0 is
    // the x of vertex 5, from 5 % 4.
    EXPECT_EQ(capture.GetMessages()[0].message.rfind("Collision mesh vertex at index 5 contains a non-finite value (1.0", 0),
              0u);
    ASSERT_NE(cooked, nullptr);
    const auto& triangles = dynamic_cast<physicskit::TriangleMesh&>(*cooked);
    ASSERT_EQ(triangles.getNbTriangles(), 3u) << "the one through vertex 5 left out";
    // The remap leads from a cooked triangle to its source triangle. The dropped one was last, so
    // the third still maps to 2.
    EXPECT_EQ(triangles.getTrianglesRemap()[2], 2u);
    m_Module.ReleaseTriangleMesh(cooked);
}

TEST_F(CollisionMeshCookingTest, AStreamGrowsWhenAWriteFillsItAndReadsStopAtTheCallersSize)
{
    MemoryStream stream(nullptr, 8);
    const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(stream.write(eight, 8), 8u);
    EXPECT_EQ(stream.GetCapacity(), 8u + 4096u) << "exactly full still grows";
    std::vector<uint8_t> large(5000, 9);
    EXPECT_EQ(stream.write(large.data(), 5000), 5000u);
    // 5008 bytes don't fit in 4104, so the buffer grows again, this time by twice the write: 4104
    // + 10000 = 14104.
    EXPECT_EQ(stream.GetCapacity(), 8u + 4096u + 10000u);
    EXPECT_EQ(std::memcmp(stream.GetData(), eight, 8), 0);
    std::vector<uint8_t> back(6000);
    // Reading starts at byte 0 although the writes ended at 5008, so the stream keeps its read and
    // write positions apart.
    EXPECT_EQ(stream.read(back.data(), 6000), 5008u) << "its own buffer is read up to what was written";

    uint8_t callers[5] = {1, 2, 3, 4, 5};
    MemoryStream over(callers, 5);
    uint8_t read[8] = {};
    EXPECT_EQ(over.read(read, 3), 3u);
    // Two of the five bytes are left, so the read comes back short, and the first of them is the
    // 4.
    EXPECT_EQ(over.read(read, 8), 2u);
    EXPECT_EQ(read[0], 4);
    EXPECT_EQ(over.read(read, 8), 0u);
    EXPECT_EQ(over.write(eight, 1), 0u) << "a caller's bytes are not written";
}

TEST_F(CollisionMeshCookingTest, BakedBytesMakeTheSameMeshAndDamagedBytesNoneWithOneReport)
{
    Mesh& mesh = MakeMesh(Grid(8), {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 0, 0, 1});
    for (const bool convex : {false, true})
    {
        SCOPED_TRACE(convex ? "convex" : "triangles");
        dynamic_array<uint8_t> bytes;
        m_Module.BakeCollisionMesh(mesh, convex, physicskit::kCookingPlatformPC, bytes);
        ASSERT_FALSE(bytes.empty());
        // Baking for the PC platform touches cooking parameters that outlive the call, so they
        // must be back at ARM afterwards or later cooking would target the wrong platform.
        EXPECT_EQ(GetKitCooking()->getParams().targetPlatform, physicskit::kCookingPlatformARM) << "restored";
        PhysicsCollisionMesh* fromBytes = m_Module.CreatePhysicsMeshFromBytes(convex, bytes.data(), uint32_t(bytes.size()));
        PhysicsCollisionMesh* created = m_Module.CreateCollisionMesh(
            mesh, convex ? kCollisionMeshConvex : kCollisionMeshTriangle, Matrix4x4f::identity, 0);
        ASSERT_NE(fromBytes, nullptr);
        ASSERT_NE(created, nullptr);
        if (convex)
        {
            auto* a = dynamic_cast<physicskit::ConvexMesh*>(fromBytes);
            auto* b = dynamic_cast<physicskit::ConvexMesh*>(created);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(a->getNbVertices(), b->getNbVertices());
        }
        else
        {
            auto* a = dynamic_cast<physicskit::TriangleMesh*>(fromBytes);
            auto* b = dynamic_cast<physicskit::TriangleMesh*>(created);
            ASSERT_TRUE(a && b);
            ASSERT_EQ(a->getNbTriangles(), 4u) << "the degenerate fifth dropped";
            EXPECT_EQ(std::vector<uint32_t>(a->getTrianglesRemap(), a->getTrianglesRemap() + 4),
                      (std::vector<uint32_t>{0, 1, 2, 3}));
            EXPECT_EQ(a->getNbTriangles(), b->getNbTriangles());
        }
        EXPECT_EQ(m_Module.CreatePhysicsMeshFromBytes(!convex, bytes.data(), uint32_t(bytes.size())), nullptr)
            << "the other kind's bytes";
        m_Module.ReleaseTriangleMesh(fromBytes);
        m_Module.ReleaseTriangleMesh(created);

        // Counted after both meshes are released, so the comparison at the end sees just what the
        // refused loads leave allocated.
        const int64_t liveBefore = GetKitAllocator().GetLiveBlockCount();
        // Cuts the bytes at each length from 0 to one short of the whole. Wherever the data ends,
        // the load must give null and exactly one message.
        for (uint32_t length = 0; length < bytes.size(); ++length)
        {
            LogCapture capture;
            EXPECT_EQ(m_Module.CreatePhysicsMeshFromBytes(convex, bytes.data(), length), nullptr) << length;
            EXPECT_EQ(capture.GetMessages().size(), 1u) << length;
        }
        dynamic_array<uint8_t> inflated(bytes);
        const uint32_t huge = 0x80000000u;
        std::memcpy(inflated.data() + 12, &huge, 4);
        LogCapture capture;
        EXPECT_EQ(m_Module.CreatePhysicsMeshFromBytes(convex, inflated.data(), uint32_t(inflated.size())), nullptr);
        // The bytes at offset 12 are put back before those at 16 change, so the second refusal is
        // due to offset 16 alone.
        std::memcpy(inflated.data() + 12, bytes.data() + 12, 4);
        std::memcpy(inflated.data() + 16, &huge, 4);
        EXPECT_EQ(m_Module.CreatePhysicsMeshFromBytes(convex, inflated.data(), uint32_t(inflated.size())), nullptr);
        inflated[0] = 'X';
        EXPECT_EQ(m_Module.CreatePhysicsMeshFromBytes(convex, inflated.data(), uint32_t(inflated.size())), nullptr);
        EXPECT_EQ(capture.GetMessages().size(), 3u);
        EXPECT_EQ(GetKitAllocator().GetLiveBlockCount(), liveBefore) << "nothing kept";
    }
}
} // namespace
