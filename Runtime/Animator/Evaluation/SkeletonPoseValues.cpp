/*
 * Moves translation, rotation and scale between a pose and a value array, in either direction. The
 * chain functions gather nodes by following parent ids and then handle them from the top down,
 * while ValuesFromSkeletonPose goes through the nodes by index and takes no node index map. Both
 * writing directions into the values share WriteValues, so they skip unbound parts in the same
 * way. When two nodes name the same value index, the one handled last wins; on a chain that is the
 * one nearer the starting node.
 */
#include "Runtime/Animator/Evaluation/SkeletonPoseValues.h"

namespace pelvaro::animation
{
namespace
{
// Calls visit(node) for the chain from the node up to the stop node, the topmost first. A parent
// list that does not lead up (damaged) ends the chain after as many nodes as the skeleton has; a
// chain of more than 1,024 nodes is visited from its 1,024th node up.
template <class Visit>
void ForEachChainNode(const skeleton::Skeleton& skeleton, int32_t node, int32_t stopNode, Visit visit)
{
    // Bounds the stack array, so that the walk needs no heap memory.
    constexpr uint32_t kMaxChain = 1024;
    int32_t chain[kMaxChain];
    uint32_t length = 0;
    const skeleton::Node* nodes = skeleton.m_Node.Get();
    // The range test comes before the parent is read, so a root's parent of -1 or an id past the
    // nodes ends the walk. The length tests end a walk whose parents form a loop.
    while (node >= 0 && uint32_t(node) < skeleton.m_Count && node != stopNode && length < kMaxChain &&
           length < skeleton.m_Count)
    {
        chain[length++] = node;
        node = nodes[node].m_ParentId;
    }
    // Gathered from the bottom up, emptied from the back: with parents {-1, 0, 1, 0}, node 2 and
    // stop 0 gather 2, 1 and visit 1, 2.
    while (length > 0)
        visit(chain[--length]);
}

const SkeletonTQSMap* Entry(const SkeletonTQSMap* map, uint32_t mapCount, int32_t index)
{
    return map && index >= 0 && uint32_t(index) < mapCount ? &map[index] : nullptr;
}

// Without a map each node stands for itself. With one, it needs an entry for every skeleton node a
// chain can reach; a negative entry is turned away later by Entry.
int32_t Mapped(const int32_t* nodeIndexMap, int32_t node)
{
    return nodeIndexMap ? nodeIndexMap[node] : node;
}

void WriteValues(const math::xform& x, const SkeletonTQSMap& entry, ValueArray& values)
{
    // One comparison covers both a stray index and an unbound one, as no 32-bit count exceeds
    // 0xFFFFFFFF.
    if (entry.m_TIndex < values.m_PositionCount)
        values.m_PositionValues[entry.m_TIndex] = x.t;
    if (entry.m_QIndex < values.m_QuaternionCount)
        values.m_QuaternionValues[entry.m_QIndex] = x.q;
    if (entry.m_SIndex < values.m_ScaleCount)
        values.m_ScaleValues[entry.m_SIndex] = x.s;
}
} // namespace

void SkeletonPoseFromValuesChain(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose,
                                 const ValueArray& values, const SkeletonTQSMap* map, uint32_t mapCount,
                                 const int32_t* nodeIndexMap, skeleton::SkeletonPose& output, int32_t node,
                                 int32_t stopNode)
{
    ForEachChainNode(skeleton, node, stopNode, [&](int32_t n) {
        const int32_t c = Mapped(nodeIndexMap, n);
        const SkeletonTQSMap* entry = Entry(map, mapCount, c);
        // Entry has already refused a negative c, so the cast is exact here. A node left out keeps
        // what the output held before.
        if (!entry || uint32_t(c) >= defaultPose.m_Count || uint32_t(n) >= output.m_Count)
            return;
        // The default is read at the mapped index c, but the result goes to the skeleton's own
        // index n.
        const math::xform& fallback = defaultPose.m_X[c];
        math::xform& x = output.m_X[n];
        x.t = entry->m_TIndex < values.m_PositionCount ? values.m_PositionValues[entry->m_TIndex] : fallback.t;
        x.q = entry->m_QIndex < values.m_QuaternionCount ? values.m_QuaternionValues[entry->m_QIndex] : fallback.q;
        x.s = entry->m_SIndex < values.m_ScaleCount ? values.m_ScaleValues[entry->m_SIndex] : fallback.s;
    });
}

void ValuesFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose,
                            const SkeletonTQSMap* map, uint32_t mapCount, ValueArray& values)
{
    for (uint32_t i = 0; i < skeleton.m_Count && i < pose.m_Count; ++i)
        if (const SkeletonTQSMap* entry = Entry(map, mapCount, int32_t(i)))
            WriteValues(pose.m_X[i], *entry, values);
}

void ValuesFromSkeletonPoseChain(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose,
                                 const SkeletonTQSMap* map, uint32_t mapCount, const int32_t* nodeIndexMap,
                                 ValueArray& values, int32_t node, int32_t stopNode)
{
    ForEachChainNode(skeleton, node, stopNode, [&](int32_t n) {
        // Only the map entry is looked up through the index map; the pose is read at n itself.
        const SkeletonTQSMap* entry = Entry(map, mapCount, Mapped(nodeIndexMap, n));
        if (entry && uint32_t(n) < pose.m_Count)
            WriteValues(pose.m_X[n], *entry, values);
    });
}
} // namespace pelvaro::animation
