#pragma once
// The web request module's life cycle: its start-up registration, the job queue it creates once
// the engine has finished initialising, the per-frame pass that drops finished requests from the
// completion list, and the shutdown that aborts the requests still in progress. All on the main
// thread; the request code that fills the two lists is the network services'.
#include <cstddef>
#include <list>

class JobQueue;
struct RuntimeModuleCallbacks;

namespace Networking
{
class ScriptDownloadHandler;
class WebRequest;
}

// A list of requests the module does not own: destroying it frees its nodes, never the requests.
using WebRequestList = std::list<Networking::WebRequest*>;

// Adds the module's start-up and shutdown functions to the module lists.
void RegisterWebRequestModule(RuntimeModuleCallbacks& callbacks);
// The start-up function: the first call adds CreateWebRequestJobQueue to the end-of-initialisation
// list; every call sets the player loop's web request slot to UpdateWebRequests.
void InitializeWebRequestModule();
// Makes the module's queue (16 idle workers named "Worker Thread", normal priority) unless it has one.
void CreateWebRequestJobQueue();
// Polls each request of the completion list once, in order, and unlinks those that finished;
// then delivers each registered script download handler's data, in order, and drops (releases)
// those whose delivery has ended.
void UpdateWebRequests();
// Takes a reference: the handler's data reach its script once a frame until its delivery ends.
void RegisterScriptDownloadDelivery(Networking::ScriptDownloadHandler& handler);
size_t GetScriptDownloadDeliveryCount();
// Only after an initialisation: drops the script deliveries, aborts the connection of every in-progress request of the active
// list, removes the queue creator, stops and frees the queue. The player-loop slot stays set.
void CleanupWebRequestModule();

// Requests cleanup aborts while in progress.
WebRequestList& GetActiveWebRequests();
// Requests the per-frame pass polls until they finish.
WebRequestList& GetWebRequestCompletionList();
// Null before CreateWebRequestJobQueue and after cleanup.
JobQueue* GetWebRequestJobQueue();
bool IsWebRequestModuleInitialized();
