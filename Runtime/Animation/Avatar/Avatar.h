#pragma once
// Avatar (class 90): a character's skeleton for the animator, its constant (skeleton, poses, the
// human and the root motion bone) in the asset's own block chain beside the names of its
// identifiers. A constant that fails validation after a read is dropped, with one message: the
// avatar then loads without it. Animators using it are told "OnDidModifyAvatar" after a load and
// at clean-up. Main thread, except the read, which may run on the loading thread.
#include <cstdint>

#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animation/Constant/NameTable.h"
#include "Runtime/Animator/Evaluation/AvatarConstant.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Services/DependentList.h"

class Transform;

class Avatar : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(Avatar, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Avatar(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_UserList(this, kMemDynamicArray) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Cleanup() override;
    // Rebuilds the human skeleton's index array into the avatar skeleton when its length is not
    // the human skeleton's (first identifier match, -1 for none).
    void CheckConsistency() override;

    const pelvaro::animation::AvatarConstant* GetConstant() const { return m_Avatar; }
    // A human skeleton with at least one node.
    bool IsHuman() const { return m_Avatar && m_Avatar->IsHuman(); }
    DependentList& GetUserList() { return m_UserList; }

    pelvaro::memory::ChainedAllocator m_Allocator;
    pelvaro::animation::AvatarConstant* m_Avatar = nullptr;
    pelvaro::animation::NameTable m_TOS;
    uint32_t m_AvatarSize = 0;

protected:
    ~Avatar() override = default;

private:
    DependentList m_UserList;
};

// Where the skeleton starts below (or at) the transform: path mode scores each candidate by the
// skeleton nodes its descendants match by path, name mode by its direct children whose names are
// a node's; the first best wins, none scoring gives null.
Transform* FindAvatarRoot(const pelvaro::skeleton::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& transform, bool pathMode);

// Registers the avatar class.
void RegisterAvatarClass(ClassRegistry& registry);
