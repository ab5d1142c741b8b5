#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"

#include <algorithm>
#include <cstdlib>

void InitCleanupCallbackList::Register(InitCleanupCallback initialize, InitCleanupCallback cleanup, int32_t order,
                                       void* userData)
{
    if (m_Count >= kMaxInitCleanupCallbacks)
        std::abort();
    m_Entries[m_Count++] = Entry{order, userData, initialize, cleanup, false};
}

void InitCleanupCallbackList::RunInitCallbacks()
{
    // Not a stable sort: entries of equal order run in any order relative to each other.
    std::sort(m_Entries, m_Entries + m_Count, [](const Entry& a, const Entry& b) { return a.order < b.order; });
    // The count is read again after each call: entries registered by a callback run in this pass.
    for (int32_t i = 0; i < m_Count; ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.initialize && !entry.initialized)
        {
            entry.initialize(entry.userData);
            m_Entries[i].initialized = true;
        }
    }
}

void InitCleanupCallbackList::RunCleanupCallbacks()
{
    // A cleaned-up entry initialises again on the next pass, so the runtime can start again.
    for (int32_t i = m_Count - 1; i >= 0; --i)
    {
        if (m_Entries[i].cleanup)
            m_Entries[i].cleanup(m_Entries[i].userData);
        m_Entries[i].initialized = false;
    }
}

namespace
{
constinit InitCleanupCallbackList g_InitCleanupCallbacks;
}

InitCleanupCallbackList& GetInitCleanupCallbackList()
{
    return g_InitCleanupCallbacks;
}

void RegisterInitCleanupCallbacks(InitCleanupCallback initialize, InitCleanupCallback cleanup, int32_t order,
                                  void* userData)
{
    g_InitCleanupCallbacks.Register(initialize, cleanup, order, userData);
}

void RunInitCallbacks()
{
    g_InitCleanupCallbacks.RunInitCallbacks();
}

void RunCleanupCallbacks()
{
    g_InitCleanupCallbacks.RunCleanupCallbacks();
}
