/*
 * Reads, checks and releases the skeleton constant of an avatar, and finds the transform in a
 * hierarchy that a skeleton's paths start below. A binary read fills m_Avatar from m_Allocator, so
 * the pointer is valid as long as that chain is, and the two are dropped together. AwakeFromLoad
 * and Cleanup pass the change on to the linked users. FindAvatarRoot is independent of the class:
 * it lists the hierarchy depth-first, scores each candidate with one of the two counting helpers
 * and keeps the best.
 */
#include "Runtime/Animation/Avatar/Avatar.h"

#include <vector>

#include "Runtime/Animation/Constant/ConstantTransfer.h"
#include "Runtime/Animation/Constant/PathHash.h"
#include "Runtime/Animator/Evaluation/AvatarConstantValidation.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"

KV_IMPLEMENT_OBJECT_TRANSFER(Avatar)

namespace
{
// True for both JSON directions, so the writer and the reader skip the same fields.
template <class TransferFunction>
constexpr bool kIsAvatarTextKind =
    std::is_same_v<TransferFunction, JsonWriteTransfer> || std::is_same_v<TransferFunction, JsonReadTransfer>;
} // namespace

// The order of the calls is the layout of the stored data, shared by reading and writing; moving
// one changes the format.
template <class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    // The constant and its names are blobs of the binary forms; the text forms leave them out.
    if constexpr (!kIsAvatarTextKind<TransferFunction>)
    {
        const char* fault = pelvaro::animation::TransferConstant(transfer, m_Allocator, m_Avatar, "m_Avatar",
                                                                 m_AvatarSize, "m_AvatarSize");
        // Writing does no validation, so a damaged constant is written as it stands and caught by
        // the next read.
        if constexpr (TransferFunction::kIsReading)
        {
            pelvaro::BlobTransferContext context{&m_Allocator, fault};
            // A null constant is not validated and logs nothing. The result of the transfer
            // travels to the validator in the context.
            if (const char* failed = m_Avatar ? pelvaro::animation::ValidateAvatarConstant(*m_Avatar, context) : nullptr)
            {
                KV_LOG_ERROR_OBJECT(FormatString("Avatar %s holds a damaged constant (%s); it is loaded without it",
                                                 GetName(), failed),
                                    GetInstanceID());
                // The constant lies in the chain released next, so the pointer must not outlive
                // it; GetConstant then gives null and IsHuman false.
                m_Avatar = nullptr;
                m_Allocator.Release();
            }
        }
        // Runs after a dropped constant too: the names follow it in the data and stay usable
        // without it.
        transfer.Transfer(m_TOS, "m_TOS");
    }
}

void Avatar::AwakeFromLoad(AwakeFromLoadMode)
{
    m_UserList.SendMessage(kOnDidModifyAvatar);
}

// Users that stay linked after the message are unlinked here, so none keeps a link into the
// avatar's freed list.
void Avatar::Cleanup()
{
    // Sent while the links exist; after Clear there would be no one left to hear it.
    m_UserList.SendMessage(kOnDidModifyAvatar);
    m_UserList.Clear();
    Super::Cleanup();
}

void Avatar::CheckConsistency()
{
    // IsHuman also covers a null m_Avatar, and with it the human skeleton read below has at least
    // one node.
    if (!IsHuman() || m_Avatar->m_AvatarSkeleton.IsNull())
        return;
    const pelvaro::skeleton::Skeleton& human = *m_Avatar->m_Human->m_Skeleton;
    if (human.m_Count == m_Avatar->m_HumanSkeletonIndexCount)
        return;
    // The array comes from the avatar's own chain, like the constant pointing to it, so both go at
    // the same release.
    int32_t* indices = m_Allocator.ConstructArray<int32_t>(human.m_Count);
    m_Avatar->m_HumanSkeletonIndexArray.Set(indices);
    // A failed allocation leaves a null array with count 0, so the count never promises entries
    // that are not there.
    m_Avatar->m_HumanSkeletonIndexCount = indices ? human.m_Count : 0;
    if (indices)
        pelvaro::skeleton::BuildSkeletonIndexMap(indices, human, *m_Avatar->m_AvatarSkeleton);
}

namespace
{
// Lists a transform before its children and siblings in their order, which decides who wins a tie
// in FindAvatarRoot.
void CollectDepthFirst(Transform& transform, std::vector<Transform*>& list)
{
    list.push_back(&transform);
    for (int32_t i = 0; i < transform.GetChildCount(); ++i)
        CollectDepthFirst(transform.GetChild(i), list);
}

// The skeleton nodes below parent matched by the descendants of the transform: each child of
// parent is searched among the transform's children by path, from the position after the
// children matched so far and once round.
uint32_t CountSkeletonPathMatches(const Transform& transform, const pelvaro::skeleton::Skeleton& skeleton,
                                  uint32_t parent, uint32_t crcRegister)
{
    const int32_t childCount = transform.GetChildCount();
    uint32_t matched = 0;
    int32_t childrenMatched = 0;
    // Once every child has its node the rest can only repeat a path already matched.
    for (uint32_t node = parent; node < skeleton.m_Count && childrenMatched < childCount; ++node)
    {
        // Nodes know their parent but not their children, hence the scan. Starting at parent is
        // enough because a valid skeleton stores children after their parent.
        if (skeleton.m_Node[node].m_ParentId != int32_t(parent))
            continue;
        for (int32_t step = 0; step < childCount; ++step)
        {
            // With hierarchy and skeleton in the same order the first step hits each time. With 2
            // of 3 children matched the order tried is 2, 0, 1.
            const Transform& child = transform.GetChild((childrenMatched + step) % childCount);
            const uint32_t childRegister = pelvaro::animation::AppendPathHash(crcRegister, child.GetName());
            // Finishing gives the hash of the path so far; the unfinished register is what the
            // recursion extends with deeper names.
            if (FinishCRC32(childRegister) != skeleton.m_ID[node])
                continue;
            ++childrenMatched;
            matched += 1 + CountSkeletonPathMatches(child, skeleton, node, childRegister);
            break;
        }
    }
    return matched;
}

// Compares bare names of direct children, not paths. Two children of the same name both count, as
// does an identifier listed twice.
uint32_t CountNameMatches(const Transform& transform, const uint32_t* nameIDs, uint32_t nameIDCount)
{
    uint32_t matched = 0;
    for (int32_t i = 0; i < transform.GetChildCount(); ++i)
    {
        const char* name = transform.GetChild(i).GetName();
        const uint32_t id = ComputeCRC32(name, std::char_traits<char>::length(name));
        for (uint32_t k = 0; k < nameIDCount; ++k)
            matched += nameIDs[k] == id ? 1 : 0;
    }
    return matched;
}
} // namespace

Transform* FindAvatarRoot(const pelvaro::skeleton::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& transform, bool pathMode)
{
    if (skeleton.m_Count == 0)
        return nullptr;
    std::vector<Transform*> list;
    list.reserve(size_t(skeleton.m_Count) * 2);
    CollectDepthFirst(transform, list);
    Transform* best = nullptr;
    // Starting at 0 with a strict comparison keeps the earliest of equal candidates and leaves
    // best null when nothing scores.
    uint32_t bestScore = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        // Path mode starts with an empty register at node 0, so the candidate's own name is not
        // part of any path and may differ from the skeleton's root.
        const uint32_t score = pathMode ? CountSkeletonPathMatches(*list[i], skeleton, 0, InitCRC32())
                                        : CountNameMatches(*list[i], nameIDs, nameIDCount);
        if (score > bestScore)
        {
            best = list[i];
            bestScore = score;
        }
        // No later candidate can match more nodes than transforms follow it.
        if (best && bestScore >= list.size() - i - 1)
            break;
    }
    return best;
}

void RegisterAvatarClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Avatar>(registry);
}
