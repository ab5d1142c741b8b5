/*
 * Checks when collision meshes are cooked, adopted, released and marked dirty, by comparing the
 * exact list of calls that reach a fake physics module. The fixture installs the fake through
 * SetIPhysics, so real Mesh objects drive the cache by their own edits, reads and destruction. In
 * the recorded strings "create 0" is a triangle cook and "create 1" a convex one, and the number
 * after a release tells which cook or adoption made the handle.
 */
#include "Runtime/Meshes/MeshCollisionData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Records every call; cooks fail while failCooking is set. Handles are numbered addresses.
class RecordingPhysics final : public IPhysics
{
public:
    // These stubs return neutral values and leave no entry in calls, so a test would not notice
    // their use.
    void SetRigidbodyState(Rigidbody&, const RigidbodyState&) override {}
    void GetRigidbodyState(const Rigidbody&, RigidbodyState&) override {}
    void SetCapsuleColliderHeight(CapsuleCollider&, float) override {}
    int32_t GetColliderMaterialID(const Collider&) override { return 0; }
    int32_t GetMeshColliderMeshID(const MeshCollider&) override { return 0; }
    PhysicsHeightField* CreateHeightField(const physicskit::HeightFieldDesc&) override { return nullptr; }
    void ReleaseKitObject(PhysicsKitObject*) override {}
    void FreeBuffer(void*) override {}
    void BakeCollisionMesh(Mesh&, bool, int32_t, dynamic_array<uint8_t>&) override {}
    PhysicsCollisionMesh* CreateCollisionMesh(Mesh& mesh, int32_t kind, const Matrix4x4f& transform,
                                              uint32_t flags) override
    {
        calls.push_back("create " + std::to_string(kind));
        // Holds for each cook in each test: the cache must ask for an untransformed mesh with no
        // flags.
        EXPECT_EQ(transform, Matrix4x4f::identity);
        EXPECT_EQ(flags, 0u);
        lastMesh = &mesh;
        // A failed attempt is recorded but does not raise cooked, so the first success after it
        // still gets number 1.
        if (failCooking)
            return nullptr;
        // The pointer is only a label and must not be dereferenced. Counting up first keeps it
        // non-null: the first handle is 16 and the second 32, and the release methods divide by 16
        // to print 1 and 2.
        return reinterpret_cast<PhysicsCollisionMesh*>(uintptr_t(++cooked) * 16);
    }
    PhysicsCollisionMesh* CreatePhysicsMeshFromBytes(bool convex, const uint8_t* bytes, uint32_t count) override
    {
        calls.push_back(std::string("from bytes ") + (convex ? "convex " : "triangle ") + std::to_string(count));
        EXPECT_NE(bytes, nullptr);
        // Shares the counter with cooking, so a handle from bytes never equals a cooked one within
        // a test.
        return reinterpret_cast<PhysicsCollisionMesh*>(uintptr_t(++cooked) * 16);
    }
    void ReleaseTriangleMesh(PhysicsCollisionMesh* mesh) override
    {
        calls.push_back("release triangle " + std::to_string(uintptr_t(mesh) / 16));
    }
    void ReleaseConvexMesh(PhysicsCollisionMesh* mesh) override
    {
        calls.push_back("release convex " + std::to_string(uintptr_t(mesh) / 16));
    }
    // Cloth is no part of the collision meshes: any call is recorded as a fault of the test.
    void SetClothSkinnedVertices(Cloth&, const void*, const void*, const void*, uint32_t, int32_t, bool) override
    {
        calls.push_back("cloth vertices");
    }
    AABB GetClothWorldBounds(const Cloth&) override
    {
        calls.push_back("cloth bounds");
        return AABB::zero;
    }
    // Neither are gravity and rigid bodies.
    Vector3f GetGravity() override
    {
        calls.push_back("gravity");
        return Vector3f::zero;
    }
    Vector3f GetRigidbodyVelocity(const Rigidbody&) override
    {
        calls.push_back("rigidbody velocity");
        return Vector3f::zero;
    }
    ScriptingObjectPtr ConvertCollisionToScript(const CollisionRecord&) override
    {
        calls.push_back("collision to script");
        return nullptr;
    }

    std::vector<std::string> calls;
    Mesh* lastMesh = nullptr;
    bool failCooking = false;
    uintptr_t cooked = 0;
};

struct MeshCollisionDataTest : ::testing::Test
{
    MeshCollisionDataTest() { SetIPhysics(&physics); }
    // Members are destroyed in reverse order, physics before environment. Clearing the module
    // here, ahead of both, keeps a mesh that is still alive during the environment's teardown from
    // calling into the destroyed fake; the last two tests leave their meshes alive.
    ~MeshCollisionDataTest() override { SetIPhysics(nullptr); }

    ObjectModelEnvironment environment{&RegisterMeshClasses};
    RecordingPhysics physics;
};

using Calls = std::vector<std::string>;
} // namespace

TEST_F(MeshCollisionDataTest, PrebuildCooksWhatTheUsageFlagsAskForTriangleFirst)
{
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    mesh->GetCollisionData().Prebuild(*mesh);
    // A new mesh has neither collision flag set, so Prebuild asks for nothing.
    EXPECT_EQ(physics.calls, Calls{});

    mesh->SetMeshUsageFlags(Mesh::kMeshUsageConvexCollision | Mesh::kMeshUsageTriangleCollision);
    mesh->GetCollisionData().Prebuild(*mesh);
    EXPECT_EQ(physics.calls, (Calls{"create 0", "create 1"}));
    EXPECT_EQ(physics.lastMesh, mesh);
    // Both are cached now.
    mesh->GetCollisionData().Prebuild(*mesh);
    EXPECT_EQ(physics.calls.size(), 2u);
    // Both getters answer from the cache, which the unchanged call count below confirms; the two
    // kinds must not share a handle.
    EXPECT_NE(mesh->GetCollisionData().GetTriangleMesh(*mesh), mesh->GetCollisionData().GetConvexMesh(*mesh));
    EXPECT_EQ(physics.calls.size(), 2u);

    // Destroying the mesh releases the triangle mesh, then the convex one.
    Object::DestroySingle(mesh);
    EXPECT_EQ(physics.calls, (Calls{"create 0", "create 1", "release triangle 1", "release convex 2"}));
}

TEST_F(MeshCollisionDataTest, PositionAndIndexEditsMarkTheMeshDirtyOnlyOnceAMeshIsCached)
{
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(positions, 3);
    // The edit came before any collision mesh was cached, so there is nothing it could have made
    // outdated.
    EXPECT_FALSE(mesh->GetCollisionData().IsDirty());

    ASSERT_NE(mesh->GetCollisionData().GetConvexMesh(*mesh), nullptr);
    EXPECT_FALSE(mesh->GetCollisionData().IsDirty());
    struct Case
    {
        const char* edit;
        void (*apply)(Mesh&);
    };
    const Case edits[] = {
        {"vertices", [](Mesh& m) { const Vector3f p[] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}; m.SetVertices(p, 3); }},
        {"triangles", [](Mesh& m) { const uint32_t t[] = {0, 1, 2}; m.SetTriangles(t, 3, 0); }},
        {"clear", [](Mesh& m) { m.Clear(true); }},
    };
    for (const Case& c : edits)
    {
        // A fresh mesh for each edit, because the flag cannot be reset: on a shared mesh the
        // second and third cases would pass whatever their edits did.
        Mesh* edited = CreateObject<Mesh>(kMemBaseObject);
        edited->SetVertices(positions, 3);
        edited->GetCollisionData().GetTriangleMesh(*edited);
        c.apply(*edited);
        EXPECT_TRUE(edited->GetCollisionData().IsDirty()) << c.edit;
        Object::DestroySingle(edited);
    }
    // Channels the collision meshes do not read leave them clean.
    mesh->SetUVs(0, &positions[0].x, 3, 3);
    mesh->RecalculateNormals();
    EXPECT_FALSE(mesh->GetCollisionData().IsDirty());
    const Vector3f moved[] = {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}};
    mesh->SetVertices(moved, 3);
    EXPECT_TRUE(mesh->GetCollisionData().IsDirty());
    // Releasing keeps the flag.
    mesh->GetCollisionData().Release();
    EXPECT_TRUE(mesh->GetCollisionData().IsDirty());
    Object::DestroySingle(mesh);
}

TEST_F(MeshCollisionDataTest, AFailedCookIsTriedAgainAndAnEmptyCacheReleasesNothing)
{
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    physics.failCooking = true;
    EXPECT_EQ(mesh->GetCollisionData().GetTriangleMesh(*mesh), nullptr);
    physics.failCooking = false;
    EXPECT_NE(mesh->GetCollisionData().GetTriangleMesh(*mesh), nullptr);
    EXPECT_EQ(physics.calls, (Calls{"create 0", "create 0"}));
    mesh->GetCollisionData().Release();
    // The first call cleared the handle, so this one adds no entry.
    mesh->GetCollisionData().Release();
    EXPECT_EQ(physics.calls, (Calls{"create 0", "create 0", "release triangle 1"}));

    // Without a physics module nothing is cooked.
    SetIPhysics(nullptr);
    EXPECT_EQ(mesh->GetCollisionData().GetConvexMesh(*mesh), nullptr);
    Object::DestroySingle(mesh);
    // Still the two creates and one release from above: neither the convex request nor the
    // destruction reached the fake.
    EXPECT_EQ(physics.calls.size(), 3u);
}

TEST_F(MeshCollisionDataTest, StoredConvexBytesBecomeAPhysicsMeshAndAnEmptyTriangleArrayKeepsItsHandle)
{
    Mesh* source = CreateObject<Mesh>(kMemBaseObject);
    std::vector<uint8_t> bytes = WriteRootToBytes(*source);
    // The stream ends with the two empty cooked arrays: the convex one gets 100 bytes.
    ASSERT_GE(bytes.size(), 8u);
    // Each empty array is just a 4-byte count of 0, hence the 8 bytes cut off. What goes back is 4
    // bytes of count, 100 of data and 4 zero bytes for the triangle array, 108 in all.
    bytes.resize(bytes.size() - 8);
    const uint32_t count = 100;
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&count), reinterpret_cast<const uint8_t*>(&count) + 4);
    bytes.insert(bytes.end(), 100, 0x5A);
    bytes.insert(bytes.end(), 4, 0);

    Mesh* read = CreateObject<Mesh>(kMemBaseObject);
    // Cooked before the read, so that there is a handle for the empty triangle array to leave in
    // place.
    PhysicsCollisionMesh* triangles = read->GetCollisionData().GetTriangleMesh(*read);
    ASSERT_NE(triangles, nullptr);
    // Consuming the full length shows that the reader took the 100 bytes and the closing count as
    // laid out above.
    EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(*read, bytes), bytes.size());
    EXPECT_EQ(physics.calls, (Calls{"create 0", "from bytes convex 100"}));
    EXPECT_EQ(read->GetCollisionData().GetTriangleMesh(*read), triangles);
    EXPECT_NE(read->GetCollisionData().GetConvexMesh(*read), nullptr);
    EXPECT_EQ(physics.calls.size(), 2u) << "neither mesh is cooked again";
}

TEST_F(MeshCollisionDataTest, AfterReadingOnlyTheAskedForMeshesTheStoredBytesDidNotGiveAreCooked)
{
    Mesh* source = CreateObject<Mesh>(kMemBaseObject);
    source->SetMeshUsageFlags(Mesh::kMeshUsageConvexCollision | Mesh::kMeshUsageTriangleCollision);
    std::vector<uint8_t> bytes = WriteRootToBytes(*source);
    // A convex array of 4 bytes, no triangle bytes.
    bytes.resize(bytes.size() - 8);
    // A little-endian count of 4, its four bytes, then a count of 0 for the triangles.
    const uint8_t convex[] = {4, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0};
    bytes.insert(bytes.end(), std::begin(convex), std::end(convex));
    Mesh* read = CreateObject<Mesh>(kMemBaseObject);
    ReadRootFromBytes<ReadTransfer>(*read, bytes);
    read->AwakeAfterRead();
    // The usage flags travel in the stream, so the read mesh wants both kinds. Its convex request
    // finds the adopted handle, which leaves one cook, for the triangle mesh.
    EXPECT_EQ(physics.calls, (Calls{"from bytes convex 4", "create 0"}));
}
