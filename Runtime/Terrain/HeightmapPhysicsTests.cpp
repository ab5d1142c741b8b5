// The height field the heightmap asks of the 3D physics module: the description it hands over,
// the kit's field that comes back and carries rays at the terrain's heights, made once on
// demand, made again when the asset wakes, released with the asset, and none without a module.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Host/PhysicsKit/CollisionMesh.h"
#include "Host/PhysicsKit/Geometry.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Terrain/TerrainTestSupport.h"

namespace
{
// The product module, with every height field description and release it is asked for kept.
class RecordingPhysics final : public IPhysics
{
public:
    // One request, kept by value. The description only points at its samples, so they are copied
    // into a vector of their own that tests can read after the caller's buffer is gone.
    struct Description
    {
        physicskit::HeightFieldDesc desc;
        std::vector<physicskit::HeightFieldSample> samples;
    };

    void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) override { m_Module.SetRigidbodyState(body, state); }
    void GetRigidbodyState(const Rigidbody& body, RigidbodyState& state) override { m_Module.GetRigidbodyState(body, state); }
    void SetCapsuleColliderHeight(CapsuleCollider& capsule, float height) override
    {
        m_Module.SetCapsuleColliderHeight(capsule, height);
    }
    int32_t GetColliderMaterialID(const Collider& collider) override { return m_Module.GetColliderMaterialID(collider); }
    int32_t GetMeshColliderMeshID(const MeshCollider& collider) override { return m_Module.GetMeshColliderMeshID(collider); }
    PhysicsCollisionMesh* CreateCollisionMesh(Mesh& mesh, int32_t kind, const Matrix4x4f& transform, uint32_t flags) override
    {
        return m_Module.CreateCollisionMesh(mesh, kind, transform, flags);
    }
    PhysicsCollisionMesh* CreatePhysicsMeshFromBytes(bool convex, const uint8_t* bytes, uint32_t count) override
    {
        return m_Module.CreatePhysicsMeshFromBytes(convex, bytes, count);
    }
    void BakeCollisionMesh(Mesh& mesh, bool convex, int32_t platform, dynamic_array<uint8_t>& bytes) override
    {
        m_Module.BakeCollisionMesh(mesh, convex, platform, bytes);
    }
    void ReleaseTriangleMesh(PhysicsCollisionMesh* mesh) override { m_Module.ReleaseTriangleMesh(mesh); }
    void ReleaseConvexMesh(PhysicsCollisionMesh* mesh) override { m_Module.ReleaseConvexMesh(mesh); }
    PhysicsHeightField* CreateHeightField(const physicskit::HeightFieldDesc& desc) override
    {
        // The reference points into the vector and holds only until the next emplace_back, so it
        // is used within this call alone.
        Description& made = descriptions.emplace_back(Description{desc, {}});
        made.samples.resize(desc.samples.count);
        // The source is walked by the stride it declares while the copies are packed, so tests
        // index them as row * nbColumns + column whatever the stride was.
        for (uint32_t index = 0; index < desc.samples.count; ++index)
            std::memcpy(&made.samples[index], static_cast<const uint8_t*>(desc.samples.data) + index * desc.samples.stride,
                        sizeof(physicskit::HeightFieldSample));
        // Only the kept copy loses its pointer; the module still receives the caller's description
        // with its samples in place.
        made.desc.samples.data = nullptr; // freed once the field is made
        return m_Module.CreateHeightField(desc);
    }
    void ReleaseKitObject(PhysicsKitObject* object) override
    {
        // Noted before the module frees the object. From here on the pointer serves for comparison
        // only and must not be followed.
        released.push_back(object);
        m_Module.ReleaseKitObject(object);
    }
    void FreeBuffer(void* buffer) override { m_Module.FreeBuffer(buffer); }
    void SetClothSkinnedVertices(Cloth& cloth, const void* vertices, const void* normals, const void* tangents,
                                 uint32_t stride, int32_t count, bool applyNow) override
    {
        m_Module.SetClothSkinnedVertices(cloth, vertices, normals, tangents, stride, count, applyNow);
    }
    AABB GetClothWorldBounds(const Cloth& cloth) override { return m_Module.GetClothWorldBounds(cloth); }
    Vector3f GetGravity() override { return m_Module.GetGravity(); }
    Vector3f GetRigidbodyVelocity(const Rigidbody& body) override { return m_Module.GetRigidbodyVelocity(body); }
    ScriptingObjectPtr ConvertCollisionToScript(const CollisionRecord& record) override
    {
        return m_Module.ConvertCollisionToScript(record);
    }

    // One entry for each CreateHeightField call in call order, whether or not the module then
    // returns a field.
    std::vector<Description> descriptions;
    std::vector<PhysicsKitObject*> released;

private:
    // Does the real work behind each call, so the fields the tests receive are true kit objects
    // that can carry shapes and rays.
    PhysicsModule m_Module;
};

void RegisterTerrainPhysicsTestClasses(ClassRegistry& registry)
{
    RegisterPhysicsManagerClasses(registry);
    RegisterPhysicsClasses(registry);
    RegisterTerrainTestClasses(registry);
}

// Puts the recorder in the place of the 3D physics module for the length of a test, so each field
// the heightmap asks for or gives back passes through it.
class HeightmapPhysicsTest : public PhysicsComponentTest
{
protected:
    HeightmapPhysicsTest() : PhysicsComponentTest(&RegisterTerrainPhysicsTestClasses) {}
    void SetUp() override
    {
        PhysicsComponentTest::SetUp();
        // Comes after the base set-up so that the recorder is the module in place when the test
        // body starts.
        SetIPhysics(&m_Physics);
    }
    void TearDown() override
    {
        // The assets go while the recorder is still installed, because a heightmap hands its field
        // back through the physics interface when it is destroyed.
        TerrainData::DestroyAll();
        SetIPhysics(nullptr);
        PhysicsComponentTest::TearDown();
    }

    // Levels 1 (33 x 33 samples), 2 x 600 x 3 world units a cell, thickness 5; sample (x, z) is
    // 100 x + 7 z, with one peak of 30000 at (4, 9).
    static TerrainData& LoadSlope()
    {
        TerrainDataDescription description;
        // The two factors differ so that swapped axes show: (17, 3) is 1721 but (3, 17) would be
        // 419. The peak replaces a slope value of 463.
        SetTerrainHeights(description, 1,
                          [](int32_t x, int32_t z) { return int16_t(x == 4 && z == 9 ? 30000 : 100 * x + 7 * z); });
        description.scale = {2.0f, 600.0f, 3.0f};
        description.thickness = 5.0f;
        return *LoadTerrainData(description);
    }

    RecordingPhysics m_Physics;
};

TEST_F(HeightmapPhysicsTest, TheDescriptionHoldsEverySampleRowByRowWithTheTessellationFlag)
{
    // Loading alone asks for no field; the request in the next line does, which is why exactly one
    // description is expected.
    Heightmap& heightmap = LoadSlope().GetHeightmap();
    ASSERT_NE(heightmap.GetPhysicsHeightField(), nullptr);
    ASSERT_EQ(m_Physics.descriptions.size(), 1u);
    const RecordingPhysics::Description& made = m_Physics.descriptions[0];
    EXPECT_EQ(made.desc.nbRows, 33u);
    EXPECT_EQ(made.desc.nbColumns, 33u);
    EXPECT_EQ(made.desc.format, uint32_t(physicskit::kHeightFieldS16TM));
    EXPECT_EQ(made.desc.samples.count, 33u * 33u);
    EXPECT_EQ(made.desc.samples.stride, 4u);
    // The asset's thickness of 5 is handed over negated, the sign that makes it reach below the
    // surface.
    EXPECT_EQ(made.desc.thickness, -5.0f);
    EXPECT_EQ(made.desc.convexEdgeThreshold, 4.0f);
    EXPECT_EQ(made.desc.flags, 0u);
    const struct
    {
        int32_t x, z;
    } samples[] = {{0, 0}, {32, 0}, {0, 32}, {4, 9}, {17, 3}, {32, 32}};
    for (const auto& s : samples)
    {
        // Rows run along x, so sample (x, z) is found at x * 33 + z: (4, 9) is entry 141 and (17,
        // 3) entry 564.
        const physicskit::HeightFieldSample& sample = made.samples[size_t(s.x) * 33 + size_t(s.z)];
        EXPECT_EQ(sample.height, heightmap.GetRawHeight(s.x, s.z)) << s.x << "," << s.z;
        // The top bit alone: material 0 with the tessellation flag set. The second material byte
        // carries no flag.
        EXPECT_EQ(sample.materialIndex0, 0x80) << s.x << "," << s.z;
        EXPECT_EQ(sample.materialIndex1, 0) << s.x << "," << s.z;
    }
}

TEST_F(HeightmapPhysicsTest, TheKitsFieldIsMetAtTheSampleHeightsUnderTheTerrainsScale)
{
    Heightmap& heightmap = LoadSlope().GetHeightmap();
    PhysicsHeightField* field = heightmap.GetPhysicsHeightField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getNbRows(), 33u);
    EXPECT_EQ(field->getNbColumns(), 33u);
    EXPECT_EQ(field->getHeight(4, 9), 30000);
    EXPECT_EQ(field->getThickness(), -5.0f);
    const Vector3f& scale = heightmap.GetScale();
    // The actor has the default pose, so the terrain's local space is also world space and the
    // rays need no offset.
    physicskit::RigidStatic* ground = GetKitPhysics()->createRigidStatic({});
    // The height scale turns a raw sample into world units, 30000 * 600 / 32766 = 549.35 for the
    // peak. The row scale is the x scale because rows run along x.
    ASSERT_NE(ground->createShape(physicskit::HeightFieldGeometry{field, scale.y / 32766.0f, scale.x, scale.z},
                                  *GetDefaultKitMaterial()),
              nullptr);
    GetKitScene()->addActor(*ground);
    const struct
    {
        // Each probe is an inner sample. Straight above a vertex the height is the same on every
        // triangle that meets there, so the result does not depend on how the cells are split.
        int32_t x, z;
    } samples[] = {{4, 9}, {1, 1}, {20, 11}, {31, 30}};
    for (const auto& s : samples)
    {
        // Starts at 1000, above the highest height the scale allows (600). The factors 2 and 3 are
        // the cell sizes set by LoadSlope.
        const Vector3f above(2.0f * float(s.x), 1000.0f, 3.0f * float(s.z));
        RaycastHit hit;
        ASSERT_TRUE(m_Manager->Raycast(Ray{above, -Vector3f::yAxis}, hit, 0xFFFFFFFFu, 0, INFINITY)) << s.x << "," << s.z;
        EXPECT_NEAR(hit.m_Point.y, heightmap.GetHeight(s.x, s.z), 1e-3f) << s.x << "," << s.z;
    }
    // The actor's shape uses the heightmap's field, so the actor goes before tear-down destroys
    // the asset.
    ground->release();
}

TEST_F(HeightmapPhysicsTest, TheFieldIsMadeOnceOnDemandAgainOnWakingAndReleasedWithTheAsset)
{
    // A baseline taken before loading, so that meshes the kit already holds do not disturb the
    // later counts.
    const uint32_t before = GetKitPhysics()->getNbCookedMeshes();
    TerrainData& terrainData = LoadSlope();
    Heightmap& heightmap = terrainData.GetHeightmap();
    PhysicsHeightField* first = heightmap.GetPhysicsHeightField();
    ASSERT_NE(first, nullptr);
    // A second request returns the stored field and sends no new description.
    EXPECT_EQ(heightmap.GetPhysicsHeightField(), first);
    EXPECT_EQ(m_Physics.descriptions.size(), 1u);

    // Waking replaces a field that was already made: one more description, and the first field
    // released.
    terrainData.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(m_Physics.descriptions.size(), 2u);
    EXPECT_EQ(m_Physics.released, std::vector<PhysicsKitObject*>{first});
    // Not compared with the first pointer, since a new field may be given the address just freed.
    // The kit's count shows that only one is alive.
    PhysicsHeightField* second = heightmap.GetPhysicsHeightField();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetKitPhysics()->getNbCookedMeshes(), before + 1);

    // Ends the life of the asset and its heightmap, so the checks below read only the recorder and
    // the kit.
    Object::DestroySingle(&terrainData);
    EXPECT_EQ(m_Physics.released.size(), 2u);
    EXPECT_EQ(m_Physics.released.back(), second);
    EXPECT_EQ(GetKitPhysics()->getNbCookedMeshes(), before);
}

TEST_F(HeightmapPhysicsTest, AGridNotYetCheckedGetsNoField)
{
    // Read but not checked: a 33 x 33 grid stored with only 100 heights.
    TerrainDataDescription description;
    SetTerrainHeights(description, 1, [](int32_t, int32_t) { return int16_t(5); });
    description.heights.resize(100);
    // Reads without the consistency step that LoadTerrainData's result has been through, so the
    // 100 heights stay beside a grid that needs 1089.
    TerrainData& terrainData = *ReadTerrainData(description);
    // The refusal comes before the module is asked, and it is not remembered: the same request
    // succeeds after the check below.
    EXPECT_EQ(terrainData.GetHeightmap().GetPhysicsHeightField(), nullptr);
    EXPECT_TRUE(m_Physics.descriptions.empty());
    terrainData.CheckConsistency();
    EXPECT_NE(terrainData.GetHeightmap().GetPhysicsHeightField(), nullptr) << "a flat field once checked";
    ASSERT_EQ(m_Physics.descriptions.size(), 1u);
    EXPECT_EQ(m_Physics.descriptions[0].desc.nbRows, 33u);
    // Entry 500 is row 15, column 5. It holds 0 and not the stored 5, because heights of the wrong
    // count are all replaced by zeros.
    EXPECT_EQ(m_Physics.descriptions[0].samples[500].height, 0);
}

TEST_F(HeightmapPhysicsTest, WithoutAPhysicsModuleNoFieldIsEverMade)
{
    // Removed before loading, so that neither the load, the waking nor the request below finds a
    // module.
    SetIPhysics(nullptr);
    TerrainData& terrainData = LoadSlope();
    terrainData.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(terrainData.GetHeightmap().GetPhysicsHeightField(), nullptr);
    EXPECT_TRUE(m_Physics.descriptions.empty());
}
} // namespace
