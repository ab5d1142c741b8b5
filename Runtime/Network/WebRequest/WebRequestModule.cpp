/*
 * Keeps the process-wide state of web requests: the job queue, the lists of active and completing
 * requests, and the handlers whose data go to scripts. Initialisation only hooks the module in;
 * the queue is made later, when the registered callback fires. Each frame UpdateWebRequests polls
 * requests first and delivers script data second. Cleanup undoes this and clears g_Initialized, so
 * the module can be initialised again.
 */
#include "Runtime/Network/WebRequest/WebRequestModule.h"

#include <new>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Network/WebRequest/ScriptDownloadHandler.h"
#include "Runtime/Network/WebRequest/WebRequest.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Modules/RuntimeModuleCallbacks.h"

namespace
{
constexpr uint32_t kWebRequestWorkerCount = 16;

bool g_Initialized = false;
JobQueue* g_JobQueue = nullptr;
// Static objects: built before the engine starts, gone at process exit.
WebRequestList g_ActiveRequests;
WebRequestList g_CompletionList;
// Each holds one reference.
std::list<Networking::ScriptDownloadHandler*> g_DeliveryList;
} // namespace

void RegisterWebRequestModule(RuntimeModuleCallbacks& callbacks)
{
    callbacks.initialize.Register(&InitializeWebRequestModule);
    callbacks.cleanup.Register(&CleanupWebRequestModule);
}

void InitializeWebRequestModule()
{
    if (!g_Initialized)
    {
        GlobalCallbacks::Get().afterGraphicsInitialized.Register(&CreateWebRequestJobQueue);
        g_Initialized = true;
    }
    GetPlayerLoopHooks().WebRequestUpdate = &UpdateWebRequests;
}

void CreateWebRequestJobQueue()
{
    if (g_JobQueue)
        return;
    void* memory = AllocateMemoryAligned(sizeof(JobQueue), kMemWebRequest, int32_t(alignof(JobQueue)), __FILE__, __LINE__);
    try
    {
        // Assigned only once the constructor has succeeded; if it throws, the pointer stays null
        // and the memory is returned below.
        g_JobQueue = new (memory) JobQueue(kWebRequestWorkerCount, "KolviWebRequestJobs", "Worker Thread");
    }
    catch (...)
    {
        FreeMemoryNoThrow(memory, kMemWebRequest);
        throw;
    }
    g_JobQueue->SetWorkerPriority(kNormalPriority);
}

void UpdateWebRequests()
{
    for (auto node = g_CompletionList.begin(); node != g_CompletionList.end();)
    {
        if ((*node)->Poll())
            node = g_CompletionList.erase(node);
        else
            ++node;
    }
    // Delivery runs script callbacks. A handler they register goes to the back of the list, which
    // leaves this iterator valid, and is reached in the same pass.
    for (auto node = g_DeliveryList.begin(); node != g_DeliveryList.end();)
    {
        if (!(*node)->ProcessPendingData())
        {
            ++node;
            continue;
        }
        (*node)->Release();
        // Release may have destroyed the handler; erasing touches only the node, and yields the
        // next one.
        node = g_DeliveryList.erase(node);
    }
}

void RegisterScriptDownloadDelivery(Networking::ScriptDownloadHandler& handler)
{
    // Taken before the handler is listed and balanced by one Release, either when its delivery
    // ends or at cleanup.
    handler.Retain();
    g_DeliveryList.push_back(&handler);
}

size_t GetScriptDownloadDeliveryCount()
{
    return g_DeliveryList.size();
}

void CleanupWebRequestModule()
{
    if (!g_Initialized)
        return;
    // A request can be in progress without a connection, so both are checked. The nodes stay in
    // the list.
    for (Networking::WebRequest* request : g_ActiveRequests)
        if (request->GetState() == Networking::WebRequest::kStateInProgress && request->GetConnection())
            request->GetConnection()->Abort();
    for (Networking::ScriptDownloadHandler* handler : g_DeliveryList)
        handler->Release();
    g_DeliveryList.clear();
    GlobalCallbacks::Get().afterGraphicsInitialized.Unregister(&CreateWebRequestJobQueue);
    if (g_JobQueue)
    {
        // The queue was built by placement new in memory from the memory manager, so it is
        // destroyed and freed in two steps.
        g_JobQueue->~JobQueue();
        FreeMemory(g_JobQueue, kMemWebRequest);
        g_JobQueue = nullptr;
    }
    g_Initialized = false;
}

WebRequestList& GetActiveWebRequests()
{
    return g_ActiveRequests;
}

WebRequestList& GetWebRequestCompletionList()
{
    return g_CompletionList;
}

JobQueue* GetWebRequestJobQueue()
{
    return g_JobQueue;
}

bool IsWebRequestModuleInitialized()
{
    return g_Initialized;
}
