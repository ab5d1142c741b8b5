/*
 * Keeps a game object's component list and active state together with what follows from them: the
 * message mask, the cached activity, the place in the active lists and the collected script
 * behaviours. Changes to the list take a new number from one global version counter, so cached
 * look-ups can tell that they are out of date. Activation changes first walk the whole subtree to
 * refresh states and deactivate components, and wake the gathered components afterwards.
 * CheckConsistency repairs loaded data in steps whose order matters, because later ones rely on
 * what earlier ones put right.
 */
#include "Runtime/Core/GameObjects/GameObject.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/DestroyedObjectCount.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
// Null before InitializeClass and after CleanupClass; UpdateActiveList then leaves objects
// unlisted.
ActiveGameObjectLists* g_ActiveLists = nullptr;
}

ActiveGameObjectLists* GetActiveGameObjectLists()
{
    return g_ActiveLists;
}

namespace Kolvi
{
namespace
{
// No class of this system has this identifier; entries recorded with it are dropped silently.
constexpr int32_t kRemovedClassID = 17;

// Objects are made on loading threads too.
std::atomic<uint64_t> s_HierarchyStateVersion{0};

// The components the activation walk wakes once the whole walk is done, in the order they were
// found (children before their parent's own components). A woken component may destroy another
// before its turn: while no object at all has been destroyed since the walk began the pointers
// are known alive; after the first destruction the rest are found again by identifier.
class ComponentsToWake
{
public:
    // The identifier is stored now because it could not be read from the component once that is
    // destroyed.
    void Add(Component& component) { m_Components.push_back({&component, component.GetInstanceID()}); }
    void Wake()
    {
        // A woken component that activates other objects fills a separate queue, made by
        // ActivateAwakeRecursively, so this list does not change while it is walked.
        for (const Entry& entry : m_Components)
        {
            Object* object = GetDestroyedObjectCount() == m_DestroyedBeforeWalk
                                 ? entry.component
                                 : DereferenceInstanceID(entry.instanceID);
            // Null here means the component was destroyed before its turn.
            if (object)
                object->AwakeFromLoad(kActivateAwakeFromLoad);
        }
    }

private:
    struct Entry
    {
        Component* component;
        int32_t instanceID;
    };
    // Taken before the walk starts, so destruction caused by callbacks during the walk is noticed
    // as well.
    const uint64_t m_DestroyedBeforeWalk = GetDestroyedObjectCount();
    dynamic_array<Entry> m_Components = dynamic_array<Entry>(kMemTempAlloc);
};
} // namespace

uint64_t GetHierarchyStateVersion()
{
    return s_HierarchyStateVersion.load(std::memory_order_relaxed);
}

// Returns the new number, hence the + 1 on the old value from fetch_add. The first call gives 1,
// which leaves 0 free to mean "nothing collected" in m_ScriptBehavioursVersion.
uint64_t HierarchyStateChanged()
{
    return s_HierarchyStateVersion.fetch_add(1, std::memory_order_relaxed) + 1;
}

GameObject::GameObject(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Component(label), m_ScriptBehaviours(label), m_ActiveListNode(this)
{
    ComponentSetChanged();
}

// Because the number comes from the global counter, two game objects do not get the same one, and
// a result cached for one cannot pass as current for another.
void GameObject::ComponentSetChanged()
{
    m_ComponentSetVersion = HierarchyStateChanged();
}

void GameObject::CollectScriptBehaviours()
{
    m_ScriptBehaviours.clear();
    // Stays 0 until the walk has finished, so a collection that was cut short does not look
    // current.
    m_ScriptBehavioursVersion = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].classID != kClassID_UserBehaviour)
            continue;
        Component* component = m_Component[i].component;
        if (!component)
            continue;
        // Out of memory: an empty list, collected again on the next ask.
        if (!m_ScriptBehaviours.emplace_back(ScriptBehaviourEntry{component, int32_t(i)}))
        {
            m_ScriptBehaviours.clear();
            return;
        }
    }
    // The stored indices hold for this version of the list; adding, removing or moving an entry
    // changes the version and makes the collection stale.
    m_ScriptBehavioursVersion = m_ComponentSetVersion;
}

void GameObject::InitializeClass()
{
    if (!g_ActiveLists)
        g_ActiveLists = KV_NEW(ActiveGameObjectLists, kMemBaseObject);
}

void GameObject::CleanupClass()
{
    KV_DELETE(g_ActiveLists, kMemBaseObject);
    // Game objects still around after this must find null, not the deleted lists.
    g_ActiveLists = nullptr;
    CleanupMessages();
}

// Links the component only once its entry exists. When memory runs out the result is null, and
// neither the component's link nor the version changes.
GameObject::ComponentPair* GameObject::AppendComponentEntry(Component* component)
{
    ComponentPair* entry = m_Component.emplace_back(ComponentPair{component->GetClassID(), component});
    if (entry)
    {
        component->SetGameObjectInternal(this);
        ComponentSetChanged();
    }
    return entry;
}

void GameObject::AddComponentInternal(Component* component)
{
    if (!AppendComponentEntry(component))
        return;
    component->SetHideFlags(GetHideFlags());
    // The component joins in the state of its game object: an active one wakes it as an activation
    // would.
    component->AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
    // Last, because the mask is built by asking the attached components.
    UpdateSupportedMessages();
}

// Detaches the component without destroying it; the caller decides what becomes of the object.
void GameObject::RemoveComponentAtIndex(int32_t index)
{
    // As an unsigned number -1 becomes 4294967295, so one comparison refuses indices at both ends.
    if (uint32_t(index) >= m_Component.size())
        return;
    Component* removed = m_Component[size_t(index)].component;
    m_Component.erase(m_Component.begin() + index);
    ComponentSetChanged();
    // Cleared before the message goes out, so handlers find the component already detached. The
    // removed component is off the list and does not get the message itself.
    if (removed)
        removed->SetGameObjectInternal(nullptr);
    MessageData data = MessageData::ObjectOfClass(kClassID_Component, removed);
    SendMessageAny(kOnDidRemoveComponent, data);
    UpdateSupportedMessages();
}

// Shifts the entries between the two places by one and keeps their order: in A B C D, moving 2 to
// 0 gives C A B D, and moving 0 to 2 gives B C A D. Both indices must be valid.
void GameObject::MoveComponentEntry(int32_t from, int32_t to)
{
    if (from == to)
        return;
    ComponentPair* first = m_Component.begin();
    if (from > to)
        std::rotate(first + to, first + from, first + from + 1);
    else
        std::rotate(first + from, first + from + 1, first + to + 1);
    ComponentSetChanged();
}

int32_t GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component.Get() == component)
            return int32_t(i);
    return -1;
}

// Goes by the recorded class and takes the first match; the result is also null when that entry's
// component did not load.
Component* GameObject::QueryComponentExact(int32_t classID) const
{
    for (const ComponentPair& entry : m_Component)
        if (entry.classID == classID)
            return entry.component;
    return nullptr;
}

Component* GameObject::QueryComponentDerivedFrom(int32_t classID) const
{
    for (const ComponentPair& entry : m_Component)
        if (::IsDerivedFrom(entry.classID, classID))
            return entry.component;
    return nullptr;
}

// Entries whose component did not load are counted too, since just the recorded class is looked
// at.
int32_t GameObject::CountComponentsDerivedFrom(int32_t classID) const
{
    return int32_t(std::count_if(m_Component.begin(), m_Component.end(),
                                 [classID](const ComponentPair& entry) { return ::IsDerivedFrom(entry.classID, classID); }));
}

Transform* GameObject::QueryTransform() const
{
    // The cast relies on the recorded class being that of the object, which
    // TakeComponentClassesFromTheirObjects sees to after loading.
    for (const ComponentPair& entry : m_Component)
        if (IsTransformClassID(entry.classID))
            return static_cast<Transform*>(entry.component.Get());
    return nullptr;
}

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    const MessageTable* table = GetMessageTable();
    if (!table)
        return;
    // An entry whose component did not load is null until the consistency check drops it; other
    // objects' checks can send messages before that.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int32_t classID = m_Component[i].classID;
        Component* component = m_Component[i].component;
        if (component && table->IsSupported(classID, message.messageID))
            table->GetForwarder(classID).HandleMessage(*component, message.messageID, data);
    }
}

// Having the message supported by the class is not enough here; the component itself is asked too,
// and the first yes ends the search.
bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageTable* table = GetMessageTable();
    if (!table)
        return false;
    for (const ComponentPair& entry : m_Component)
        if (entry.component && table->IsSupported(entry.classID, message.messageID) &&
            table->WillHandle(*entry.component, entry.classID, message))
            return true;
    return false;
}

void GameObject::UpdateSupportedMessages()
{
    const uint32_t old = m_SupportedMessages;
    m_SupportedMessages = 0;
    // During destruction the mask stays 0 and the components are not told.
    if (m_IsDestroying)
        return;
    for (const ComponentPair& entry : m_Component)
        if (entry.component)
            m_SupportedMessages |= entry.component->GetSupportedMessages();
    // Components hear of a change of the combined mask only: a second component asking for
    // kSupportsTransformChanged leaves it at 8, and no one is notified.
    if (m_SupportedMessages == old)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].component)
            component->SupportedMessagesDidChange(m_SupportedMessages);
}

// Fills the cache as it answers. An object is active when its own flag is set, it is not
// persistent and its parent, if there is one, is active.
bool GameObject::ComputeActive() const
{
    const bool self = m_IsActive && !IsPersistent();
    m_ActiveCached = self ? 1 : 0;
    const Transform* transform = QueryTransform();
    const Transform* parent = transform ? transform->GetParent() : nullptr;
    GameObject* parentObject = parent ? parent->GetGameObjectPtr() : nullptr;
    // The value stored above is already final for an inactive object and for one without a parent.
    if (!self || !parentObject)
        return self;
    m_ActiveCached = parentObject->IsActive() ? 1 : 0;
    return m_ActiveCached != 0;
}

// Looks at the own flags alone, from here up to the root, without the cache. A persistent object
// can therefore get true here although ComputeActive gives false.
bool GameObject::IsSelfAndParentsActive() const
{
    for (const GameObject* gameObject = this; gameObject;)
    {
        if (!gameObject->m_IsActive)
            return false;
        const Transform* transform = gameObject->QueryTransform();
        const Transform* parent = transform ? transform->GetParent() : nullptr;
        gameObject = parent ? parent->GetGameObjectPtr() : nullptr;
    }
    return true;
}

// A walk already running on this game object refuses a second one before the own flag
// changes, so that the flag, the cached state and the list membership stay in step.
bool GameObject::RefuseReentrantWalk() const
{
    if (!m_IsActivating)
        return false;
    KV_LOG_ERROR_OBJECT("GameObject is already being activated or deactivated.", GetInstanceID());
    return true;
}

void GameObject::Activate()
{
    // An object whose flag is set but whose parent is inactive passes this test; the walk then
    // finds its state unchanged and wakes nothing.
    if (IsActive() || RefuseReentrantWalk())
        return;
    // Set before the walk, which recomputes the active state from it.
    m_IsActive = true;
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    if (RefuseReentrantWalk())
        return;
    if (IsActive())
    {
        m_IsActive = false;
        ActivateAwakeRecursively(operation);
    }
    else
    {
        // With the object inactive, everything below it is inactive too, so the flag is all there
        // is to change.
        m_IsActive = false;
    }
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(kNormalDeactivate);
}

void GameObject::ReevaluateActivation()
{
    // If the state was never computed there is no old answer to correct; it is worked out when
    // first asked for.
    if (m_ActiveCached != kActiveNotComputed)
        ActivateAwakeRecursively(kNormalDeactivate);
}

// Runs one walk over the subtree and then wakes what it gathered. The walk counter stays raised
// through the wake-ups, since countWalk is destroyed last.
void GameObject::ActivateAwakeRecursively(DeactivateOperation operation)
{
    struct CountWalk
    {
        CountWalk() { ++s_ActivationWalks; }
        ~CountWalk() { --s_ActivationWalks; }
    } countWalk;
    ComponentsToWake queue;
    ActivateAwakeRecursivelyInternal(operation, queue);
    queue.Wake();
}

// Refreshes this object's state, then its children's, then treats its own components. Parents are
// recomputed first because a child's answer reads its parent's cached one; components are queued
// in the opposite order, children first.
template <class Queue>
void GameObject::ActivateAwakeRecursivelyInternal(DeactivateOperation operation, Queue& queue)
{
    if (RefuseReentrantWalk())
        return;
    // Refuses a second walk, and also destruction, when a callback asks for it during this one.
    m_IsActivating = 1;
    bool changed = true;
    bool active;
    // A first computation counts as a change, so the components are woken or deactivated whatever
    // the answer is.
    if (m_ActiveCached == kActiveNotComputed)
    {
        active = IsActive();
    }
    else
    {
        const uint8_t old = m_ActiveCached;
        // Clearing the cache makes IsActive compute the state anew. If the flag went from off to
        // on under an inactive parent, old and new are both 0 and nothing changed.
        m_ActiveCached = kActiveNotComputed;
        active = IsActive();
        changed = old != m_ActiveCached;
    }
    // Moved as soon as the answer differs: the children's callbacks below may read it.
    if (changed)
        HierarchyStateChanged();

    // Children are visited even if this object's answer stayed the same; each compares its own old
    // and new state.
    if (Transform* transform = QueryTransform())
        for (int32_t i = 0; i < transform->GetChildCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                child->ActivateAwakeRecursivelyInternal(operation, queue);

    if (changed)
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].component;
            if (!component)
                continue;
            if (active)
            {
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            }
            else
            {
                // Deactivation happens at once, inside the walk, whereas wake-ups wait in the
                // queue.
                component->Deactivate(operation);
            }
        }
        if (active)
            UpdateActiveList();
        else
            m_ActiveListNode.Unlink();
    }
    // Cleared before the queue is woken, so a woken component may activate, deactivate or destroy
    // this object.
    m_IsActivating = 0;
}

void GameObject::SetLayer(uint32_t layer)
{
    // A refused layer leaves the old one in place and sends no message.
    if (layer >= kLayerCount)
    {
        KV_LOG_ERROR("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = layer;
    MessageData none;
    SendMessageAny(kOnLayersChanged, none);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    // A change between 0 and another tag moves an active object from one list to the other.
    UpdateActiveList();
    MessageData none;
    SendMessageAny(kOnLayersChanged, none);
}

void GameObject::SetHideFlags(uint32_t flags)
{
    // Keeps the low six bits: 0x45 becomes 0x05.
    Object::SetHideFlags(flags & 0x3F);
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].component)
            component->SetHideFlags(flags);
}

void GameObject::SetName(const char* name)
{
    m_Name.Assign(name, GetMemoryLabel());
}

void GameObject::UpdateActiveList()
{
    // The node can be in one list at a time, so it leaves its old place before the new one is
    // chosen. An inactive object ends up in neither list.
    m_ActiveListNode.Unlink();
    if (!g_ActiveLists || !IsActive())
        return;
    m_ActiveListNode.InsertAfter(m_Tag != 0 ? g_ActiveLists->tagged : g_ActiveLists->untagged);
}

void GameObject::WillDestroyGameObject()
{
    // Set before the callbacks, so that mask updates during the teardown come out as 0 and stay
    // silent.
    m_IsDestroying = 1;
    HierarchyStateChanged();
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].component)
            component->WillDestroyComponent();
}

// Copies the object's own data but not its components. The active state is left to be computed
// again, as it depends on this object's own parent.
void GameObject::CopyFrom(const GameObject& other)
{
    m_Layer = other.m_Layer;
    m_Tag = other.m_Tag;
    m_IsActive = other.m_IsActive;
    m_Name.AssignShared(other.m_Name);
    m_ActiveCached = kActiveNotComputed;
    HierarchyStateChanged();
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The mask and the list place are derived from the components, tag and flag, so they are
    // worked out again for the data now present.
    UpdateSupportedMessages();
    UpdateActiveList();
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

// Merges all transforms into one and moves it to index 0. Returns how many were found, not how
// many remain: 3 after merging three, 0 if one had to be added.
int32_t GameObject::EnsureUniqueTransform(bool preferNewPlain, bool allowInPersistent)
{
    int32_t found = 0;
    int32_t survivorIndex = -1;
    bool mergedOnce = false;
    for (int32_t i = 0; i < GetComponentCount();)
    {
        Component* component = m_Component[size_t(i)].component;
        if (!component || !IsTransformClassID(component->GetClassID()))
        {
            ++i;
            continue;
        }
        ++found;
        if (survivorIndex < 0)
        {
            survivorIndex = i++;
            continue;
        }
        // A persistent object is left as it is, unless permitted; the count of 2 tells the caller
        // that there are several.
        if (!allowInPersistent && IsPersistent())
            return found;
        auto& survivor = static_cast<Transform&>(*m_Component[size_t(survivorIndex)].component);
        auto& current = static_cast<Transform&>(*component);
        int32_t removeIndex = i;
        // Transforms of the same class, or of whichever class once a mixed pair has been merged,
        // go into the one kept so far.
        if (current.GetClassID() == survivor.GetClassID() || mergedOnce)
        {
            Transform::MergeTransformInto(current, survivor, false);
        }
        else
        {
            mergedOnce = true;
            // Without preferNewPlain a RectTransform is kept in either order; with it, the later
            // of the pair stays.
            if (survivor.GetClassID() == kClassID_RectTransform && !preferNewPlain)
            {
                Transform::MergeTransformInto(current, survivor, true);
            }
            else
            {
                Transform::MergeTransformInto(survivor, current, true);
                removeIndex = survivorIndex;
                // Removing the earlier entry shifts the kept one down: with transforms at 0 and 2,
                // the later one ends up at 1.
                survivorIndex = i - 1;
            }
        }
        Component* removed = m_Component[size_t(removeIndex)].component;
        // The walk goes on at the same index: the entry after the removed one moved into it.
        RemoveComponentAtIndex(removeIndex);
        // The removal above only detached it, so it still has to be destroyed.
        Object::DestroySingle(removed);
    }

    if (survivorIndex < 0)
    {
        KV_LOG_ERROR_OBJECT("Transform component could not be found on game object. Adding one!", GetInstanceID());
        std::string error;
        if (!ProduceAndAttachComponent(*this, kClassID_Transform, error))
            return found;
        // Looked up rather than assumed: attaching runs this method again from within, which has
        // already moved the new transform to the front.
        survivorIndex = GetComponentIndex(QueryTransform());
    }
    if (survivorIndex > 0)
        MoveComponentEntry(survivorIndex, 0);
    return found;
}

// The first entry of an identifier stays: 7, 8, 7 becomes 7, 8. Removing the duplicate also clears
// the link of the component that is still listed, which RepairComponentBackLinks sets again
// afterwards.
void GameObject::RemoveDuplicateComponentEntries()
{
    for (int32_t i = 0; i < GetComponentCount(); ++i)
    {
        const int32_t instanceID = m_Component[size_t(i)].component.GetInstanceID();
        for (int32_t j = i + 1; j < GetComponentCount();)
        {
            if (m_Component[size_t(j)].component.GetInstanceID() != instanceID)
            {
                ++j;
                continue;
            }
            KV_LOG_ERROR_OBJECT(FormatString("Object %s (named '%s') has multiple entries of the same %s component. "
                                             "Removing it!",
                                             GetClassName(), GetName(), ClassIDToName(m_Component[size_t(j)].classID)),
                                GetInstanceID());
            RemoveComponentAtIndex(j);
        }
    }
}

void GameObject::RemoveUnloadableComponentEntries()
{
    for (int32_t i = 0; i < GetComponentCount();)
    {
        if (m_Component[size_t(i)].component)
        {
            ++i;
            continue;
        }
        const int32_t classID = m_Component[size_t(i)].classID;
        if (classID != kRemovedClassID)
            KV_LOG_ERROR_OBJECT(FormatString("Component %s could not be loaded when loading game object. Cleaning up!",
                                             ClassIDToName(classID)),
                                GetInstanceID());
        RemoveComponentAtIndex(i);
    }
}

// Needs entries without null components, so RemoveUnloadableComponentEntries has to run first. A
// component without a link is adopted; one that links to another game object loses its entry here.
void GameObject::RepairComponentBackLinks()
{
    for (int32_t i = 0; i < GetComponentCount();)
    {
        Component* component = m_Component[size_t(i)].component;
        if (!component->GetGameObjectPtr())
        {
            component->SetGameObjectInternal(this);
            KV_LOG_ERROR_OBJECT(FormatString("Component (%s) has a broken GameObject reference. Fixing!",
                                             component->GetClassName()),
                                GetInstanceID());
        }
        else if (component->GetGameObjectPtr() != this)
        {
            component->SetHideFlags(0x3D);
            KV_LOG_ERROR_OBJECT(FormatString("Failed to load component (%s)! Removing it!", component->GetClassName()),
                                GetInstanceID());
            // Removing must not clear the link of the game object the component belongs to.
            GameObject* owner = component->GetGameObjectPtr();
            RemoveComponentAtIndex(i);
            component->SetGameObjectInternal(owner);
            // The next entry has moved into this index, so it is not advanced.
            continue;
        }
        ++i;
    }
}

void GameObject::TakeComponentClassesFromTheirObjects()
{
    bool changed = false;
    for (ComponentPair& entry : m_Component)
        if (Component* component = entry.component; component && entry.classID != component->GetClassID())
        {
            entry.classID = component->GetClassID();
            changed = true;
        }
    // Look-ups cached on the component set go by the recorded classes.
    if (changed)
        ComponentSetChanged();
}

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    // Before anything below queries or messages the components by their recorded classes.
    TakeComponentClassesFromTheirObjects();
    RemoveDuplicateComponentEntries();
    RemoveUnloadableComponentEntries();
    RepairComponentBackLinks();
    // A result of 0 also ends here: the missing transform has been reported and dealt with inside
    // the call.
    if (EnsureUniqueTransform(false, false) <= 1)
        return;
    if (IsPersistent())
        KV_LOG_ERROR_OBJECT("Prefab has multiple Transform components! Removing them automatically would not be safe.",
                            GetInstanceID());
    else
        KV_LOG_ERROR_OBJECT("GameObject has multiple Transform components! Merged into single one.", GetInstanceID());
}
} // namespace Kolvi

Kolvi::GameObject* GameObjectFromInstanceID(int32_t instanceID)
{
    return PPtr<Kolvi::GameObject>(instanceID).Dereference();
}
