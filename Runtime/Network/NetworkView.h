#pragma once
// NetworkView (class 148): a behaviour that names its game object across the network by its
// view identifier. Least form: the identifier and the synchronisation switch; remote calls and
// state synchronisation come with the networking subsystem.
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Network/NetworkViewID.h"

class NetworkView : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(NetworkView, Behaviour)
public:
    NetworkView(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    void SetViewID(const NetworkViewID& viewID) { m_ViewID = viewID; }
    // 0 is off: the view is not synchronised.
    int32_t GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int32_t mode) { m_StateSynchronization = mode; }

protected:
    ~NetworkView() override = default;
    // Enabled and active: in the manager's list of its kind.
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    NetworkViewID m_ViewID;
    int32_t m_StateSynchronization = 1;
};
