#include "Runtime/Serialize/Bundles/WWWCached.h"

#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Services/StreamedBundleDownload.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/Bundles/CachingManager.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Bundles/AssetBundleChecks.h"
#include "Runtime/Serialize/Bundles/AssetBundleUnloading.h"
#include "Runtime/Serialize/Bundles/BundleDownloadOperations.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"

namespace
{
constexpr double kWaitStepSeconds = 0.05;

WWWCached::SleepFunction g_Sleep = &Thread::Sleep;
} // namespace

void WWWCached::SetSleepFunction(SleepFunction sleep)
{
    g_Sleep = sleep ? sleep : &Thread::Sleep;
}

WWWCached::WWWCached(const char* url, const Hash128& version, uint32_t crc) : WWW(0, version, crc), m_Url(url)
{
    if (GetCachingManager().IsReady())
        StartCacheLoad();
    else
        StartDownload(false);
}

WWWCached::~WWWCached()
{
    ReleaseCacheLoad();
    ReleaseDownload();
}

void WWWCached::StartCacheLoad()
{
    m_CacheLoad = new AssetBundleLoadFromCacheAsyncOperation(m_Url, GetVersion());
    m_CacheLoad->SetExpectedCRC(GetExpectedCRC());
    m_CacheLoad->BeginLoadFromCache();
}

void WWWCached::StartDownload(bool storeInCache)
{
    ReleaseDownload();
    ConsolePrint("starting www download: %s\n", m_Url.c_str());
    m_Download = CreateWWW(m_Url.c_str(), nullptr, 0, {}, storeInCache ? 1 : 0, GetVersion(), GetExpectedCRC());
    m_DownloadStores = storeInCache;
    m_Download->SetThreadPriority(GetThreadPriority());
}

void WWWCached::ReleaseCacheLoad()
{
    if (m_CacheLoad)
        m_CacheLoad->Release();
    m_CacheLoad = nullptr;
}

void WWWCached::ReleaseDownload()
{
    if (m_Download)
        m_Download->Release();
    m_Download = nullptr;
}

void WWWCached::FailWith(const std::string& error)
{
    SetError(error);
    m_Done = true;
}

bool WWWCached::Poll()
{
    if (m_Done)
        return true;
    return m_Download ? PollDownload() : PollCacheLoad();
}

bool WWWCached::PollCacheLoad()
{
    if (!m_CacheLoad || !m_CacheLoad->IsDone())
        return false;
    const int32_t result = m_CacheLoad->GetResult();
    const int32_t bundleID = m_CacheLoad->GetAssetBundleInstanceID();
    if (result != kAssetBundleLoadNone || bundleID == 0)
    {
        if (result == kAssetBundleLoadIncompatible || result == kAssetBundleLoadFilesAlreadyLoaded)
            FailWith(m_CacheLoad->GetResultMessage());
        else
            // A bundle just stored that still failed to load is downloaded once more, not stored.
            StartDownload(!m_AfterDownload && GetCachingManager().GetCurrentCache().IsIndexReady());
        ReleaseCacheLoad();
        return false;
    }
    AssetBundle* bundle = PPtr<AssetBundle>(bundleID).Dereference();
    if (!bundle)
        return true;
    std::string message;
    if (!CheckRuntimeCompatibility(*bundle, m_Url, message))
    {
        FailWith(message);
        return false;
    }
    m_Done = true;
    return true;
}

bool WWWCached::PollDownload()
{
    if (!m_Download->IsDone())
        return false;
    const bool stored = m_Download->IsStoredInCache();
    const std::string error = m_Download->GetError();
    if (error.empty())
    {
        // Not stored: the bundle comes from the download's own stream.
        if (!stored)
            return true;
        m_AfterDownload = true;
        ConsolePrint("loading from cache: %s\n", m_Url.c_str());
        ReleaseDownload();
        StartCacheLoad();
        return false;
    }
    // A load that failed while storing (writing the item, for one) is tried once more without.
    StreamedBundleDownload* stream = m_Download->GetBundleStream();
    if (m_DownloadStores && stream && stream->IsFailed())
    {
        StartDownload(false);
        return false;
    }
    FailWith(error);
    ReleaseDownload();
    return false;
}

bool WWWCached::IsFinished()
{
    return m_AfterDownload || (m_CacheLoad && m_CacheLoad->GetResult() == kAssetBundleLoadNone &&
                               m_CacheLoad->GetAssetBundleInstanceID() != 0);
}

double WWWCached::GetETA()
{
    return IsFinished() || !m_Download ? 0.0 : m_Download->GetETA();
}

float WWWCached::GetProgress()
{
    if (IsFinished())
        return 1.0f;
    return m_Download ? m_Download->GetProgress() : 0.0f;
}

std::string WWWCached::GetError()
{
    MutexLock lock(m_ErrorMutex);
    if (!m_Error.empty())
        return m_Error;
    return m_Download ? m_Download->GetError() : std::string();
}

bool WWWCached::HasDownloadedData()
{
    const std::string error = GetError();
    if (!error.empty())
    {
        KV_LOG_ERROR(FormatString("You are trying to load data from a www stream which had the following error when "
                                  "downloading.\n%s",
                                  error.c_str()));
        return false;
    }
    return m_Download ? m_Download->HasDownloadedData() : true;
}

const uint8_t* WWWCached::GetData()
{
    KV_LOG_ERROR(kWWWCachedDataError);
    return nullptr;
}

const uint8_t* WWWCached::GetPartialData()
{
    return GetData();
}

size_t WWWCached::GetSize()
{
    KV_LOG_ERROR(kWWWCachedDataError);
    return 0;
}

size_t WWWCached::GetPartialSize()
{
    return GetSize();
}

void WWWCached::SetThreadPriority(int32_t priority)
{
    WWW::SetThreadPriority(priority);
    if (m_Download)
        m_Download->SetThreadPriority(priority);
}

void WWWCached::StepWait()
{
    if (m_Download)
        m_Download->BlockUntilDone();
    if (m_CacheLoad)
        GetPreloadManager().UpdatePreloading();
    // The per-frame step that tells the bundle streams their loads finished.
    UpdateStreamedBundleDownloads();
    g_Sleep(kWaitStepSeconds);
}

void WWWCached::BlockUntilDone()
{
    while (!IsDone())
        StepWait();
}

AssetBundle* WWWCached::GetBundle()
{
    BlockUntilDone();
    if (m_Download)
        return GetWWWAssetBundle(*m_Download);
    if (!m_CacheLoad)
        return nullptr;
    m_BundleTaken = true;
    const int32_t bundleID = m_CacheLoad->GetAssetBundleInstanceID();
    return bundleID == 0 ? nullptr : PPtr<AssetBundle>(bundleID).Dereference();
}

void WWWCached::Cancel()
{
    if (m_Download)
        m_Download->Cancel();
    if (m_CacheLoad && !m_BundleTaken)
    {
        while (!m_CacheLoad->IsDone())
            StepWait();
        if (m_CacheLoad->GetResult() == kAssetBundleLoadNone && m_CacheLoad->GetAssetBundleInstanceID() != 0)
        {
            m_BundleTaken = true;
            if (AssetBundle* bundle = PPtr<AssetBundle>(m_CacheLoad->GetAssetBundleInstanceID()).Dereference())
                UnloadAssetBundle(*bundle, true);
        }
    }
    m_Done = true;
}
