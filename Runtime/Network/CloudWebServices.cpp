/*
 * Gathers event texts into blocks that are saved to disk and uploaded in the background, and runs
 * web requests whose results go to listeners and scripts. The manager's per-frame step drives each
 * running handler, which completes its front request, then steps its dispatcher and its poller.
 * The dispatcher shares its blocks between the adding thread and the job under one mutex, while
 * atomics tell its step when a block has gone quiet. Pausing or quitting the player flushes
 * unsaved blocks to disk without uploading them.
 */
#include "Runtime/Network/CloudWebServices.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "Runtime/Core/Hashing/SpookyHash.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Files/Downloads/WWW.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"

namespace CloudService
{
namespace
{
std::string ToLower(std::string text)
{
    // The cast matters because tolower is undefined for negative values, which a signed char above
    // 127 would give.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The leading decimal number of the text; 0 when it starts with anything else.
uint32_t LeadingNumber(const std::string& text)
{
    // Stopping after nine digits keeps the value below 2^32, so it cannot overflow; "404 Not
    // Found" gives 404.
    uint32_t value = 0;
    for (size_t i = 0; i < text.size() && i < 9 && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = value * 10 + uint32_t(text[i] - '0');
    return value;
}

// The chain stops at the first failure, and a failed close counts as a failed write.
bool WriteWhole(const std::string& path, const std::string& bytes)
{
    File file;
    return file.Open(path.c_str(), kFileWriteMode, kFileFlagRetryOpen) && file.Write(bytes.data(), bytes.size()) &&
           file.Close();
}

// Shared by all dispatchers of the process. It wraps from 65535 to 0, which stays below the 100000
// that SaveEventBlock reserves for it within one second.
std::atomic<uint16_t> g_BlockSequence{0};
} // namespace

// Allocated by Step and freed by DispatchJob. The dispatcher pointer is not owned, so the
// dispatcher has to outlive its jobs, which its destructor ensures by waiting.
struct EventDispatcher::DispatchJobData
{
    EventDispatcher* dispatcher;
    int32_t index;
};

// The status comes from the error text if there is one, else from the last readable status line,
// else it is 200. An error text that does not start with a digit gives status 0.
void ParseResponse(const std::string& headerText, const std::string& errorText, Request& request)
{
    // The status line's second word. The shell hands its status line over as a "Status" entry,
    // anywhere among the others once they are sorted, so that form is a status line too.
    auto readStatusLine = [&](const std::string& line) {
        // In "HTTP/1.1 204 No Content" the blank is at 8 and the word starts at 9, so the status
        // is 204. A line with no second word leaves the status as it was.
        const size_t blank = line.find(' ');
        const size_t word = blank == std::string::npos ? std::string::npos : line.find_first_not_of(' ', blank);
        if (word == std::string::npos)
            return false;
        request.status = LeadingNumber(line.substr(word));
        return true;
    };
    bool statusRead = false;
    bool headerSeen = false;
    for (size_t start = 0; start < headerText.size();)
    {
        size_t end = headerText.find('\n', start);
        if (end == std::string::npos)
            end = headerText.size();
        std::string line = headerText.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Lines starting with HTTP count as status lines until the first header is seen. With
        // several in a row, the last readable one wins.
        if (!headerSeen && line.rfind("HTTP", 0) == 0)
        {
            statusRead = readStatusLine(line) || statusRead;
            continue;
        }
        // Lines without a colon and blank are skipped, empty ones included. The first separator
        // splits the line, so a value may contain further ones.
        const size_t separator = line.find(": ");
        if (separator == std::string::npos)
            continue;
        headerSeen = true;
        // Names are stored in lower case, which CompleteRequest relies on when it looks up "etag".
        // A repeated name keeps its last value.
        const std::string name = ToLower(line.substr(0, separator));
        const std::string value = line.substr(separator + 2);
        if (name == "status" && value.rfind("HTTP", 0) == 0)
            statusRead = readStatusLine(value) || statusRead;
        else
            request.responseHeaders[name] = value;
    }
    if (!errorText.empty())
        request.status = LeadingNumber(errorText);
    else if (!statusRead)
        request.status = 200;
}

// Leaves baseFolder and index alone, since they belong to the slot and not to its contents.
// Dropping the name and identifier makes the next save choose a new folder.
void EventBlock::Clear()
{
    fileName.clear();
    entries.clear();
    sessionText.clear();
    extraText.clear();
    identifier = 0;
    creationSecond = 0;
    sequence = 0;
    dataPresent = dispatchRequested = needsSaving = keep = false;
}

// The folder name is made on the first save and then kept, so saving the block again rewrites the
// same files. Returns true only if every needed file was written.
bool SaveEventBlock(EventBlock& block, int64_t nowSeconds)
{
    if (block.fileName.empty())
    {
        if (block.identifier == 0)
        {
            block.sequence = g_BlockSequence.fetch_add(1);
            block.creationSecond = nowSeconds;
            // At second 1700000000 with sequence 7 the identifier is 170000000000007. The sequence
            // stays below 100000, so it never runs into the digits of the seconds.
            block.identifier = uint64_t(nowSeconds) * 100000u + block.sequence;
        }
        // Both hash variables are seeds going in and results coming out, so they must be set
        // before the call. The name uses just the low 32 bits of the first.
        uint64_t hash1 = 0x12345678u, hash2 = 0x12345678u;
        const auto* bytes = reinterpret_cast<const unsigned char*>(block.sessionText.data());
        if (block.sessionText.size() < kSpookyShortLimit)
            SpookyHashShort(bytes, block.sessionText.size(), hash1, hash2);
        else
            SpookyHashLong(bytes, block.sessionText.size(), hash1, hash2);
        char name[48];
        std::snprintf(name, sizeof name, "%" PRIu64 ".%08x", block.identifier, uint32_t(hash1));
        block.fileName = name;
    }
    const std::string folder = JoinPath(block.baseFolder, block.fileName);
    if (!CreateDirectoryRecursive(folder))
        return false;
    std::string entries;
    for (const EventEntry& entry : block.entries)
    {
        // A count of 0 marks a text added once and gets no prefix; a text added twice in a row is
        // written as "(2)text".
        if (entry.repeatCount != 0)
            entries += "(" + std::to_string(entry.repeatCount) + ")";
        entries += entry.text + "\n";
    }
    // The writes are separate statements, so one failing does not keep the others from being
    // tried. An empty extra text needs no file and counts as written.
    const bool wroteEntries = WriteWhole(JoinPath(folder, "e"), entries);
    const bool wroteSession = WriteWhole(JoinPath(folder, "s"), block.sessionText);
    const bool wroteExtra = block.extraText.empty() || WriteWhole(JoinPath(folder, "g"), block.extraText);
    if (wroteEntries || wroteSession)
        block.needsSaving = false;
    return wroteEntries && wroteSession && wroteExtra;
}

EventDispatcher::EventDispatcher(std::string baseFolder, uint32_t intervalSeconds, BlockUploader* uploader)
    : m_IntervalSeconds(intervalSeconds), m_Uploader(uploader), m_Jobs(1, "KolviCloudEvents", "Worker Thread")
{
    for (int32_t i = 0; i < kBlockCount; ++i)
    {
        m_Blocks[i].baseFolder = baseFolder;
        m_Blocks[i].index = i;
    }
}

EventDispatcher::~EventDispatcher()
{
    // A job still queued or running holds a raw pointer to this object and uses its blocks and
    // mutex.
    WaitForJobs();
}

// Appends to the current block, choosing a free one if none is current. When no block is free the
// text is dropped. The lock is the one Dispatch holds while saving and uploading, so a call may
// wait for that.
void EventDispatcher::AddEntry(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    int32_t current = m_CurrentBlock.load();
    if (current == kNoBlock)
    {
        // The next block that holds nothing takes the new entries.
        for (int32_t i = 0; i < kNoBlock; ++i)
            if (!m_Blocks[i].dataPresent && !m_Blocks[i].dispatchRequested)
            {
                current = i;
                break;
            }
        if (current == kNoBlock)
            return;
        m_CurrentBlock.store(current);
    }
    EventBlock& block = m_Blocks[current];
    // Only the last entry is compared, so A, A, B, A becomes three entries with counts 2, 0 and 0.
    if (!block.entries.empty() && block.entries.back().text == text)
        block.entries.back().repeatCount = std::max<uint32_t>(block.entries.back().repeatCount, 1) + 1;
    else
        block.entries.push_back({0, text});
    block.dataPresent = block.needsSaving = true;
    // The high 16 bits count additions and the low 16 hold the block index, so a second entry in
    // block 1 moves 0x10001 to 0x20001. Step sees any addition as a changed value.
    m_DataCounter.store((((m_DataCounter.load() >> 16) + 1) << 16) | uint32_t(current));
    m_Pending.store(true);
}

// Dispatches a block once no entry has arrived for the interval. A changed counter just restarts
// the quiet time, so at least two steps are needed. With an interval of 5 and the change seen at
// 10.0, a step at 14.9 truncates to 4 and waits, and one at 15.0 dispatches.
void EventDispatcher::Step(double now)
{
    if (m_State.load() != 1 || !m_Pending.load())
        return;
    const uint32_t counter = m_DataCounter.load();
    if (counter != m_LastCounter)
    {
        m_LastCounter = counter;
        m_QuietSince = now;
        return;
    }
    if (uint64_t(now - m_QuietSince) < m_IntervalSeconds)
        return;
    // Takes the pending mark, so later steps do nothing until AddEntry sets it again.
    bool expected = true;
    if (!m_Pending.compare_exchange_strong(expected, false))
        return;
    const int32_t index = int32_t(counter & 0xFFFFu);
    if (index >= kBlockCount)
        return;
    {
        // Must be set before the job is scheduled, because Dispatch ignores a block without it.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Blocks[index].dispatchRequested = true;
    }
    // Drops the fences of finished jobs so that the list does not grow with each dispatch.
    std::erase_if(m_Fences, [](const JobFence& fence) { return IsFenceDone(fence); });
    m_Fences.emplace_back();
    m_Jobs.ScheduleJob(m_Fences.back(), &DispatchJob, new DispatchJobData{this, index});
}

void EventDispatcher::DispatchJob(void* userData)
{
    std::unique_ptr<DispatchJobData> job(static_cast<DispatchJobData*>(userData));
    job->dispatcher->Dispatch(job->index);
}

// Runs in the job and holds the mutex through the save and the upload. An uploader must therefore
// not call AddEntry, Flush or GetBlock on this dispatcher from Upload, as the mutex is not
// recursive.
void EventDispatcher::Dispatch(int32_t index)
{
    const int32_t state = m_State.load();
    if (state != 1 && state != 2)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    EventBlock& block = m_Blocks[index];
    if (!block.dataPresent || !block.dispatchRequested)
        return;
    // Gives up the block only if it is still the current one; the next AddEntry then looks for a
    // free block.
    int32_t expected = index;
    m_CurrentBlock.compare_exchange_strong(expected, kNoBlock);
    block.dataPresent = block.dispatchRequested = false;
    // A block already written by Flush and not added to since is not written again.
    if (block.needsSaving)
        SaveEventBlock(block, int64_t(std::time(nullptr)));
    // The reference is good for the length of the call, because the block is normally cleared
    // right after it and then reused.
    if (m_Uploader)
        m_Uploader->Upload(block);
    m_DispatchCount.fetch_add(1);
    if (!block.keep)
        block.Clear();
}

// Writes changed blocks on the calling thread and leaves their entries in place, so they are still
// dispatched later.
void EventDispatcher::Flush()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (EventBlock& block : m_Blocks)
        if (block.needsSaving)
            SaveEventBlock(block, int64_t(std::time(nullptr)));
}

// The fence list has no lock, so this belongs on the thread that calls Step. The caller must not
// hold the mutex, since the awaited job needs it.
void EventDispatcher::WaitForJobs()
{
    for (JobFence& fence : m_Fences)
        SyncFence(fence);
    m_Fences.clear();
}

// Returns a copy, so the caller can read it after the lock is gone. The index is not checked.
EventBlock EventDispatcher::GetBlock(int32_t index)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Blocks[index];
}

ServiceHandler::~ServiceHandler()
{
    for (std::unique_ptr<Request>& request : m_Requests)
        if (request->download)
            request->download->Release();
}

void ServiceHandler::Release()
{
    // The ordering makes other threads' writes before their own release visible to the thread that
    // deletes. The caller must not use the handler afterwards.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// One request runs at a time, the front one. A request is started here only if the queue was
// empty; otherwise FinishFront starts it when its turn comes.
void ServiceHandler::QueueRequest(std::unique_ptr<Request> request)
{
    m_Requests.push_back(std::move(request));
    if (m_Requests.size() == 1)
        StartRequest(*m_Requests.front());
}

void StartRequest(Request& request)
{
    request.download = CreateWWW(request.url.c_str(), request.body.data(), request.body.size(), request.requestHeaders,
                                 0, Hash128(), 0);
}

// A request with no download is not finished, which keeps the poller from completing the same
// request twice.
bool IsRequestFinished(const Request& request)
{
    return request.download && (request.download->IsDone() || !request.download->GetError().empty());
}

// The download is read for headers, error and data before it is released. Clearing the pointer
// then marks the request idle, so it can be started again.
void CompleteRequest(Request& request)
{
    ParseResponse(request.download->GetResponseHeaders(), request.download->GetError(), request);
    const bool succeeded = request.status >= 200 && request.status <= 204;
    request.result = succeeded ? kRequestSucceeded : kRequestFailed;
    if (succeeded && request.listener)
        request.listener->ReceiveData(request.download->GetData(), request.download->GetSize());
    request.download->Release();
    request.download = nullptr;
    if (request.listener)
        succeeded ? request.listener->Succeeded() : request.listener->Failed();

    // Without an etag in the answer, or without If-None-Match in the request, the content counts
    // as changed. Asking with "a" and receiving "a" gives false.
    request.changed = true;
    const auto etag = request.responseHeaders.find("etag");
    if (etag != request.responseHeaders.end())
    {
        request.etag = etag->second;
        const auto asked = request.requestHeaders.find("If-None-Match");
        if (asked != request.requestHeaders.end())
            request.changed = asked->second != request.etag;
    }
}

// The finished request stays at the front during the callbacks. A request queued from one of them
// therefore finds the queue occupied and is not started there, but by the last lines here if it is
// next.
void ServiceHandler::FinishFront()
{
    Request& request = *m_Requests.front();
    CompleteRequest(request);
    if (request.scriptObject != 0 && !request.scriptMethod.empty())
    {
        CloudScriptCalls* calls = GetCloudScriptCalls();
        if (!calls || !calls->InvokeResultMethod(request.scriptObject, request.scriptMethod, request.key, request.etag,
                                                 request.changed, request.status))
            KV_LOG_ERROR(FormatString("The result method %s of the request for %s could not be called",
                                      request.scriptMethod.c_str(), request.key.c_str())
                             .c_str());
    }
    if (m_ResultListener)
        m_ResultListener->OnRequestResult(request.key, request.etag, request.changed, request.status);
    m_Requests.pop_front();
    if (!m_Requests.empty())
        StartRequest(*m_Requests.front());
}

ConfigPoller::ConfigPoller(std::unique_ptr<Request> request, int32_t continuation)
    : m_Request(std::move(request)), m_Continuation(continuation)
{
}

ConfigPoller::~ConfigPoller()
{
    if (m_Request->download)
        m_Request->download->Release();
}

// Arms a single send. A delay of 0 means nothing is due, so it cancels a waiting send.
void ConfigPoller::ScheduleSend(uint32_t seconds, double now)
{
    m_DueSeconds = seconds;
    m_ReferenceTime = now;
}

void ConfigPoller::Step(double now)
{
    if (m_State != 1)
        return;
    // Completing first frees the download, so a send that is already due can start in this same
    // step. While a download is still running the due send waits.
    if (IsRequestFinished(*m_Request))
        CompleteRequest(*m_Request);
    if (m_DueSeconds == 0 || uint64_t(now - m_ReferenceTime) < m_DueSeconds || m_Request->download)
        return;
    // Cleared so that each send needs its own ScheduleSend.
    m_DueSeconds = 0;
    ++m_SendCount;
    m_Request->requestHeaders["data_retry_count"] = std::to_string(m_SendCount);
    m_Request->requestHeaders["continuous_request"] = std::to_string(m_Continuation);
    m_Request->result = kRequestPending;
    StartRequest(*m_Request);
}

// False tells the manager to take this handler off its step list.
bool ServiceHandler::Step(double now)
{
    if (!IsRunning())
        return false;
    if (!m_Requests.empty() && IsRequestFinished(*m_Requests.front()))
        FinishFront();
    if (m_Dispatcher)
        m_Dispatcher->Step(now);
    if (m_Poller)
        m_Poller->Step(now);
    return true;
}

void ServiceHandler::Flush()
{
    if (m_Dispatcher)
        m_Dispatcher->Flush();
}
} // namespace CloudService

namespace
{
// Not owned. While it is null, FinishFront logs an error for requests that name a script method.
CloudService::CloudScriptCalls* g_CloudScriptCalls = nullptr;
} // namespace

void CloudService::SetCloudScriptCalls(CloudScriptCalls* calls)
{
    g_CloudScriptCalls = calls;
}

CloudService::CloudScriptCalls* CloudService::GetCloudScriptCalls()
{
    return g_CloudScriptCalls;
}

namespace
{
void CloudWebServicesStep()
{
    if (CloudWebServicesManager* manager = GetCloudWebServicesManagerPtr())
        manager->Step();
}

void FlushCloudHandlers()
{
    if (CloudWebServicesManager* manager = GetCloudWebServicesManagerPtr())
        manager->FlushHandlers();
}

// Going to the background may be the last chance to keep what was collected.
void FlushCloudHandlersOnPause(bool paused)
{
    if (paused)
        FlushCloudHandlers();
}
} // namespace

CloudWebServicesManager::CloudWebServicesManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    GetPlayerLoopHooks().CloudWebServicesUpdate = &CloudWebServicesStep;
    GlobalCallbacks::Get().playerPauseChanged.Register(&FlushCloudHandlersOnPause);
    GlobalCallbacks::Get().playerQuit.Register(&FlushCloudHandlers);
}

CloudWebServicesManager::~CloudWebServicesManager()
{
    GlobalCallbacks::Get().playerPauseChanged.Unregister(&FlushCloudHandlersOnPause);
    GlobalCallbacks::Get().playerQuit.Unregister(&FlushCloudHandlers);
    // The hook is cleared only if it still points to this step, so one installed by other code
    // survives.
    if (GetPlayerLoopHooks().CloudWebServicesUpdate == &CloudWebServicesStep)
        GetPlayerLoopHooks().CloudWebServicesUpdate = nullptr;
    for (auto& [identifier, handler] : m_Handlers)
    {
        // Flushing comes before releasing, because the release may delete the handler along with
        // its unsaved blocks.
        handler->Flush();
        handler->Release();
    }
}

void CloudWebServicesManager::AddHandler(int32_t identifier, CloudService::ServiceHandler* handler)
{
    // The map holds one reference for each entry. Taking the new one before the old is released
    // keeps a handler alive when it is added again under its own identifier.
    handler->Retain();
    auto [entry, added] = m_Handlers.emplace(identifier, handler);
    if (!added)
    {
        entry->second->Release();
        entry->second = handler;
    }
    m_StepList.push_back(handler);
}

// Returns a borrowed pointer; a caller that keeps it has to retain it.
CloudService::ServiceHandler* CloudWebServicesManager::FindHandler(int32_t identifier) const
{
    const auto found = m_Handlers.find(identifier);
    return found == m_Handlers.end() ? nullptr : found->second;
}

void CloudWebServicesManager::Step()
{
    // The time is read once, so all handlers of a frame measure their intervals from the same
    // moment.
    const double now = GetTimeSinceStartup();
    for (auto it = m_StepList.begin(); it != m_StepList.end();)
        it = (*it)->Step(now) ? std::next(it) : m_StepList.erase(it);
}

void CloudWebServicesManager::FlushHandlers()
{
    for (auto& [identifier, handler] : m_Handlers)
        if (handler->IsRunning())
            handler->Flush();
}

template <class TransferFunction>
void CloudWebServicesManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
KV_IMPLEMENT_OBJECT_TRANSFER(CloudWebServicesManager)

CloudWebServicesManager* GetCloudWebServicesManagerPtr()
{
    // Gives null for an empty slot and for a manager of another class, which the frame, pause and
    // quit callbacks check for.
    return dynamic_cast<CloudWebServicesManager*>(GetManagerAt(kCloudWebServicesManagerSlot));
}

void RegisterCloudWebServicesClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<CloudWebServicesManager>(registry);
}
