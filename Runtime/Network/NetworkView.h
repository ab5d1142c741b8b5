#pragma once
// NetworkView (class 148): a behaviour that names its game object across the network by its
// view identifier, its group and its synchronisation switch; remote calls name it.
#include <vector>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Network/NetworkViewID.h"

class NetworkView : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(NetworkView, Behaviour)
public:
    NetworkView(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    void SetViewID(const NetworkViewID& viewID) { m_ViewID = viewID; }
    // 0 to 31: players enable and disable the groups they send and receive.
    int32_t GetGroup() const { return m_Group; }
    void SetGroup(int32_t group) { m_Group = group; }
    // 0 is off: the view is not synchronised.
    int32_t GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int32_t mode) { m_StateSynchronization = mode; }

    // Per scope slot of the players: whether the view's state goes to that player, and whether
    // its initial state has gone. Slots past the sets are out of scope and not sent.
    bool IsInScope(int32_t slot) const { return BitOf(m_InScope, slot); }
    void SetInScope(int32_t slot, bool inScope) { SetBit(m_InScope, slot, inScope); }
    bool IsInitialStateSent(int32_t slot) const { return BitOf(m_InitialStateSent, slot); }
    void SetInitialStateSent(int32_t slot, bool sent) { SetBit(m_InitialStateSent, slot, sent); }
    void ClearInitialStateSent() { m_InitialStateSent.clear(); }

protected:
    ~NetworkView() override = default;
    // Enabled and active: in the manager's list of its kind.
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    static bool BitOf(const std::vector<bool>& bits, int32_t slot)
    {
        return slot >= 0 && size_t(slot) < bits.size() && bits[size_t(slot)];
    }
    static void SetBit(std::vector<bool>& bits, int32_t slot, bool value)
    {
        if (slot < 0)
            return;
        if (size_t(slot) >= bits.size())
            bits.resize(size_t(slot) + 1, false);
        bits[size_t(slot)] = value;
    }

    std::vector<bool> m_InScope;
    std::vector<bool> m_InitialStateSent;
    NetworkViewID m_ViewID;
    int32_t m_Group = 0;
    int32_t m_StateSynchronization = 1;
};
