/*
 * Attaches newly produced components and takes game object trees apart. Destruction goes through
 * the tree twice: MarkSubtreeForDestruction notifies and counts from the parents down, then
 * CollectSubtree unlinks from the children up and fills the delete batches. The count of the first
 * walk sizes the batches of the second, so both leave out the same subtrees, those in an
 * activation walk.
 */
#include "Runtime/Core/GameObjects/ComponentAdding.h"

#include "Runtime/Core/BatchDelete/BatchDeleteObjects.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

using Kolvi::Component;
using Kolvi::GameObject;

namespace
{
const char* const kActivatingDestroyMessage = "Cannot destroy GameObject while it is being activated or deactivated.";

GameObjectDestroyHook g_DestroyNotificationHook = nullptr;

// Parents before children: tells each game object it is being destroyed and counts it with its
// components. A game object in its activation walk is reported and its subtree left out.
int32_t MarkSubtreeForDestruction(GameObject& gameObject)
{
    if (gameObject.IsActivating())
    {
        KV_LOG_ERROR_OBJECT(kActivatingDestroyMessage, gameObject.GetInstanceID());
        return 0;
    }
    // The hook runs before the components hear of the destruction, while the object still has its
    // parent, children and components.
    if (g_DestroyNotificationHook)
        g_DestroyNotificationHook(gameObject);
    gameObject.WillDestroyGameObject();
    // The extra one is the game object itself: with three components it counts as 4.
    int32_t count = gameObject.GetComponentCount() + 1;
    if (Transform* transform = gameObject.QueryTransform())
        for (int32_t i = 0; i < transform->GetChildCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                count += MarkSubtreeForDestruction(*child);
    return count;
}

// Gathers the objects of a subtree into delete batches of at most 256, handing each full one over.
class DeleteBatchCollector
{
public:
    explicit DeleteBatchCollector(int32_t count) : m_Remaining(count) { m_Batch = BeginDeleteBatch(m_Remaining); }
    // Hands over the last batch, which is usually only partly filled.
    ~DeleteBatchCollector() { EndDeleteBatch(m_Batch); }

    void Add(Object& object)
    {
        if (object.IsPersistent())
            ForgetPersistentObject(object.GetInstanceID(), kDestroyObjectFromFile);
        // With 300 objects, the 257th call finds the batch of 256 full, hands it over and begins
        // one for the remaining 44.
        if (m_Batch.length == m_Batch.capacity)
        {
            EndDeleteBatch(m_Batch);
            m_Batch = BeginDeleteBatch(m_Remaining);
        }
        m_Batch.objects[m_Batch.length++] = &object;
        --m_Remaining;
    }

private:
    DeleteBatch m_Batch;
    int32_t m_Remaining;
};

// Children before their parent: each component, then the game object.
void CollectSubtree(GameObject& gameObject, DeleteBatchCollector& collector)
{
    if (gameObject.IsActivating())
    {
        // This subtree stays alive, so it must not remain linked to a parent that is about to be
        // deleted.
        if (Transform* transform = gameObject.QueryTransform())
            transform->DetachFromParentForDestroy(false);
        KV_LOG_ERROR_OBJECT(kActivatingDestroyMessage, gameObject.GetInstanceID());
        return;
    }
    if (Transform* transform = gameObject.QueryTransform())
        while (transform->GetChildCount() > 0)
        {
            // Detaching the last child shortens the list, which is what ends the loop.
            Transform& child = transform->GetChild(transform->GetChildCount() - 1);
            child.DetachFromParentForDestroy(false);
            if (GameObject* childObject = child.GetGameObjectPtr())
                CollectSubtree(*childObject, collector);
        }
    while (gameObject.GetComponentCount() > 0)
    {
        Component* component = &gameObject.GetComponentAtIndex(gameObject.GetComponentCount() - 1);
        // Removal sends a message that carries the component, so it has to come before the
        // component goes into a batch.
        gameObject.RemoveComponentAtIndex(gameObject.GetComponentCount() - 1);
        collector.Add(*component);
    }
    // Added last, because the removals above still work on the game object.
    collector.Add(gameObject);
}
} // namespace

Component* ProduceAndAttachComponent(GameObject& gameObject, int32_t classID, std::string& error)
{
    // The test is for the exact class: a plain Transform may still be added next to a transform of
    // another class, which it then replaces in EnsureUniqueTransform.
    if (classID == kClassID_Transform && gameObject.QueryComponentExact(kClassID_Transform))
    {
        error = "Can't add a Transform component because one is already added.";
        return nullptr;
    }
    auto* component = dynamic_cast<Component*>(::ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault));
    if (!component)
    {
        error = FormatString("Can't add component because the component '%s' can't be produced.", ClassIDToName(classID));
        return nullptr;
    }
    // The first reset gives the component defined values before attaching wakes it; the second
    // runs with the game object reachable.
    component->Reset();
    gameObject.AddComponentInternal(component);
    component->Reset();
    component->ResetHook();
    if (IsTransformClassID(classID))
        gameObject.EnsureUniqueTransform(classID == kClassID_Transform, true);
    // Announced once the transforms are settled, and before the component's final wake-up.
    MessageData data = MessageData::ObjectOfClass(kClassID_Component, component);
    gameObject.SendMessageAny(kOnDidAddComponent, data);
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    if (gameObject.IsActivating())
    {
        KV_LOG_ERROR_OBJECT(kActivatingDestroyMessage, gameObject.GetInstanceID());
        return;
    }
    // Done while the tree is still linked, since the deactivation walk finds the children through
    // their transforms.
    gameObject.Deactivate(kWillDestroyGameObjectDeactivate);
    const int32_t count = MarkSubtreeForDestruction(gameObject);
    // Only after the marking walk, so that the notifications above still see the parent.
    if (Transform* transform = gameObject.QueryTransform())
        transform->DetachFromParentForDestroy(true);
    if (count == 0)
        return;
    // Its destructor ends the last batch when this function returns.
    DeleteBatchCollector collector(count);
    CollectSubtree(gameObject, collector);
}

void SetDestroyNotificationHook(GameObjectDestroyHook hook)
{
    g_DestroyNotificationHook = hook;
}
