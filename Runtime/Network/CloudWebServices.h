#pragma once
// The host of the online services' handlers (CloudWebServicesManager, class 301, slot 20): each
// frame's step runs every handler's request queue and event dispatcher; two engine events ask
// them to flush. A service handler keeps a queue of HTTP requests made through the engine's
// downloads, each answered with its status and ETag comparison; its event dispatcher collects
// entries into five blocks, saves a block to disk and hands it to an uploader once the data has
// been quiet for the dispatcher's interval; its configuration poller sends its request when due.
// No handler is made by the engine itself; a service adds its own. Main thread, except the dispatcher's jobs, which run on its job queue under the
// dispatcher's lock.
#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Memory/STLAllocator.h"
#include "Runtime/Files/Downloads/WebConnection.h"

class ClassRegistry;
class WWW;

namespace CloudService
{
enum RequestResult : int32_t
{
    kRequestPending = 0,
    kRequestSucceeded = 1,
    kRequestFailed = 2,
};

// Receives one request's body and its outcome.
class RequestListener
{
public:
    virtual ~RequestListener() = default;
    virtual void ReceiveData(const uint8_t* bytes, size_t length) = 0;
    virtual void Succeeded() = 0;
    virtual void Failed() = 0;
};

// Hears every finished request of a handler.
class ResultListener
{
public:
    virtual ~ResultListener() = default;
    virtual void OnRequestResult(const std::string& key, const std::string& etag, bool changed, uint32_t status) = 0;
};

struct Request
{
    std::string url;
    std::string body;
    WebHeaders requestHeaders;
    // Lower-case names.
    std::map<std::string, std::string> responseHeaders;
    WWW* download = nullptr;
    uint32_t status = 0;
    RequestResult result = kRequestPending;
    RequestListener* listener = nullptr;
    std::string key;
    std::string etag;
    bool changed = false;
    // The script object told of the result (a strong handle of the scripting runtime, which its
    // owner keeps while the request is queued; 0 for none) and its method's name.
    uint32_t scriptObject = 0;
    std::string scriptMethod;
};

// What a request asks of the scripting bridge, which installs its implementation.
class CloudScriptCalls
{
public:
    virtual ~CloudScriptCalls() = default;
    // Calls the object's method of that name taking (string key, string ETag, bool changed, a
    // 32-bit status); false when the object is gone, has no such method or the call threw.
    virtual bool InvokeResultMethod(uint32_t scriptObject, const std::string& method, const std::string& key,
                                    const std::string& etag, bool changed, uint32_t status) = 0;
};
void SetCloudScriptCalls(CloudScriptCalls* calls);
CloudScriptCalls* GetCloudScriptCalls();

// Opens the request's download.
void StartRequest(Request& request);
// The download has ended (done, or failed with an error text).
bool IsRequestFinished(const Request& request);
// The finished download's answer into the request: status, result (success for 200-204, the
// body to the listener), the download released, the listener told, then the ETag comparison.
void CompleteRequest(Request& request);

// The download's header text into the request's map and status: a leading "HTTP" line gives the
// status, "name: value" lines the map; an error text's leading number wins (0 when it has none);
// without either the status is 200.
void ParseResponse(const std::string& headerText, const std::string& errorText, Request& request);

struct EventEntry
{
    uint32_t repeatCount = 0;
    std::string text;
};

struct EventBlock
{
    std::string baseFolder;
    int32_t index = 0;
    std::string fileName;
    std::vector<EventEntry> entries;
    std::string sessionText;
    std::string extraText;
    uint64_t identifier = 0;
    int64_t creationSecond = 0;
    uint16_t sequence = 0;
    bool dataPresent = false;
    bool dispatchRequested = false;
    bool needsSaving = false;
    bool keep = false;

    // Back to empty, the base folder and index kept.
    void Clear();
};

// Writes the block's files "e", "s" and "g" into its folder below the base folder, naming it on
// its first save; false when a file could not be written.
bool SaveEventBlock(EventBlock& block, int64_t nowSeconds);

// Takes the blocks the dispatcher hands on; called on the dispatcher's job queue.
class BlockUploader
{
public:
    virtual ~BlockUploader() = default;
    virtual void Upload(const EventBlock& block) = 0;
};

class EventDispatcher
{
public:
    static constexpr int32_t kBlockCount = 5;
    static constexpr int32_t kNoBlock = 4;

    EventDispatcher(std::string baseFolder, uint32_t intervalSeconds, BlockUploader* uploader);
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // 1 running, 2 stopping; the step looks only while running.
    void SetState(int32_t state) { m_State.store(state); }
    // Appends an entry to the current block (counted as a repeat of the last one when equal).
    void AddEntry(const std::string& text);
    // Once the data counter has been still for the interval, the block it names is dispatched.
    void Step(double now);
    // Saves every block that has unsaved entries.
    void Flush();
    // Waits for the dispatch jobs handed out so far.
    void WaitForJobs();

    // Under the lock, for tests and the uploader's caller.
    EventBlock GetBlock(int32_t index);
    uint32_t GetDispatchCount() const { return m_DispatchCount.load(); }

private:
    struct DispatchJobData;
    static void DispatchJob(void* userData);
    void Dispatch(int32_t index);

    std::atomic<int32_t> m_State{1};
    std::atomic<bool> m_Pending{false};
    // High 16 bits a change count, low 16 bits the current block.
    std::atomic<uint32_t> m_DataCounter{0};
    std::atomic<int32_t> m_CurrentBlock{0};
    std::atomic<uint32_t> m_DispatchCount{0};
    uint32_t m_LastCounter = 0;
    double m_QuietSince = 0.0;
    uint32_t m_IntervalSeconds;
    BlockUploader* m_Uploader;
    std::mutex m_Mutex;
    EventBlock m_Blocks[kBlockCount];
    JobQueue m_Jobs;
    std::vector<JobFence> m_Fences;
};

// Sends the configuration request a set number of whole seconds after it was scheduled, with
// its send count and continuation value as headers, and processes its answer like a queued
// request's. Main thread (the handler's step).
class ConfigPoller
{
public:
    ConfigPoller(std::unique_ptr<Request> request, int32_t continuation);
    ~ConfigPoller();
    ConfigPoller(const ConfigPoller&) = delete;
    ConfigPoller& operator=(const ConfigPoller&) = delete;

    // 1 polls; anything else stops the steps.
    void SetState(int32_t state) { m_State = state; }
    // A send due this many seconds after now (0: none); a request still running is waited for.
    void ScheduleSend(uint32_t seconds, double now);
    void Step(double now);
    const Request& GetRequest() const { return *m_Request; }
    uint32_t GetSendCount() const { return m_SendCount; }

private:
    std::unique_ptr<Request> m_Request;
    int32_t m_Continuation;
    int32_t m_State = 1;
    uint32_t m_DueSeconds = 0;
    double m_ReferenceTime = 0.0;
    uint32_t m_SendCount = 0;
};

class ServiceHandler
{
public:
    ServiceHandler() = default;
    virtual ~ServiceHandler();
    ServiceHandler(const ServiceHandler&) = delete;
    ServiceHandler& operator=(const ServiceHandler&) = delete;

    void Retain() { m_ReferenceCount.fetch_add(1); }
    // The last release frees the handler.
    void Release();

    bool IsRunning() const { return m_Running && m_State != kStateStopped; }
    void Stop() { m_State = kStateStopped; }
    void SetResultListener(ResultListener* listener) { m_ResultListener = listener; }
    void SetDispatcher(std::unique_ptr<EventDispatcher> dispatcher) { m_Dispatcher = std::move(dispatcher); }
    EventDispatcher* GetDispatcher() const { return m_Dispatcher.get(); }
    void SetPoller(std::unique_ptr<ConfigPoller> poller) { m_Poller = std::move(poller); }

    // Queues the request; the front one is started at once.
    void QueueRequest(std::unique_ptr<Request> request);
    size_t GetQueuedRequestCount() const { return m_Requests.size(); }
    // False once the handler has ended.
    bool Step(double now);
    void Flush();

private:
    static constexpr int32_t kStateStopped = 2;
    void FinishFront();

    std::atomic<int32_t> m_ReferenceCount{1};
    bool m_Running = true;
    int32_t m_State = 1;
    std::deque<std::unique_ptr<Request>> m_Requests;
    std::unique_ptr<EventDispatcher> m_Dispatcher;
    std::unique_ptr<ConfigPoller> m_Poller;
    ResultListener* m_ResultListener = nullptr;
};
} // namespace CloudService

class CloudWebServicesManager : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(CloudWebServicesManager, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    CloudWebServicesManager(MemoryLabel label, ObjectCreationMode mode);

    // Takes one reference.
    void AddHandler(int32_t identifier, CloudService::ServiceHandler* handler);
    CloudService::ServiceHandler* FindHandler(int32_t identifier) const;
    size_t GetSteppedHandlerCount() const { return m_StepList.size(); }
    // Each frame: every handler in the order added; one that ended leaves the list.
    void Step();
    // Every handler that is not stopped flushes.
    void FlushHandlers();

protected:
    ~CloudWebServicesManager() override;

private:
    // Both under the cloud service label.
    using HandlerMap = std::map<int32_t, CloudService::ServiceHandler*, std::less<int32_t>,
                                stl_allocator<std::pair<const int32_t, CloudService::ServiceHandler*>>>;
    using HandlerList = std::list<CloudService::ServiceHandler*, stl_allocator<CloudService::ServiceHandler*>>;
    HandlerMap m_Handlers{HandlerMap::allocator_type(kMemCloudService)};
    HandlerList m_StepList{HandlerList::allocator_type(kMemCloudService)};
};

// The manager of slot 20, null when none is loaded.
CloudWebServicesManager* GetCloudWebServicesManagerPtr();

void RegisterCloudWebServicesClasses(ClassRegistry& registry);
