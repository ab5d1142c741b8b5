#pragma once
// Cloth (class 183): simulates the mesh of the SkinnedMeshRenderer on its game object as a kit
// cloth in the physics manager's cloth scene. Initialize welds the renderer's mesh into particles
// and triangles, cooks a fabric and adds the cloth; every frame LateUpdate sets its accelerations
// and fades the blend between the skinned and the simulated shape, SetSkinnedTarget takes the
// skinned vertices as the cloth's pose and constraints, and ReadBack writes the simulated
// particles into the renderer's vertex copy. Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Behaviours/UpdateList.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"

class CapsuleCollider;
class Mesh;
class SkinnedMeshRenderer;
class SphereCollider;
namespace physicskit
{
class Cloth;
class Scene;
struct ClothSphere;
} // namespace physicskit

constexpr float kClothFreeDistance = 3.4028235e38f;

struct ClothConstrainCoefficients
{
    float maxDistance = kClothFreeDistance;
    float collisionSphereDistance = kClothFreeDistance;

    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
};

struct ClothSphereColliderPair
{
    PPtr<SphereCollider> first;
    PPtr<SphereCollider> second;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// xorshift-128 seeded with 1, one for every cloth of the process; draws lie in [0, 1].
class ClothRandom
{
public:
    ClothRandom();
    float Draw();
    uint32_t state[4];
};
ClothRandom& GetClothRandom();

class Cloth : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(Cloth, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Cloth(MemoryLabel label, ObjectCreationMode mode);

    static constexpr int32_t kExecutionOrder = -1;
    // The fade from the skinned to the simulated shape after enabling.
    static constexpr float kBlendDuration = 0.1f;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void SetEnabled(bool enabled) override;
    // Accelerations for the next step and the blend weight towards its target.
    void LateUpdate() override;

    // Out-of-range values log an error (no object), are clamped and stored; with a kit cloth the
    // value goes to it. A stretching stiffness of 0 or less keeps the old value.
    void SetStretchingStiffness(float value);
    void SetBendingStiffness(float value);
    void SetUseTethers(bool value);
    void SetUseGravity(bool value);
    void SetDamping(float value);
    void SetWorldAccelerationScale(float value);
    void SetFriction(float value);
    void SetCollisionMassScale(float value);
    void SetUseContinuousCollision(bool value);
    void SetUseVirtualParticles(bool value);
    void SetSolverFrequency(uint32_t value);
    void SetSleepThreshold(float value);
    void ApplyParameters();

    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    float GetBendingStiffness() const { return m_BendingStiffness; }
    bool GetUseTethers() const { return m_UseTethers; }
    bool GetUseGravity() const { return m_UseGravity; }
    float GetDamping() const { return m_Damping; }
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetExternalAcceleration(const Vector3f& value) { m_ExternalAcceleration = value; }
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    void SetRandomAcceleration(const Vector3f& value) { m_RandomAcceleration = value; }
    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    float GetFriction() const { return m_Friction; }
    float GetCollisionMassScale() const { return m_CollisionMassScale; }
    bool GetUseContinuousCollision() const { return m_UseContinuousCollision; }
    bool GetUseVirtualParticles() const { return m_UseVirtualParticles; }
    uint32_t GetSolverFrequency() const { return m_SolverFrequency; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    const std::vector<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    void SetCoefficients(std::vector<ClothConstrainCoefficients> coefficients) { m_Coefficients = std::move(coefficients); }
    void SetCapsuleColliders(std::vector<PPtr<CapsuleCollider>> capsules) { m_CapsuleColliders = std::move(capsules); }
    void SetSphereColliders(std::vector<ClothSphereColliderPair> pairs) { m_SphereColliders = std::move(pairs); }

    // Builds the kit cloth from the renderer's mesh (after a Release); on failure it stays without one.
    void Initialize();
    void Release();
    // The unique spheres and the capsule pairs to the kit.
    void SetupColliders();
    // The collision spheres in the renderer's frame (world-to-local without scale).
    void UpdateCollisionSpheres();
    void ChangeSuspendCount(bool increase);

    // The skinned vertices (stride bytes apart; normals may be null) of vertexCount mesh vertices:
    // the cloth's pose, its first placement and its motion and separation constraints.
    void SetSkinnedTarget(const uint8_t* positions, const uint8_t* normals, uint32_t stride, int32_t vertexCount);
    // After the cloth scene's step: the particles (blended with the skinned shape while fading in)
    // into the remembered vertex buffer, normals recomputed.
    void ReadBackParticles();

    physicskit::Cloth* GetKitCloth() const { return m_KitCloth; }
    const AABB& GetWorldBounds() const { return m_WorldBounds; }
    uint32_t GetParticleCount() const { return m_ParticleCount; }
    const std::vector<uint16_t>& GetTriangles() const { return m_Triangles; }
    const std::vector<uint16_t>& GetVertexToParticle() const { return m_VertexToParticle; }
    const std::vector<Vector3f>& GetParticleNormals() const { return m_Normals; }
    const std::vector<int32_t>& GetUniqueSphereColliders() const { return m_UniqueSpheres; }
    // The capsule index pairs SetupColliders gave the kit, flattened.
    const std::vector<uint32_t>& GetCapsulePairs() const { return m_CapsulePairs; }
    float GetBlendWeight() const { return m_BlendWeight; }
    void SetBlend(float weight, float target, float duration);
    bool IsFirstUpdatePending() const { return m_FirstUpdate; }
    int32_t GetSuspendCount() const { return m_SuspendCount; }

protected:
    ~Cloth() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    SkinnedMeshRenderer* FindRenderer() const;
    // Initialize's work from the welding on; false when no kit cloth was made.
    bool Build(SkinnedMeshRenderer& renderer, Mesh& mesh);
    void ReleaseKitCloth();
    void ComputeNormals();
    void RefreshWorldBounds();

    float m_StretchingStiffness;
    float m_BendingStiffness;
    bool m_UseTethers;
    bool m_UseGravity;
    float m_Damping;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;
    float m_WorldVelocityScale;
    float m_WorldAccelerationScale;
    float m_Friction;
    float m_CollisionMassScale;
    bool m_UseContinuousCollision;
    bool m_UseVirtualParticles;
    uint32_t m_SolverFrequency;
    float m_SleepThreshold;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    std::vector<PPtr<CapsuleCollider>> m_CapsuleColliders;
    std::vector<ClothSphereColliderPair> m_SphereColliders;

    AABB m_WorldBounds{};
    std::vector<int32_t> m_UniqueSpheres;
    std::vector<physicskit::ClothSphere> m_CollisionSpheres;
    std::vector<uint32_t> m_CapsulePairs;
    physicskit::Cloth* m_KitCloth = nullptr;
    physicskit::Scene* m_ClothScene = nullptr;
    int32_t m_MeshID = 0;
    uint32_t m_ParticleCount = 0;
    uint32_t m_VertexCount = 0;
    std::vector<uint16_t> m_VertexToParticle;
    std::vector<uint16_t> m_Triangles;
    std::vector<Vector3f> m_RestPositions;
    std::vector<Vector3f> m_Normals;
    const uint8_t* m_Positions = nullptr;
    const uint8_t* m_VertexNormals = nullptr;
    uint32_t m_Stride = 0;
    float m_BlendWeight = 1.0f;
    float m_BlendTarget = 1.0f;
    float m_BlendDuration = kBlendDuration;
    int32_t m_SuspendCount = 0;
    bool m_PutToSleep = false;
    bool m_WakeRequest = false;
    bool m_FirstUpdate = true;
    bool m_SomeFixed = false;
    Vector3f m_PreviousPosition = Vector3f::zero;
    UpdateListNode m_LateUpdateNode{this};
};
