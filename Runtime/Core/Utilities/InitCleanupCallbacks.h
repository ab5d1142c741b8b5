#pragma once
// The ordered list of process-wide initialise and clean-up callbacks. Objects that would
// otherwise be built during static initialisation register here; the runtime runs every
// initialise callback once at start-up (lowest order first) and every clean-up callback at
// shutdown, from the last entry to the first. After a clean-up pass the next initialise pass
// runs every entry again (a runtime started a second time in one process).
#include <cstdint>

using InitCleanupCallback = void (*)(void* userData);

constexpr int32_t kMaxInitCleanupCallbacks = 350;

class InitCleanupCallbackList
{
public:
    // Registration beyond capacity is a build error: the process stops at once.
    void Register(InitCleanupCallback initialize, InitCleanupCallback cleanup, int32_t order, void* userData);
    void RunInitCallbacks();
    void RunCleanupCallbacks();
    int32_t GetCount() const { return m_Count; }

private:
    struct Entry
    {
        int32_t order;
        void* userData;
        InitCleanupCallback initialize;
        InitCleanupCallback cleanup;
        bool initialized;
    };
    Entry m_Entries[kMaxInitCleanupCallbacks] = {};
    int32_t m_Count = 0;
};

// The process-wide list; constant-initialised, so registration works from static initialisers.
InitCleanupCallbackList& GetInitCleanupCallbackList();

void RegisterInitCleanupCallbacks(InitCleanupCallback initialize, InitCleanupCallback cleanup, int32_t order,
                                  void* userData);

// The same registration usable as the initialiser of a static variable: returns value.
template <class T>
T RegisterInitCleanupCallbacksStatic(T value, InitCleanupCallback initialize, InitCleanupCallback cleanup,
                                     int32_t order, void* userData)
{
    RegisterInitCleanupCallbacks(initialize, cleanup, order, userData);
    return value;
}

void RunInitCallbacks();
void RunCleanupCallbacks();
