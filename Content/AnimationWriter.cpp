/*
 * Turns plain description structs into the linked constants of clips, controllers, skeletons and
 * human avatars, taking the memory for each result from the caller's allocator. Two helpers carry
 * most of the work: CopyArray places a flat array and NewRecords places an array of pointers to
 * default records, and both leave the count at 0 if memory runs out. The Build functions fill
 * records that their caller has already placed and report failure as false, which the Create
 * functions turn into null. Nothing is freed on failure, so parts already built stay with the
 * allocator. The avatar path builds on the skeleton path: skeletons and poses come first, then the
 * human that points at them.
 */
#include "Content/AnimationWriter.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "Runtime/Animator/Evaluation/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/HumanOperations.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Core/Hashing/CRC32.h"

namespace animationwriter
{
using namespace pelvaro;
using namespace pelvaro::animation;

namespace
{
// Lays a frame out as its time, its key count, then a curve index and the coefficients for each
// key. Floats are stored by bit pattern, so they come back exactly. No frame size is written: a
// reader has to use the key count to find where the next frame starts.
void AppendFrame(std::vector<uint32_t>& words, float time, const std::vector<StreamedKey>& keys)
{
    words.push_back(std::bit_cast<uint32_t>(time));
    words.push_back(uint32_t(keys.size()));
    for (const StreamedKey& key : keys)
    {
        words.push_back(key.m_CurveIndex);
        for (float coefficient : key.m_Coefficients)
            words.push_back(std::bit_cast<uint32_t>(coefficient));
    }
}

// Copies values into a new array of the allocator; false when it gives out.
template <class T>
bool CopyArray(const std::vector<T>& values, uint32_t& count, OffsetPtr<T>& array, memory::Allocator& allocator)
{
    // Count and pointer are cleared first and set again only once the elements are in place, so a
    // failure leaves a consistent empty array. Empty input also ends here, as a success with a
    // null pointer and no allocation.
    count = 0;
    array.Set(nullptr);
    if (values.empty())
        return true;
    T* elements = allocator.ConstructArray<T>(values.size());
    if (!elements)
        return false;
    std::copy(values.begin(), values.end(), elements);
    array.Set(elements);
    count = uint32_t(values.size());
    return true;
}
} // namespace

// Frames are written in the order given, without sorting or checking. Even with no frames the
// stream isn't empty, because the closing frame is still added.
std::vector<uint32_t> WriteStreamedKeyStream(const std::vector<StreamedFrame>& frames)
{
    std::vector<uint32_t> words;
    for (const StreamedFrame& frame : frames)
        AppendFrame(words, frame.time, frame.keys);
    // The braces make a vector of one default key, so the closing frame has a key count of 1, not
    // 0.
    AppendFrame(words, std::numeric_limits<float>::infinity(), {StreamedKey{}});
    return words;
}

// Builds the constant, its clip and the clip's binding, then copies in the curve data. Curve
// counts are taken from the description as given, not worked out from the arrays, so the caller
// must keep the two in agreement.
ClipMuscleConstant* CreateClipMuscleConstant(const ClipCurves& curves, memory::Allocator& allocator)
{
    auto* constant = allocator.Construct<ClipMuscleConstant>();
    // Each allocation is tried only if the one before it succeeded, so testing the last pointer
    // covers all three.
    Clip* clip = constant ? allocator.Construct<Clip>() : nullptr;
    auto* binding = clip ? allocator.Construct<ValueArrayConstant>() : nullptr;
    if (!binding)
        return nullptr;
    constant->m_Clip.Set(clip);
    clip->m_Binding.Set(binding);

    clip->m_StreamedClip.curveCount = curves.streamedCurveCount;
    DenseClip& dense = clip->m_DenseClip;
    dense.m_CurveCount = curves.denseCurveCount;
    dense.m_FrameCount = curves.denseFrameCount;
    dense.m_SampleRate = curves.denseSampleRate;
    dense.m_BeginTime = curves.denseBeginTime;
    // Without streamed curves the stream stays wholly empty: not even the closing frame is
    // written, and any streamedFrames are ignored.
    const std::vector<uint32_t> keyStream =
        curves.streamedCurveCount ? WriteStreamedKeyStream(curves.streamedFrames) : std::vector<uint32_t>();
    // The chain stops at the first copy that fails. Optional inputs such as deltas and
    // referencePose may be empty, which CopyArray accepts and stores as count 0.
    if (!CopyArray(keyStream, clip->m_StreamedClip.m_DataSize, clip->m_StreamedClip.data, allocator) ||
        !CopyArray(curves.denseSamples, dense.m_SampleArraySize, dense.m_SampleArray, allocator) ||
        !CopyArray(curves.constants, clip->m_ConstantClip.m_DataSize, clip->m_ConstantClip.data, allocator) ||
        !CopyArray(curves.binding, binding->m_Count, binding->m_ValueArray, allocator) ||
        !CopyArray(curves.deltas, constant->m_ValueArrayDeltaCount, constant->m_ValueArrayDelta, allocator) ||
        !CopyArray(curves.referencePose, constant->m_ValueArrayReferencePoseCount,
                   constant->m_ValueArrayReferencePose, allocator))
        return nullptr;
    // Slots outside 0 to kHumanoidCurveCount - 1 are skipped without an error. If a slot is listed
    // twice the later pair wins, and unlisted slots keep the value the constructor gave them.
    for (const auto& [slot, curve] : curves.humanoidCurves)
        if (slot >= 0 && slot < kHumanoidCurveCount)
            constant->m_IndexArray[slot] = curve;
    return constant;
}

namespace
{
// A pointer array of count new default records; storedCount stays 0 when the allocator gives out.
template <class T>
void NewRecords(uint32_t count, uint32_t& storedCount, OffsetPtr<OffsetPtr<T>>& array, memory::Allocator& allocator)
{
    // There is no return value, so callers compare storedCount with the count they asked for. That
    // also works for a count of 0, where 0 equals 0 whether or not the allocator returned a
    // pointer.
    storedCount = 0;
    array.Set(nullptr);
    OffsetPtr<T>* pointers = allocator.ConstructArray<OffsetPtr<T>>(count);
    if (!pointers)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        T* record = allocator.Construct<T>();
        if (!record)
            return;
        pointers[i].Set(record);
    }
    // The array is attached only after each entry points at a record, so a failure halfway never
    // exposes null entries.
    array.Set(pointers);
    storedCount = count;
}

// Copies the scalar fields, then makes one condition record for each condition, in the same order.
// A transition without conditions is valid and gets a count of 0.
bool BuildTransition(const TransitionDescription& description, TransitionConstant& transition,
                     memory::Allocator& allocator)
{
    transition.m_DestinationState = description.destinationState;
    transition.m_HasExitTime = description.hasExitTime;
    transition.m_ExitTime = description.exitTime;
    transition.m_TransitionDuration = description.duration;
    const uint32_t count = uint32_t(description.conditions.size());
    NewRecords(count, transition.m_ConditionConstantCount, transition.m_ConditionConstantArray, allocator);
    if (transition.m_ConditionConstantCount != count)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        ConditionConstant& condition = *transition.m_ConditionConstantArray[i];
        condition.m_ConditionMode = description.conditions[i].mode;
        condition.m_EventID = description.conditions[i].parameterID;
        condition.m_EventThreshold = description.conditions[i].threshold;
    }
    return true;
}

// Needs at least one clip, which BuildState ensures by calling it only when a tree was made. One
// clip gives a lone leaf, and its positions and blend parameters are ignored. Several clips give a
// root at node 0 with the leaves after it.
bool BuildBlendTree(const StateDescription& description, BlendTreeConstant& tree, memory::Allocator& allocator)
{
    const uint32_t clipCount = uint32_t(description.clips.size());
    // Several clips need an extra node for the root: 3 clips make 4 nodes, with children 1, 2, 3
    // and thresholds 0, 1, 2.
    const uint32_t nodeCount = clipCount == 1 ? 1 : clipCount + 1;
    NewRecords(nodeCount, tree.m_NodeCount, tree.m_NodeArray, allocator);
    if (tree.m_NodeCount != nodeCount)
        return false;
    // A leaf's duration scales its clip's length into the state's: 1 plays the clip at its own length.
    if (clipCount == 1)
    {
        tree.m_NodeArray[0]->m_ClipID = description.clips[0];
        tree.m_NodeArray[0]->m_Duration = 1;
        return true;
    }
    BlendTreeNodeConstant& root = *tree.m_NodeArray[0];
    root.m_BlendEventID = description.blendParameterID;
    std::vector<uint32_t> children;
    std::vector<float> thresholds;
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        // Child indices are node numbers, not clip numbers, hence the shift by one past the root.
        // The clip's own index goes into the leaf's m_ClipID.
        children.push_back(i + 1);
        thresholds.push_back(float(i));
        tree.m_NodeArray[i + 1]->m_ClipID = description.clips[i];
        tree.m_NodeArray[i + 1]->m_Duration = 1;
    }
    if (!description.positions.empty())
    {
        // Positions are matched to the leaves by index, so a differing number fails the whole
        // build.
        if (description.positions.size() != clipCount)
            return false;
        root.m_BlendType = kBlendSimpleDirectional2d;
        root.m_BlendEventYID = description.blendParameterYID;
        root.m_Blend2dData.Set(allocator.Construct<Blend2dDataConstant>());
        // The null test must come first, because the later copies write through m_Blend2dData.
        return !root.m_Blend2dData.IsNull() && CopyArray(children, root.m_ChildCount, root.m_ChildIndices, allocator) &&
               CopyArray(description.positions, root.m_Blend2dData->m_ChildPositionCount,
                         root.m_Blend2dData->m_ChildPositionArray, allocator);
    }
    // In the one-parameter case m_BlendType keeps its constructed value, and the Y parameter isn't
    // stored.
    root.m_Blend1dData.Set(allocator.Construct<Blend1dDataConstant>());
    return !root.m_Blend1dData.IsNull() && CopyArray(children, root.m_ChildCount, root.m_ChildIndices, allocator) &&
           CopyArray(thresholds, root.m_Blend1dData->m_ChildThresholdCount, root.m_Blend1dData->m_ChildThresholdArray,
                     allocator);
}

// Fills a state in place: its scalars, its transitions, then at most one blend tree.
// motionSetCount must be the count of the machine that owns the state, since it sets the length of
// the tree index array.
bool BuildState(const StateDescription& description, uint32_t motionSetCount, StateConstant& state,
                memory::Allocator& allocator)
{
    state.m_NameID = description.nameID;
    // The description has a single path identifier, which serves as both the path and the full
    // path.
    state.m_PathID = description.pathID;
    state.m_FullPathID = description.pathID;
    state.m_Speed = description.speed;
    state.m_IKOnFeet = description.ikOnFeet;
    const uint32_t transitionCount = uint32_t(description.transitions.size());
    NewRecords(transitionCount, state.m_TransitionConstantCount, state.m_TransitionConstantArray, allocator);
    if (state.m_TransitionConstantCount != transitionCount)
        return false;
    for (uint32_t i = 0; i < transitionCount; ++i)
        if (!BuildTransition(description.transitions[i], *state.m_TransitionConstantArray[i], allocator))
            return false;
    const uint32_t treeCount = description.clips.empty() ? 0 : 1;
    // Every motion set plays the state's one tree.
    const std::vector<int32_t> treeIndices(motionSetCount, treeCount ? 0 : -1);
    NewRecords(treeCount, state.m_BlendTreeConstantCount, state.m_BlendTreeConstantArray, allocator);
    if (state.m_BlendTreeConstantCount != treeCount ||
        !CopyArray(treeIndices, state.m_BlendTreeConstantIndexCount, state.m_BlendTreeConstantIndexArray, allocator))
        return false;
    return treeCount == 0 || BuildBlendTree(description, *state.m_BlendTreeConstantArray[0], allocator);
}

// A machine has as many motion sets as the highest one its layers use, plus one. Layers on sets 0
// and 2 give 3, and a machine that no layer uses still gets 1.
uint32_t MotionSetCount(const ControllerDescription& description, uint32_t stateMachine)
{
    uint32_t count = 1;
    for (const LayerDescription& layer : description.layers)
        if (layer.stateMachine == stateMachine)
            count = std::max(count, layer.motionSet + 1);
    return count;
}

// Splits the parameters by type into separate default arrays, and records for each its type and
// its place within that type's array. Bools and triggers share one array, and types other than
// int, bool and trigger are stored as floats.
bool BuildParameters(const ControllerDescription& description, ControllerConstant& constant,
                     memory::Allocator& allocator)
{
    std::vector<ValueConstant> values;
    std::vector<int32_t> ints;
    std::vector<float> floats;
    std::vector<uint8_t> bools;
    for (const ParameterDescription& parameter : description.parameters)
    {
        // The index counts within a type, not over the whole list: float, int, float get 0, 0, 1.
        uint32_t index = 0;
        if (parameter.type == kIntType)
        {
            index = uint32_t(ints.size());
            // The float default is truncated towards zero, so 2.7 becomes 2.
            ints.push_back(int32_t(parameter.defaultValue));
        }
        else if (parameter.type == kBoolType || parameter.type == kTriggerType)
        {
            index = uint32_t(bools.size());
            bools.push_back(parameter.defaultValue != 0 ? 1 : 0);
        }
        else
        {
            index = uint32_t(floats.size());
            floats.push_back(parameter.defaultValue);
        }
        values.push_back({parameter.id, 0, parameter.type, index});
    }
    constant.m_Values.Set(allocator.Construct<ValueArrayConstant>());
    constant.m_DefaultValues.Set(allocator.Construct<ValueArray>());
    if (constant.m_Values.IsNull() || constant.m_DefaultValues.IsNull())
        return false;
    ValueArray& defaults = *constant.m_DefaultValues;
    return CopyArray(values, constant.m_Values->m_Count, constant.m_Values->m_ValueArray, allocator) &&
           CopyArray(ints, defaults.m_IntCount, defaults.m_IntValues, allocator) &&
           CopyArray(floats, defaults.m_FloatCount, defaults.m_FloatValues, allocator) &&
           CopyArray(bools, defaults.m_BoolCount, defaults.m_BoolValues, allocator);
}
} // namespace

// Places the layers, then the state machines with their states, then the parameters. A failure at
// any depth gives null for the whole controller.
ControllerConstant* CreateControllerConstant(const ControllerDescription& description, memory::Allocator& allocator)
{
    ControllerConstant* constant = allocator.Construct<ControllerConstant>();
    if (!constant)
        return nullptr;
    const uint32_t layerCount = uint32_t(description.layers.size());
    NewRecords(layerCount, constant->m_LayerCount, constant->m_LayerArray, allocator);
    if (constant->m_LayerCount != layerCount)
        return nullptr;
    for (uint32_t i = 0; i < layerCount; ++i)
    {
        const LayerDescription& source = description.layers[i];
        LayerConstant& layer = *constant->m_LayerArray[i];
        layer.m_StateMachineIndex = source.stateMachine;
        layer.m_StateMachineMotionSetIndex = source.motionSet;
        layer.m_LayerBlendingMode = source.blendingMode;
        layer.m_DefaultWeight = source.defaultWeight;
        // A layer without mask elements still gets a mask object, with a count of 0, so
        // m_SkeletonMask isn't null in a finished controller.
        layer.m_SkeletonMask.Set(allocator.Construct<SkeletonMask>());
        if (layer.m_SkeletonMask.IsNull() ||
            !CopyArray(source.skeletonMask, layer.m_SkeletonMask->m_Count, layer.m_SkeletonMask->m_Data, allocator))
            return nullptr;
    }
    const uint32_t machineCount = uint32_t(description.stateMachines.size());
    NewRecords(machineCount, constant->m_StateMachineCount, constant->m_StateMachineArray, allocator);
    if (constant->m_StateMachineCount != machineCount)
        return nullptr;
    for (uint32_t m = 0; m < machineCount; ++m)
    {
        const std::vector<StateDescription>& states = description.stateMachines[m];
        StateMachineConstant& machine = *constant->m_StateMachineArray[m];
        // This has to be set before the states are built, because BuildState sizes each state's
        // tree index array by it.
        machine.m_MotionSetCount = MotionSetCount(description, m);
        NewRecords(uint32_t(states.size()), machine.m_StateConstantCount, machine.m_StateConstantArray, allocator);
        if (machine.m_StateConstantCount != states.size())
            return nullptr;
        for (uint32_t s = 0; s < states.size(); ++s)
            if (!BuildState(states[s], machine.m_MotionSetCount, *machine.m_StateConstantArray[s], allocator))
                return nullptr;
    }
    return BuildParameters(description, *constant, allocator) ? constant : nullptr;
}

uint32_t SkeletonPathID(const std::string& path)
{
    return path.empty() ? 0 : ComputeCRC32(path.data(), path.size());
}

skeleton::Skeleton* CreateSkeleton(const SkeletonDescription& description, memory::Allocator& allocator)
{
    const uint32_t nodeCount = uint32_t(description.nodes.size());
    const uint32_t axesCount = uint32_t(description.axes.size());
    // The description is checked in full before anything is allocated. Node 0 must have parent -1,
    // and node 3, say, may only have parent 0, 1 or 2, so a single forward pass meets each parent
    // before its children.
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        const SkeletonNodeDescription& node = description.nodes[i];
        const bool parentInOrder = i == 0 ? node.parent == -1 : node.parent >= 0 && uint32_t(node.parent) < i;
        if (!parentInOrder || node.axes < -1 || (node.axes >= 0 && uint32_t(node.axes) >= axesCount))
            return nullptr;
    }
    // The variable may share its namespace's name because lookup before :: ignores variables. The
    // qualified call is the runtime's function, which takes counts, not this one, which takes a
    // description.
    skeleton::Skeleton* skeleton = skeleton::CreateSkeleton(nodeCount, axesCount, allocator);
    if (!skeleton)
        return nullptr;
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        skeleton->m_Node[i].m_ParentId = description.nodes[i].parent;
        skeleton->m_Node[i].m_AxesId = description.nodes[i].axes;
        skeleton->m_ID[i] = SkeletonPathID(description.nodes[i].path);
    }
    std::copy(description.axes.begin(), description.axes.end(), skeleton->m_AxesArray.Get());
    return skeleton;
}

// Transforms keep the node order, so entry i belongs to node i of a skeleton made from the same
// description. They are local to the parent, as described, not global.
skeleton::SkeletonPose* CreateSkeletonPose(const SkeletonDescription& description, memory::Allocator& allocator)
{
    skeleton::SkeletonPose* pose = allocator.Construct<skeleton::SkeletonPose>();
    if (!pose)
        return nullptr;
    std::vector<math::xform> transforms;
    for (const SkeletonNodeDescription& node : description.nodes)
        transforms.push_back(node.localX);
    if (!CopyArray(transforms, pose->m_Count, pose->m_X, allocator))
        return nullptr;
    return pose;
}

// Makes two skeletons and three poses from one description, each a separate copy, so the avatar
// and its human share none of them. Each entry of boneNodes must be set by the caller, as the
// struct gives that array no default.
AvatarConstant* CreateHumanAvatarConstant(const HumanAvatarDescription& description, memory::Allocator& allocator)
{
    // Each step runs only if the one before it gave a pointer, so a null defaultPose stands for a
    // failure anywhere in the chain, including a skeleton description that CreateSkeleton rejects.
    skeleton::Skeleton* avatarSkeleton = CreateSkeleton(description.skeleton, allocator);
    skeleton::Skeleton* humanSkeleton = avatarSkeleton ? CreateSkeleton(description.skeleton, allocator) : nullptr;
    skeleton::Skeleton* rootMotionSkeleton = humanSkeleton ? skeleton::CreateSkeleton(0, 0, allocator) : nullptr;
    human::Human* human = rootMotionSkeleton ? allocator.Construct<human::Human>() : nullptr;
    human::Hand* leftHand = human ? allocator.Construct<human::Hand>() : nullptr;
    human::Hand* rightHand = leftHand ? allocator.Construct<human::Hand>() : nullptr;
    skeleton::SkeletonPose* reference = rightHand ? CreateSkeletonPose(description.skeleton, allocator) : nullptr;
    skeleton::SkeletonPose* avatarPose = reference ? CreateSkeletonPose(description.skeleton, allocator) : nullptr;
    skeleton::SkeletonPose* defaultPose = avatarPose ? CreateSkeletonPose(description.skeleton, allocator) : nullptr;
    if (!defaultPose)
        return nullptr;
    for (int32_t bone = 0; bone < human::kHumanBoneCount; ++bone)
    {
        // -1 marks a bone the skeleton lacks. Other values must be valid node indices, and one out
        // of range fails the whole avatar.
        const int32_t node = description.boneNodes[bone];
        if (node < -1 || node >= int32_t(humanSkeleton->m_Count))
            return nullptr;
        human->m_HumanBoneIndex[bone] = node;
    }
    human->m_Skeleton.Set(humanSkeleton);
    human->m_SkeletonPose.Set(reference);
    human->m_LeftHand.Set(leftHand);
    human->m_RightHand.Set(rightHand);
    human->m_HasLeftHand = human->m_HasRightHand = true;
    human->m_Scale = description.scale;
    human->m_ArmStretch = description.armStretch;
    human->m_LegStretch = description.legStretch;
    human->m_FeetSpacing = description.feetSpacing;

    // The body transform needs the reference pose in global space, made in scratch memory.
    std::vector<math::xform> globals(humanSkeleton->m_Count);
    // This pose only borrows the vector's storage, so globals must outlive its use. Neither goes
    // into the result: m_RootX alone keeps what is computed from them.
    skeleton::SkeletonPose global;
    global.m_Count = humanSkeleton->m_Count;
    global.m_X.Set(globals.data());
    skeleton::ComputeGlobalPose(*humanSkeleton, *reference, global);
    // The body transform is computed only when the hips are mapped; otherwise m_RootX keeps its
    // constructed value. The function is handed the human itself, so its skeleton and bone indices
    // are filled in beforehand.
    if (human->m_HumanBoneIndex[human::kHips] >= 0)
        human->m_RootX = human::HumanComputeBodyX(*human, global);
    return CreateAvatarConstant(avatarSkeleton, avatarPose, defaultPose, human, rootMotionSkeleton, -1, math::xform(),
                                allocator);
}
} // namespace animationwriter
