/*
 * Gives a terrain its static collision: one height field shape built from the terrain data's
 * heightmap, plus optional copies of the colliders on its tree prefabs. Create is the single path
 * that builds things, and it first tears down what stood before, so a change of data simply runs
 * it again. Trees are sorted into a square grid over the terrain, and the trees of a cell share
 * one static actor whose shapes copy the terrain shape's settings. Tree actors exist only beside a
 * terrain shape: DestroyShape drops both, and a transform change moves the actors after the base
 * class has dealt with its own shape.
 */
#include "Runtime/Terrain/TerrainCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Host/PhysicsKit/Physics.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Scene.h"
#include "Host/PhysicsKit/Shape.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// About this many trees share one static actor.
constexpr double kTreesPerCell = 64.0;

// The cast relies on the registration in InitializeClass, which ties this handler to the
// collider's own class ID, and the flags travel as the message's integer value.
void HandleTerrainChanged(Object& receiver, int32_t, MessageData& data)
{
    static_cast<TerrainCollider&>(receiver).OnTerrainChanged(int32_t(data.value.intValue));
}

// One collider of a tree prototype's prefab, as every tree of the prototype repeats it.
struct TreeShapeRecord
{
    // Borrowed from the prefab; records live only as long as the CreateTreeColliders call that
    // gathers them.
    const Collider* collider = nullptr;
    // Relative to the prefab's root.
    Matrix4x4f pose;
    // The layer of the object that holds the collider, which can differ from that of the prefab's
    // root and of the terrain.
    uint32_t layer = 0;
};

// Walks the prefab depth first. Poses are always taken against the same root, so nested children
// need no accumulated matrix. A skipped collider or an inactive object does not stop the walk: its
// children are still visited.
void CollectPrefabColliders(Transform& transform, const Transform& root, std::vector<TreeShapeRecord>& records)
{
    Kolvi::GameObject& gameObject = transform.GetGameObject();
    for (int32_t index = 0; index < gameObject.GetComponentCount(); ++index)
    {
        Kolvi::Component& component = gameObject.GetComponentAtIndex(index);
        if (!IsDerivedFrom(component.GetClassID(), Collider::kClassID))
            continue;
        const Collider& collider = static_cast<const Collider&>(component);
        if (!collider.GetEnabled() || !gameObject.IsActive())
            continue;
        const int32_t classID = collider.GetClassID();
        // TreeShapeGeometry treats whatever is neither sphere nor capsule as a box, so a class let
        // through here needs its own case there.
        if (classID != SphereCollider::kClassID && classID != CapsuleCollider::kClassID &&
            classID != BoxCollider::kClassID)
        {
            KV_LOG_WARNING_OBJECT(std::string("TerrainCollider: ") + collider.GetClassName() +
                                      " is not supported on terrain at the moment.",
                                  root.GetGameObject().GetInstanceID());
            continue;
        }
        TreeShapeRecord record{&collider, Matrix4x4f::identity, gameObject.GetLayer()};
        if (collider.CalculateLocalPose(root, record.pose))
            records.push_back(record);
    }
    for (int32_t child = 0; child < transform.GetChildCount(); ++child)
        CollectPrefabColliders(transform.GetChild(child), root, records);
}

// The record's geometry for a tree of width and height scale s = (w, h, w).
physicskit::Geometry TreeShapeGeometry(const Collider& collider, const Vector3f& treeScale)
{
    // A sphere cannot stretch, so it takes the larger of the two scales: a radius of 0.5 on a tree
    // of width 1 and height 1.5 becomes 0.75.
    switch (collider.GetClassID())
    {
    case SphereCollider::kClassID:
        // The prefab's own scale is taken as uniform here, as trees are.
        return physicskit::SphereGeometry{static_cast<const SphereCollider&>(collider).GetScaledRadius() *
                                          std::max(treeScale.x, treeScale.y)};
    case CapsuleCollider::kClassID:
    {
        // The kit wants half the length of the cylinder between the caps, so a cylinder of 3 is
        // passed as 1.5.
        const auto [radius, cylinder] = static_cast<const CapsuleCollider&>(collider).GetScaledDimensions(treeScale);
        return physicskit::CapsuleGeometry{radius, 0.5f * cylinder};
    }
    default:
        return physicskit::BoxGeometry{
            ToKit(static_cast<const BoxCollider&>(collider).GetScaledHalfExtents(treeScale))};
    }
}
} // namespace

TerrainCollider::TerrainCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

TerrainCollider::~TerrainCollider() = default;

void TerrainCollider::RegisterClass(ClassRegistry& registry)
{
    // The base class must be known before a class can name it as its parent; the check keeps it
    // from being registered twice.
    if (!registry.FindClassRecord(Collider::kClassID))
        Collider::RegisterClass(registry);
    registry.RegisterClass(kClassID, Collider::kClassID, kClassName, int32_t(sizeof(TerrainCollider)),
                           &ProduceObjectOfClass<TerrainCollider>, false);
}

void TerrainCollider::InitializeClass()
{
    // Data saved with the field name m_CreateTreeColliders is read into m_EnableTreeColliders.
    GetRenameRegistry().RegisterFieldRename(kClassName, "m_CreateTreeColliders", "m_EnableTreeColliders");
    RegisterMessageHandler(kClassID, kOnTerrainChanged, &HandleTerrainChanged, kOnTerrainChanged.parameterType);
}

void TerrainCollider::Cleanup()
{
    m_HeightmapLink.Unlink();
    Super::Cleanup();
}

// When the data is about to go, the shapes are dropped at once, because the height field geometry
// was built on a field obtained from that data. Other changes are only recorded here.
void TerrainCollider::OnTerrainChanged(int32_t flags)
{
    m_TerrainChangedFlags = flags;
    if (flags == kTerrainChangedWillBeDestroyed)
        DestroyShape();
}

void TerrainCollider::SetTerrainData(PPtr<TerrainData> terrainData)
{
    // Setting the same reference again costs nothing; a null reference still goes through Create,
    // which removes the old shape and stops there.
    if (terrainData == m_TerrainData)
        return;
    m_TerrainData = terrainData;
    Create(nullptr);
}

// The argument is ignored and no state changes; a call only logs the warning.
void TerrainCollider::SetIsTrigger(bool)
{
    KV_LOG_WARNING_OBJECT("TerrainColliders can no longer act as triggers since Kolvi 5.0", GetInstanceID());
}

// Only the position counts: rotation and scale of the transform do not reach the shape, and the
// tree actors follow the same rule.
Matrix4x4f TerrainCollider::GetShapeWorldMatrix(const Transform& transform) const
{
    Matrix4x4f matrix;
    matrix.SetTranslate(transform.GetPosition());
    return matrix;
}

void TerrainCollider::Create(Rigidbody* ignore)
{
    // Comes before the checks, so a collider that is disabled or without data ends up with no
    // shape rather than a stale one.
    DestroyShape();
    TerrainData* terrainData = m_TerrainData;
    if (!terrainData || !IsEnabledAndActive())
        return;
    Heightmap& heightmap = terrainData->GetHeightmap();
    PhysicsHeightField* field = heightmap.GetPhysicsHeightField();
    if (!field)
        return;
    const Vector3f size = heightmap.GetSize();
    m_InverseTerrainSize = Vector3f(1.0f / size.x, 1.0f / size.y, 1.0f / size.z);
    const Vector3f& scale = heightmap.GetScale();
    // Dividing by the largest sample makes a stored height of kMaxSample come out scale.y high; x
    // and z give the spacing of the samples.
    FinalizeCreate(physicskit::HeightFieldGeometry{field, scale.y / Heightmap::kMaxSample, scale.x, scale.z}, ignore);
    if (!GetShape())
        return;
    // Linked only once a shape exists; DestroyShape and Cleanup undo the link.
    heightmap.LinkCollider(*this);
    if (m_EnableTreeColliders)
        CreateTreeColliders(*terrainData);
}

void TerrainCollider::DestroyShape()
{
    Super::DestroyShape();
    ReleaseTreeColliders();
    m_HeightmapLink.Unlink();
}

void TerrainCollider::TransformChanged(uint32_t mask)
{
    Super::TransformChanged(mask);
    if (GetShape())
        MoveTreeActors();
}

void TerrainCollider::MoveTreeActors()
{
    const Transform* transform = GetTransformPtr();
    if (!transform)
        return;
    // Tree shapes hold poses relative to the terrain's position, so moving the actors is enough
    // and no shape needs a new local pose.
    const physicskit::Transform pose{ToKit(transform->GetPosition()), physicskit::Quat{}};
    for (physicskit::RigidStatic* actor : m_TreeActors)
        if (actor)
            actor->setGlobalPose(pose, true);
}

// Rounds up, so cells hold 64 trees or fewer on average: 64 trees give a side of 1, 65 give 2, and
// 1000 give 4, that is 16 cells. No trees give 0.
int32_t TerrainCollider::TreeGridSide(size_t treeCount)
{
    return int32_t(std::ceil(std::sqrt(double(treeCount) / kTreesPerCell)));
}

// Expects a side of at least 1 and positions as fractions of the terrain's size. With side 4, x
// 0.3 falls in column 1 and z 1.0 is held to row 3, so the cell is 1 + 4 * 3 = 13.
int32_t TerrainCollider::TreeGridCell(int32_t side, float x, float z)
{
    // Each axis on its own, so a tree on the far x edge stays in its row.
    const auto axis = [side](float value) {
        const float cell = float(side) * value;
        // Both ends are clamped before the conversion, so a position outside 0 to 1 lands in an
        // edge cell instead of indexing past the grid.
        return cell >= float(side - 1) ? side - 1 : cell > 0.0f ? int32_t(cell) : 0;
    };
    return axis(x) + side * axis(z);
}

// Needs the terrain shape to exist, as its settings are copied, and the previous tree actors to be
// released, as the grid is overwritten.
void TerrainCollider::CreateTreeColliders(TerrainData& terrainData)
{
    TreeDatabase& trees = terrainData.GetTreeDatabase();
    const dynamic_array<TreePrototype>& prototypes = trees.GetTreePrototypes();
    std::vector<std::vector<TreeShapeRecord>> records(prototypes.size());
    bool any = false;
    for (size_t index = 0; index < prototypes.size(); ++index)
    {
        Kolvi::GameObject* prefab = prototypes[index].prefab;
        Transform* root = prefab ? prefab->QueryTransform() : nullptr;
        if (!root)
            continue;
        CollectPrefabColliders(*root, *root, records[index]);
        any = any || !records[index].empty();
    }
    const dynamic_array<TreeInstance>& instances = trees.GetInstances();
    const int32_t side = TreeGridSide(instances.size());
    physicskit::Physics* physics = GetKitPhysics();
    physicskit::Scene* scene = GetKitScene();
    const Transform* transform = GetTransformPtr();
    if (!any || side == 0 || !physics || !scene || !transform)
        return;
    // Cells start null and get an actor only when a tree with usable colliders falls in them,
    // which is why the other loops over the grid test for null.
    m_TreeActors.assign(size_t(side) * size_t(side), nullptr);
    const physicskit::Transform pose{ToKit(transform->GetPosition()), physicskit::Quat{}};
    physicskit::Material* material = GetPhysicsMaterial();
    if (!material)
        material = GetDefaultKitMaterial();
    const physicskit::Shape& terrainShape = *GetShape();
    const Vector3f size = terrainData.GetHeightmap().GetSize();
    for (const TreeInstance& tree : instances)
    {
        // Skips instances whose prototype index is out of range or whose prefab gave no colliders.
        if (tree.index < 0 || size_t(tree.index) >= records.size() || records[size_t(tree.index)].empty())
            continue;
        // A reference to the grid slot, so a new actor is stored where ReleaseTreeColliders will
        // find it.
        physicskit::RigidStatic*& actor =
            m_TreeActors[size_t(TreeGridCell(side, tree.position.x, tree.position.z))];
        if (!actor)
        {
            actor = physics->createRigidStatic(pose);
            if (!actor)
            {
                KV_LOG_ERROR_OBJECT("Could not create tree colliders. Maybe there are more trees than the physics kit can "
                                    "handle?",
                                    GetInstanceID());
                ReleaseTreeColliders();
                return;
            }
            scene->addActor(*actor);
        }
        const Vector3f treeScale(tree.widthScale, tree.heightScale, tree.widthScale);
        for (const TreeShapeRecord& record : records[size_t(tree.index)])
        {
            physicskit::Shape* shape = actor->createShape(TreeShapeGeometry(*record.collider, treeScale), *material,
                                                          physicskit::kSimulationShape |
                                                              physicskit::kSceneQueryShape |
                                                              physicskit::kVisualization);
            if (!shape)
            {
                KV_LOG_ERROR_OBJECT("Could not create tree colliders. Maybe there are more Trees than the physics kit can "
                                    "handle?",
                                    GetInstanceID());
                // One failure gives up all tree colliders, not just this one, while the terrain's
                // own shape stays. The release also empties the grid that the actor reference
                // points into, so the function must return right after.
                ReleaseTreeColliders();
                return;
            }
            const Vector3f offset = Scale(treeScale, record.pose.GetPosition());
            physicskit::Transform local = KitPoseFromMatrix(record.pose);
            // Tree positions are fractions of the terrain's size. With size (1000, 600, 1000), a
            // tree at (0.5, 0.1, 0.25) stands at (500, 60, 250); a collider 2 above the root on a
            // tree of height scale 1.5 adds 3, giving y 63.
            local.p = ToKit(Scale(size, tree.position) + offset);
            shape->setLocalPose(local);
            shape->setFlags(terrainShape.getFlags());
            shape->setContactOffset(terrainShape.getContactOffset());
            shape->setRestOffset(terrainShape.getRestOffset());
            // Shares the terrain shape's user data, so a hit on a tree leads to the same object as
            // a hit on the ground.
            shape->userData = terrainShape.userData;
            physicskit::FilterData simulation = terrainShape.getSimulationFilterData();
            // Only the layer bits are replaced, by the prefab object's layer; the remaining filter
            // bits stay those of the terrain. The query filter below is treated alike.
            simulation.word0 = (simulation.word0 & ~kFilterLayerMask) | (record.layer & kFilterLayerMask);
            shape->setSimulationFilterData(simulation);
            physicskit::FilterData query = terrainShape.getQueryFilterData();
            query.word0 = (query.word0 & ~kFilterLayerMask) | (record.layer & kFilterLayerMask);
            shape->setQueryFilterData(query);
        }
    }
}

void TerrainCollider::ReleaseTreeColliders()
{
    for (physicskit::RigidStatic* actor : m_TreeActors)
        if (actor)
            actor->release();
    // Swapping with an empty vector also frees the storage, and a second call finds nothing to
    // release.
    std::vector<physicskit::RigidStatic*>().swap(m_TreeActors);
}

template <class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    // The order of these calls is the saved layout, and the Align after the bool pads it so that
    // whatever follows starts aligned.
    transfer.Transfer(m_EnableTreeColliders, "m_EnableTreeColliders");
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(TerrainCollider)

void RegisterTerrainColliderClass(ClassRegistry& registry)
{
    registry.RegisterClassCallbacks(TerrainCollider::kClassID, &TerrainCollider::RegisterClass,
                                    &TerrainCollider::InitializeClass, nullptr, nullptr);
}
