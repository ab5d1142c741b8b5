#pragma once
// The online services' stored settings, loaded from "globalgamemanagers" with the other global
// managers: advertising (class 292, slot 17), analytics (class 303, slot 21, nothing of its own)
// and the connected services (class 310, slot 22: purchasing and analytics records). Nothing in
// the engine reads them after loading; they are kept so a project's data round-trips. Main
// thread.
#include <cstdint>
#include <string>

#include "Runtime/Core/GameManagers/GameManager.h"

class ClassRegistry;

class KolviAdsSettings : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(KolviAdsSettings, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    KolviAdsSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void Reset() override;

    bool enabled = false;
    bool initializeOnStartup = true;
    bool testMode = false;
    // A bit a platform; every platform unless the data says otherwise.
    uint32_t enabledPlatforms = 0xFFFFFFFFu;
    std::string iosGameId;
    std::string androidGameId;

protected:
    ~KolviAdsSettings() override = default;
};

class KolviAnalyticsManager : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(KolviAnalyticsManager, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    KolviAnalyticsManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~KolviAnalyticsManager() override = default;
};

class KolviConnectSettings;

struct KolviPurchasingSettings
{
    bool enabled = false;
    bool testMode = false;
    KolviConnectSettings* owner = nullptr;

    static const char* GetTypeString() { return "KolviPurchasingSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct KolviAnalyticsSettings
{
    bool enabled = false;
    bool initializeOnStartup = true;
    bool testMode = false;
    std::string testEventUrl;
    std::string testConfigUrl;
    KolviConnectSettings* owner = nullptr;

    static const char* GetTypeString() { return "KolviAnalyticsSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class KolviConnectSettings : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(KolviConnectSettings, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    KolviConnectSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
    {
        purchasing.owner = this;
        analytics.owner = this;
    }
    // Only the analytics record's three switches go back to their defaults: the purchasing
    // record and the two addresses are the project's and stay.
    void Reset() override;

    KolviPurchasingSettings purchasing;
    KolviAnalyticsSettings analytics;

protected:
    ~KolviConnectSettings() override = default;
};

// The records' fields, shared by the manager's transfers and the tests' stored layouts.
template <class TransferFunction>
void KolviPurchasingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(enabled, "m_Enabled");
    transfer.Transfer(testMode, "m_TestMode");
    transfer.Align();
}

template <class TransferFunction>
void KolviAnalyticsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(enabled, "m_Enabled");
    transfer.Transfer(initializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(testMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(testEventUrl, "m_TestEventUrl");
    transfer.Align();
    transfer.Transfer(testConfigUrl, "m_TestConfigUrl");
    transfer.Align();
}

void RegisterServiceSettingsClasses(ClassRegistry& registry);
