#pragma once
// Copies between a value array and a skeleton pose: each node's translation, rotation and scale
// at its value indices (the TQS map, all bits set where a part is not bound), for every node or
// along a chain from a node up to (not including) a stop node, filled from the top down. Parts
// whose indices lie outside the values, and nodes the index map leaves out, are passed over.
// Nothing allocates. Any thread holding the records.
#include <cstdint>

#include "Runtime/Animator/Evaluation/Skeleton.h"
#include "Runtime/Animator/Evaluation/ValueArray.h"

namespace pelvaro::animation
{
inline constexpr uint32_t kUnboundValueIndex = 0xFFFFFFFFu;

struct SkeletonTQSMap
{
    uint32_t m_TIndex = kUnboundValueIndex;
    uint32_t m_QIndex = kUnboundValueIndex;
    uint32_t m_SIndex = kUnboundValueIndex;
};

// The chain's nodes from the values where bound, else from the default pose; node index map
// entry i is the node of the TQS map and default pose that node i of the skeleton is.
void SkeletonPoseFromValuesChain(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose,
                                 const ValueArray& values, const SkeletonTQSMap* map, uint32_t mapCount,
                                 const int32_t* nodeIndexMap, skeleton::SkeletonPose& output, int32_t node,
                                 int32_t stopNode);
// Every node i into the values at TQS map entry i; unbound parts are left alone.
void ValuesFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose,
                            const SkeletonTQSMap* map, uint32_t mapCount, ValueArray& values);
void ValuesFromSkeletonPoseChain(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose,
                                 const SkeletonTQSMap* map, uint32_t mapCount, const int32_t* nodeIndexMap,
                                 ValueArray& values, int32_t node, int32_t stopNode);
} // namespace pelvaro::animation
