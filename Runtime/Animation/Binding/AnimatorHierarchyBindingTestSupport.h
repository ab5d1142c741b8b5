#pragma once
// Test and benchmark support of the hierarchy binding: avatars and animation set bindings made in
// code, from the caller's allocator.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Clip/AnimationClipBindingConstant.h"
#include "Runtime/Animator/Evaluation/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Core/Hashing/CRC32.h"

namespace hierarchytest
{
using namespace pelvaro;
using namespace pelvaro::animation;

// The identifier of a path below the root (CRC-32 of the "/"-joined names; "" is 0).
inline uint32_t PathID(const std::string& path)
{
    return path.empty() ? 0 : ComputeCRC32(path.data(), path.size());
}

// A node as (parent index, path below the root); node 0 is the root.
using NodeSpec = std::pair<int32_t, std::string>;

inline skeleton::Skeleton* MakeSkeleton(memory::Allocator& allocator, const std::vector<NodeSpec>& nodes)
{
    if (nodes.empty())
        return nullptr;
    skeleton::Skeleton* skeleton = skeleton::CreateSkeleton(uint32_t(nodes.size()), 0, allocator);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        skeleton->m_Node[i].m_ParentId = nodes[i].first;
        skeleton->m_ID[i] = PathID(nodes[i].second);
    }
    return skeleton;
}

// names: each node's own name (optimized hierarchies), or none.
inline AvatarConstant& GenericAvatar(memory::Allocator& allocator, const std::vector<NodeSpec>& nodes,
                                     const std::vector<std::string>& names)
{
    skeleton::Skeleton* skeleton = MakeSkeleton(allocator, nodes);
    skeleton::SkeletonPose* pose = skeleton ? skeleton::CreateSkeletonPose(*skeleton, allocator) : nullptr;
    AvatarConstant& avatar = *CreateAvatarConstant(skeleton, pose, nullptr, nullptr, nullptr, -1, xform(), allocator);
    if (!names.empty())
    {
        uint32_t* ids = allocator.ConstructArray<uint32_t>(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            ids[i] = PathID(names[i]);
        avatar.m_SkeletonNameIDArray.Set(ids);
        avatar.m_SkeletonNameIDCount = uint32_t(names.size());
    }
    return avatar;
}

// A humanoid whose human skeleton holds the bones at the given paths, in order.
inline AvatarConstant& HumanAvatar(memory::Allocator& allocator, const std::vector<NodeSpec>& nodes,
                                   const std::vector<std::string>& bonePaths)
{
    skeleton::Skeleton* skeleton = MakeSkeleton(allocator, nodes);
    std::vector<NodeSpec> bones;
    for (size_t i = 0; i < bonePaths.size(); ++i)
        bones.push_back({int32_t(i) - 1, bonePaths[i]});
    human::Human* human = allocator.Construct<human::Human>();
    human->m_Skeleton.Set(MakeSkeleton(allocator, bones));
    return *CreateAvatarConstant(skeleton, skeleton::CreateSkeletonPose(*skeleton, allocator), nullptr, human, nullptr,
                                 -1, xform(), allocator);
}

// Bindings in the set's order: floats, then object references, then transforms (the animated ones
// first); the value constant has one value a binding, in that order.
struct SetBuilder
{
    std::vector<GenericBinding> floats;
    std::vector<GenericBinding> references;
    std::vector<TransformBinding> transforms;
    std::vector<float> constants;
    // Per controller parameter the float binding it drives, or -1.
    std::vector<int32_t> parameterSlots;

    const AnimationSetBindings& Build(size_t animatedTransforms, memory::Allocator& allocator)
    {
        AnimationSetBindings& set = *allocator.Construct<AnimationSetBindings>();
        set.floatBindingCount = floats.size();
        set.floatBindings = Copy(floats, allocator);
        set.objectReferenceBindingCount = references.size();
        set.objectReferenceBindings = Copy(references, allocator);
        set.transformBindingCount = transforms.size();
        set.transformBindings = Copy(transforms, allocator);
        set.animatedTransformCount = animatedTransforms;
        set.constantValueCount = constants.size();
        set.constantValues = Copy(constants, allocator);

        const uint32_t count = uint32_t(floats.size() + references.size() + transforms.size());
        ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, count, allocator);
        uint32_t next = uint32_t(floats.size());
        for (uint32_t i = 0; i < references.size(); ++i, ++next)
            values->m_ValueArray[next] = ValueConstant{0, 0, kIntType, i};
        uint32_t positions = 0, rotations = 0, scales = 0;
        for (const TransformBinding& binding : transforms)
        {
            ValueConstant& value = values->m_ValueArray[next++];
            value.m_ID = binding.path;
            if (binding.attribute == int32_t(kBindTransformPosition))
                value.m_Type = kPositionType, value.m_Index = positions++;
            else if (binding.attribute == int32_t(kBindTransformScale))
                value.m_Type = kScaleType, value.m_Index = scales++;
            else
                value.m_Type = kQuaternionType, value.m_Index = rotations++;
        }
        set.animationSet = CreateAnimationSet(0, 0, uint32_t(parameterSlots.size()), allocator);
        for (size_t p = 0; p < parameterSlots.size(); ++p)
            set.animationSet->m_Indices[p] = parameterSlots[p];
        set.animationSet->m_ValuesConstant = values;
        return set;
    }

private:
    template <class T>
    static T* Copy(const std::vector<T>& source, memory::Allocator& allocator)
    {
        T* copy = allocator.ConstructArray<T>(source.size());
        for (size_t i = 0; i < source.size(); ++i)
            copy[i] = source[i];
        return copy;
    }
};
} // namespace hierarchytest
