#pragma once
// The collision events of one system: this frame's events are written into one array while the
// other holds the last completed frame's, which the messages and the script queries read. Written
// by the system's update job, swapped and read on the main thread after every update finished.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Particles/ParticleCollisionEventRecord.h"

namespace Kolvi
{
class GameObject;
}

class ParticleCollisionEvents
{
public:
    ParticleCollisionEvents();

    void AddCollisionEvent(const ParticleCollisionEventRecord& event) { m_Events[m_WriteIndex].push_back(event); }
    // This frame's events by receiver, so each receiver's events stand together.
    void SortCollisionEvents();
    // This frame's events become the readable ones; the older array is emptied and freed.
    void SwapCollisionEvents();
    // Both arrays emptied and freed.
    void Free();

    // The readable events, of every receiver.
    size_t GetCollisionEventCount() const { return m_Events[1 - m_WriteIndex].size(); }
    const ParticleCollisionEventRecord* GetReadableEvents() const { return m_Events[1 - m_WriteIndex].data(); }
    size_t GetWrittenEventCount() const { return m_Events[m_WriteIndex].size(); }
    // "OnParticleCollision" once per live receiver's game object: to the system's game object with
    // the receiver's as argument, and to the receiver's with the system's.
    void SendCollisionMessages(Kolvi::GameObject& systemGameObject) const;
    // The readable events whose receiver's game object has that identifier, in stored order, at
    // most capacity of them into out; answers how many.
    size_t GetCollisionEvents(int32_t gameObjectInstanceID, ParticleCollisionEventRecord* out, size_t capacity) const;

private:
    dynamic_array<ParticleCollisionEventRecord> m_Events[2];
    int32_t m_WriteIndex = 0;
};
