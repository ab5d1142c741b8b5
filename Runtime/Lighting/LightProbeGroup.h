#pragma once
// LightProbeGroup (class 220): a scene's marker of where probes were placed. Its baked probes
// live in the scene's light-probe asset; at run time the group only keeps itself in the list of
// groups while it is enabled on an active game object. Main thread only.
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"

class LightProbeGroup : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(LightProbeGroup, Behaviour)
public:
    LightProbeGroup(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    bool IsListed() const { return m_ListNode.IsLinked(); }

protected:
    ~LightProbeGroup() override = default;
    // Moves the group to the front of the list.
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    ListNode<LightProbeGroup> m_ListNode{this};
};

// The head of the ring of listed groups, the most recently enabled first.
ListNode<LightProbeGroup>& GetLightProbeGroups();
