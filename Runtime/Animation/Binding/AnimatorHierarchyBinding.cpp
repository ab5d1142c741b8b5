/*
 * Binds an avatar and the curves of an animation set to the transforms below a root, and writes
 * evaluated values back to them each time the caller asks. Binding walks the hierarchy into
 * records of path hash, transform and node, resolves each curve against them, then builds the
 * evaluation memory with its value indices and default values. Transform values are found by
 * counting bindings per kind, so the binding order must stay the same from binding to writing.
 * Destroy events clear bound pointers until the record is released. Transform writes are deferred,
 * so a flush of the root has to follow them.
 */
#include "Runtime/Animation/Binding/AnimatorHierarchyBinding.h"

#include <cmath>

#include "Runtime/Animation/Binding/PropertyBindingCache.h"
#include "Runtime/Animation/Clip/AnimationClipBindingConstant.h"
#include "Runtime/Animation/Constant/PathHash.h"
#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"

namespace pelvaro::animation
{
namespace
{
using math::float4;

// Property writes tell their object once a run of targets on it, as an animation load would.
constexpr AwakeFromLoadMode kAnimatedPropertiesAwake = AwakeFromLoadMode(16);
// The one threshold for positions, scales, quaternion components and Euler degrees alike when a
// constant curve is compared with the current value.
constexpr float kConstantTolerance = 1e-5f;
constexpr float kRadiansToDegrees = 57.295776f;
constexpr int32_t kSkinnedMeshRendererClassID = 137;

// Stays null until SetSkinnedMeshOfGameObject installs a query; while it is null, optimized
// binding exposes only children whose own name matches a skeleton entry.
SkinnedMeshOfGameObject g_SkinnedMeshOfGameObject = nullptr;

// One visited transform. Records are stored parent first, so the root is record 0 and a search
// from the front returns the earliest match in that order.
struct HierarchyRecord
{
    uint32_t pathID;
    Transform* transform;
    // A skeleton node found by path hash in Full mode, or an index into the avatar's name ID array
    // in Optimized mode. It is -1 when nothing matches.
    int32_t node;
};
using HierarchyRecords = dynamic_array<HierarchyRecord>;

// Selects how a record gets its node: Full looks the path hash up in the skeleton, Optimized looks
// it up among the avatar's skeleton name IDs.
enum class HierarchyMode
{
    Full,
    Optimized
};

int32_t FindNameID(const AvatarConstant& avatar, uint32_t id)
{
    const uint32_t* names = avatar.m_SkeletonNameIDArray.Get();
    for (uint32_t i = 0; i < avatar.m_SkeletonNameIDCount; ++i)
        if (names[i] == id)
            return int32_t(i);
    return -1;
}

int32_t FindNodeByID(const AvatarConstant& avatar, uint32_t id)
{
    return avatar.m_AvatarSkeleton.IsNull() ? -1 : skeleton::FindSkeletonNode(*avatar.m_AvatarSkeleton, id);
}

uint32_t SkeletonNodeCount(const AvatarConstant& avatar)
{
    return avatar.m_AvatarSkeleton.IsNull() ? 0 : avatar.m_AvatarSkeleton->m_Count;
}

// Recurses depth first with a running CRC register instead of a finished hash, so each child
// extends its parent's path without hashing it again from the root. The depth of the recursion
// equals the depth of the hierarchy.
void CollectHierarchyTransforms(Transform& transform, uint32_t crcRegister, const AvatarConstant& avatar,
                                HierarchyMode mode, HierarchyRecords& records)
{
    // The hash is the inverted register. The root starts with 0xFFFFFFFF and so gets path hash 0,
    // the hash of an empty path; the children need the register before inversion.
    const uint32_t pathID = ~crcRegister;
    const int32_t node = mode == HierarchyMode::Full ? FindNodeByID(avatar, pathID) : FindNameID(avatar, pathID);
    records.push_back({pathID, &transform, node});
    const Transform::ChildList& children = transform.GetChildren();
    for (size_t i = 0; i < children.size(); ++i)
    {
        Transform& child = *children[i];
        CollectHierarchyTransforms(child, AppendPathHash(crcRegister, child.GetName()), avatar, mode, records);
    }
}

HierarchyRecords CollectHierarchy(Transform& root, const AvatarConstant& avatar, HierarchyMode mode)
{
    HierarchyRecords records(kMemTempAlloc);
    CollectHierarchyTransforms(root, 0xFFFFFFFFu, avatar, mode, records);
    return records;
}

// Linear search. When siblings share a name they share a path hash too, and the first one in
// hierarchy order wins.
const HierarchyRecord* FindRecordByPath(const HierarchyRecords& records, uint32_t pathID)
{
    for (const HierarchyRecord& record : records)
        if (record.pathID == pathID)
            return &record;
    return nullptr;
}

// Callers must rule out a negative node first, because -1 would match the first record that has no
// node.
const HierarchyRecord* FindRecordByNode(const HierarchyRecords& records, int32_t node)
{
    for (const HierarchyRecord& record : records)
        if (record.node == node)
            return &record;
    return nullptr;
}

bool IsRectTransform(const Object& object)
{
    return IsDerivedFrom(object.GetClassID(), kClassID_RectTransform);
}

// Fills a throwaway binding with just the class and attribute, which is enough to ask how many
// floats one such transform curve takes up.
uint32_t TransformBindingCurveCount(int32_t attribute)
{
    GenericBinding binding;
    binding.classID = uint16_t(kClassID_Transform);
    binding.attribute = uint32_t(attribute);
    return GetBindingCurveCount(binding);
}

// The running value counter of a transform binding's kind: rotations and Euler rotations share one.
struct TransformValueCounters
{
    int32_t position = 0;
    int32_t rotation = 0;
    int32_t scale = 0;

    // The value index of the next binding of the attribute, or -1 for an attribute of no kind.
    int32_t Next(int32_t attribute)
    {
        // The result depends on each earlier call, so loops must call this for every binding in
        // order, even for one they go on to skip. Position, rotation, Euler, scale, position give
        // 0, 0, 1, 0, 1.
        switch (uint32_t(attribute))
        {
            case kBindTransformPosition: return position++;
            case kBindTransformRotation:
            case kBindTransformEuler: return rotation++;
            case kBindTransformScale: return scale++;
            default: return -1;
        }
    }
};

// Tells whether the human skeleton maps to this node: its reverse index entry is something other
// than -1. Negative nodes and nodes past the reverse array count as not human.
bool IsHumanBone(const AvatarConstant& avatar, int32_t node)
{
    return node >= 0 && uint32_t(node) < avatar.m_HumanSkeletonReverseIndexCount &&
           avatar.m_HumanSkeletonReverseIndexArray[uint32_t(node)] != -1;
}

// The transforms each transform binding binds to in the full hierarchy (null when unbound) and
// the skeleton node of the record that bound it.
struct TransformBindingSources
{
    dynamic_array<Transform*> transforms{kMemTempAlloc};
    dynamic_array<int32_t> nodes = dynamic_array<int32_t>(kMemTempAlloc);
};

TransformBindingSources FindTransformBindingSources(const AnimationSetBindings& set, const HierarchyRecords& records,
                                                    const AvatarConstant& avatar)
{
    TransformBindingSources sources;
    const bool humanoid = avatar.IsHuman();
    for (uint64_t i = 0; i < set.transformBindingCount; ++i)
    {
        const HierarchyRecord* record = FindRecordByPath(records, set.transformBindings[i].path);
        // On a humanoid avatar the human bones are left unbound here, so generic transform curves
        // neither read nor write them.
        if (record && humanoid && IsHumanBone(avatar, record->node))
            record = nullptr;
        // One entry is pushed for each binding, bound or not, which keeps both arrays parallel to
        // set.transformBindings; callers index them with the binding's own index.
        sources.transforms.push_back(record ? record->transform : nullptr);
        sources.nodes.push_back(record ? record->node : -1);
    }
    return sources;
}

bool DiffersFromConstant(const float* current, const float* constant, uint32_t count)
{
    // The comparison is negated so that a NaN on either side counts as a difference. It works per
    // component, so a quaternion and its negation differ although they are the same rotation; that
    // merely keeps a binding. A current value of 1.000001 against 1 is equal, 1.001 is not.
    for (uint32_t c = 0; c < count; ++c)
        if (!(std::fabs(current[c] - constant[c]) <= kConstantTolerance))
            return true;
    return false;
}

// The hierarchy's current value of one constant binding, false when it has none. Euler angles
// are compared in degrees in both hierarchies, the unit of the clips' Euler curves.
bool CurrentValueFromTransform(const Transform* transform, int32_t attribute, float* out)
{
    if (!transform)
        return false;
    switch (uint32_t(attribute))
    {
        case kBindTransformPosition:
        {
            const Vector3f& p = transform->GetLocalPosition();
            out[0] = p.x, out[1] = p.y, out[2] = p.z;
            return true;
        }
        case kBindTransformRotation:
        {
            const Quaternionf& q = transform->GetLocalRotation();
            out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
            return true;
        }
        case kBindTransformScale:
        {
            const Vector3f& s = transform->GetLocalScale();
            out[0] = s.x, out[1] = s.y, out[2] = s.z;
            return true;
        }
        case kBindTransformEuler:
        {
            // The conversion yields radians, while the constant values are in degrees: a quarter
            // turn of about 1.5708 times 57.295776 gives about 90.
            const Vector3f e = QuaternionToEuler(transform->GetLocalRotation(), kRotationOrderZXY) * kRadiansToDegrees;
            out[0] = e.x, out[1] = e.y, out[2] = e.z;
            return true;
        }
        default: return false;
    }
}

// The counterpart of CurrentValueFromTransform for the optimized hierarchy, where a bone need not
// have a transform: the avatar's stored pose stands in for the current value. A path without a
// node, or a node past the end of the pose, has no value.
bool CurrentValueFromPose(const AvatarConstant& avatar, uint32_t pathID, int32_t attribute, float* out)
{
    const int32_t node = FindNodeByID(avatar, pathID);
    if (node < 0 || avatar.m_AvatarSkeletonPose.IsNull() || uint32_t(node) >= avatar.m_AvatarSkeletonPose->m_Count)
        return false;
    const math::xform& x = avatar.m_AvatarSkeletonPose->m_X[uint32_t(node)];
    switch (uint32_t(attribute))
    {
        case kBindTransformPosition: out[0] = x.t.x, out[1] = x.t.y, out[2] = x.t.z; return true;
        case kBindTransformRotation: out[0] = x.q.x, out[1] = x.q.y, out[2] = x.q.z, out[3] = x.q.w; return true;
        case kBindTransformScale: out[0] = x.s.x, out[1] = x.s.y, out[2] = x.s.z; return true;
        case kBindTransformEuler:
        {
            const Vector3f e = QuaternionToEuler(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w), kRotationOrderZXY) *
                               kRadiansToDegrees;
            out[0] = e.x, out[1] = e.y, out[2] = e.z;
            return true;
        }
        default: return false;
    }
}

// The number of leading transform bindings to keep: every animated one and the constant ones up
// to the last whose value the hierarchy does not already hold. sources null: the avatar's pose.
uint64_t CountKeptTransformBindings(const AnimationSetBindings& set, const TransformBindingSources* sources,
                                    const AvatarConstant& avatar)
{
    uint64_t kept = set.animatedTransformCount;
    // The position in constantValues, which holds the constants back to back in binding order. It
    // must move on by each binding's float count, whether or not the binding is kept.
    uint64_t offset = 0;
    for (uint64_t i = set.animatedTransformCount; i < set.transformBindingCount; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        const uint32_t count = TransformBindingCurveCount(binding.attribute);
        // The set holds fewer constant floats than its bindings call for, so nothing can be
        // compared reliably from here on; every binding is kept.
        if (offset + count > set.constantValueCount)
            return set.transformBindingCount;
        float current[4];
        const bool known = sources ? CurrentValueFromTransform(sources->transforms[i], binding.attribute, current)
                                   : CurrentValueFromPose(avatar, binding.path, binding.attribute, current);
        // A binding without a current value, such as one whose path is not in the hierarchy, does
        // not by itself extend the kept range.
        if (known && DiffersFromConstant(current, set.constantValues + offset, count))
            kept = i + 1;
        offset += count;
    }
    return kept;
}

// Declared ahead of its definition because Watch and Unwatch take its address. The record type is
// a template argument, so each kind of record gets its own callback.
template <class Record>
void OnWatchedObjectDestroyed(void* userData, Object* sender, int32_t kind);

template <class Record>
void Watch(Object* object, Record* record)
{
    // One object often serves several targets, for instance position, rotation and scale of one
    // transform. The check registers it once per record, since a single event clears all of its
    // entries.
    if (object && !object->HasEvent(&OnWatchedObjectDestroyed<Record>, record))
        object->AddEvent(&OnWatchedObjectDestroyed<Record>, record);
}

template <class Record>
void Unwatch(Object* object, Record* record)
{
    if (object)
        object->RemoveEvent(&OnWatchedObjectDestroyed<Record>, record);
}

// Runs while the object is being destroyed, so that later reads and writes skip it instead of
// following a dangling pointer.
void ForgetObject(AnimatorBindingTargets& targets, const Object* object)
{
    for (uint64_t i = 0; i < targets.transformTargetCount; ++i)
        if (targets.transformTargets[i].bound.targetObject == object)
            targets.transformTargets[i].bound.targetObject = nullptr;
    for (uint64_t i = 0; i < targets.floatTargetCount; ++i)
        if (targets.floatTargets[i].bound.targetObject == object)
            targets.floatTargets[i] = CurveTarget();
    for (uint64_t i = 0; i < targets.objectReferenceTargetCount; ++i)
        if (targets.objectReferenceTargets[i].bound.targetObject == object)
            targets.objectReferenceTargets[i] = CurveTarget();
}

// Clears the entries but leaves the counts and the order alone, because nodeTransforms is indexed
// by skeleton node and exposedTransforms runs parallel to exposedScaleFlags.
void ForgetObject(AvatarTransformBindings& bindings, const Object* object)
{
    for (uint64_t i = 0; i < bindings.nodeCount; ++i)
        if (bindings.nodeTransforms[i] == object)
            bindings.nodeTransforms[i] = nullptr;
    for (uint64_t i = 0; i < bindings.exposedCount; ++i)
        if (bindings.exposedTransforms[i].transform == object)
            bindings.exposedTransforms[i].transform = nullptr;
}

template <class Record>
void OnWatchedObjectDestroyed(void* userData, Object* sender, int32_t kind)
{
    if (kind == kWillDestroyEvent)
        ForgetObject(*static_cast<Record*>(userData), sender);
}

// The three kinds share one target type, which lets watching and unwatching walk the same set of
// targets.
template <class Function>
void ForEachTarget(AnimatorBindingTargets& targets, Function function)
{
    for (uint64_t i = 0; i < targets.transformTargetCount; ++i)
        function(targets.transformTargets[i]);
    for (uint64_t i = 0; i < targets.floatTargetCount; ++i)
        function(targets.floatTargets[i]);
    for (uint64_t i = 0; i < targets.objectReferenceTargetCount; ++i)
        function(targets.objectReferenceTargets[i]);
}

void WatchTargets(AnimatorBindingTargets& targets)
{
    ForEachTarget(targets, [&](CurveTarget& target) { Watch(target.bound.targetObject, &targets); });
}

// Builds the per-binding evaluation state. The avatar, controller and animation set are stored as
// plain pointers and are not freed with the memory, so they must outlive it. Null is returned only
// when the record itself cannot be allocated; the later users check its arrays for null.
BindingEvaluationMemory* CreateBindingEvaluationMemory(const ControllerConstant* controller, AnimationSet* set,
                                                       uint32_t keptValueCount, const AvatarConstant& avatar,
                                                       memory::Allocator& allocator)
{
    BindingEvaluationMemory* memory = allocator.Construct<BindingEvaluationMemory>();
    if (!memory)
        return nullptr;
    memory->nodeValueIndices = allocator.ConstructArray<SkeletonTQSMap>(SkeletonNodeCount(avatar));
    if (set && set->m_ValuesConstant)
    {
        // Limits the copied value layout to the kept values, so that the value array has no room
        // for dropped constant bindings.
        const uint32_t count = std::min(keptValueCount, set->m_ValuesConstant->m_Count);
        memory->valueConstant = CopyValueArrayConstant(*set->m_ValuesConstant, count, allocator);
    }
    else
        memory->valueConstant = CreateValueArrayConstant(0, 0, allocator);
    if (memory->valueConstant)
        memory->values = CreateValueArray(*memory->valueConstant, allocator);
    if (controller && !controller->m_LayerArray.IsNull())
    {
        const uint32_t layerCount = controller->m_LayerCount;
        memory->layerRootMotionFlags = allocator.ConstructArray<uint8_t>(layerCount);
        const int32_t rootBone = avatar.m_RootMotionBoneIndex;
        // Without a usable root motion bone the ID falls back to 0, which is also the path hash
        // CollectHierarchy gives the root.
        const uint32_t rootID = rootBone >= 0 && uint32_t(rootBone) < SkeletonNodeCount(avatar)
                                    ? avatar.m_AvatarSkeleton->m_ID[uint32_t(rootBone)]
                                    : 0;
        for (uint32_t l = 0; memory->layerRootMotionFlags && l < layerCount; ++l)
        {
            const LayerConstant* layer = controller->m_LayerArray[l].Get();
            const SkeletonMask* mask = layer ? layer->m_SkeletonMask.Get() : nullptr;
            // A layer affects root motion unless its mask says otherwise: no mask or an empty mask
            // leaves 1. A mask with entries gives 0 unless its first entry for the root ID has a
            // weight above zero, so a mask that does not list the root also gives 0.
            uint8_t flag = 1;
            if (mask && mask->m_Count > 0)
            {
                flag = 0;
                for (uint32_t e = 0; e < mask->m_Count; ++e)
                    if (mask->m_Data[e].m_PathHash == rootID)
                    {
                        flag = mask->m_Data[e].m_Weight > 0 ? 1 : 0;
                        break;
                    }
            }
            memory->layerRootMotionFlags[l] = flag;
        }
    }
    // FillNodeValueIndices reads the avatar and ReadControllerDefaultValues reads the controller
    // and the set from here, so these must be set before either runs.
    memory->avatar = &avatar;
    memory->controller = controller;
    memory->animationSet = set;
    return memory;
}

// Frees what the creation above allocated, with the same allocator, and leaves the avatar,
// controller and animation set alone.
void DestroyBindingEvaluationMemory(BindingEvaluationMemory* memory, memory::Allocator& allocator)
{
    if (!memory)
        return;
    DestroyValueArray(memory->values, allocator);
    DestroyValueArrayConstant(memory->valueConstant, allocator);
    allocator.Deallocate(memory->nodeValueIndices);
    allocator.Deallocate(memory->layerRootMotionFlags);
    allocator.Deallocate(memory);
}

// nodeOf(j): the skeleton node of kept transform binding j, or -1.
template <class NodeOf>
void FillNodeValueIndices(const AnimationSetBindings& set, uint64_t kept, NodeOf nodeOf, BindingEvaluationMemory& memory)
{
    if (!memory.nodeValueIndices)
        return;
    const uint32_t nodeCount = SkeletonNodeCount(*memory.avatar);
    TransformValueCounters counters;
    for (uint64_t j = 0; j < kept; ++j)
    {
        const int32_t attribute = set.transformBindings[j].attribute;
        // Taken before the node is checked, since a binding without a node still uses up a value
        // index.
        const int32_t index = counters.Next(attribute);
        const int32_t node = nodeOf(j);
        if (index < 0 || node < 0 || uint32_t(node) >= nodeCount)
            continue;
        SkeletonTQSMap& map = memory.nodeValueIndices[uint32_t(node)];
        if (attribute == int32_t(kBindTransformPosition))
            map.m_TIndex = uint32_t(index);
        else if (attribute == int32_t(kBindTransformScale))
            map.m_SIndex = uint32_t(index);
        else
            map.m_QIndex = uint32_t(index);
    }
}

float4 ToFloat4(const Vector3f& v, float w)
{
    return float4{v.x, v.y, v.z, w};
}

float4 ToFloat4(const Quaternionf& q)
{
    return float4{q.x, q.y, q.z, q.w};
}

// Copies the controller's parameter defaults into the values those parameters drive. Entry p of
// the set's index table gives the value slot of parameter p, and a negative entry means the
// parameter drives none.
void ReadControllerDefaultValues(const BindingEvaluationMemory& memory, ValueArray& values)
{
    const ControllerConstant* controller = memory.controller;
    const AnimationSet* set = memory.animationSet;
    if (!controller || !set || controller->m_Values.IsNull() || controller->m_DefaultValues.IsNull() ||
        !memory.valueConstant)
        return;
    const ValueArrayConstant& parameters = *controller->m_Values;
    const ValueArray& defaults = *controller->m_DefaultValues;
    const uint32_t mapped = std::min(parameters.m_Count, set->m_IndexCount);
    for (uint32_t p = 0; p < mapped; ++p)
    {
        const int32_t slot = set->m_Indices[p];
        if (slot < 0 || uint32_t(slot) >= memory.valueConstant->m_Count)
            continue;
        const ValueConstant& parameter = parameters.m_ValueArray[p];
        const ValueConstant& value = memory.valueConstant->m_ValueArray[uint32_t(slot)];
        // Only a float parameter that drives a float value is copied; any other pairing keeps the
        // default already read.
        if (parameter.m_Type != value.m_Type || parameter.m_Type != kFloatType)
            continue;
        // The slots lead to two different arrays: parameter.m_Index counts in the controller's
        // defaults, value.m_Index in the values being filled. Each is checked against its own
        // array.
        if (parameter.m_Index < defaults.m_FloatCount && value.m_Index < values.m_FloatCount)
            values.m_FloatValues[value.m_Index] = defaults.m_FloatValues[parameter.m_Index];
    }
}

// Float target i belongs to float value i and reference target i to int value i, without any
// counting. An unbound target leaves its value as it was.
void ReadPropertyDefaultValues(const AnimatorBindingTargets& targets, ValueArray& values)
{
    for (uint64_t i = 0; i < targets.floatTargetCount && i < values.m_FloatCount; ++i)
        if (targets.floatTargets[i].kind != kCurveTargetUnbound)
            values.m_FloatValues[i] = ReadFloatValue(targets.floatTargets[i]);
    for (uint64_t i = 0; i < targets.objectReferenceTargetCount && i < values.m_IntCount; ++i)
        if (targets.objectReferenceTargets[i].kind != kCurveTargetUnbound)
            values.m_IntValues[i] = ReadObjectReferenceValue(targets.objectReferenceTargets[i]);
}

// Captures what the bound transforms and properties hold at binding time, so that a value no clip
// writes has the hierarchy's own state to fall back on.
void ReadDefaultValuesFromHierarchy(const AnimatorBindingTargets& targets)
{
    BindingEvaluationMemory& memory = *targets.evaluationMemory;
    if (!memory.values)
        return;
    ValueArray& values = *memory.values;
    TransformValueCounters counters;
    for (uint64_t i = 0; i < targets.transformTargetCount; ++i)
    {
        const CurveTarget& target = targets.transformTargets[i];
        // For a transform target the kind is the binding's attribute. It stays set on targets
        // without a transform, so the count remains right for those that follow.
        const int32_t index = counters.Next(target.kind);
        const Transform* transform = static_cast<const Transform*>(target.bound.targetObject);
        if (index < 0 || !transform)
            continue;
        if (target.kind == int32_t(kBindTransformPosition) && uint32_t(index) < values.m_PositionCount)
            values.m_PositionValues[uint32_t(index)] = ToFloat4(transform->GetLocalPosition(), 0);
        else if (target.kind == int32_t(kBindTransformScale) && uint32_t(index) < values.m_ScaleCount)
            values.m_ScaleValues[uint32_t(index)] = ToFloat4(transform->GetLocalScale(), 1);
        else if (uint32_t(index) < values.m_QuaternionCount)
            values.m_QuaternionValues[uint32_t(index)] = ToFloat4(transform->GetLocalRotation());
    }
    // The order matters: controller defaults come last and replace a float just read from a
    // property when a parameter drives that same value.
    ReadPropertyDefaultValues(targets, values);
    ReadControllerDefaultValues(memory, values);
}

// The optimized binding has no transform targets to read, so the transform defaults come from the
// avatar's pose by way of nodeValueIndices. That table must therefore be filled before this runs.
void ReadDefaultValuesFromPose(const AnimatorBindingTargets& targets, const AvatarConstant& avatar)
{
    BindingEvaluationMemory& memory = *targets.evaluationMemory;
    if (!memory.values)
        return;
    if (memory.nodeValueIndices && !avatar.m_AvatarSkeletonPose.IsNull())
        ValuesFromSkeletonPose(*avatar.m_AvatarSkeleton, *avatar.m_AvatarSkeletonPose, memory.nodeValueIndices,
                               std::min(SkeletonNodeCount(avatar), avatar.m_AvatarSkeletonPose->m_Count),
                               *memory.values);
    ReadPropertyDefaultValues(targets, *memory.values);
    ReadControllerDefaultValues(memory, *memory.values);
}

// Allocates the record and its float and reference targets (all zero); null when out of memory.
AnimatorBindingTargets* CreateTargets(const AnimationSetBindings& set, uint64_t transformTargetCount,
                                      memory::Allocator& allocator)
{
    AnimatorBindingTargets* targets = allocator.Construct<AnimatorBindingTargets>();
    if (!targets)
        return nullptr;
    targets->transformTargetCount = transformTargetCount;
    targets->transformTargets = allocator.ConstructArray<CurveTarget>(transformTargetCount);
    targets->floatTargetCount = set.floatBindingCount;
    targets->floatTargets = allocator.ConstructArray<CurveTarget>(set.floatBindingCount);
    targets->objectReferenceTargetCount = set.objectReferenceBindingCount;
    targets->objectReferenceTargets = allocator.ConstructArray<CurveTarget>(set.objectReferenceBindingCount);
    if ((transformTargetCount && !targets->transformTargets) || (set.floatBindingCount && !targets->floatTargets) ||
        (set.objectReferenceBindingCount && !targets->objectReferenceTargets))
    {
        ReleaseAnimatorBindingTargets(targets, allocator);
        return nullptr;
    }
    return targets;
}

// The value count kept: every value of the set but the dropped transform bindings'.
uint32_t KeptValueCount(const AnimationSetBindings& set, uint64_t kept)
{
    const uint32_t total = set.animationSet && set.animationSet->m_ValuesConstant ? set.animationSet->m_ValuesConstant->m_Count : 0;
    const uint64_t dropped = set.transformBindingCount - kept;
    return dropped >= total ? 0 : uint32_t(total - dropped);
}

template <class ToTransform>
void BindPropertyTargets(const AnimationSetBindings& set, AnimatorBindingTargets& targets, ToTransform toTransform)
{
    PropertyBindingCache* cache = GetPropertyBindingCache();
    if (!cache)
        return;
    for (uint64_t i = 0; i < set.floatBindingCount; ++i)
        if (Transform* transform = toTransform(set.floatBindings[i].path))
            cache->BindFloatCurve(set.floatBindings[i], *transform, targets.floatTargets[i]);
    for (uint64_t i = 0; i < set.objectReferenceBindingCount; ++i)
        if (Transform* transform = toTransform(set.objectReferenceBindings[i].path))
            cache->BindObjectReferenceCurve(set.objectReferenceBindings[i], *transform,
                                            targets.objectReferenceTargets[i]);
}

// The deferred setters store only changes beyond 1e-5 and raise the pending flag the flush
// announces, so unchanged rect transforms mark no layout change.
void WriteLocalPosition(Transform& transform, const float4& value)
{
    transform.SetLocalPositionDeferred(Vector3f(value.x, value.y, value.z));
}

// Normalizes first, because the components of an evaluated quaternion need not have unit length:
// (0, 0, 0, 2) is stored as (0, 0, 0, 1).
void WriteLocalRotation(Transform& transform, const float4& value)
{
    transform.SetLocalRotationDeferred(NormalizeSafe(Quaternionf(value.x, value.y, value.z, value.w)));
}

void WriteLocalScale(Transform& transform, const float4& value)
{
    transform.SetLocalScaleDeferred(Vector3f(value.x, value.y, value.z));
}

// The common end of both bindings: the evaluation memory, the node value indices, the watch and
// the defaults; null (everything released) when out of memory.
template <class NodeOf, class ReadDefaults>
AnimatorBindingTargets* CompleteTargets(AnimatorBindingTargets* targets, const AnimationSetBindings& set,
                                        uint64_t kept, const ControllerConstant* controller,
                                        const AvatarConstant& avatar, memory::Allocator& allocator, NodeOf nodeOf,
                                        ReadDefaults readDefaults)
{
    // This has to come first, since both the index table and the default values are stored in the
    // evaluation memory. It must get the same kept count as the index table, or indices and value
    // arrays would not match.
    targets->evaluationMemory =
        CreateBindingEvaluationMemory(controller, set.animationSet, KeptValueCount(set, kept), avatar, allocator);
    if (!targets->evaluationMemory)
    {
        ReleaseAnimatorBindingTargets(targets, allocator);
        return nullptr;
    }
    FillNodeValueIndices(set, kept, nodeOf, *targets->evaluationMemory);
    WatchTargets(*targets);
    // The defaults are read last: the pose variant depends on the filled node indices, and both
    // variants read through bound targets.
    readDefaults();
    return targets;
}

template <class ObjectWrite>
void WritePropertyTargets(CurveTarget* targets, uint64_t count, bool flagRectTransforms, ObjectWrite write)
{
    Object* changed = nullptr;
    for (uint64_t i = 0; i < count; ++i)
    {
        CurveTarget& target = targets[i];
        // A target whose write reports false neither starts nor ends a run, so an object with no
        // successful write gets no notification.
        if (target.kind == kCurveTargetUnbound || !write(target, i))
            continue;
        Object* object = target.bound.targetObject;
        // A rect transform's own fields move its layout (main thread, before the flush).
        if (flagRectTransforms && object && IsRectTransform(*object))
            static_cast<Transform*>(object)->SendTransformChanged(kPositionChanged);
        if (object != changed)
        {
            if (changed)
                changed->AwakeFromLoad(kAnimatedPropertiesAwake);
            changed = object;
        }
    }
    // The loop notifies an object only when the next one begins, so the last run is closed here.
    if (changed)
        changed->AwakeFromLoad(kAnimatedPropertiesAwake);
}
} // namespace

// The query is one global for all bindings and is read while an optimized hierarchy is being
// bound; it has to be installed before that. Passing null turns the lookup off.
void SetSkinnedMeshOfGameObject(SkinnedMeshOfGameObject query)
{
    g_SkinnedMeshOfGameObject = query;
}

// Maps skeleton nodes to transforms for a full hierarchy, but only for the human bones and the
// ancestors of the first one. The caller owns the result and releases it with
// ReleaseAvatarTransformBindings and the same allocator.
AvatarTransformBindings* BindAvatarToHierarchy(Transform& root, const AvatarConstant& avatar,
                                               memory::Allocator& allocator)
{
    const HierarchyRecords records = CollectHierarchy(root, avatar, HierarchyMode::Full);
    AvatarTransformBindings* bindings = allocator.Construct<AvatarTransformBindings>();
    if (!bindings)
        return nullptr;
    Kolvi::GameObject* gameObject = root.GetGameObjectPtr();
    bindings->rootObject = gameObject ? gameObject->GetInstanceID() : 0;
    const uint32_t nodeCount = SkeletonNodeCount(avatar);
    bindings->nodeCount = nodeCount;
    // An avatar without a skeleton still gives a valid record: it carries the root object's ID,
    // has no nodes and leaves the bound flag unset.
    if (nodeCount == 0)
        return bindings;
    const skeleton::Skeleton& skeleton = *avatar.m_AvatarSkeleton;
    bindings->nodeTransforms = allocator.ConstructArray<Transform*>(nodeCount);
    bindings->nodePose = skeleton::CreateSkeletonPose(skeleton, allocator);
    // One mark per skeleton node: 1 for a node that should get a transform. Nodes left at 0 stay
    // null in nodeTransforms even when a matching transform exists.
    dynamic_array<uint8_t> wanted(nodeCount, uint8_t(0), kMemTempAlloc);
    if (!bindings->nodeTransforms || !bindings->nodePose)
    {
        ReleaseAvatarTransformBindings(bindings, allocator);
        return nullptr;
    }
    const int32_t* humanIndices = avatar.m_HumanSkeletonIndexArray.Get();
    for (uint32_t i = 0; i < avatar.m_HumanSkeletonIndexCount; ++i)
        if (humanIndices[i] >= 0 && uint32_t(humanIndices[i]) < nodeCount)
            wanted[uint32_t(humanIndices[i])] = 1;
    // The human bones alone would leave out the chain from the first of them up to the skeleton
    // root, so its ancestors are marked as well.
    if (avatar.m_HumanSkeletonIndexCount > 0 && humanIndices[0] >= 0 && uint32_t(humanIndices[0]) < nodeCount)
    {
        // Parents come before their children; a parent index out of order or past the nodes ends the walk.
        int32_t node = skeleton.m_Node[uint32_t(humanIndices[0])].m_ParentId;
        for (uint32_t steps = 0; node >= 0 && uint32_t(node) < nodeCount && steps < nodeCount; ++steps)
        {
            wanted[uint32_t(node)] = 1;
            node = skeleton.m_Node[uint32_t(node)].m_ParentId;
        }
    }
    for (const HierarchyRecord& record : records)
    {
        // A node that already has a transform is not replaced, so of several transforms with the
        // same path the first in hierarchy order is kept.
        if (record.node < 0 || !wanted[uint32_t(record.node)] || bindings->nodeTransforms[record.node])
            continue;
        bindings->nodeTransforms[record.node] = record.transform;
        // Set as soon as one node finds its transform; it does not mean that all wanted nodes did.
        bindings->flags = kAvatarNodesBound;
    }
    for (uint32_t i = 0; i < nodeCount && i < bindings->nodePose->m_Count; ++i)
        if (const Transform* transform = bindings->nodeTransforms[i])
        {
            // Position and rotation are taken from the live transform. Scale, and nodes without a
            // transform, keep what CreateSkeletonPose put there.
            bindings->nodePose->m_X[i].t = ToFloat4(transform->GetLocalPosition(), 0);
            bindings->nodePose->m_X[i].q = ToFloat4(transform->GetLocalRotation());
        }
    for (uint32_t i = 0; i < nodeCount; ++i)
        Watch(bindings->nodeTransforms[i], bindings);
    return bindings;
}

// Collects the direct children of the root that follow a skeleton node. There is no table from
// node to transform here; nodeTransforms and nodePose are not filled.
AvatarTransformBindings* BindAvatarToOptimizedHierarchy(Transform& root, const AvatarConstant& avatar,
                                                        memory::Allocator& allocator)
{
    const HierarchyRecords records = CollectHierarchy(root, avatar, HierarchyMode::Optimized);
    AvatarTransformBindings* bindings = allocator.Construct<AvatarTransformBindings>();
    if (!bindings)
        return nullptr;
    dynamic_array<ExposedTransform> exposed(kMemTempAlloc);
    for (const HierarchyRecord& record : records)
    {
        // The records cover the whole hierarchy, but only direct children of the root are exposed
        // transforms. This also leaves out the root itself.
        if (record.transform->GetParent() != &root)
            continue;
        // Both nodes start out the same. A skinned mesh below may change drivingNode to its root
        // bone, while skeletonNode keeps the match by name. A child with no name match and a root
        // bone at node 5 ends with skeletonNode -1 and drivingNode 5.
        ExposedTransform entry{record.transform, record.node, record.node};
        Kolvi::GameObject* gameObject = record.transform->GetGameObjectPtr();
        if (g_SkinnedMeshOfGameObject && gameObject)
            if (const Mesh* mesh = g_SkinnedMeshOfGameObject(*gameObject))
                if (mesh->GetRootBoneNameHash() != 0)
                    if (const int32_t node = FindNodeByID(avatar, mesh->GetRootBoneNameHash()); node >= 0)
                        entry.drivingNode = node;
        // A child that matches no name and has no known root bone follows nothing, so it is left
        // out.
        if (entry.drivingNode != -1)
            exposed.push_back(entry);
    }
    bindings->exposedTransforms = allocator.ConstructArray<ExposedTransform>(exposed.size());
    if (!exposed.empty() && !bindings->exposedTransforms)
    {
        ReleaseAvatarTransformBindings(bindings, allocator);
        return nullptr;
    }
    // Set only after the allocation has succeeded, because the release function walks exposedCount
    // entries without checking the array.
    bindings->exposedCount = exposed.size();
    for (size_t i = 0; i < exposed.size(); ++i)
    {
        bindings->exposedTransforms[i] = exposed[i];
        Watch(exposed[i].transform, bindings);
    }
    return bindings;
}

void ReleaseAvatarTransformBindings(AvatarTransformBindings* bindings, memory::Allocator& allocator)
{
    if (!bindings)
        return;
    // The destroy events carry a pointer to this record, so they must be removed before it is
    // freed. Entries already cleared by a destroyed object are null and are skipped.
    for (uint64_t i = 0; bindings->nodeTransforms && i < bindings->nodeCount; ++i)
        Unwatch(bindings->nodeTransforms[i], bindings);
    for (uint64_t i = 0; i < bindings->exposedCount; ++i)
        Unwatch(bindings->exposedTransforms[i].transform, bindings);
    allocator.Deallocate(bindings->nodeTransforms);
    allocator.Deallocate(bindings->exposedTransforms);
    skeleton::DestroySkeletonPose(bindings->nodePose, allocator);
    allocator.Deallocate(bindings);
}

// Binds every kept curve directly to a transform or property of a full hierarchy. The result
// belongs to the caller and holds on to the avatar, controller and animation set, which must stay
// alive until ReleaseAnimatorBindingTargets.
AnimatorBindingTargets* BindAnimationSetToHierarchy(const AnimationSetBindings& set, Transform& root,
                                                    const AvatarConstant& avatar, const ControllerConstant* controller,
                                                    bool dropConstants, memory::Allocator& allocator)
{
    const HierarchyRecords records = CollectHierarchy(root, avatar, HierarchyMode::Full);
    const TransformBindingSources sources = FindTransformBindingSources(set, records, avatar);
    const uint64_t kept =
        dropConstants ? CountKeptTransformBindings(set, &sources, avatar) : set.transformBindingCount;

    AnimatorBindingTargets* targets = CreateTargets(set, kept, allocator);
    if (!targets)
        return nullptr;
    // Set only if no constant transform binding was kept. With 5 animated out of 8 bindings, kept
    // 5 sets it, while kept 7 does not although one binding was dropped.
    targets->constantCurvesDropped = dropConstants && kept == set.animatedTransformCount ? 1 : 0;
    targets->usesRectTransforms = IsRectTransform(root) ? 1 : 0;
    TransformValueCounters counters;
    for (uint64_t j = 0; j < kept; ++j)
    {
        CurveTarget& target = targets->transformTargets[j];
        // Kind and counter are handled before the null check, so an unbound binding still holds
        // its place in the value order.
        target.kind = set.transformBindings[j].attribute;
        Transform* transform = sources.transforms[j];
        target.bound.targetObject = transform;
        const int32_t index = counters.Next(target.kind);
        if (!transform)
            continue;
        if (IsRectTransform(*transform))
            targets->usesRectTransforms = 1;
        // Any bound transform curve flags position and rotation together, even a scale curve;
        // scale is added only for scale curves.
        targets->changeMask |= kPositionAndRotationChanged;
        if (target.kind == int32_t(kBindTransformScale))
            targets->changeMask |= kScaleChanged;
        // The root's value indices are stored apart so that WriteRootTransformValues can write the
        // root alone, under the root motion rules. The root also stays among the ordinary targets,
        // which is why WriteTransformValues takes a transform to skip.
        if (transform != &root)
            continue;
        if (target.kind == int32_t(kBindTransformPosition))
            targets->rootPositionIndex = index;
        else if (target.kind == int32_t(kBindTransformScale))
            targets->rootScaleIndex = index;
        else
            targets->rootRotationIndex = index;
    }
    BindPropertyTargets(set, *targets, [&](uint32_t path) {
        const HierarchyRecord* record = FindRecordByPath(records, path);
        return record ? record->transform : nullptr;
    });

    return CompleteTargets(
        targets, set, kept, controller, avatar, allocator, [&](uint64_t j) { return sources.nodes[j]; },
        [&] { ReadDefaultValuesFromHierarchy(*targets); });
}

// Binds only properties to objects. Transform curves get no targets; their values reach the
// skeleton through the node value indices, which is why the kept count still matters although zero
// transform targets are created.
AnimatorBindingTargets* BindAnimationSetToOptimizedHierarchy(const AnimationSetBindings& set, Transform& root,
                                                             const AvatarConstant& avatar,
                                                             const ControllerConstant* controller,
                                                             const AvatarTransformBindings& avatarBindings,
                                                             bool dropConstants, memory::Allocator& allocator)
{
    const HierarchyRecords records = CollectHierarchy(root, avatar, HierarchyMode::Optimized);
    const uint64_t kept = dropConstants ? CountKeptTransformBindings(set, nullptr, avatar) : set.transformBindingCount;
    AnimatorBindingTargets* targets = CreateTargets(set, 0, allocator);
    if (!targets)
        return nullptr;
    targets->constantCurvesDropped = dropConstants && kept == set.animatedTransformCount ? 1 : 0;

    const uint32_t nodeCount = SkeletonNodeCount(avatar);
    if (nodeCount > 0)
    {
        // Marks the nodes whose scale a clip may change, by their own curve or through an
        // ancestor. All transform bindings are scanned, including constant ones that were dropped.
        dynamic_array<uint8_t> nodeFlags(nodeCount, uint8_t(0), kMemTempAlloc);
        for (uint64_t i = 0; i < set.transformBindingCount; ++i)
            if (set.transformBindings[i].attribute == int32_t(kBindTransformScale))
                if (const int32_t node = FindNodeByID(avatar, set.transformBindings[i].path); node >= 0)
                    nodeFlags[uint32_t(node)] = 1;
        const bool humanoid = avatar.IsHuman();
        // One forward pass is enough because parents come before their children. A scale curve on
        // node 2 marks its child 5 and then 5's child 9. Node 0 is left out as it has no parent to
        // inherit from.
        for (uint32_t n = 1; n < nodeCount; ++n)
        {
            if (humanoid && IsHumanBone(avatar, int32_t(n)))
            {
                // A human bone loses its mark, even one from its own curve, and so passes none on.
                // Nodes below it are marked only by their own curves or by a marked node further
                // down.
                nodeFlags[n] = 0;
                continue;
            }
            const int32_t parent = avatar.m_AvatarSkeleton->m_Node[n].m_ParentId;
            if (parent >= 0 && uint32_t(parent) < nodeCount && nodeFlags[uint32_t(parent)])
                nodeFlags[n] = 1;
        }
        // Parallel to the avatar's exposed transforms. A failed allocation leaves it null and
        // binding carries on without the flags.
        targets->exposedScaleFlags = allocator.ConstructArray<uint8_t>(avatarBindings.exposedCount);
        for (uint64_t i = 0; targets->exposedScaleFlags && i < avatarBindings.exposedCount; ++i)
        {
            const int32_t node = avatarBindings.exposedTransforms[i].skeletonNode;
            // An exposed transform without a skeleton node of its own, such as a renderer that
            // only follows its root bone, gets 0.
            targets->exposedScaleFlags[i] = node >= 0 && uint32_t(node) < nodeCount ? nodeFlags[uint32_t(node)] : 0;
        }
    }
    // Goes from path to skeleton node to record, because a bone deep in the clip's paths can sit
    // elsewhere in the optimized hierarchy and its path hash would then not match.
    BindPropertyTargets(set, *targets, [&](uint32_t path) -> Transform* {
        const int32_t node = FindNodeByID(avatar, path);
        if (node < 0)
            return nullptr;
        const HierarchyRecord* record = FindRecordByNode(records, node);
        return record ? record->transform : nullptr;
    });

    return CompleteTargets(
        targets, set, kept, controller, avatar, allocator,
        [&](uint64_t j) { return FindNodeByID(avatar, set.transformBindings[j].path); },
        [&] { ReadDefaultValuesFromPose(*targets, avatar); });
}

// Also used on failed binding. The destroy events hold a pointer to the record and are removed
// while the target arrays still exist; the memory is freed after that.
void ReleaseAnimatorBindingTargets(AnimatorBindingTargets* targets, memory::Allocator& allocator)
{
    if (!targets)
        return;
    ForEachTarget(*targets, [&](CurveTarget& target) { Unwatch(target.bound.targetObject, targets); });
    DestroyBindingEvaluationMemory(targets->evaluationMemory, allocator);
    allocator.Deallocate(targets->transformTargets);
    allocator.Deallocate(targets->floatTargets);
    allocator.Deallocate(targets->objectReferenceTargets);
    allocator.Deallocate(targets->exposedScaleFlags);
    allocator.Deallocate(targets);
}

// Value i goes to target i, and the smaller of the two counts ends the loop. Rect transforms are
// flagged as moved here, since their float fields feed the layout.
void WriteFloatValues(AnimatorBindingTargets& targets, const ValueArray& values)
{
    const uint64_t count = std::min<uint64_t>(targets.floatTargetCount, values.m_FloatCount);
    const float* floats = values.m_FloatValues.Get();
    WritePropertyTargets(targets.floatTargets, count, true,
                         [&](CurveTarget& target, uint64_t i) { return WriteFloatValue(target, floats[i]); });
}

// Works like WriteFloatValues but on the int values and without flagging rect transforms.
void WriteObjectReferenceValues(AnimatorBindingTargets& targets, const ValueArray& values)
{
    const uint64_t count = std::min<uint64_t>(targets.objectReferenceTargetCount, values.m_IntCount);
    const int32_t* ints = values.m_IntValues.Get();
    WritePropertyTargets(targets.objectReferenceTargets, count, false,
                         [&](CurveTarget& target, uint64_t i) { return WriteObjectReferenceValue(target, ints[i]); });
}

// Writes every bound transform but the one to skip; a null skip leaves none out. The setters are
// deferred, so the changes are announced only when the hierarchy is flushed afterwards.
void WriteTransformValues(const AnimatorBindingTargets& targets, const ValueArray& values, const Transform* skip)
{
    // With 20 targets, target 0 requests the transform of target 8 and target 11 that of target
    // 19; from target 12 on there is nothing left to request.
    constexpr uint64_t kTransformPrefetchDistance = 8;
    TransformValueCounters counters;
    for (uint64_t i = 0; i < targets.transformTargetCount; ++i)
    {
        // Each write first reads the transform's current value, which is seldom in this processor's
        // cache (another thread wrote it last frame): ask for a later target's early.
        if (i + kTransformPrefetchDistance < targets.transformTargetCount)
            if (const Transform* ahead =
                    static_cast<const Transform*>(targets.transformTargets[i + kTransformPrefetchDistance].bound.targetObject))
                __builtin_prefetch(&ahead->GetLocalPosition(), 1);
        const CurveTarget& target = targets.transformTargets[i];
        // Advances before the skip test below, so a skipped root or a destroyed transform does not
        // shift the values of the targets behind it.
        const int32_t index = counters.Next(target.kind);
        Transform* transform = static_cast<Transform*>(target.bound.targetObject);
        if (index < 0 || !transform || transform == skip)
            continue;
        switch (uint32_t(target.kind))
        {
            case kBindTransformPosition:
                if (uint32_t(index) < values.m_PositionCount)
                    WriteLocalPosition(*transform, values.m_PositionValues[uint32_t(index)]);
                break;
            case kBindTransformScale:
                if (uint32_t(index) < values.m_ScaleCount)
                    WriteLocalScale(*transform, values.m_ScaleValues[uint32_t(index)]);
                break;
            // Only rotation and Euler targets get this far, as other unknown kinds have index -1
            // and were skipped. Both are written as quaternions.
            default:
                if (uint32_t(index) < values.m_QuaternionCount)
                    WriteLocalRotation(*transform, values.m_QuaternionValues[uint32_t(index)]);
                break;
        }
    }
}

// Uses the same rules as WriteRootTransformValues, so a caller can tell beforehand whether that
// would have a value to write. With only a root position curve the answer is true without root
// motion and false with it; a scale curve gives true in both cases.
bool HasRootValuesToWrite(const AnimatorBindingTargets& targets, bool applyRootMotion)
{
    if (applyRootMotion || (targets.rootPositionIndex == -1 && targets.rootRotationIndex == -1))
        return targets.rootScaleIndex != -1;
    return true;
}

void WriteRootTransformValues(const AnimatorBindingTargets& targets, const ValueArray& values, Transform& root,
                              bool applyRootMotion)
{
    // With root motion applied, the animated root position and rotation must not overwrite the
    // root's transform, so only scale is written.
    if (!applyRootMotion)
    {
        if (targets.rootPositionIndex >= 0 && uint32_t(targets.rootPositionIndex) < values.m_PositionCount)
            WriteLocalPosition(root, values.m_PositionValues[uint32_t(targets.rootPositionIndex)]);
        if (targets.rootRotationIndex >= 0 && uint32_t(targets.rootRotationIndex) < values.m_QuaternionCount)
            WriteLocalRotation(root, values.m_QuaternionValues[uint32_t(targets.rootRotationIndex)]);
    }
    if (targets.rootScaleIndex >= 0 && uint32_t(targets.rootScaleIndex) < values.m_ScaleCount)
        WriteLocalScale(root, values.m_ScaleValues[uint32_t(targets.rootScaleIndex)]);
    // Runs even if no root value was written. It flushes from the root, so child writes made
    // before this call are announced with it, while later ones need another flush.
    FlushHierarchyChanges(root);
}

// Writes the pose to the transforms bound by BindAvatarToHierarchy from firstNode on; lower nodes
// are left alone, and a firstNode past the end writes nothing. Scale is not written, and the
// caller has to flush afterwards.
void WritePoseToAvatarTransforms(const AvatarTransformBindings& bindings, const skeleton::SkeletonPose& pose,
                                 uint32_t firstNode)
{
    const uint64_t count = std::min<uint64_t>(bindings.nodeCount, pose.m_Count);
    for (uint64_t i = firstNode; i < count; ++i)
        if (Transform* transform = bindings.nodeTransforms[i])
        {
            WriteLocalPosition(*transform, pose.m_X[i].t);
            WriteLocalRotation(*transform, pose.m_X[i].q);
        }
}

// Completes the deferred setters: call it on the root after the writes, or the stored changes stay
// pending.
void FlushHierarchyChanges(Transform& root)
{
    root.FlushPendingChanges();
}
} // namespace pelvaro::animation
