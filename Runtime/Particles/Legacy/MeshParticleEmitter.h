#pragma once
// MeshParticleEmitter (class 87): the legacy emitter that starts its particles on the vertices
// (at random or in order) or the triangles of a mesh, from the seed-4 generator, and may push
// them along the surface normal. Its game object's mesh filter hands it its mesh (the class
// initialiser gives the filter the accessors). Main thread only.
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

class MeshParticleEmitter : public ParticleEmitter
{
    KV_DECLARE_OBJECT_CLASS(MeshParticleEmitter, ParticleEmitter)
    KV_DECLARE_OBJECT_TRANSFER
public:
    MeshParticleEmitter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The mesh filter's accessors and the placement generator's re-seeding; the clean-up
    // takes both back.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;

    int32_t GetMeshInstanceID() const { return m_Mesh.GetInstanceID(); }
    void SetMeshInstanceID(int32_t meshInstanceID) { m_Mesh = PPtr<Mesh>(meshInstanceID); }
    int32_t GetVertexCursor() const { return m_VertexCursor; }

    // Random points of the triangles instead of the vertices.
    bool m_InterpolateTriangles = false;
    // The vertices in order instead of at random.
    bool m_Systematic = false;
    float m_MinNormalVelocity = 0.0f;
    float m_MaxNormalVelocity = 0.0f;
    PPtr<Mesh> m_Mesh;

protected:
    ~MeshParticleEmitter() override = default;
    void InitNewParticles(LegacyParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& rotation,
                          size_t firstIndex, float deltaTime) override;

private:
    struct Launch;
    // Each fills one record; false leaves it zero-filled (an index outside the vertices, no
    // usable triangle), for the animator to remove.
    bool LaunchFromVertex(Launch& launch, LegacyParticle& particle, uint32_t vertex) const;
    bool LaunchFromTriangle(Launch& launch, LegacyParticle& particle, uint32_t triangleCount) const;
    bool LaunchFromStrip(Launch& launch, LegacyParticle& particle, uint32_t indexCount) const;
    bool LaunchFromCorners(Launch& launch, LegacyParticle& particle, const uint16_t* corners) const;
    void LaunchAt(Launch& launch, LegacyParticle& particle, const Vector3f& point, const Vector3f& normal) const;

    // The next vertex of systematic emission; not stored.
    int32_t m_VertexCursor = 0;
};
