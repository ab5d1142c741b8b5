#include "Runtime/Core/Services/StreamedBundleDownload.h"

#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"

namespace
{
constexpr int32_t kRecordAlignment = 16;

StreamedBundleServices g_Services;
StreamedBundleDownloadLinks* g_ListHead = nullptr;

Mutex& ListMutex()
{
    static Mutex mutex;
    return mutex;
}

[[maybe_unused]] const int g_ListRegistration = RegisterInitCleanupCallbacksStatic(
    0, [](void*) { CreateStreamedBundleDownloadList(); }, [](void*) { DestroyStreamedBundleDownloadList(); }, 0,
    nullptr);
} // namespace

void SetStreamedBundleServices(const StreamedBundleServices& services)
{
    g_Services = services;
}

StreamedBundleDownload* StreamedBundleDownload::Create(const std::string& url, const Hash128& version,
                                                       uint32_t expectedCRC, bool useCache)
{
    if (!StreamedBundleDownloadListExists() || !g_Services.createOperation)
        return nullptr;
    void* memory = KV_MALLOC_ALIGNED(kMemFile, sizeof(StreamedBundleDownload), kRecordAlignment);
    if (!memory)
        return nullptr;
    StreamedBundleOperation* operation = g_Services.createOperation(url);
    if (!operation)
    {
        KV_FREE(kMemFile, memory);
        return nullptr;
    }
    const std::string cachePath =
        useCache && g_Services.cacheFolder ? g_Services.cacheFolder(url, version) : std::string();
    return ::new (memory) StreamedBundleDownload(operation, cachePath, expectedCRC);
}

StreamedBundleDownload::StreamedBundleDownload(StreamedBundleOperation* operation, const std::string& cachePath,
                                               uint32_t expectedCRC)
    : m_Operation(operation)
{
    if (!cachePath.empty())
        m_Operation->SetCachePath(cachePath);
    m_Operation->SetExpectedCRC(expectedCRC);
    m_Operation->SetConvertOnWorkerThread(true);
    MutexLock lock(ListMutex());
    if (!g_ListHead)
        return;
    previous = g_ListHead->previous;
    next = g_ListHead;
    g_ListHead->previous->next = this;
    g_ListHead->previous = this;
}

StreamedBundleDownload::~StreamedBundleDownload()
{
    ReleaseOperation();
}

void StreamedBundleDownload::ReleaseOperation()
{
    if (!m_Operation)
        return;
    // The record holds both of the operation's first references.
    m_Operation->Release();
    m_Operation->Release();
    m_Operation = nullptr;
}

void StreamedBundleDownload::Unlist()
{
    if (!next)
        return;
    previous->next = next;
    next->previous = previous;
    previous = nullptr;
    next = nullptr;
}

bool StreamedBundleDownload::IsListed() const
{
    MutexLock lock(ListMutex());
    return next != nullptr;
}

int32_t StreamedBundleDownload::GetReferenceCount() const
{
    MutexLock lock(ListMutex());
    return m_ReferenceCount;
}

void StreamedBundleDownload::Retain()
{
    MutexLock lock(ListMutex());
    ++m_ReferenceCount;
}

void StreamedBundleDownload::Release()
{
    {
        MutexLock lock(ListMutex());
        if (--m_ReferenceCount > 0)
            return;
        Unlist();
    }
    this->~StreamedBundleDownload();
    KV_FREE(kMemFile, this);
}

void StreamedBundleDownload::SetPriority(int32_t priority)
{
    if (m_Operation)
        m_Operation->SetPriority(priority);
}

void StreamedBundleDownload::Fail()
{
    m_ErrorText = m_Operation->GetErrorText();
    // The text is in place before anyone can see the flag.
    m_Failed.store(true, std::memory_order_release);
}

void StreamedBundleDownload::Feed(const void* data, size_t size, int32_t doneFlags)
{
    if (!m_Operation || IsFailed())
        return;
    m_ReceivedBytes.fetch_add(int32_t(size), std::memory_order_relaxed);
    if (size != 0 && !m_Operation->FeedStream(data, size))
    {
        Fail();
        return;
    }
    if (doneFlags == 0)
        return;
    if (!m_Operation->FinishStream())
        Fail();
    else
        m_Cached.store(m_Operation->HasCachePath(), std::memory_order_release);
    // Published after the verdict: the frame poll marks an ended stream ready once its operation
    // is done, and a load that is about to fail must not count as done without its error.
    m_StreamEnded.store(true, std::memory_order_release);
}

void StreamedBundleDownload::MarkReady()
{
    {
        MutexLock lock(ListMutex());
        Unlist();
    }
    m_Ready.store(true, std::memory_order_release);
}

bool StreamedBundleDownload::IsDone() const
{
    return IsFailed() || (HasStreamEnded() && IsReady());
}

int32_t StreamedBundleDownload::GetAssetBundleInstanceID()
{
    if (m_Bundle == 0 && m_Operation)
    {
        m_Bundle = m_Operation->GetAssetBundleInstanceID();
        ReleaseOperation();
    }
    return m_Bundle;
}

void CreateStreamedBundleDownloadList()
{
    if (g_ListHead)
        return;
    g_ListHead = KV_NEW(StreamedBundleDownloadLinks, kMemNewDelete);
    g_ListHead->previous = g_ListHead;
    g_ListHead->next = g_ListHead;
}

void DestroyStreamedBundleDownloadList()
{
    MutexLock lock(ListMutex());
    if (!g_ListHead)
        return;
    // The mutex is recursive: each Release locks it again.
    for (StreamedBundleDownloadLinks* links = g_ListHead->next; links != g_ListHead;)
    {
        StreamedBundleDownloadLinks* successor = links->next;
        StreamedBundleDownload::FromLinks(links)->Release();
        links = successor;
    }
    while (g_ListHead->next != g_ListHead)
        StreamedBundleDownload::FromLinks(g_ListHead->next)->Unlist();
    KV_DELETE(g_ListHead, kMemNewDelete);
    g_ListHead = nullptr;
}

bool StreamedBundleDownloadListExists()
{
    MutexLock lock(ListMutex());
    return g_ListHead != nullptr;
}

void UpdateStreamedBundleDownloads()
{
    MutexLock lock(ListMutex());
    if (!g_ListHead)
        return;
    for (StreamedBundleDownloadLinks* links = g_ListHead->next; links != g_ListHead;)
    {
        StreamedBundleDownloadLinks* successor = links->next;
        StreamedBundleDownload* record = StreamedBundleDownload::FromLinks(links);
        if (record->HasStreamEnded() && !record->IsFailed() && record->m_Operation && record->m_Operation->IsDone())
            record->MarkReady();
        links = successor;
    }
}
