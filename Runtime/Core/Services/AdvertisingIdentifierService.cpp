/*
 * Queues requests, reads the identifier and flag from a source function, and answers the queue
 * from those values. The mutex guards the queue, and the process-wide instance is built by the
 * engine's static object mechanism.
 */
#include "Runtime/Core/Services/AdvertisingIdentifierService.h"

#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
AdvertisingIdentifierSource g_PlatformSource = nullptr;
}

// The process-wide source is copied here, once; setting it later does not affect a service that
// already exists.
AdvertisingIdentifierService::AdvertisingIdentifierService(AdvertisingIdentifierSource source)
    : m_Source(source ? source : g_PlatformSource)
{
}

bool AdvertisingIdentifierService::Request(AdvertisingIdentifierRequest& request)
{
    {
        // The inner scope releases the mutex before Deliver locks it again.
        MutexLock lock(m_Mutex);
        m_Requests.push_back(&request);
    }
    Refresh();
    Deliver();
    return true;
}

bool AdvertisingIdentifierService::Refresh()
{
    // Values are reset first, so nothing from an earlier read survives when there is no source.
    m_Identifier.clear();
    m_TrackingEnabled = false;
    if (m_Source)
        m_Source(m_Identifier, m_TrackingEnabled);
    return true;
}

void AdvertisingIdentifierService::Deliver()
{
    MutexLock lock(m_Mutex);
    for (AdvertisingIdentifierRequest* request : m_Requests)
        request->OnAdvertisingIdentifier(*this, m_TrackingEnabled, m_ErrorText);
    m_Requests.clear();
}

namespace
{
constinit RuntimeStatic<AdvertisingIdentifierService> g_AdvertisingIdentifierService(kMemManager);
// The comma expression runs Initialize during static initialization and yields true. The object
// above is constinit, so it is ready by then whatever the order between files.
[[maybe_unused]] const bool g_AdvertisingIdentifierServiceListed =
    (g_AdvertisingIdentifierService.Initialize("", "", kRuntimeStaticConstructAtInitialize, 0), true);
} // namespace

void SetAdvertisingIdentifierSource(AdvertisingIdentifierSource source)
{
    g_PlatformSource = source;
}

AdvertisingIdentifierService* GetAdvertisingIdentifierService()
{
    return g_AdvertisingIdentifierService.GetIfExists();
}
