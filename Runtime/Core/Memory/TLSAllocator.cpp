/*
 * Holds the parts of the thread-local allocator that do not depend on its template parameter: the
 * shared table lock, the error report and the release of an allocator's memory.
 */
#include "Runtime/Core/Memory/TLSAllocator.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace TLSAllocatorDetail
{
Mutex& TableMutex()
{
    alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
    static Mutex* mutex = new (storage) Mutex();
    return *mutex;
}

void ReportSecondInstance()
{
    LogMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", 0, __FILE__, __LINE__,
               kLogModeError);
}

// Releases the memory only; the callers in TLSAllocator run the destructor first.
void FreeThreadAllocator(MemoryManager* manager, void* allocator)
{
    (manager ? *manager : GetMemoryManager()).Deallocate(allocator, kMemManager);
}
}
