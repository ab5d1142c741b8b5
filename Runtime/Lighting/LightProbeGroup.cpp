/*
 * Keeps enabled groups in a ring around a static head, where adding a linked group moves it.
 */
#include "Runtime/Lighting/LightProbeGroup.h"

ListNode<LightProbeGroup>& GetLightProbeGroups()
{
    static ListNode<LightProbeGroup> head;
    return head;
}

void LightProbeGroup::AddToManager()
{
    m_ListNode.InsertAfter(GetLightProbeGroups());
}

void LightProbeGroup::RemoveFromManager()
{
    m_ListNode.Unlink();
}
