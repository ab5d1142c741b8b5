#include "Runtime/Files/Downloads/WWW.h"

#include <cstring>

#include "Runtime/Core/Services/StreamedBundleDownload.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/Downloads/iPhoneWWW.h"

WWW::WWW(int32_t cacheFlag, const Hash128& version, uint32_t crc) : m_CacheFlag(cacheFlag), m_Version(version), m_CRC(crc)
{
}

WWW::~WWW()
{
    if (StreamedBundleDownload* stream = GetBundleStream())
        stream->Release();
}

void WWW::Retain()
{
    m_ReferenceCount.fetch_add(1, std::memory_order_relaxed);
}

void WWW::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

bool WWW::IsDone()
{
    // The transfer's end is read first: the stream, if any, was made before it was published.
    const bool downloadingDone = IsDownloadingDone();
    if (StreamedBundleDownload* stream = GetBundleStream())
        return stream->IsDone();
    return downloadingDone;
}

void WWW::SetError(const std::string& error)
{
    MutexLock lock(m_ErrorMutex);
    m_Error = error;
}

std::string WWW::GetResponseHeaders()
{
    return std::string();
}

bool WWW::IsStoredInCache()
{
    if (StreamedBundleDownload* stream = GetBundleStream())
        return stream->IsCached();
    return m_CacheFlag != 0;
}

void WWW::SetThreadPriority(int32_t priority)
{
    m_Priority.store(priority, std::memory_order_relaxed);
    if (StreamedBundleDownload* stream = GetBundleStream())
        stream->SetPriority(priority);
}

uint64_t WWW::GetExpectedBundleSize() const
{
    StreamedBundleDownload* stream = GetBundleStream();
    return stream ? stream->GetExpectedSize() : 0;
}

WWW::Sniff WWW::SniffArchive(const uint8_t* bytes, size_t size, bool final)
{
    if (size == 0)
        return final ? Sniff::NotArchive : Sniff::Undecided;
    if (HasArchiveSignature(bytes, size))
        return Sniff::Archive;
    // Bytes that could still grow into a signature wait for the next chunk, so the answer
    // does not depend on how the transfer happened to cut its first chunk.
    const size_t length = strnlen(reinterpret_cast<const char*>(bytes), size);
    if (!final && length == size && IsArchiveSignaturePrefix(std::string(reinterpret_cast<const char*>(bytes), size)))
        return Sniff::Undecided;
    return Sniff::NotArchive;
}

void WWW::FeedBundleStream(bool final)
{
    LockPartialData();
    const uint8_t* bytes = GetPartialData();
    const size_t size = GetPartialSize();
    if (!m_Sniffed)
    {
        const Sniff sniff = SniffArchive(bytes, size, final);
        if (sniff != Sniff::Undecided)
        {
            m_Sniffed = true;
            StreamedBundleDownload* stream =
                sniff == Sniff::Archive ? StreamedBundleDownload::Create(GetUrl(), m_Version, m_CRC, m_CacheFlag != 0)
                                        : nullptr;
            if (stream)
            {
                stream->Retain();
                stream->SetPriority(GetThreadPriority());
                m_BundleStream.store(stream, std::memory_order_release);
            }
        }
    }
    StreamedBundleDownload* stream = GetBundleStream();
    if (stream && !stream->HasStreamEnded() && (size > m_BytesFed || final))
    {
        stream->Feed(bytes + m_BytesFed, size - m_BytesFed, final ? 1 : 0);
        m_BytesFed = size;
    }
    UnlockPartialData();
}

WWW* CreateWWW(const char* url, const void* uploadData, size_t uploadLength, const WebHeaders& headers,
               int32_t cacheFlag, const Hash128& version, uint32_t crc, Networking::UploadHandler* uploadHandler)
{
    WebHeaders requestHeaders = headers;
    if (std::strncmp(url, "http", 4) == 0)
        requestHeaders[kKolviVersionHeader] = kEngineReleaseString;
    iPhoneWWW* download = new iPhoneWWW(url, uploadData, uploadLength, requestHeaders, cacheFlag, version, crc, uploadHandler);
    download->Start();
    return download;
}
