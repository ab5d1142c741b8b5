/*
 * Holds the project's 3D physics settings and hands them to the physics kit's main scene and
 * default material. Loading runs in two stages: Transfer fills the fields, then AwakeFromLoad
 * gives gravity, bounce threshold and default material to the kit. The manager must also work when
 * the kit did not start, so code that reaches into the kit first tests GetKitPhysics or the scene
 * pointer. When a scene unload leaves the main scene without rigid actors, RecreateSceneIfEmpty
 * builds a new one and runs AwakeFromLoad again to refill it.
 */
#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "Host/PhysicsKit/RigidActor.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"
#include "Runtime/Serialize/Managers/StoredField.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

namespace
{
// Data of version 1 names the trigger flag "m_RaycastsHitTriggers"; version 2 names it
// "m_QueriesHitTriggers".
constexpr int32_t kPhysicsManagerVersion = 2;
constexpr int32_t kRaycastsHitTriggersVersion = 1;
// Project-settings fields; gravity also shows as a vector field.
constexpr uint32_t kSettingsMetaFlags = 0x800;
constexpr uint32_t kGravityMetaFlags = 0x800 | 0x200000;
constexpr uint32_t kMatrixMetaFlags = 1;
constexpr int32_t kMinSolverIterations = 1;
constexpr int32_t kMaxSolverIterations = 100;
const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);
constexpr float kDefaultBounceThreshold = 2.0f;
constexpr int32_t kDefaultSolverIterations = 6;
} // namespace

// Does not touch the scene: the defaults set here reach it through AwakeFromLoad. The default
// material reference has not been loaded yet, so with the kit running its material 0 gets the
// built-in friction and restitution.
PhysicsManager::PhysicsManager(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Gravity(kDefaultGravity), m_BounceThreshold(kDefaultBounceThreshold),
      m_SolverIterationCount(kDefaultSolverIterations)
{
    // A set bit means the two layers collide, so a new manager lets all pairs of layers collide.
    m_LayerCollisionMatrix.fill(0xFFFFFFFFu);
    if (GetKitPhysics())
        UpdateDefaultMaterial();
}

PhysicsManager::~PhysicsManager()
{
    // The list nodes belong to other objects that may outlive the manager. Taking out the head's
    // neighbour until the head stands alone keeps them from pointing into freed memory.
    for (ListNode<Rigidbody>& head : m_DepthLists)
        while (head.IsLinked())
            head.GetNext()->Unlink();
    while (m_InterpolatedBodies.IsLinked())
        m_InterpolatedBodies.GetNext()->Unlink();
    while (m_DeferredMessages.IsLinked())
        m_DeferredMessages.GetNext()->Unlink();
    // The scene holds a plain pointer to m_Reports, which goes with this object. The comparison
    // leaves the callback alone when it belongs to another manager.
    if (physicskit::Scene* scene = GetKitScene(); scene && scene->getSimulationEventCallback() == &m_Reports)
        scene->setSimulationEventCallback(nullptr);
}

void PhysicsManager::SetRigidbodyDepth(ListNode<Rigidbody>& link, int32_t depth)
{
    // Depth 62 is the last to get a list of its own; 63, 64 and deeper ones share list 63 and log
    // the warning.
    if (depth >= kRigidbodyDepthListCount - 1)
    {
        LogMessage("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange", 0,
                   __FILE__, __LINE__, kLogModeWarning, 0, 0, 0);
        depth = kRigidbodyDepthListCount - 1;
    }
    // A negative depth goes to list 0; cast to size_t as it is, it would index far outside the
    // array.
    link.InsertBefore(m_DepthLists[size_t(std::max(depth, 0))]);
}

PhysicsManager* GetPhysicsManager()
{
    // Asked for each transform change a body or collider hears: the slot's own class answers
    // without the cast's walk of the class hierarchy.
    Object* manager = GetManagerAt(kPhysicsManagerSlot);
    if (manager && manager->GetClassID() == PhysicsManager::kClassID)
        return static_cast<PhysicsManager*>(manager);
    // Reached with an empty slot or another class id: an object of a derived class is still
    // returned, an unrelated one or null gives null.
    return dynamic_cast<PhysicsManager*>(manager);
}

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (GetKitPhysics())
    {
        // The kit can be running while no main scene exists, so the scene is tested on its own.
        if (physicskit::Scene* scene = GetKitScene())
        {
            scene->setGravity(ToKit(m_Gravity));
            scene->setBounceThresholdVelocity(m_BounceThreshold);
        }
        if (GetManagerAt(kPhysicsManagerSlot))
            UpdateDefaultMaterial();
    }
}

void PhysicsManager::Reset()
{
    Super::Reset();
    // Pending contact and trigger reports are dropped with or without the kit; the settings below
    // go back to defaults only with it.
    m_Reports.Clear();
    if (!GetKitPhysics())
        return;
    // These are fields only: the scene keeps its old gravity and bounce threshold until the next
    // AwakeFromLoad. Sleep threshold, contact offset, trigger flag, adaptive force and default
    // material are left as they were.
    m_Gravity = kDefaultGravity;
    m_BounceThreshold = kDefaultBounceThreshold;
    m_LayerCollisionMatrix.fill(0xFFFFFFFFu);
    m_SolverIterationCount = kDefaultSolverIterations;
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    // Kept even without a scene, so that AwakeFromLoad can hand it on later. A cloth scene that
    // already exists is not told.
    m_Gravity = gravity;
    if (physicskit::Scene* scene = GetKitScene())
        scene->setGravity(ToKit(gravity));
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (!GetKitPhysics())
        return;
    // Written as a negated test so that NaN, which fails every comparison, is refused along with
    // zero and negative values.
    if (!(offset > 0.0f))
    {
        LogMessage("The default contact offset must be greater than zero", 0, __FILE__, __LINE__, kLogModeError,
                   GetInstanceID(), 0, 0);
        return;
    }
    m_DefaultContactOffset = offset;
}

bool PhysicsManager::GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const
{
    // The range check protects the array index and also the shift below, which is undefined for a
    // count of 32 or more.
    if (layerA < 0 || layerA >= kLayerCollisionMatrixRows || layerB < 0 || layerB >= kLayerCollisionMatrixRows)
    {
        LogMessage(FormatString("layer numbers must be between 0 and %d", kLayerCollisionMatrixRows - 1), 0,
                   __FILE__, __LINE__, kLogModeError);
        return false;
    }
    // With row 3 holding ~(1u << 7), layers 3 and 7 give true (ignored) and layers 3 and 6 give
    // false. Just the row of layerA is read, so the answer for swapped arguments comes from a
    // different bit.
    return (m_LayerCollisionMatrix[size_t(layerA)] & (1u << layerB)) == 0;
}

void PhysicsManager::SetDefaultMaterial(PhysicMaterial* material)
{
    m_DefaultMaterial = material;
    UpdateDefaultMaterial();
}

void PhysicsManager::UpdateDefaultMaterial()
{
    // Resolves the reference once and keeps the plain pointer, which stays as it is until the next
    // call here.
    m_CachedDefaultMaterial = m_DefaultMaterial;
    if (m_CachedDefaultMaterial)
    {
        m_CachedDefaultMaterial->ApplyToDefaultKitMaterial();
        return;
    }
    if (physicskit::Material* material = GetDefaultKitMaterial())
    {
        material->setDynamicFriction(0.6f);
        material->setStaticFriction(0.6f);
        material->setRestitution(0.0f);
    }
}

void PhysicsManager::RecreateSceneIfEmpty()
{
    physicskit::Scene* scene = GetKitScene();
    if (!GetKitPhysics() || !scene)
        return;
    // Any step still under way is finished before the actors are counted and the scene may be
    // released.
    scene->fetchResults(true);
    // The pairs of the unloaded objects go with them.
    m_Reports.Clear();
    // One rigid actor, static or dynamic, is enough to keep the scene with all its current values.
    if (scene->getNbActors(physicskit::kActorTypeRigidStatic | physicskit::kActorTypeRigidDynamic) != 0)
        return;
    dynamic_array<Object*> materials(kMemTempAlloc);
    FindObjectsOfClass(PhysicMaterial::kClassID, materials, false);
    // The kit materials are given up before the scene is replaced; the same list is walked again
    // afterwards to make them anew.
    for (Object* material : materials)
        static_cast<PhysicMaterial*>(material)->ReleaseKitMaterial();
    // Cut first, so that releasing the scene cannot report into m_Reports, which was just cleared.
    scene->setSimulationEventCallback(nullptr);
    ReleasePhysicsScene();
    // The adaptive-force setting is passed at creation, so a value loaded since the last scene was
    // made takes effect here.
    CreatePhysicsScene(m_EnableAdaptiveForce);
    for (Object* material : materials)
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Creation received nothing but the adaptive-force setting; gravity, bounce threshold and
    // default material come from this call.
    AwakeFromLoad(kDefaultAwakeFromLoad);
}

physicskit::Scene* PhysicsManager::GetClothScene()
{
    return GetOrCreateClothScene(ToKit(m_Gravity));
}

// One of three paths is chosen at compile time. The writing and reading paths must list the fields
// in the same order with the same alignment, because a plain binary read goes by position.
template <class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kPhysicsManagerVersion);
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        // Remapping deals with object references, and this is the one reference among the fields
        // listed here.
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kSettingsMetaFlags);
        return;
    }
    else if constexpr (!TransferFunction::kIsReading)
    {
        transfer.Transfer(m_Gravity, "m_Gravity", kGravityMetaFlags);
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kSettingsMetaFlags);
        transfer.Transfer(m_BounceThreshold, "m_BounceThreshold", kSettingsMetaFlags);
        transfer.Transfer(m_SleepThreshold, "m_SleepThreshold");
        transfer.Transfer(m_DefaultContactOffset, "m_DefaultContactOffset");
        transfer.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
        transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
        // The two bools take two bytes; padding them to four puts the matrix count at a multiple
        // of four.
        transfer.Align();
        // The fixed array is copied to a vector so that it is stored with its row count in front.
        std::vector<uint32_t> matrix(m_LayerCollisionMatrix.begin(), m_LayerCollisionMatrix.end());
        transfer.Transfer(matrix, "m_LayerCollisionMatrix", kMatrixMetaFlags);
    }
    else
    {
        transfer.Transfer(m_Gravity, "m_Gravity", kGravityMetaFlags);
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kSettingsMetaFlags);
        transfer.Transfer(m_BounceThreshold, "m_BounceThreshold", kSettingsMetaFlags);
        // Sleep threshold and solver count are taken from the data only while the kit runs;
        // gravity and bounce threshold are read straight into their fields either way.
        const bool kit = GetKitPhysics() != nullptr;
        StoredField<float> sleepThreshold{m_SleepThreshold};
        transfer.Transfer(sleepThreshold, "m_SleepThreshold");
        if (kit && sleepThreshold.present)
            m_SleepThreshold = sleepThreshold.value;
        // Goes through the setter, so a stored zero logs the error and keeps the old offset. A
        // field absent from the data does not call it.
        StoredField<float> contactOffset{m_DefaultContactOffset};
        transfer.Transfer(contactOffset, "m_DefaultContactOffset");
        if (contactOffset.present)
            SetDefaultContactOffset(contactOffset.value);
        StoredField<int32_t> solverIterations{m_SolverIterationCount};
        transfer.Transfer(solverIterations, "m_SolverIterationCount");
        // A stored 0 becomes 1 and 250 becomes 100, while 42 stays.
        if (kit && solverIterations.present)
            m_SolverIterationCount = std::clamp(solverIterations.value, kMinSolverIterations, kMaxSolverIterations);
        const char* queriesHitTriggersName = "m_QueriesHitTriggers";
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            if (transfer.IsVersion(kRaycastsHitTriggersVersion))
                queriesHitTriggersName = "m_RaycastsHitTriggers";
        transfer.Transfer(m_QueriesHitTriggers, queriesHitTriggersName);
        transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
        transfer.Align();
        // The layer test reads rows 0-31: a shorter stored matrix lets the missing rows collide with
        // everything, a longer one gives its first 32.
        StoredField<std::vector<uint32_t>> matrix;
        transfer.Transfer(matrix, "m_LayerCollisionMatrix", kMatrixMetaFlags);
        if (matrix.present)
        {
            // Filled first so that rows beyond a short stored matrix do not keep values from an
            // earlier load: five stored rows leave rows 5 to 31 all ones.
            m_LayerCollisionMatrix.fill(0xFFFFFFFFu);
            std::copy_n(matrix.value.begin(), std::min<size_t>(matrix.value.size(), kLayerCollisionMatrixRows),
                        m_LayerCollisionMatrix.begin());
        }
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(PhysicsManager)

void RegisterPhysicsManagerClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<PhysicsManager>(registry, &InitializePhysics, nullptr, &CleanupPhysics);
    RegisterPhysicMaterialClass(registry);
}
