#include "Runtime/Scripting/ScriptThreadAttach.h"

ScriptThreadAttachTable::Slot* ScriptThreadAttachTable::FindSlotOfCallingThread()
{
    const ThreadID self = GetCurrentThreadID();
    for (Slot& slot : m_Slots)
        if (slot.count > 0 && pthread_equal(slot.thread, self))
            return &slot;
    return nullptr;
}

sr::ThreadRecord* ScriptThreadAttachTable::Attach(sr::Domain* domain)
{
    MutexLock lock(m_Lock);
    // The thread's own slot is searched first across all four: claiming an empty slot that comes
    // before it would give one thread two slots, and its first detach would end both.
    if (Slot* own = FindSlotOfCallingThread())
    {
        ++own->count;
        return own->scriptThread;
    }
    for (Slot& slot : m_Slots)
        if (slot.count == 0)
        {
            slot.thread = GetCurrentThreadID();
            slot.attachedHere = sr::GetCurrentScriptThread() == nullptr;
            slot.scriptThread = sr::AttachScriptThread(domain);
            slot.count = 1;
            return slot.scriptThread;
        }
    return nullptr;
}

bool ScriptThreadAttachTable::Detach()
{
    MutexLock lock(m_Lock);
    Slot* own = FindSlotOfCallingThread();
    if (!own)
        return false;
    if (--own->count == 0)
    {
        if (own->attachedHere)
            sr::DetachScriptThread(own->scriptThread);
        *own = Slot{};
    }
    return true;
}

int32_t ScriptThreadAttachTable::GetAttachCount()
{
    MutexLock lock(m_Lock);
    const Slot* own = FindSlotOfCallingThread();
    return own ? own->count : 0;
}

ScriptThreadAttachTable& GetScriptThreadAttachTable()
{
    // Never destroyed: a thread may still detach while the process ends.
    static ScriptThreadAttachTable* const table = new ScriptThreadAttachTable();
    return *table;
}

sr::ThreadRecord* AttachCurrentThreadToScripting(sr::Domain* domain)
{
    return GetScriptThreadAttachTable().Attach(domain);
}

bool DetachCurrentThreadFromScripting()
{
    return GetScriptThreadAttachTable().Detach();
}

ScopedScriptThreadAttach::ScopedScriptThreadAttach()
{
    if (!CurrentThreadIsMainThread())
        m_Attached = AttachCurrentThreadToScripting(sr::GetScriptingDomain()) != nullptr;
}

ScopedScriptThreadAttach::~ScopedScriptThreadAttach()
{
    if (m_Attached)
        DetachCurrentThreadFromScripting();
}
