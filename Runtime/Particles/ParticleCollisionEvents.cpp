/*
 * Keeps collision events in two arrays that trade places, and reports the finished ones to game
 * objects. A frame's events are added to the write array, sorted by receiver and then swapped,
 * after which messages and queries read them until the next swap. Sorting has to come before the
 * swap, because it works on the write array and the message loop relies on its order.
 */
#include "Runtime/Particles/ParticleCollisionEvents.h"

#include <algorithm>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"

namespace
{
// The game object of a live component of that identifier; no loading.
Kolvi::GameObject* ReceiverGameObject(int32_t receiverInstanceID)
{
    // An identifier may by now name no live object, or one that is not a component; both give
    // null, and the class check makes the cast below valid.
    Object* object = LookUpLiveObjectLocked(receiverInstanceID);
    if (!object || !IsDerivedFrom(object->GetClassID(), kClassID_Component))
        return nullptr;
    return static_cast<Kolvi::Component*>(object)->GetGameObjectPtr();
}
} // namespace

ParticleCollisionEvents::ParticleCollisionEvents()
    : m_Events{dynamic_array<ParticleCollisionEventRecord>(kMemParticles),
               dynamic_array<ParticleCollisionEventRecord>(kMemParticles)}
{
}

void ParticleCollisionEvents::SortCollisionEvents()
{
    dynamic_array<ParticleCollisionEventRecord>& events = m_Events[m_WriteIndex];
    // The sort is not stable, so events of one receiver may change order among themselves.
    std::sort(events.begin(), events.end(),
              [](const ParticleCollisionEventRecord& a, const ParticleCollisionEventRecord& b) {
                  return a.receiverInstanceID < b.receiverInstanceID;
              });
}

void ParticleCollisionEvents::SwapCollisionEvents()
{
    m_WriteIndex = 1 - m_WriteIndex;
    // The index has already flipped, so this is the older readable array. Swapping it with an
    // empty local releases its storage at the end of the scope, where a clear could keep it.
    dynamic_array<ParticleCollisionEventRecord> freed(kMemParticles);
    m_Events[m_WriteIndex].swap(freed);
}

void ParticleCollisionEvents::Free()
{
    for (dynamic_array<ParticleCollisionEventRecord>& events : m_Events)
    {
        dynamic_array<ParticleCollisionEventRecord> freed(kMemParticles);
        events.swap(freed);
    }
}

void ParticleCollisionEvents::SendCollisionMessages(Kolvi::GameObject& systemGameObject) const
{
    const size_t count = GetCollisionEventCount();
    const ParticleCollisionEventRecord* events = GetReadableEvents();
    // A separate flag, because a first receiver of 0 would otherwise look already sent.
    bool sentAny = false;
    int32_t lastSent = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t receiver = events[i].receiverInstanceID;
        // Compares only with the previous event: receivers 5, 5, 9 are handled twice, but 5, 9, 5
        // would be three times.
        if (sentAny && receiver == lastSent)
            continue;
        sentAny = true;
        // Set before the lookup, so a run of events for a dead receiver costs one lookup.
        lastSent = receiver;
        Kolvi::GameObject* other = ReceiverGameObject(receiver);
        if (!other)
            continue;
        MessageData toSystem = MessageData::ObjectOfClass(kClassID_GameObject, other);
        systemGameObject.SendMessageAny(kOnParticleCollision, toSystem);
        MessageData toOther = MessageData::ObjectOfClass(kClassID_GameObject, &systemGameObject);
        other->SendMessageAny(kOnParticleCollision, toOther);
    }
}

size_t ParticleCollisionEvents::GetCollisionEvents(int32_t gameObjectInstanceID, ParticleCollisionEventRecord* out,
                                                   size_t capacity) const
{
    const size_t count = GetCollisionEventCount();
    const ParticleCollisionEventRecord* events = GetReadableEvents();
    size_t copied = 0;
    // Scans all events, since several receivers can share one game object. With five matches and a
    // capacity of 3, the first three are copied and 3 is returned.
    for (size_t i = 0; i < count && copied < capacity; ++i)
    {
        const Kolvi::GameObject* owner = ReceiverGameObject(events[i].receiverInstanceID);
        if (owner && owner->GetInstanceID() == gameObjectInstanceID)
            out[copied++] = events[i];
    }
    return copied;
}
