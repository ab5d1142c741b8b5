#pragma once
// Hands the platform's advertising identifier and its tracking flag to whoever asks. A request
// is queued, the values are refreshed from the platform, and every queued request is answered at
// once. This platform has no advertising identifier: the source is a seam the player layer (or a
// test) fills; without one the identifier is empty and tracking is off.
#include <string>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Threads/Mutex.h"

class AdvertisingIdentifierService;

class AdvertisingIdentifierRequest
{
public:
    virtual ~AdvertisingIdentifierRequest() = default;
    // Called once, with the service's list mutex held; read the identifier from the service.
    virtual void OnAdvertisingIdentifier(AdvertisingIdentifierService& service, bool trackingEnabled,
                                         const std::string& errorText) = 0;
};

// Fills the platform's identifier (empty when it gives none) and tracking flag.
using AdvertisingIdentifierSource = void (*)(std::string& identifier, bool& trackingEnabled);

class AdvertisingIdentifierService
{
public:
    explicit AdvertisingIdentifierService(AdvertisingIdentifierSource source = nullptr);

    // Queues the request, refreshes and answers every queued request in order; the service does
    // not take ownership of requests. Always true.
    bool Request(AdvertisingIdentifierRequest& request);
    // Reads the identifier and the tracking flag from the platform source.
    bool Refresh();

    const std::string& GetIdentifier() const { return m_Identifier; }
    bool IsTrackingEnabled() const { return m_TrackingEnabled; }

private:
    void Deliver();

    std::string m_Identifier;
    bool m_TrackingEnabled = false;
    std::string m_ErrorText;
    dynamic_array<AdvertisingIdentifierRequest*> m_Requests{kMemManager};
    Mutex m_Mutex;
    AdvertisingIdentifierSource m_Source;
};

// The platform source the process-wide service reads; set by the player layer before start-up.
void SetAdvertisingIdentifierSource(AdvertisingIdentifierSource source);
// Null before the engine's initialise pass and after its clean-up pass.
AdvertisingIdentifierService* GetAdvertisingIdentifierService();
