#pragma once
// Behaviour: a component that can be switched on and off and that takes part in the per-frame
// updates. While it is enabled and its game object is active in the hierarchy it is registered
// in the update lists its subclass joins (AddToManager); otherwise it is in none.
#include <cstdint>

#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/GameObjects/Component.h"

class Behaviour : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(Behaviour, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Behaviour(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Class callbacks: the four update managers.
    static void InitializeClass();
    static void CleanupClass();

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // Stores the switch and registers or unregisters as the game object's state asks; setting
    // the current value changes nothing.
    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_AddedToManager != 0; }
    // Where the behaviour's script runs among the others (lower first); 0 without a script.
    virtual int32_t GetScriptExecutionOrder() const { return 0; }

    // Wakes the behaviour: registers it when it is enabled and its game object active.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The game object became inactive: leaves the lists. The kind does not matter.
    void Deactivate(DeactivateOperation operation) override;
    // Destruction leaves the lists too, whatever the caller did before.
    void Cleanup() override;

    // The one place where membership changes: registered exactly when enabled and active.
    void UpdateEnabledState(bool active);

protected:
    ~Behaviour() override = default;

    // Joins or leaves the update lists of the subclass; called only by UpdateEnabledState and
    // the destruction, with m_AddedToManager already set or cleared.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

private:
    bool IsGameObjectActive() const;
    void LeaveUpdateLists();

    uint8_t m_Enabled = 1;
    uint8_t m_AddedToManager = 0;
};
