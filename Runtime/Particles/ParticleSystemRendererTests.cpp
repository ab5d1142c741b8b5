// The renderer component: its stored form and clamps, the mesh cache, the bounds its system
// hands it, and its place in the renderer scene only beside a system.
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Particles/ParticleBounds.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"

namespace
{
// A mesh of n sub-meshes, each a triangle (or the given strip) over four corners of a box of
// half size extent.
Mesh& NewMesh(float extent, uint32_t subMeshes = 1, const std::vector<uint16_t>& strip = {})
{
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    // A flat square, so the half size is (extent, extent, 0) and its length is extent times the
    // square root of 2. The triangle 0, 1, 2 already reaches both ends of the square on each axis.
    const Vector3f corners[] = {{-extent, -extent, 0}, {extent, -extent, 0}, {extent, extent, 0}, {-extent, extent, 0}};
    mesh.SetVertices(corners, 4);
    mesh.SetSubMeshCount(subMeshes, false);
    const uint16_t triangle[] = {0, 1, 2};
    for (uint32_t i = 0; i < subMeshes; ++i)
    {
        if (strip.empty())
            mesh.SetIndices(triangle, 3, i, kPrimitiveTriangles, Mesh::kIndices16Bit);
        else
            mesh.SetIndices(strip.data(), uint32_t(strip.size()), i, kPrimitiveTriangleStrip, Mesh::kIndices16Bit);
    }
    // Done once the vertices and indices are in place; the renderer takes its mesh extent from
    // these bounds.
    mesh.RecalculateBounds();
    return mesh;
}
} // namespace

TEST_F(ParticleSystemTest, ResettingASystemWithoutARendererAddsOneWithAnEmptyFirstMaterial)
{
    // Built with a transform alone, so a renderer found afterwards can only come from adding the
    // particle system.
    Kolvi::GameObject& gameObject = CreateGameObject("Effect", {"Transform"});
    ASSERT_EQ(gameObject.QueryComponent<ParticleSystemRenderer>(), nullptr);
    std::string error;
    ParticleSystem& system =
        *static_cast<ParticleSystem*>(AddComponentWithRequirements(gameObject, ParticleSystem::kClassID, &error));
    ParticleSystemRenderer* renderer = gameObject.QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr) << error;
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    // An ID of 0 is the null reference: the renderer has one material slot with nothing in it.
    EXPECT_EQ(renderer->GetMaterialID(0), 0);

    system.ResetHook();
    int renderers = 0;
    // Counts by class ID over all components, because QueryComponent returns one component and
    // would not reveal a second renderer.
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        renderers += gameObject.GetComponentAtIndex(i).GetClassID() == ParticleSystemRenderer::kClassID;
    EXPECT_EQ(renderers, 1) << "a second reset keeps the one renderer";
}

TEST_F(ParticleSystemTest, TheRendererDefaultsAndItsSettingsReachTheSimulation)
{
    ParticleSystem& system = NewSystem();
    ParticleSystemRenderer& renderer = RendererOf(system);
    // The class ID is pinned as a number because stored data identifies classes by it.
    EXPECT_EQ(renderer.GetClassID(), 199);
    EXPECT_EQ(renderer.GetRendererType(), kRendererParticleSystem);
    EXPECT_EQ(renderer.GetMaxParticleSize(), 0.5f);
    EXPECT_EQ(renderer.GetLengthScale(), 2.0f);
    EXPECT_EQ(renderer.GetNormalDirection(), 1.0f);

    renderer.SetRenderMode(kParticleRenderStretched);
    renderer.SetStretching(0.0f, 0.25f, 3.0f);
    renderer.SetPivot(Vector3f(0.0f, 1.0f, 0.0f));
    // Read directly after the setters, with no frame or load between: the settings are taken from
    // the component at the time of the call.
    const ParticleRendererSettings settings = GetParticleRendererSettings(system);
    EXPECT_TRUE(settings.present);
    EXPECT_EQ(settings.renderMode, kParticleRenderStretched);
    EXPECT_EQ(settings.velocityScale, 0.25f);
    EXPECT_EQ(settings.lengthScale, 3.0f);
    EXPECT_EQ(settings.pivot, Vector3f(0.0f, 1.0f, 0.0f));
}

TEST_F(ParticleSystemTest, TheStoredRendererKeepsItsFieldsAndReadsBackClamped)
{
    ParticleSystem& system = NewSystem();
    ParticleSystemRenderer& written = RendererOf(system);
    Mesh& mesh = NewMesh(1.0f);
    written.SetRenderMode(kParticleRenderMeshParticles);
    written.SetSortMode(kParticleSortYoungestOnTop);
    written.SetStretching(0.5f, 0.25f, 4.0f);
    written.SetSortingFudge(7.0f);
    written.SetRenderAlignment(kParticleAlignLocal);
    written.SetPivot(Vector3f(1.0f, 2.0f, 3.0f));
    // Slot 2 and not slot 0, so the reading side also shows that a mesh keeps its slot and that
    // the empty ones before it stay empty.
    written.SetMesh(2, PPtr<Mesh>(&mesh));

    struct Case
    {
        float minimum, maximum, normal;
        float expectedMinimum, expectedMaximum, expectedNormal;
    };
    // In order: values in range; negative sizes, which both end at 0, with a direction above 1; a
    // maximum below the minimum, which is raised to 0.3; and NaN, which becomes 0 throughout.
    const Case cases[] = {
        {0.1f, 0.3f, 0.5f, 0.1f, 0.3f, 0.5f},
        {-1.0f, -2.0f, 1.5f, 0.0f, 0.0f, 1.0f},
        {0.3f, 0.1f, -0.2f, 0.3f, 0.3f, 0.0f},
        {NAN, NAN, NAN, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // The setters take values unclamped, so the bytes written below carry the bad ones and the
        // clamping is left to the reading side.
        written.SetParticleSizeLimits(c.minimum, c.maximum);
        written.SetNormalDirection(c.normal);
        const std::vector<uint8_t> bytes = WriteObjectBytes(written);
        // A fresh object with default settings, so the values checked below must have come out of
        // the bytes.
        ParticleSystemRenderer& read = *CreateObject<ParticleSystemRenderer>(kMemBaseObject);
        ReadObjectBytes<ReadTransfer>(read, bytes);
        // Reading fills the fields as stored; this call is what brings them into range.
        read.CheckConsistency();
        EXPECT_EQ(read.GetRenderMode(), kParticleRenderMeshParticles);
        EXPECT_EQ(read.GetSortMode(), kParticleSortYoungestOnTop);
        EXPECT_EQ(read.GetCameraVelocityScale(), 0.5f);
        EXPECT_EQ(read.GetVelocityScale(), 0.25f);
        EXPECT_EQ(read.GetLengthScale(), 4.0f);
        EXPECT_EQ(read.GetSortingFudge(), 7.0f);
        EXPECT_EQ(read.GetRenderAlignment(), kParticleAlignLocal);
        EXPECT_EQ(read.GetPivot(), Vector3f(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(read.GetMesh(2), PPtr<Mesh>(&mesh));
        EXPECT_EQ(read.GetMesh(0), PPtr<Mesh>());
        EXPECT_EQ(read.GetMinParticleSize(), c.expectedMinimum) << c.minimum;
        EXPECT_EQ(read.GetMaxParticleSize(), c.expectedMaximum) << c.maximum;
        EXPECT_EQ(read.GetNormalDirection(), c.expectedNormal) << c.normal;
    }
}

TEST_F(ParticleSystemTest, TheTwoSortingFieldsAreStoredBackToBack)
{
    ParticleSystemRenderer& renderer = RendererOf(NewSystem());
    // Each byte of the two modes is different, so a swapped order, a wider field or padding would
    // break the pattern. The low byte comes first: 0x0102 is stored as 02 01.
    renderer.SetRenderMode(0x0102);
    renderer.SetSortMode(0x0304);
    renderer.SetParticleSizeLimits(0.125f, 0.5f);
    const std::vector<uint8_t> withModes = WriteObjectBytes(renderer);
    const uint8_t expected[] = {0x02, 0x01, 0x04, 0x03};
    // 0.125 is exact in binary and differs from the default minimum of 0, so its bytes identify
    // the field that follows the modes.
    float minimum = 0.125f;
    uint8_t sizeBytes[4];
    std::memcpy(sizeBytes, &minimum, 4);
    // The two modes, then at once the smallest size.
    std::vector<uint8_t> pattern(expected, expected + 4);
    pattern.insert(pattern.end(), sizeBytes, sizeBytes + 4);
    // Searched for and not expected at a fixed offset, since the base class writes its own fields
    // first.
    const auto at = std::search(withModes.begin(), withModes.end(), pattern.begin(), pattern.end());
    EXPECT_NE(at, withModes.end());
}

TEST_F(ParticleSystemTest, UsableMeshesArePackedToTheFrontWithTheirTriangles)
{
    ParticleSystemRenderer& renderer = RendererOf(NewSystem());
    // Given the largest extent of the three, so that counting this unusable mesh would show in the
    // maximum extent below.
    Mesh& twoSubMeshes = NewMesh(5.0f, 2);
    // Four strip indices make two triangles: 0, 1, 3 as it stands, and 1, 3, 2 with its first two
    // swapped to 3, 1, 2 so that both face the same way.
    Mesh& strip = NewMesh(2.0f, 1, {0, 1, 3, 2});
    Mesh& list = NewMesh(1.0f);
    // Slot 1 is left empty, so packing has to pass over both an unusable mesh and a missing one.
    renderer.SetMesh(0, PPtr<Mesh>(&twoSubMeshes));
    renderer.SetMesh(2, PPtr<Mesh>(&strip));
    renderer.SetMesh(3, PPtr<Mesh>(&list));
    renderer.UpdateCachedMeshes();

    EXPECT_EQ(renderer.GetCachedMesh(0), &strip) << "the mesh of two sub-meshes is not cached";
    EXPECT_EQ(renderer.GetCachedMesh(1), &list);
    EXPECT_EQ(renderer.GetCachedMesh(2), nullptr);
    EXPECT_EQ(renderer.GetCachedMesh(3), nullptr);
    const dynamic_array<uint16_t>& fromStrip = renderer.GetCachedMeshIndices(0);
    EXPECT_EQ(std::vector<uint16_t>(fromStrip.begin(), fromStrip.end()), (std::vector<uint16_t>{0, 1, 3, 3, 1, 2}))
        << "the odd strip position turned";
    const dynamic_array<uint16_t>& fromList = renderer.GetCachedMeshIndices(1);
    EXPECT_EQ(std::vector<uint16_t>(fromList.begin(), fromList.end()), (std::vector<uint16_t>{0, 1, 2}));
    // The larger of the two cached meshes decides: the length of (2, 2, 0), about 2.83. The
    // simulation must be handed the same number.
    EXPECT_FLOAT_EQ(renderer.GetMaxMeshExtent(), Magnitude(Vector3f(2.0f, 2.0f, 0.0f)));
    EXPECT_FLOAT_EQ(GetParticleRendererSettings(*renderer.GetGameObject().QueryComponent<ParticleSystem>()).maxMeshExtent,
                    renderer.GetMaxMeshExtent());

    // Deletion clears entry 0 but leaves the other mesh in entry 1, so nothing is packed again at
    // this point.
    Object::DestroySingle(&strip);
    EXPECT_EQ(renderer.GetCachedMesh(0), nullptr) << "a deleted mesh leaves its entry at once";
    EXPECT_EQ(renderer.GetCachedMesh(1), &list);
    // Slot 2 no longer resolves to a mesh, so the remaining one moves up to entry 0 and the extent
    // shrinks to about 1.41.
    renderer.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(renderer.GetCachedMesh(0), &list) << "the next load packs the rest again";
    EXPECT_FLOAT_EQ(renderer.GetMaxMeshExtent(), Magnitude(Vector3f(1.0f, 1.0f, 0.0f)));
}

TEST_F(ParticleSystemTest, TheRendererTakesItsSystemsWorldBoundsAndDerivesTheLocalOnes)
{
    ParticleSystem& system = NewSystem();
    system.GetModules().emission.enabled = false;
    // With moveWithTransform off, set below, the particle stays at 4 in world space although the
    // transform moves to 10.
    PlaceParticle(system.GetParticles(), Vector3f(4.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 100.0f);
    system.Play();
    TransformOf(system).SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    system.GetMainSettings().moveWithTransform = false;
    // The frame computes the system's bounds and hands them to the renderer, so it has to run
    // before anything is compared.
    Frame(system, 0.01f);

    ParticleSystemRenderer& renderer = RendererOf(system);
    const AABB expected = GetWorldBounds(system);
    EXPECT_EQ(renderer.GetWorldAABB().m_Center, expected.m_Center);
    EXPECT_EQ(renderer.GetWorldAABB().m_Extent, expected.m_Extent);
    const TransformInfo& info = renderer.GetTransformInfo();
    // The world box has to be the system's own, bit for bit, and not one mapped back from the
    // local box.
    EXPECT_EQ(info.worldAABB.m_Center, expected.m_Center);
    // The transform is only shifted, so the local centre is the world centre less 10 on x. A
    // tolerance is needed because this value has gone through the inverse matrix.
    EXPECT_NEAR(info.localAABB.m_Center.x, expected.m_Center.x - 10.0f, 1e-4f);
}

TEST_F(ParticleSystemTest, ARendererWithoutASystemStaysOutOfTheScene)
{
    Kolvi::GameObject& alone = CreateGameObject("Alone", {"Transform", "ParticleSystemRenderer"});
    ParticleSystemRenderer& renderer = *alone.QueryComponent<ParticleSystemRenderer>();
    // Asked for directly, so that the result does not depend on whether creating the object
    // already did so.
    renderer.UpdateSceneRegistration();
    EXPECT_FALSE(renderer.IsRenderable());
    EXPECT_EQ(renderer.GetSceneHandle(), kInvalidSceneHandle);

    // The counterpart: the same call on a renderer that has a system makes it renderable, so the
    // refusal above comes from the missing system.
    ParticleSystemRenderer& beside = RendererOf(NewSystem());
    beside.UpdateSceneRegistration();
    EXPECT_TRUE(beside.IsRenderable());
}
