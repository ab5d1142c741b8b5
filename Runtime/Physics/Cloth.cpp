/*
 * Simulates a skinned mesh as cloth in the physics kit. Initialize binds the cloth to its renderer
 * and Build turns the mesh into particles, a fabric and a kit actor. SetSkinnedTarget then takes a
 * buffer of skinned vertices and derives poses and constraints from it, and ReadBackParticles
 * writes the simulated result into that same buffer, so the two must run in that order. LateUpdate
 * supplies the acceleration and advances the blend between skinned and simulated positions.
 * Parameter setters store their value with or without a kit cloth, and ApplyParameters replays
 * them once one exists.
 */
#include "Runtime/Physics/Cloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Host/PhysicsKit/Cloth.h"
#include "Host/PhysicsKit/Scene.h"
#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
// The setters' range checks log as errors without an object.
void LogClothValueError(const char* message)
{
    LogMessage(message, 0, nullptr, 0, kLogModeError, 0);
}

// A value out of range is logged and replaced by the nearest bound, so the calling setter carries
// on with a number it can store. The wording for the low side comes from the caller.
float ClampUnit(float value, float least, const char* lowMessage)
{
    if (value < least)
    {
        LogClothValueError(lowMessage);
        return least;
    }
    if (value > 1.0f)
    {
        LogClothValueError("value must be smaller than or equal to 1");
        return 1.0f;
    }
    return value;
}

float ClampNotNegative(float value)
{
    if (value < 0.0f)
    {
        LogClothValueError("value must be greater than or equal to 0");
        return 0.0f;
    }
    return value;
}

// The stride is in bytes and the vector must lie at the start of each stride, so for interleaved
// data the base has to point at the wanted attribute of the first vertex.
const Vector3f& VertexAt(const uint8_t* base, uint32_t stride, size_t index)
{
    return *reinterpret_cast<const Vector3f*>(base + index * stride);
}

physicskit::Vec3 KitPoint(const Vector3f& v)
{
    return ToKit(v);
}
} // namespace

ClothRandom::ClothRandom()
{
    // The seed is fixed, so the sequence is the same in each run. Starting from 1 matters, because
    // a state of four zeros would make Draw return 0 for ever. The multiplication wraps in
    // unsigned arithmetic, which is well defined.
    state[0] = 1;
    for (int i = 1; i < 4; ++i)
        state[i] = state[i - 1] * 1812433253u + 1u;
}

float ClothRandom::Draw()
{
    // A xorshift step: the oldest word is mixed into the newest while the others move down one
    // place.
    const uint32_t t = state[0] ^ (state[0] << 11);
    state[0] = state[1];
    state[1] = state[2];
    state[2] = state[3];
    state[3] = state[3] ^ (state[3] >> 19) ^ t ^ (t >> 8);
    // The low 23 bits divided by their largest value, 8388607, give a number from 0 to 1 with both
    // ends included.
    return float(state[3] & 0x7FFFFFu) / 8388607.0f;
}

ClothRandom& GetClothRandom()
{
    // One generator serves the whole process, so the numbers one cloth gets depend on how many
    // others have drawn before it.
    static ClothRandom random;
    return random;
}

Cloth::Cloth(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    Reset();
}

Cloth::~Cloth()
{
    // The game object may be going too: only the kit objects are let go here.
    ReleaseKitCloth();
    // The node is a member of this object, so it must leave the manager's list before its memory
    // goes.
    BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
}

void Cloth::Reset()
{
    // This sets the stored parameters without pushing them; an existing kit cloth gets them at the
    // next ApplyParameters. Coefficients and collider lists are not touched.
    Super::Reset();
    m_StretchingStiffness = 1.0f;
    m_BendingStiffness = 0.0f;
    m_UseTethers = true;
    m_UseGravity = true;
    m_Damping = 0.0f;
    m_ExternalAcceleration = Vector3f::zero;
    m_RandomAcceleration = Vector3f::zero;
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
    m_Friction = 0.5f;
    m_CollisionMassScale = 0.0f;
    m_UseContinuousCollision = true;
    m_UseVirtualParticles = true;
    m_SolverFrequency = 120;
    m_SleepThreshold = 0.1f;
}

template <class TransferFunction>
void Cloth::Transfer(TransferFunction& transfer)
{
    // The order of the calls is the stored layout. Nothing is pushed or clamped while reading:
    // AwakeFromLoad does both afterwards through ApplyParameters.
    Super::Transfer(transfer);
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_UseTethers, "m_UseTethers");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Align();
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration", 0x200000);
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration", 0x200000);
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_CollisionMassScale, "m_CollisionMassScale");
    transfer.Transfer(m_UseContinuousCollision, "m_UseContinuousCollision");
    transfer.Transfer(m_UseVirtualParticles, "m_UseVirtualParticles");
    transfer.Align();
    transfer.Transfer(m_SolverFrequency, "m_SolverFrequency");
    transfer.Transfer(m_SleepThreshold, "m_SleepThreshold");
    transfer.Transfer(m_Coefficients, "m_Coefficients", 1);
    transfer.Align();
    transfer.Transfer(m_CapsuleColliders, "m_CapsuleColliders");
    transfer.Transfer(m_SphereColliders, "m_SphereColliders");
}
KV_IMPLEMENT_OBJECT_TRANSFER(Cloth)

void Cloth::AddToManager()
{
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, kExecutionOrder);
}

void Cloth::RemoveFromManager()
{
    BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
}

void Cloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Runs even without a kit cloth, because the setters also bring freshly loaded values into
    // range before Initialize uses them.
    ApplyParameters();
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && gameObject->IsActive() && GetEnabled())
    {
        // A cloth that is already simulating is kept and merely woken, so that a changed parameter
        // takes effect on one at rest. The wake itself waits for LateUpdate.
        if (m_KitCloth)
            m_WakeRequest = true;
        else
            Initialize();
    }
    else
        Release();
    // The count is rebuilt from the enabled state, 0 when enabled and 1 when disabled, so that the
    // steps SetEnabled makes later start from the right value.
    m_SuspendCount = 0;
    if (!GetEnabled())
        ChangeSuspendCount(true);
}

void Cloth::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Release();
}

void Cloth::SetEnabled(bool enabled)
{
    // An unchanged state must stop here, or repeated calls would push the suspend count away from
    // the enabled state.
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    ChangeSuspendCount(!enabled);
    if (!enabled)
    {
        Release();
        return;
    }
    // The blend restarts from the skinned pose and moves to the simulated one, which hides the
    // jump when simulation resumes. m_FirstUpdate makes the next hand-over place the particles on
    // the skinned vertices.
    SetBlend(0.0f, 1.0f, kBlendDuration);
    m_FirstUpdate = true;
    Initialize();
}

void Cloth::SetBlend(float weight, float target, float duration)
{
    // A weight of 0 shows the skinned vertices and 1 the simulated ones. LateUpdate moves the
    // weight towards the target; with a duration of 0 it jumps there at the next update.
    m_BlendWeight = weight;
    m_BlendTarget = target;
    m_BlendDuration = duration;
}

// Parameters.

void Cloth::SetStretchingStiffness(float value)
{
    if (value <= 0.0f)
    {
        // Only a stiffness in (0, 1] means anything to the fabric: the old value stays.
        LogClothValueError("value must be greater than 0");
        value = m_StretchingStiffness;
    }
    m_StretchingStiffness = ClampUnit(value, 0.0f, "value must be greater than 0");
    if (!m_KitCloth)
        return;
    // Stretching covers the vertical and horizontal phases, while bending has its own setter.
    // Reading the configuration first keeps its other fields.
    for (physicskit::ClothFabricPhaseType phase : {physicskit::kClothPhaseVertical, physicskit::kClothPhaseHorizontal})
    {
        physicskit::ClothStretchConfig config = m_KitCloth->getStretchConfig(phase);
        config.stiffness = m_StretchingStiffness;
        m_KitCloth->setStretchConfig(phase, config);
    }
}

void Cloth::SetBendingStiffness(float value)
{
    m_BendingStiffness = ClampUnit(value, 0.0f, "value must be greater than or equal to 0");
    if (!m_KitCloth)
        return;
    physicskit::ClothStretchConfig config = m_KitCloth->getStretchConfig(physicskit::kClothPhaseBending);
    config.stiffness = m_BendingStiffness;
    m_KitCloth->setStretchConfig(physicskit::kClothPhaseBending, config);
}

void Cloth::SetUseTethers(bool value)
{
    m_UseTethers = value;
    // Tethers need a fixed particle to hang from, so without one their stiffness is 0 even when
    // they are switched on. m_SomeFixed comes from Build, which sets it before ApplyParameters
    // runs.
    if (m_KitCloth)
        m_KitCloth->setTetherConfig({m_UseTethers && m_SomeFixed ? 1.0f : 0.0f, 1.0f});
}

void Cloth::SetUseGravity(bool value)
{
    m_UseGravity = value;
    // The kit's flag has the opposite sense: it disables gravity.
    if (m_KitCloth)
        m_KitCloth->setActorFlag(physicskit::kActorDisableGravity, !m_UseGravity);
}

void Cloth::SetDamping(float value)
{
    m_Damping = ClampUnit(value, 0.0f, "value must be greater than or equal to 0");
    if (m_KitCloth)
        m_KitCloth->setDampingCoefficient({m_Damping, m_Damping, m_Damping});
}

void Cloth::SetWorldAccelerationScale(float value)
{
    m_WorldAccelerationScale = value;
    if (m_KitCloth)
        m_KitCloth->setInertiaScale(m_WorldAccelerationScale);
}

void Cloth::SetFriction(float value)
{
    m_Friction = ClampUnit(value, 0.0f, "value must be greater than or equal to 0");
    if (m_KitCloth)
        m_KitCloth->setFrictionCoefficient(m_Friction);
}

void Cloth::SetCollisionMassScale(float value)
{
    m_CollisionMassScale = ClampNotNegative(value);
    if (m_KitCloth)
        m_KitCloth->setCollisionMassScale(m_CollisionMassScale);
}

void Cloth::SetUseContinuousCollision(bool value)
{
    m_UseContinuousCollision = value;
    if (m_KitCloth)
        m_KitCloth->setClothFlag(physicskit::kClothSweptContact, m_UseContinuousCollision);
}

void Cloth::SetUseVirtualParticles(bool value)
{
    m_UseVirtualParticles = value;
    if (!m_KitCloth)
        return;
    // One virtual particle is placed at the centre of each triangle. An entry is four numbers, the
    // three corners and the index of a weight set; with a single set of thirds that index is 0, so
    // two triangles make eight numbers. Switching the option off passes a count of 0.
    const uint32_t triangles = m_UseVirtualParticles ? uint32_t(m_Triangles.size() / 3) : 0u;
    std::vector<uint32_t> indices;
    indices.reserve(size_t(triangles) * 4);
    for (uint32_t t = 0; t < triangles; ++t)
        indices.insert(indices.end(), {m_Triangles[t * 3], m_Triangles[t * 3 + 1], m_Triangles[t * 3 + 2], 0u});
    const physicskit::Vec3 weights{1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f};
    m_KitCloth->setVirtualParticles(triangles, indices.data(), 1, &weights);
}

void Cloth::SetSolverFrequency(uint32_t value)
{
    // The value is unsigned, so 0 is the one input below the minimum; it is raised to 1 before
    // being stored.
    if (value == 0)
    {
        LogClothValueError("value must be greater than or equal to 1");
        value = 1;
    }
    m_SolverFrequency = value;
    if (m_KitCloth)
        m_KitCloth->setSolverFrequency(float(m_SolverFrequency));
}

void Cloth::SetSleepThreshold(float value)
{
    m_SleepThreshold = ClampNotNegative(value);
    if (m_KitCloth)
        m_KitCloth->setSleepLinearVelocity(m_SleepThreshold);
}

void Cloth::ApplyParameters()
{
    // Each field goes through its own setter, which clamps it again and pushes it if there is a
    // kit cloth. A new parameter has to be added here too, or a rebuilt cloth would not receive
    // it.
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetUseTethers(m_UseTethers);
    SetUseGravity(m_UseGravity);
    SetDamping(m_Damping);
    SetWorldAccelerationScale(m_WorldAccelerationScale);
    SetFriction(m_Friction);
    SetCollisionMassScale(m_CollisionMassScale);
    SetUseContinuousCollision(m_UseContinuousCollision);
    SetUseVirtualParticles(m_UseVirtualParticles);
    SetSolverFrequency(m_SolverFrequency);
    SetSleepThreshold(m_SleepThreshold);
}

// Building and releasing.

SkinnedMeshRenderer* Cloth::FindRenderer() const
{
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? gameObject->QueryComponent<SkinnedMeshRenderer>() : nullptr;
}

void Cloth::ReleaseKitCloth()
{
    if (!m_KitCloth)
        return;
    // The fabric is reached through the cloth, so its pointer must be fetched before the cloth is
    // released. The cloth goes first because it is built on the fabric.
    physicskit::ClothFabric* fabric = m_KitCloth->getFabric();
    m_KitCloth->release();
    fabric->release();
    m_KitCloth = nullptr;
    m_ClothScene = nullptr;
}

void Cloth::Release()
{
    ReleaseKitCloth();
    // The renderer is unbound only if it still points at this cloth, so another cloth's binding
    // survives. m_VertexCount and m_MeshID are kept, because Build compares them with the next
    // mesh.
    if (SkinnedMeshRenderer* renderer = FindRenderer())
        if (renderer->GetCloth() == this)
            renderer->SetCloth(nullptr);
    m_ParticleCount = 0;
}

void Cloth::Initialize()
{
    // Starting from a release makes this usable for a rebuild as well as a first build.
    Release();
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (!renderer)
    {
        LogMessage("Cannot initialize Cloth: Missing SkinnedMeshRenderer component", 0, nullptr, 0, kLogModeError,
                   GetInstanceID());
        return;
    }
    renderer->SetCloth(this);
    Mesh* mesh = renderer->GetMesh();
    // Without a mesh the renderer stays bound: the mesh it gets later hands its vertices over and
    // the cloth is built then.
    if (!mesh)
        return;
    if (!Build(*renderer, *mesh))
        // A cloth that cannot be built leaves the renderer to skin normally.
        renderer->SetCloth(nullptr);
}

bool Cloth::Build(SkinnedMeshRenderer& renderer, Mesh& meshToBuild)
{
    Mesh* mesh = &meshToBuild;
    Transform& frame = *renderer.GetRootBoneTransform();
    // Taking the position now keeps the first LateUpdate from seeing the distance from an old
    // position as a sudden movement.
    m_PreviousPosition = frame.GetPosition();

    // Coefficients belong to the particles of one mesh, so another mesh or a changed vertex count
    // drops them. A vertex count of 0 means nothing was built yet, and the loaded coefficients
    // stay.
    const Mesh* previous = PPtr<Mesh>(m_MeshID).Dereference();
    if ((previous && previous != mesh) || (m_VertexCount != 0 && mesh->GetVertexCount() != m_VertexCount))
        m_Coefficients.clear();
    m_MeshID = mesh->GetInstanceID();

    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> vertexMap(kMemTempAlloc);
    if (!ExtractCollisionMeshData(*mesh, positions, indices, vertexMap))
    {
        LogMessage("Cannot initialize Cloth: Unable to extract collision mesh", 0, nullptr, 0, kLogModeError,
                   GetInstanceID());
        return false;
    }
    // Particles and mesh vertices are counted separately: the map gives the particle of each
    // vertex, and several vertices may share one. Coefficients and constraints go by particle, the
    // renderer's buffers by vertex.
    m_RestPositions.assign(positions.begin(), positions.end());
    m_Triangles.assign(indices.begin(), indices.end());
    m_VertexToParticle.assign(vertexMap.begin(), vertexMap.end());
    m_ParticleCount = uint32_t(m_RestPositions.size());
    m_VertexCount = uint32_t(m_VertexToParticle.size());

    // A triangle with a repeated corner goes: the last one takes its place.
    for (size_t t = 0; t * 3 < m_Triangles.size();)
    {
        // The index stays put after a removal, so the triangle moved in is tested as well. With
        // five triangles and a bad one at 1, triangle 4 moves to 1 and four remain.
        const uint16_t* c = &m_Triangles[t * 3];
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
        {
            std::copy_n(m_Triangles.end() - 3, 3, m_Triangles.begin() + std::ptrdiff_t(t * 3));
            m_Triangles.resize(m_Triangles.size() - 3);
        }
        else
            ++t;
    }
    ComputeNormals();

    physicskit::Scene* scene = GetPhysicsManager() ? GetPhysicsManager()->GetClothScene() : nullptr;
    if (!scene)
        return false;
    const Vector3f gravity = FromKit(scene->getGravity());
    // From here there is one coefficient per particle, which the loop below relies on when
    // indexing.
    m_Coefficients.resize(m_ParticleCount);

    // The poses given to the kit hold just position and rotation, so the frame's scale has to be
    // worked into the points themselves.
    const Matrix3x3f scale = frame.GetWorldScaleMatrix();
    for (Vector3f& position : m_RestPositions)
        position = scale.MultiplyVector3(position);

    std::vector<physicskit::ClothParticle> particles(m_ParticleCount);
    m_SomeFixed = false;
    bool someFree = false;
    for (uint32_t i = 0; i < m_ParticleCount; ++i)
    {
        // A maximum distance of 0 pins a particle to the skinned mesh: it gets a weight value of
        // 0, and a free one gets 1.
        const bool free = m_Coefficients[i].maxDistance > 0.0f;
        particles[i] = {KitPoint(m_RestPositions[i]), free ? 1.0f : 0.0f};
        m_SomeFixed |= !free;
        someFree |= free;
    }
    // With nothing free to move there is nothing to simulate; returning false makes Initialize
    // unbind the renderer, which then skins normally.
    if (!someFree)
    {
        LogMessage("All cloth particles are fixed so the Cloth component is not initialized", 0, nullptr, 0,
                   kLogModeInfo, GetInstanceID());
        return false;
    }

    physicskit::ClothMeshDesc desc;
    desc.points = particles.data();
    desc.pointCount = m_ParticleCount;
    desc.triangles = m_Triangles.data();
    desc.triangleCount = uint32_t(m_Triangles.size() / 3);
    // The points are in the frame's space, so gravity is turned into it as well. The conjugate of
    // a unit rotation is its inverse.
    const Vector3f localGravity = RotateVectorByQuat(Conjugate(frame.GetRotation()), gravity);
    physicskit::ClothFabric* fabric =
        physicskit::ClothFabricCreate(scene->getPhysics(), desc, KitPoint(localGravity), true);
    if (!fabric)
    {
        LogMessage("Cannot initialize Cloth: Could not create the cloth fabric", 0, nullptr, 0, kLogModeError,
                   GetInstanceID());
        return false;
    }
    m_KitCloth = scene->getPhysics().createCloth(physicskit::Transform{}, *fabric, particles.data(), 0);
    if (!m_KitCloth)
    {
        // ReleaseKitCloth finds the fabric through the cloth, so with no cloth made the fabric
        // must be released here or it would leak.
        fabric->release();
        LogMessage("Cannot initialize Cloth: Could not create the cloth fabric", 0, nullptr, 0, kLogModeError,
                   GetInstanceID());
        return false;
    }
    m_ClothScene = scene;
    // The colliders, the bounds and the parameters below depend on m_KitCloth being set, since
    // their methods return or skip the push without it.
    SetupColliders();
    m_KitCloth->userData = this;
    scene->addActor(*m_KitCloth);
    // Pointers from an earlier hand-over are dropped, so ReadBackParticles does nothing until
    // SetSkinnedTarget names a buffer for this cloth.
    m_Positions = m_VertexNormals = nullptr;
    m_Stride = 0;
    RefreshWorldBounds();
    ApplyParameters();
    return true;
}

void Cloth::ComputeNormals()
{
    m_Normals.assign(m_RestPositions.size(), Vector3f::zero);
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint16_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        // The cross product is left unnormalised, so its length is twice the triangle's area and
        // larger faces count for more: legs of 1 at a right angle add a length of 1, legs of 2 add
        // 4.
        const Vector3f face = Cross(m_RestPositions[b] - m_RestPositions[a], m_RestPositions[c] - m_RestPositions[a]);
        m_Normals[a] += face;
        m_Normals[b] += face;
        m_Normals[c] += face;
    }
    for (Vector3f& normal : m_Normals)
    {
        // Particles without a usable face, or whose faces cancel out, get a zero normal instead of
        // a division by almost nothing.
        const float length = Magnitude(normal);
        normal = length > 1e-5f ? normal / length : Vector3f::zero;
    }
}

void Cloth::RefreshWorldBounds()
{
    if (!m_KitCloth)
        return;
    const physicskit::Bounds3 bounds = m_KitCloth->getWorldBounds(1.0f);
    const Vector3f low = FromKit(bounds.minimum), high = FromKit(bounds.maximum);
    // Stored as centre and half size: 0 to 2 along an axis becomes centre 1 and extent 1.
    m_WorldBounds = {(low + high) * 0.5f, (high - low) * 0.5f};
}

void Cloth::SetupColliders()
{
    if (!m_KitCloth)
        return;
    m_UniqueSpheres.clear();
    m_UniqueSpheres.reserve((m_SphereColliders.size() + m_CapsuleColliders.size()) * 2);
    m_CapsulePairs.clear();
    // Gives the sphere's index in m_UniqueSpheres, adding it on first sight, or -1 for a reference
    // that leads nowhere. Sharing an index lets several pairs meet at one sphere.
    const auto addUnique = [&](const PPtr<SphereCollider>& reference) -> int32_t {
        if (!reference.Dereference())
            return -1;
        const auto found = std::find(m_UniqueSpheres.begin(), m_UniqueSpheres.end(), reference.GetInstanceID());
        if (found != m_UniqueSpheres.end())
            return int32_t(found - m_UniqueSpheres.begin());
        m_UniqueSpheres.push_back(reference.GetInstanceID());
        return int32_t(m_UniqueSpheres.size() - 1);
    };
    for (const ClothSphereColliderPair& pair : m_SphereColliders)
    {
        const int32_t a = addUnique(pair.first), b = addUnique(pair.second);
        // Two different spheres are joined into a capsule; a pair with one sphere, or the same one
        // twice, adds just that sphere.
        if (a >= 0 && b >= 0 && a != b)
            m_CapsulePairs.insert(m_CapsulePairs.end(), {uint32_t(a), uint32_t(b)});
    }
    // Capsule ends are numbered after the unique spheres, two per capsule: with three spheres the
    // first capsule uses 3 and 4. UpdateCollisionSpheres must fill its list in this same order.
    uint32_t k = uint32_t(m_UniqueSpheres.size());
    for (const PPtr<CapsuleCollider>& capsule : m_CapsuleColliders)
        if (capsule.Dereference())
        {
            m_CapsulePairs.insert(m_CapsulePairs.end(), {k, k + 1});
            k += 2;
        }
    UpdateCollisionSpheres();
    // The spheres go to the kit before the capsules, which refer to them by index.
    m_KitCloth->setCollisionSpheres(m_CollisionSpheres.data(), uint32_t(m_CollisionSpheres.size()));
    for (size_t i = 0; i + 1 < m_CapsulePairs.size(); i += 2)
        m_KitCloth->addCollisionCapsule(m_CapsulePairs[i], m_CapsulePairs[i + 1]);
}

void Cloth::UpdateCollisionSpheres()
{
    m_CollisionSpheres.clear();
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (!renderer)
        return;
    // Spheres are given in the root bone's space without scale, matching the kit pose, so the
    // radii passed along are the colliders' scaled ones.
    const Matrix4x4f toFrame = renderer->GetRootBoneTransform()->GetWorldToLocalMatrixNoScale();
    for (const int32_t id : m_UniqueSpheres)
        if (const SphereCollider* sphere = PPtr<SphereCollider>(id).Dereference())
            m_CollisionSpheres.push_back(
                {KitPoint(toFrame.MultiplyPoint3(sphere->GetGlobalCenter())), sphere->GetScaledRadius()});
    for (const PPtr<CapsuleCollider>& reference : m_CapsuleColliders)
        if (const CapsuleCollider* capsule = reference.Dereference())
        {
            // A capsule becomes two spheres at the ends of its x axis: a length of 2 puts them at
            // 1 and -1.
            const auto [radius, length] = capsule->GetScaledDimensions();
            const Matrix4x4f world = toFrame * capsule->GetWorldMatrix();
            m_CollisionSpheres.push_back({KitPoint(world.MultiplyPoint3(Vector3f(length / 2, 0, 0))), radius});
            m_CollisionSpheres.push_back({KitPoint(world.MultiplyPoint3(Vector3f(-length / 2, 0, 0))), radius});
        }
}

void Cloth::ChangeSuspendCount(bool increase)
{
    // The count changes even without a kit cloth, so that it is right when one is built later.
    m_SuspendCount += increase ? 1 : -1;
    if (!m_KitCloth)
        return;
    if (m_SuspendCount == 0 || m_KitCloth->isSleeping())
    {
        // m_PutToSleep marks a sleep caused here, so a cloth that came to rest by itself is not
        // woken when the count returns to 0.
        if (m_PutToSleep)
        {
            m_KitCloth->wakeUp();
            m_PutToSleep = false;
        }
    }
    else
    {
        m_KitCloth->putToSleep();
        m_PutToSleep = true;
    }
}

// Driving.

void Cloth::LateUpdate()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float delta = time ? time->GetDeltaTime() : 0.0f;
    if (m_KitCloth)
    {
        ClothRandom& random = GetClothRandom();
        // Separate declarations fix the order of the three draws; as arguments of one call they
        // could be evaluated in any order.
        const float u1 = random.Draw(), u2 = random.Draw(), u3 = random.Draw();
        // 1 - 2u spreads a draw over -1 to 1, so 0.25 gives half the random acceleration on that
        // axis.
        Vector3f acceleration = m_ExternalAcceleration + Vector3f(m_RandomAcceleration.x * (1.0f - 2.0f * u1),
                                                                  m_RandomAcceleration.y * (1.0f - 2.0f * u2),
                                                                  m_RandomAcceleration.z * (1.0f - 2.0f * u3));
        const SkinnedMeshRenderer* renderer = FindRenderer();
        const Vector3f position = renderer ? renderer->GetRootBoneTransform()->GetPosition() : m_PreviousPosition;
        if (m_SomeFixed && time)
        {
            // The velocity points against the frame's movement and grows with the square of its
            // speed, like drag: at a speed of 2 with a scale of 0.5 the acceleration is 2 * 2 *
            // 0.5 = 2.
            const Vector3f velocity = (m_PreviousPosition - position) * time->GetInvDeltaTime();
            acceleration += velocity * Magnitude(velocity) * m_WorldVelocityScale;
        }
        m_PreviousPosition = position;
        m_KitCloth->setExternalAcceleration(ToKit(acceleration));
    }
    if (m_BlendWeight != m_BlendTarget)
    {
        // A duration of 0 is handled apart to avoid dividing by it. Otherwise max and min stop the
        // weight exactly on the target, which ends the blend; 0.02 s of a 0.5 s blend moves it by
        // 0.04.
        if (m_BlendDuration == 0.0f)
            m_BlendWeight = m_BlendTarget;
        else if (m_BlendWeight > m_BlendTarget)
            m_BlendWeight = std::max(m_BlendWeight - delta / m_BlendDuration, m_BlendTarget);
        else
            m_BlendWeight = std::min(m_BlendWeight + delta / m_BlendDuration, m_BlendTarget);
    }
    // A request made while the cloth is suspended is dropped, not kept for later.
    if (m_KitCloth && m_WakeRequest && !m_PutToSleep)
        m_KitCloth->wakeUp();
    m_WakeRequest = false;
}

void Cloth::SetSkinnedTarget(const uint8_t* positions, const uint8_t* normals, uint32_t stride, int32_t vertexCount)
{
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (!renderer)
        return;
    const Mesh* mesh = renderer->GetMesh();
    // A changed mesh rebuilds the cloth here. If there is no mesh, Initialize leaves no kit cloth,
    // so the check below returns before the mesh pointer is used.
    if (!mesh || mesh->GetInstanceID() != m_MeshID || mesh->GetVertexCount() != m_VertexCount)
        Initialize();
    // A buffer shorter than the mesh, or vertices overlapping, cannot be read: nothing is taken.
    if (!m_KitCloth || !positions || vertexCount < 0 || uint32_t(vertexCount) < m_VertexCount ||
        stride < sizeof(Vector3f))
        return;
    Transform& frame = *renderer->GetRootBoneTransform();
    const physicskit::Transform pose{ToKit(frame.GetPosition()), ToKit(frame.GetRotation())};
    m_KitCloth->setTargetPose(pose);

    if (m_FirstUpdate)
    {
        m_FirstUpdate = false;
        if (physicskit::ClothParticle* particles = m_KitCloth->lockParticleData())
        {
            // The particles are copied out so that their weights survive while the positions are
            // replaced. The same array is then passed for both arguments, and the pose is set
            // outright, so the cloth starts on the skinned shape.
            std::vector<physicskit::ClothParticle> placed(particles, particles + m_ParticleCount);
            m_KitCloth->unlockParticleData();
            for (uint32_t i = 0; i < m_VertexCount; ++i)
                placed[m_VertexToParticle[i]].pos = KitPoint(VertexAt(positions, stride, i));
            m_KitCloth->setParticles(placed.data(), placed.data());
            m_KitCloth->setGlobalPose(pose);
            m_KitCloth->clearInterpolation();
        }
    }

    const Vector3f lossy = frame.GetLossyScale();
    // Distances are single numbers, so a frame with unequal scales uses the mean: 1, 2 and 3 give
    // 2.
    const float meanScale = (lossy.x + lossy.y + lossy.z) / 3.0f;
    const auto coefficient = [&](uint16_t particle) {
        return particle < m_Coefficients.size() ? m_Coefficients[particle] : ClothConstrainCoefficients{};
    };
    std::vector<physicskit::ClothSphere> motion(m_ParticleCount);
    bool someFinite = false;
    for (uint32_t i = 0; i < m_VertexCount; ++i)
    {
        const uint16_t particle = m_VertexToParticle[i];
        const float maxDistance = coefficient(particle).maxDistance;
        float radius = maxDistance;
        // Distances from kClothFreeDistance up count as unlimited and must not be scaled, or a
        // small scale would turn them into real limits.
        if (maxDistance < kClothFreeDistance)
        {
            radius = std::max(meanScale * maxDistance, 0.0f);
            someFinite = true;
        }
        motion[particle] = {KitPoint(VertexAt(positions, stride, i)), radius};
    }
    // Unlimited cloth still needs these constraints during a blend, because ReadBackParticles
    // takes the skinned positions from their centres.
    if (someFinite || m_BlendWeight != 1.0f)
        m_KitCloth->setMotionConstraints(motion.data());
    else if (m_KitCloth->getNbMotionConstraints() > 0)
        m_KitCloth->setMotionConstraints(nullptr);

    bool someSeparation = false;
    std::vector<physicskit::ClothSphere> separation;
    if (normals)
    {
        separation.resize(m_ParticleCount);
        const float g = Magnitude(mesh->GetLocalAABB().m_Extent);
        for (uint32_t i = 0; i < m_VertexCount; ++i)
        {
            const uint16_t particle = m_VertexToParticle[i];
            const ClothConstrainCoefficients c = coefficient(particle);
            // The sphere lies behind the skinned vertex along its normal and keeps the particle
            // out. At scale 1, with a maximum distance of 0.1, a large mesh and a collision
            // distance of 0.05, the radius is 0.2 and the centre 0.25 behind, so its surface
            // starts 0.05 behind the vertex.
            const float e = std::min(g, 2.0f * c.maxDistance);
            const float d = c.collisionSphereDistance + e;
            const bool finite = d < kClothFreeDistance;
            const Vector3f centre = FromKit(motion[particle].pos) - VertexAt(normals, stride, i) * d;
            separation[particle] = {KitPoint(centre), std::max(finite ? meanScale * e : e, 0.0f)};
            someSeparation |= finite;
        }
    }
    if (someSeparation)
        m_KitCloth->setSeparationConstraints(separation.data());
    else if (m_KitCloth->getNbSeparationConstraints() > 0)
        m_KitCloth->setSeparationConstraints(nullptr);

    // The pointers are kept for ReadBackParticles, so the buffer must stay alive until that call.
    m_Positions = positions;
    m_VertexNormals = normals;
    m_Stride = stride;
    UpdateCollisionSpheres();
    if (!m_CollisionSpheres.empty())
        m_KitCloth->setCollisionSpheres(m_CollisionSpheres.data(), uint32_t(m_CollisionSpheres.size()));
}

void Cloth::ReadBackParticles()
{
    if (!m_Positions || !m_KitCloth || !GetEnabled())
        return;
    const physicskit::ClothParticle* particles = m_KitCloth->lockParticleData();
    if (!particles)
        return;
    // The results overwrite the skinned vertices in place, so the memory handed to
    // SetSkinnedTarget must be writable despite its const type.
    uint8_t* positions = const_cast<uint8_t*>(m_Positions);
    std::vector<physicskit::ClothSphere> motion;
    if (m_BlendWeight != 1.0f && m_KitCloth->getNbMotionConstraints() > 0)
    {
        motion.resize(m_KitCloth->getNbMotionConstraints());
        m_KitCloth->getMotionConstraints(motion.data());
    }
    const float w = m_BlendWeight;
    for (uint32_t i = 0; i < m_VertexCount; ++i)
    {
        const uint16_t k = m_VertexToParticle[i];
        Vector3f position = FromKit(particles[k].pos);
        // A weight of 0.25 mixes a quarter of the simulated position with three quarters of the
        // skinned one.
        if (!motion.empty())
            position = position * w + FromKit(motion[k].pos) * (1.0f - w);
        // The array now holds the current shape instead of the rest shape, which is what
        // ComputeNormals reads below; Build fills it afresh from the mesh.
        m_RestPositions[k] = position;
        std::memcpy(positions + size_t(i) * m_Stride, &position, sizeof(Vector3f));
    }
    if (m_VertexNormals)
    {
        ComputeNormals();
        uint8_t* normals = const_cast<uint8_t*>(m_VertexNormals);
        for (uint32_t i = 0; i < m_VertexCount; ++i)
            std::memcpy(normals + size_t(i) * m_Stride, &m_Normals[m_VertexToParticle[i]], sizeof(Vector3f));
    }
    // The returns above come before the lock is obtained, so a successful lock is released here.
    m_KitCloth->unlockParticleData();
    // The buffer is the renderer's for this frame only: the next hand-over names it again.
    m_Positions = m_VertexNormals = nullptr;
    RefreshWorldBounds();
}
