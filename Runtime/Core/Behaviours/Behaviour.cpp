/*
 * Keeps a behaviour registered in its update lists only while it is enabled and its game object is
 * active. Enabling, waking, deactivating and clean-up all meet in two helpers that change
 * m_AddedToManager first and then call the subclass's AddToManager or RemoveFromManager.
 */
#include "Runtime/Core/Behaviours/Behaviour.h"

#include "Runtime/Core/GameObjects/GameObject.h"

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

bool Behaviour::IsGameObjectActive() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    return gameObject && gameObject->IsActive();
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    Kolvi::HierarchyStateChanged();
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    LeaveUpdateLists();
}

void Behaviour::Cleanup()
{
    LeaveUpdateLists();
    Super::Cleanup();
}

void Behaviour::LeaveUpdateLists()
{
    if (!m_AddedToManager)
        return;
    // Cleared first, so a second call, such as clean-up after deactivation, returns above and
    // removes nothing twice.
    m_AddedToManager = 0;
    Kolvi::HierarchyStateChanged();
    RemoveFromManager();
}

void Behaviour::UpdateEnabledState(bool active)
{
    if (active)
    {
        // Equal flags mean there is nothing to change: waking an enabled behaviour twice adds it
        // once.
        if (m_Enabled == m_AddedToManager)
            return;
        m_AddedToManager = m_Enabled;
        Kolvi::HierarchyStateChanged();
        if (m_Enabled)
            AddToManager();
        else
            RemoveFromManager();
    }
    else
    {
        LeaveUpdateLists();
    }
}
