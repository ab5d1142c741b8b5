/*
 * Fills the records an emitter has just added by starting them on the vertices or triangles of a
 * mesh. InitNewParticles gathers the frame's matrices, the mesh channels and the indices into one
 * Launch, then chooses a way of picking a point for each new record. The LaunchFrom functions pick
 * a point and a normal and end in LaunchAt, which turns them into position and velocity. A false
 * result makes the loop reset the record and keep it out of the bounds. The random draws come from
 * one generator taken by reference, so their order decides where later particles land.
 */
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/MeshChannelReads.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

// What one frame's launches share: the frame, the mesh's channels and indices, the generator.
struct MeshParticleEmitter::Launch
{
    // A reference, so draws made for one particle move the generator on for the next.
    Rand& rand;
    Vector3f velocityOffset;
    Matrix3x3f rotation;
    Matrix3x3f scale;
    Matrix3x3f normalMatrix;
    float deltaTime = 0;
    // A null pointer here or in normals means the mesh has no readable channel of that kind.
    StrideIterator<const Vector3f> positions{nullptr, 1};
    StrideIterator<const Vector3f> normals{nullptr, 1};
    uint32_t vertexCount = 0;
    const uint16_t* indices = nullptr;
};

namespace
{
Vector3f NormalizedOrAsIs(const Vector3f& v)
{
    // A zero vector comes back unchanged instead of being divided by zero, so a missing normal
    // ends as no push rather than as not-a-number.
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : v;
}
} // namespace

template <class TransferFunction>
void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(m_Systematic, "m_Systematic");
    // The two flags above are single bytes; the padding brings the stream back to alignment before
    // the floats. Moving a field across this line changes the stored layout.
    transfer.Align();
    transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    transfer.Transfer(m_Mesh, "m_Mesh");
}

KV_IMPLEMENT_OBJECT_TRANSFER(MeshParticleEmitter)

void MeshParticleEmitter::InitializeClass()
{
    // The casts don't check the type, so the filter may pass these functions nothing but a
    // MeshParticleEmitter.
    SetMeshParticleEmitterMeshAccess(
        {[](Kolvi::Component& emitter) { return static_cast<MeshParticleEmitter&>(emitter).GetMeshInstanceID(); },
         [](Kolvi::Component& emitter, int32_t mesh) {
             static_cast<MeshParticleEmitter&>(emitter).SetMeshInstanceID(mesh);
         }});
    RegisterAfterSceneLoad(&ReseedLegacyParticleRandom<LegacyGenerator::kMesh>);
}

void MeshParticleEmitter::CleanupClass()
{
    UnregisterAfterSceneLoad(&ReseedLegacyParticleRandom<LegacyGenerator::kMesh>);
    SetMeshParticleEmitterMeshAccess({});
}

// Leaves m_Mesh and the vertex cursor as they are.
void MeshParticleEmitter::Reset()
{
    Super::Reset();
    m_InterpolateTriangles = false;
    m_Systematic = false;
    m_MinNormalVelocity = 0.0f;
    m_MaxNormalVelocity = 0.0f;
}

void MeshParticleEmitter::InitNewParticles(LegacyParticleArray& particles, const Vector3f& velocityOffset,
                                           const Matrix3x3f& rotation, size_t firstIndex, float deltaTime)
{
    // Filled by position, so the values must keep the order of Launch's fields; the two empty
    // braces stand for scale and normalMatrix, set just below.
    Launch launch{GetLegacyParticleRandom(LegacyGenerator::kMesh), velocityOffset, rotation, {}, {}, deltaTime};
    launch.scale = GetGameObject().QueryTransform()->GetWorldScaleMatrix();
    // Normals need the inverse transpose to stay perpendicular to a surface scaled unevenly. With
    // scale (2, 1, 1) and no rotation, the direction (1, 1, 0) becomes (0.5, 1, 0), where the
    // plain matrix would give (2, 1, 0).
    launch.normalMatrix = rotation * launch.scale;
    launch.normalMatrix.InvertTranspose();

    const Mesh* mesh = m_Mesh;
    // The null test has to come first. The vertex count test also keeps the random pick below from
    // taking a remainder by zero.
    const bool usable = mesh && mesh->GetSubMeshCount() >= 1 && mesh->GetSubMesh(0).indexCount != 0 &&
                        mesh->GetVertexCount() != 0;
    // Stays zero when there is no index data, which makes both triangle launches refuse before
    // they touch the null index pointer.
    uint32_t indexCount = 0;
    int32_t topology = kPrimitiveTriangles;
    if (usable)
    {
        const VertexData& data = mesh->GetVertexData();
        launch.positions = ReadableMeshChannel<Vector3f>(data, kShaderChannelVertex, kChannelFormatFloat, 3);
        launch.normals = ReadableMeshChannel<Vector3f>(data, kShaderChannelNormal, kChannelFormatFloat, 3);
        // Without positions there is nowhere to start: the records stay zero-filled.
        if (!launch.positions.pointer)
            return;
        launch.vertexCount = mesh->GetVertexCount();
        launch.indices = mesh->GetSubMeshIndexData(0);
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        topology = subMesh.topology;
        // Never past the index buffer, whatever the sub-mesh claims.
        if (launch.indices)
            indexCount = uint32_t(std::min<size_t>(subMesh.indexCount,
                                                   mesh->GetIndexBuffer().size() - subMesh.firstByte / 2));
    }

    for (size_t i = firstIndex; i < particles.size(); ++i)
    {
        LegacyParticle& particle = particles[i];
        // Stays false for a topology other than triangles or strips, so such a record is reset
        // below.
        bool placed = false;
        if (!usable)
        {
            // The substitute vertex: the emitter's own origin, with no normal.
            DrawParticleLife(launch.rand, particle, deltaTime);
            LaunchAt(launch, particle, Vector3f::zero, Vector3f::zero);
            placed = true;
        }
        else if (m_Systematic)
        {
            // The cursor outlives the frame while the mesh may be exchanged for one with fewer
            // vertices, so it is checked again before use. The sign is tested before the cast,
            // which would turn a negative value into a huge one.
            if (m_VertexCursor < 0 || uint32_t(m_VertexCursor) >= launch.vertexCount)
                m_VertexCursor = 0;
            placed = LaunchFromVertex(launch, particle, uint32_t(m_VertexCursor));
            // Wraps after the last vertex: with four vertices, six particles starting from 0 take
            // 0, 1, 2, 3, 0, 1 and leave the cursor at 2.
            m_VertexCursor = uint32_t(m_VertexCursor) + 1 >= launch.vertexCount ? 0 : m_VertexCursor + 1;
        }
        else if (m_InterpolateTriangles)
        {
            if (topology == kPrimitiveTriangles)
                placed = LaunchFromTriangle(launch, particle, indexCount / 3);
            else if (topology == kPrimitiveTriangleStrip)
                placed = LaunchFromStrip(launch, particle, indexCount);
        }
        else
        {
            const uint32_t vertex = launch.rand.Get() % launch.vertexCount;
            placed = LaunchFromVertex(launch, particle, vertex);
        }
        // A failed launch may already have drawn a life into the record, so it is overwritten as a
        // whole.
        if (placed)
            GetInfo().Encapsulate(particle.position);
        else
            particle = LegacyParticle();
    }
}

bool MeshParticleEmitter::LaunchFromVertex(Launch& launch, LegacyParticle& particle, uint32_t vertex) const
{
    DrawParticleLife(launch.rand, particle, launch.deltaTime);
    if (vertex >= launch.vertexCount)
        return false;
    // Without normals the particle still starts on the vertex but gets no push.
    const Vector3f normal = launch.normals.pointer ? launch.normals[vertex] : Vector3f::zero;
    LaunchAt(launch, particle, launch.positions[vertex], normal);
    return true;
}

bool MeshParticleEmitter::LaunchFromTriangle(Launch& launch, LegacyParticle& particle, uint32_t triangleCount) const
{
    DrawParticleLife(launch.rand, particle, launch.deltaTime);
    if (triangleCount == 0)
        return false;
    const uint32_t triangle = launch.rand.Get() % triangleCount;
    return LaunchFromCorners(launch, particle, launch.indices + 3 * size_t(triangle));
}

// Triangles are named by their last index j, with corners j - 2 to j. The strip's alternating
// winding can be ignored, because normals are blended from the vertices and not derived from the
// corner order.
bool MeshParticleEmitter::LaunchFromStrip(Launch& launch, LegacyParticle& particle, uint32_t indexCount) const
{
    DrawParticleLife(launch.rand, particle, launch.deltaTime);
    if (indexCount < 3)
        return false;
    const uint16_t* indices = launch.indices;
    auto degenerate = [indices](uint32_t j) {
        return indices[j - 2] == indices[j - 1] || indices[j - 1] == indices[j] || indices[j - 2] == indices[j];
    };
    // Gives 2 up to indexCount - 1, so j - 2 stays inside the strip; four indices give 2 or 3.
    auto pick = [&launch, indexCount] { return 2 + launch.rand.Get() % (indexCount - 2); };
    uint32_t j = pick();
    // A strip of degenerate triangles only gives up after as many picks as it has indices.
    for (uint32_t picks = 0; degenerate(j); ++picks)
    {
        if (picks == indexCount)
            return false;
        j = pick();
        // Walks from a degenerate pick to the next real triangle. In the strip (1, 1, 2, 0), a
        // pick of 2 moves on to 3 and yields (1, 2, 0). Reaching the end still degenerate leads to
        // another pick.
        while (degenerate(j) && j + 1 < indexCount)
            ++j;
    }
    return LaunchFromCorners(launch, particle, indices + (j - 2));
}

bool MeshParticleEmitter::LaunchFromCorners(Launch& launch, LegacyParticle& particle, const uint16_t* corners) const
{
    // Index values come from the mesh and may lie outside its vertices, so they are compared
    // before the channels are read.
    if (corners[0] >= launch.vertexCount || corners[1] >= launch.vertexCount || corners[2] >= launch.vertexCount)
        return false;
    float u1 = LegacyRandomFloat(launch.rand);
    float u2 = LegacyRandomFloat(launch.rand);
    // Folds the outer half of the unit square back into the triangle, which keeps the points
    // evenly spread and u3 from going negative: 0.75 and 0.5 become 0.25 and 0.5, leaving 0.25 for
    // u3.
    if (u1 + u2 > 1.0f)
    {
        u1 = 1.0f - u1;
        u2 = 1.0f - u2;
    }
    const float u3 = 1.0f - u1 - u2;
    const StrideIterator<const Vector3f>& p = launch.positions;
    const Vector3f point = p[corners[0]] * u1 + p[corners[1]] * u2 + p[corners[2]] * u3;
    Vector3f normal = Vector3f::zero;
    if (const StrideIterator<const Vector3f>& n = launch.normals; n.pointer)
        normal = n[corners[0]] * u1 + n[corners[1]] * u2 + n[corners[2]] * u3;
    LaunchAt(launch, particle, point, normal);
    return true;
}

void MeshParticleEmitter::LaunchAt(Launch& launch, LegacyParticle& particle, const Vector3f& point,
                                   const Vector3f& normal) const
{
    // Blending and scaling change a normal's length; normalising makes the drawn speed the real
    // length of the push.
    const Vector3f pushed = NormalizedOrAsIs(launch.normalMatrix.MultiplyVector3(normal));
    const Vector3f path = LegacyLaunch::PathPosition(launch.rand, *this, launch.velocityOffset, launch.deltaTime);
    // Scale is applied before rotation, and neither touches the path position.
    particle.position = path + launch.rotation.MultiplyVector3(launch.scale.MultiplyVector3(point));
    particle.velocity =
        launch.velocityOffset + pushed * LegacyRandomBetween(launch.rand, m_MinNormalVelocity, m_MaxNormalVelocity);
    // Must follow the assignment above, which would overwrite any velocity written earlier.
    LegacyLaunch::RandomVelocityAndSpin(launch.rand, *this, launch.rotation, particle);
    LegacyLaunch::ColorAndSize(launch.rand, *this, particle);
}
