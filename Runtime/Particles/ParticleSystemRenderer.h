#pragma once
// ParticleSystemRenderer (class 199): draws the particles of the particle system on its game
// object. It holds the drawing settings (render mode, sorting, size limits, stretching, normals,
// alignment, pivot, up to four meshes), keeps the world bounds its system hands it (its local
// bounds are derived from them) and is in the renderer scene only beside a particle system. The
// usable meshes are cached packed to the front with their triangle lists; a deleted mesh leaves
// its entry at once. Its quads are drawn per camera (Rendering/ParticleRendering.h). Main thread.
#include <cstdint>

#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Particles/ParticleRendererSettings.h"
#include "Runtime/Particles/Rendering/ParticleRendering.h"
#include "Runtime/Renderers/Renderer.h"

enum ParticleSortMode : uint16_t
{
    kParticleSortUnsorted = 0,
    kParticleSortByDistance = 1,
    kParticleSortOldestOnTop = 2,
    kParticleSortYoungestOnTop = 3,
};

// Billboards only: facing the view, the world axes or the system's own axes.
enum ParticleAlignment : int32_t
{
    kParticleAlignView = 0,
    kParticleAlignWorld = 1,
    kParticleAlignLocal = 2,
};

constexpr int32_t kParticleRendererMeshSlots = 4;

class ParticleSystemRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ParticleSystemRenderer(MemoryLabel label, ObjectCreationMode mode);

    // The handler of the mesh's deletion message.
    static void InitializeClass();

    uint16_t GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(uint16_t mode) { m_RenderMode = mode; }
    uint16_t GetSortMode() const { return m_SortMode; }
    void SetSortMode(uint16_t mode) { m_SortMode = mode; }
    float GetMinParticleSize() const { return m_MinParticleSize; }
    float GetMaxParticleSize() const { return m_MaxParticleSize; }
    void SetParticleSizeLimits(float minimum, float maximum)
    {
        m_MinParticleSize = minimum;
        m_MaxParticleSize = maximum;
    }
    float GetCameraVelocityScale() const { return m_CameraVelocityScale; }
    float GetVelocityScale() const { return m_VelocityScale; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetStretching(float cameraVelocityScale, float velocityScale, float lengthScale)
    {
        m_CameraVelocityScale = cameraVelocityScale;
        m_VelocityScale = velocityScale;
        m_LengthScale = lengthScale;
    }
    float GetNormalDirection() const { return m_NormalDirection; }
    void SetNormalDirection(float direction) { m_NormalDirection = direction; }
    int32_t GetRenderAlignment() const { return m_RenderAlignment; }
    void SetRenderAlignment(int32_t alignment) { m_RenderAlignment = alignment; }
    const Vector3f& GetPivot() const { return m_Pivot; }
    void SetPivot(const Vector3f& pivot) { m_Pivot = pivot; }
    void SetSortingFudge(float fudge) { m_SortingFudge = fudge; }
    float GetSortingFudge() const override { return m_SortingFudge; }
    // Slot 0..3; the cache follows at the next UpdateCachedMeshes.
    void SetMesh(int32_t slot, PPtr<Mesh> mesh) { m_Meshes[slot] = mesh; }
    PPtr<Mesh> GetMesh(int32_t slot) const { return m_Meshes[slot]; }

    // The usable meshes packed to the front, null after the last; their triangle lists.
    Mesh* GetCachedMesh(int32_t entry) const { return m_CachedMeshes[entry]; }
    const dynamic_array<uint16_t>& GetCachedMeshIndices(int32_t entry) const { return m_CachedMeshIndices[entry]; }
    // The longest bounding-box half size among the cached meshes, 0 without.
    float GetMaxMeshExtent() const { return m_MaxMeshExtent; }
    // Resolves the four mesh slots again: a mesh with exactly one sub-mesh is cached with its
    // triangles (a strip converted, another topology none).
    void UpdateCachedMeshes();

    // From the particle system whenever it has new bounds.
    void SetWorldBounds(const AABB& bounds);
    const AABB& GetWorldAABB() const { return m_WorldBounds; }
    // The world bounds in the transform's space, as the box around the mapped corners.
    AABB GetLocalAABB() const;

    // The callback of renderer type 8 a camera's cull runs with its visible particle renderers:
    // the frame's particle update completed, then their geometry for the camera.
    static void PrepareBatch(BaseRenderer* const* renderers, int32_t count, Camera& camera);
    PreparedParticleGeometry& GetPreparedGeometry() { return m_Prepared; }
    const PreparedParticleGeometry& GetPreparedGeometry() const { return m_Prepared; }

    // Prepares this renderer alone for the current camera, then draws it.
    void Render(int32_t subsetIndex, const ChannelAssignments& channels) override;
    bool CanRenderMultiple() const override { return true; }
    void RenderMultiple(const BatchDescription& batch, const ChannelAssignments& channels) override;
    // The system on the game object is told too: unseen it may suspend, seen it catches up.
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    void UpdateSceneRegistration() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Sizes at least 0 with the maximum at least the minimum, the normal direction in [0, 1].
    void CheckConsistency() override;
    void ResetHook() override;
    void Cleanup() override;

protected:
    ~ParticleSystemRenderer() override;

private:
    void OnMeshDeleted(const Mesh* mesh);
    static void HandleMeshDeleted(Object& receiver, int32_t messageID, MessageData& data);

    uint16_t m_RenderMode = kParticleRenderBillboard;
    uint16_t m_SortMode = kParticleSortUnsorted;
    float m_MinParticleSize = 0.0f;
    float m_MaxParticleSize = 0.5f;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;
    int32_t m_RenderAlignment = kParticleAlignView;
    Vector3f m_Pivot{0.0f, 0.0f, 0.0f};
    PPtr<Mesh> m_Meshes[kParticleRendererMeshSlots];

    Mesh* m_CachedMeshes[kParticleRendererMeshSlots] = {};
    dynamic_array<uint16_t> m_CachedMeshIndices[kParticleRendererMeshSlots];
    ListNode<Object> m_MeshUsers[kParticleRendererMeshSlots] = {ListNode<Object>(this), ListNode<Object>(this),
                                                               ListNode<Object>(this), ListNode<Object>(this)};
    float m_MaxMeshExtent = 0.0f;
    AABB m_WorldBounds = AABB::zero;
    PreparedParticleGeometry m_Prepared;
};
