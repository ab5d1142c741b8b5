// The mesh emitter: its mesh from the game object's mesh filter through the accessors its
// registration hands the filter; systematic, random and triangle placement, the normal push,
// the emitter's scale, and meshes it cannot use.
#include <gtest/gtest.h>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Particles/Legacy/LegacyParticleTestSupport.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
void RegisterClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
    RegisterParticleClasses(registry);
}
} // namespace

TEST(MeshParticleEmitterTest, TheFiltersMeshReachesTheEmitterWhenSetAndWhenTheEmitterJoins)
{
    ObjectModelEnvironment environment(&RegisterClasses);
    Mesh* rock = CreateObject<Mesh>(kMemBaseObject);
    // The filter gets its mesh while no emitter exists yet, so the first expectation covers the
    // hand-over on joining and the second a change made afterwards.
    Kolvi::GameObject& spray = CreateGameObject("Spray", {"Transform", "MeshFilter"});
    MeshFilter& filter = *spray.QueryComponent<MeshFilter>();
    filter.SetSharedMesh(rock);
    std::string error;
    auto* emitter =
        static_cast<MeshParticleEmitter*>(ProduceAndAttachComponent(spray, MeshParticleEmitter::kClassID, error));
    ASSERT_NE(emitter, nullptr) << error;
    EXPECT_EQ(emitter->GetMeshInstanceID(), rock->GetInstanceID());
    filter.SetSharedMesh(nullptr);
    // A cleared mesh reads back as instance ID 0.
    EXPECT_EQ(emitter->GetMeshInstanceID(), 0);
    DestroyAllLiveObjects();
}

namespace
{
// Four corners of the unit square in the xy plane; triangles (0, 1, 2) and (0, 2, 3).
Mesh& NewSquareMesh(bool withNormals, const std::vector<uint16_t>& indices = {0, 1, 2, 0, 2, 3},
                    int32_t topology = kPrimitiveTriangles)
{
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    const Vector3f corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.SetVertices(corners, 4);
    if (withNormals)
    {
        // Unit normals tilted within the square's own plane instead of standing on it: an uneven
        // scale in x or y then changes their direction, which normals along z would not show.
        const float d = std::sqrt(0.5f);
        const Vector3f normals[] = {{d, d, 0}, {d, d, 0}, {d, d, 0}, {d, d, 0}};
        mesh.SetNormals(normals, 4);
    }
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, topology, Mesh::kIndices16Bit);
    return mesh;
}

class MeshEmitterTest : public LegacyParticleTest
{
protected:
    // A one-shot emitter of count particles on the mesh, standing still at the origin.
    static MeshParticleEmitter& NewMeshEmitter(Mesh* mesh, float count,
                                               std::initializer_list<const char*> components = {
                                                   "Transform", "MeshParticleEmitter"})
    {
        MeshParticleEmitter& emitter = NewEffect<MeshParticleEmitter>(components, "Spray");
        emitter.m_Mesh = PPtr<Mesh>(mesh);
        emitter.m_OneShot = true;
        // Equal bounds fix the number of particles, so the tests can compare exact counts.
        emitter.minEmission = emitter.maxEmission = count;
        return emitter;
    }
};
} // namespace

TEST_F(MeshEmitterTest, SystematicEmissionWalksTheVerticesInOrderAcrossFrames)
{
    MeshParticleEmitter& emitter = NewMeshEmitter(&NewSquareMesh(true), 6.0f);
    emitter.m_Systematic = true;
    // Set along with m_Systematic to show that the ordered walk takes precedence over triangle
    // placement.
    emitter.m_InterpolateTriangles = true;
    ParticleEmitter::UpdateAllEmitters(0.1f);
    // Six particles on four vertices: the walk wraps and takes vertices 0 and 1 a second time.
    const Vector3f expected[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    ASSERT_EQ(emitter.GetParticleCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(emitter.GetParticles()[i].position, expected[i]) << i;
    EXPECT_EQ(emitter.GetVertexCursor(), 2);
    // Empties the array so that index 0 below is the first particle of the second frame, while the
    // cursor keeps its place.
    emitter.RemoveAllParticles();
    ParticleEmitter::UpdateAllEmitters(0.1f);
    EXPECT_EQ(emitter.GetParticles()[0].position, Vector3f(1, 1, 0)) << "the next frame starts at vertex 2";
}

TEST_F(MeshEmitterTest, TheNormalPushNeedsNormalsAndTheEmittersScaleGoesThroughTheInverseTranspose)
{
    struct Case
    {
        bool normals;
        Vector3f scale;
        Vector3f offset;
        Vector3f velocity;
    };
    // The tilted normal (d, d, 0) under scale (2, 1, 1) becomes (0.5d, d, 0), whose length is d
    // times the root of 1.25. Normalised and multiplied by speed 3 it gives (0.5n, n, 0), with n
    // about 2.68.
    const float n = 3.0f / std::sqrt(1.25f);
    for (const Case& c : {Case{false, {1, 1, 1}, {1, 1, 0}, {0, 0, 0}},
                          Case{true, {1, 1, 1}, {1, 1, 0}, {3 * std::sqrt(0.5f), 3 * std::sqrt(0.5f), 0}},
                          Case{true, {2, 1, 1}, {2, 1, 0}, {0.5f * n, n, 0}}})
    {
        MeshParticleEmitter& emitter = NewMeshEmitter(&NewSquareMesh(c.normals), 1.0f);
        emitter.m_Systematic = true;
        // Equal bounds take the chance out of the push: whatever is drawn, the speed is 3.
        emitter.m_MinNormalVelocity = emitter.m_MaxNormalVelocity = 3.0f;
        TransformOf(emitter).SetLocalScale(c.scale);
        emitter.EmitParticles(3, 1.0f, 0.1f);
        // The third particle sits on vertex 2, the corner (1, 1, 0), so its position shows the
        // scale in x directly.
        const LegacyParticle& p = emitter.GetParticles()[2];
        ExpectVectorNear(p.position, c.offset);
        ExpectVectorNear(p.velocity, c.velocity);
        DestroyObjectChecked(&emitter.GetGameObject());
    }
}

TEST_F(MeshEmitterTest, TrianglePlacementPutsEveryParticleOnItsTriangle)
{
    for (int32_t topology : {kPrimitiveTriangles, kPrimitiveTriangleStrip})
    {
        // The strip (1, 1, 2, 0): one degenerate triangle, then (1, 2, 0).
        const std::vector<uint16_t> indices =
            topology == kPrimitiveTriangles ? std::vector<uint16_t>{0, 1, 2} : std::vector<uint16_t>{1, 1, 2, 0};
        // Placement is random, so many particles are checked against the triangle's edges rather
        // than against exact points.
        MeshParticleEmitter& emitter = NewMeshEmitter(&NewSquareMesh(true, indices, topology), 200.0f);
        emitter.m_InterpolateTriangles = true;
        ParticleEmitter::UpdateAllEmitters(0.1f);
        ASSERT_EQ(emitter.GetParticleCount(), 200);
        for (const LegacyParticle& p : emitter.GetParticles())
        {
            // (0, 0), (1, 0), (1, 1): below the diagonal.
            EXPECT_GE(p.position.x, p.position.y - 1e-6f);
            // The blended weights carry rounding errors, hence the small tolerance at the edges.
            EXPECT_LE(p.position.x, 1.0f + 1e-6f);
            EXPECT_GE(p.position.y, -1e-6f);
            // Exact, because the corners used all have z = 0 and a weighted sum of zeros stays
            // zero.
            EXPECT_EQ(p.position.z, 0.0f);
            // A zero-filled record would lie at the corner (0, 0) and pass the position checks;
            // its energy of zero gives it away.
            EXPECT_GT(p.energy, 0.0f);
        }
        DestroyObjectChecked(&emitter.GetGameObject());
    }
}

TEST_F(MeshEmitterTest, NoMeshStartsAtTheOriginAndUnusableTrianglesAreZeroFilledForTheAnimator)
{
    MeshParticleEmitter& bare = NewMeshEmitter(nullptr, 3.0f);
    // A push that would be plain to see if the substitute vertex had a normal.
    bare.m_MinNormalVelocity = bare.m_MaxNormalVelocity = 5.0f;
    TransformOf(bare).SetPosition(Vector3f(4, 5, 6));
    ParticleEmitter::UpdateAllEmitters(0.1f);
    ASSERT_EQ(bare.GetParticleCount(), 3);
    for (const LegacyParticle& p : bare.GetParticles())
    {
        EXPECT_EQ(p.position, Vector3f(4, 5, 6));
        EXPECT_EQ(p.velocity, Vector3f::zero) << "the substitute vertex has no normal";
    }

    // Only degenerate strip triangles, and a strip too short for one.
    for (const std::vector<uint16_t>& strip : {std::vector<uint16_t>{0, 0, 1, 1}, std::vector<uint16_t>{0, 1}})
    {
        MeshParticleEmitter& emitter = NewMeshEmitter(&NewSquareMesh(true, strip, kPrimitiveTriangleStrip), 4.0f,
                                                      {"Transform", "MeshParticleEmitter", "ParticleAnimator"});
        emitter.m_InterpolateTriangles = true;
        // Emits without running the animator, so the zero-filled records can be examined before
        // they are removed.
        emitter.EmitForFrame(0.1f);
        ASSERT_EQ(emitter.GetParticleCount(), 4);
        for (const LegacyParticle& p : emitter.GetParticles())
            EXPECT_EQ(p.energy, 0.0f);
        // An untouched lower bound is still at infinity, which shows that no record was
        // encapsulated.
        EXPECT_EQ(emitter.GetInfo().boundsLow.x, INFINITY) << "zero-filled records stay out of the bounds";
        // The records hold no energy, so taking off the frame time puts them below zero and they
        // are dropped in this one call.
        Sibling<ParticleAnimator>(emitter).AdvanceFrame(emitter.GetParticles(), emitter.GetInfo(), 0.1f);
        EXPECT_EQ(emitter.GetParticleCount(), 0) << "the animator removes them";
        DestroyObjectChecked(&emitter.GetGameObject());
    }
}

TEST_F(MeshEmitterTest, AnIndexPastTheVerticesOrNoPositionsLeaveTheRecordsForTheAnimatorToRemove)
{
    // The triangle (0, 1, 3) of a mesh cut down to three vertices afterwards; then a mesh that
    // lost its positions.
    Mesh& cut = NewSquareMesh(true, {0, 1, 3});
    // Vertex 3 is gone while the index list still names it, so the corner test turns down the
    // mesh's one triangle.
    cut.ResizeVertices(3, (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal));
    Mesh& unplaced = NewSquareMesh(true);
    // The mask keeps normals alone. The emitter then returns before its loop and the new records
    // are left as they were added.
    unplaced.ResizeVertices(4, 1u << kShaderChannelNormal);
    ASSERT_FALSE(unplaced.HasChannel(kShaderChannelVertex));
    for (Mesh* mesh : {&cut, &unplaced})
    {
        MeshParticleEmitter& emitter =
            NewMeshEmitter(mesh, 5.0f, {"Transform", "MeshParticleEmitter", "ParticleAnimator"});
        emitter.m_InterpolateTriangles = true;
        emitter.EmitForFrame(0.1f);
        ASSERT_EQ(emitter.GetParticleCount(), 5);
        for (const LegacyParticle& p : emitter.GetParticles())
        {
            // For the cut mesh a life had already been drawn when the corners were refused, so
            // zero here proves that the record was reset.
            EXPECT_EQ(p.energy, 0.0f);
            EXPECT_EQ(p.size, 0.0f);
        }
        Sibling<ParticleAnimator>(emitter).AdvanceFrame(emitter.GetParticles(), emitter.GetInfo(), 0.1f);
        EXPECT_EQ(emitter.GetParticleCount(), 0);
        DestroyObjectChecked(&emitter.GetGameObject());
    }
}
