#pragma once
// Kolvi::GameObject: a named container with a layer, a tag and an active flag whose behaviour
// comes from its components. Its one transform stays at index 0 of the component list.
// Active game objects are linked into one of two process-wide lists (tagged, untagged); the
// active-in-hierarchy state is cached and recomputed only by the activation walk.
#include <cstdint>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class Transform;

namespace Kolvi
{
class GameObject;
}

// The process-wide pair of active lists, made by the GameObject class's initialise callback.
struct ActiveGameObjectLists
{
    ListNode<Kolvi::GameObject> tagged;
    ListNode<Kolvi::GameObject> untagged;
};
ActiveGameObjectLists* GetActiveGameObjectLists();

namespace Kolvi
{
// One process-wide count that moves on with every change that can alter what a walk over the
// hierarchy answers: a component list changed, a behaviour enabled, disabled or joining or leaving
// its update lists, an object's active state in the hierarchy changed, a parent changed, a script
// behaviour's class bound or released, an object about to be destroyed. Caches of such answers
// (which components of an object are live, which receive an event) hold while it is unchanged.
// A number is never handed out twice; the component set versions are taken from the same count.
uint64_t GetHierarchyStateVersion();
// Moves the count on and returns the new number.
uint64_t HierarchyStateChanged();

class GameObject : public EditorExtension
{
    KV_DECLARE_OBJECT_CLASS(GameObject, EditorExtension)
    KV_DECLARE_OBJECT_TRANSFER
public:
    struct ComponentPair
    {
        int32_t classID;
        ResolvedPPtr<Component> component;
    };
    static_assert(sizeof(ComponentPair) == 16);
    using Container = dynamic_array<ComponentPair>;

    static constexpr uint8_t kActiveNotComputed = 255;
    static constexpr uint32_t kLayerCount = 32;

    GameObject(MemoryLabel label, ObjectCreationMode mode);

    // Class callbacks: the active lists, and the message table's clean-up at shutdown.
    static void InitializeClass();
    static void CleanupClass();

    // Component list, data level (no rule checks).
    void AddComponentInternal(Component* component);
    ComponentPair* AppendComponentEntry(Component* component);
    void RemoveComponentAtIndex(int32_t index);
    int32_t GetComponentIndex(const Component* component) const;
    int32_t GetComponentCount() const { return int32_t(m_Component.size()); }
    Component& GetComponentAtIndex(int32_t index) const { return *m_Component[size_t(index)].component; }
    int32_t GetComponentClassIDAtIndex(int32_t index) const { return m_Component[size_t(index)].classID; }
    // Moves the entry at from to position to (the entries between shift by one).
    void MoveComponentEntry(int32_t from, int32_t to);
    // Names the current list of components, their order included: every change of the list takes
    // a new number from one process-wide count, so a number is never seen again, on this object or
    // another. Script-side caches of an object's components stay valid while it is unchanged.
    uint64_t GetComponentSetVersion() const { return m_ComponentSetVersion; }

    // A script behaviour among the components (recorded class UserBehaviour) and its index there.
    struct ScriptBehaviourEntry
    {
        Component* behaviour;
        int32_t componentIndex;
    };
    // The script behaviours in component order, for the engine's calls into scripts by name (main
    // thread). Kept with the object and made again on first use after the component set changed.
    const dynamic_array<ScriptBehaviourEntry>& GetScriptBehaviours()
    {
        if (m_ScriptBehavioursVersion != m_ComponentSetVersion)
            CollectScriptBehaviours();
        return m_ScriptBehaviours;
    }
    // Calls visit(behaviour) for each script behaviour, walking the components by index. visit may
    // run script code that changes the components: the walk then goes on from the next index over
    // the components as they are now, so a script added is visited and one removed is not. visit
    // answers whether to go on; after false the object is not touched again (it may be gone).
    template <class Visit>
    void ForEachScriptBehaviour(Visit visit)
    {
        uint64_t componentSet = m_ComponentSetVersion;
        GetScriptBehaviours();
        for (size_t next = 0; next < m_ScriptBehaviours.size(); ++next)
        {
            const ScriptBehaviourEntry entry = m_ScriptBehaviours[next];
            if (!visit(*entry.behaviour))
                return;
            if (m_ComponentSetVersion == componentSet)
                continue;
            componentSet = m_ComponentSetVersion;
            GetScriptBehaviours();
            size_t following = 0;
            while (following < m_ScriptBehaviours.size() &&
                   m_ScriptBehaviours[following].componentIndex <= entry.componentIndex)
                ++following;
            next = following - 1; // the loop's step lands on it (unsigned wrap from 0 is defined)
        }
    }

    Component* QueryComponentExact(int32_t classID) const;
    Component* QueryComponentDerivedFrom(int32_t classID) const;
    int32_t CountComponentsDerivedFrom(int32_t classID) const;
    Transform* QueryTransform() const;
    template <class T>
    T* QueryComponent() const
    {
        return static_cast<T*>(QueryComponentDerivedFrom(T::kClassID));
    }

    // Messages to the components whose class handles them, in component order; the count is
    // read again after every delivery.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);
    void UpdateSupportedMessages();
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }

    // Activation.
    // Inline: the engine's calls into scripts ask first, and the state is cached.
    bool IsActive() const
    {
        if (m_ActiveCached != kActiveNotComputed)
            return m_ActiveCached != 0;
        return ComputeActive();
    }
    bool IsSelfActive() const { return m_IsActive; }
    bool IsSelfAndParentsActive() const;
    void Activate();
    void Deactivate(DeactivateOperation operation);
    void SetActive(bool active);
    void ReevaluateActivation();
    bool IsActivating() const { return m_IsActivating != 0; }
    // True while any activation or deactivation walk runs (main thread). A walk changes the
    // active state before the behaviours leave their update lists, so a frame call made from one
    // of its callbacks (a nested run of a manager) asks the game object; otherwise the lists
    // hold a behaviour only while its game object is active.
    static bool IsActivationWalkRunning() { return s_ActivationWalks != 0; }
    bool IsDestroying() const { return m_IsDestroying != 0; }

    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    void SetHideFlags(uint32_t flags) override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;

    void UpdateActiveList();
    bool IsInActiveList() const { return m_ActiveListNode.IsLinked(); }
    void WillDestroyGameObject();
    // Layer, tag, own active flag and name (the text shared); the cached state is dropped.
    void CopyFrom(const GameObject& other);

    // Keeps exactly one transform, at index 0; returns how many were found. Merging prefers a
    // RectTransform during repair and, with preferNewPlain, the plain Transform just added.
    int32_t EnsureUniqueTransform(bool preferNewPlain, bool allowInPersistent);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

protected:
    ~GameObject() override = default;

private:
    bool RefuseReentrantWalk() const;
    bool ComputeActive() const;
    void ActivateAwakeRecursively(DeactivateOperation operation);
    template <class Queue>
    void ActivateAwakeRecursivelyInternal(DeactivateOperation operation, Queue& queue);
    // A loaded entry's recorded class comes from the file: the consistency check makes it its object's.
    void TakeComponentClassesFromTheirObjects();
    void RemoveDuplicateComponentEntries();
    void RemoveUnloadableComponentEntries();
    void RepairComponentBackLinks();
    void ComponentSetChanged();
    void CollectScriptBehaviours();

    Container m_Component;
    uint64_t m_ComponentSetVersion = 0;
    // The set version the script behaviours were collected at (0: never; versions start at 1).
    uint64_t m_ScriptBehavioursVersion = 0;
    dynamic_array<ScriptBehaviourEntry> m_ScriptBehaviours;
    uint32_t m_Layer;
    uint16_t m_Tag = 0;
    bool m_IsActive = false;
    mutable uint8_t m_ActiveCached = kActiveNotComputed;
    uint8_t m_IsDestroying = 0;
    uint8_t m_IsActivating = 0;
    static inline int32_t s_ActivationWalks = 0;
    uint32_t m_SupportedMessages = 0;
    RefCountedString m_Name;
    ListNode<GameObject> m_ActiveListNode;
};
} // namespace Kolvi

// The live game object with that identifier, else the one the persistent manager loads, else null.
Kolvi::GameObject* GameObjectFromInstanceID(int32_t instanceID);
