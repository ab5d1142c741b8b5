#pragma once
// Monitors (script `lock`, System.Threading.Monitor). The object header has no monitor word:
// monitors live in a side table keyed by the object's address, and an entry exists only while a
// thread owns, waits for or waits on the monitor. Contended entry and waiting release the world
// gate (GcSafeRegion), so a blocked worker never holds up a collection.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Exception.h"

namespace sr {

KV_EXCEPTION_CLASS(SynchronizationLockException, SystemException)

class Monitor final : public Object
{
    KV_CLASS(Monitor, Object)
public:
    // Waits until the calling thread owns the monitor; re-entry by the owner nests.
    static void Enter(Object* object);
    // Like Enter, but gives up after the timeout (milliseconds; 0 tries once, negative waits as
    // long as it takes). True when the calling thread now owns the monitor.
    static bool TryEnter(Object* object, int32_t timeoutMilliseconds);
    // Leaves one level of nesting; only the owner may.
    static void Exit(Object* object);
    // Releases the monitor entirely, waits for a pulse (or the timeout), then owns it again at
    // the same nesting. False when the timeout ran out first.
    static bool Wait(Object* object, int32_t timeoutMilliseconds);
    static void Pulse(Object* object);
    static void PulseAll(Object* object);
    static bool IsEntered(Object* object);

private:
    Monitor() = default;
};

// `lock (x) { ... }` as a scope: enters on construction, exits on destruction (also when the
// body throws). Keeps the object alive for the scope.
class Lock
{
public:
    explicit Lock(Object* object) : m_Object(object) { Monitor::Enter(object); }
    template <class T>
    explicit Lock(const Ref<T>& object) : Lock(static_cast<Object*>(object.Get()))
    {
    }
    ~Lock() { Monitor::Exit(m_Object.Get()); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    Ref<Object> m_Object;
};

// Number of monitors in use (entries of the side table).
size_t MonitorsInUse();

} // namespace sr
