#pragma once
// The connection settings, the service addresses the entry server hands out, and the two server
// clients of the hall's servers: `ServerClient` (the keep-alive and the opening handshake that gives
// the client its tag) and `EntryClient`, which asks the entry server for the hall server's address.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/Hall/Services/HallRules.h"
#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/HallWire.h"
#include "Game/Platform/Network/NetClient.h"

namespace GameHall
{
// The built-in connection settings; the program never changes them (tests point them at their
// scripted servers).
struct ServerConfig
{
    static ServerConfig& get_Instance();

    // The content server's address the hall's bundles and version file are fetched below.
    static constexpr const char* kBuiltinDownloadBase = "http://127.0.0.1:13026/";

    int32_t Port = HallWire::kEntryPort;
    bool PreferServiceUrls = false;
    std::string Host = HallWire::kEntryHost;
    std::string DownloadBase = kBuiltinDownloadBase;
    int32_t ProtocolVersion = HallWire::kProtocolVersion;
    std::string ClientText = HallWire::kClientText;
};

// The service texts of the entry reply (each reply replaces them) and the web addresses, each
// the web base address (`Text2`, built in until the entry reply) followed by its path.
struct ServiceUrls
{
    static ServiceUrls& get_Instance();
    // The payment panel sets it by channel before each native payment (main thread).
    static inline std::u16string PayNotifyPath = HallWeb::kPayNotifyPath;

    std::u16string Text1, Text2 = HallWeb::kBaseAddress, Text3, DownloadBase;
    std::u16string PagePath = HallWeb::kPagePath;
    std::u16string PortalPath = HallWeb::kPortalPath;

    std::u16string GetPageUrl() const { return Text2 + PagePath; }
    std::u16string GetPortalUrl() const { return Text2 + PortalPath; }
    std::u16string GetPayNotifyUrl() const { return Text2 + PayNotifyPath; }
    // The coin shop's product list.
    std::u16string GetFormattedUrl() const;
    // The payment address that the order, status and receipt requests start from.
    std::u16string GetPayUrl() const { return Text2 + HallWeb::kPayPath; }
    std::u16string GetPostUrl() const { return Text2 + HallWeb::kPostPath; }
    std::u16string GetQueryUrl() const { return Text2 + HallWeb::kQueryPath; }
    std::u16string GetSettingsUrl() const { return Text2 + HallWeb::kSettingsPath; }
    std::u16string GetProfileUrl() const { return Text2 + HallWeb::kProfilePath; }
    std::u16string GetFormUrl() const { return Text2 + HallWeb::kFormPath; }
    std::u16string GetVoiceUrl() const { return Text2 + HallWeb::kVoicePath; }
    // The notices of the notice board and the marquee (each appends its query).
    std::u16string GetNoticeListUrl() const { return Text2 + HallWeb::kNoticeListPath; }
    // The prize shop's catalogue, exchange and records (an action parameter tells them apart).
    std::u16string GetServiceUrl() const { return Text2 + HallWeb::kServicePath; }
    // A format text: its one placeholder takes the picture's name.
    std::u16string GetAvatarUrl() const { return Text2 + HallWeb::kAvatarPath; }
    std::u16string GetAvatarUploadUrl() const { return Text2 + HallWeb::kAvatarUploadPath; }
};

// The client tag of a handshake number: the difference to the protocol version, read unsigned,
// divided by the divisor agreed with the servers.
int32_t ClientTagOf(int32_t handshakeNumber, int32_t protocolVersion);

class ServerClient : public GamePlatform::NetClient
{
public:
    explicit ServerClient(ClientKind kind, int32_t clientNumber);

    bool IsReady() const { return m_IsReady; }
    // The application root clears it when the link drops: the next link is ready at its own
    // handshake.
    void ClearReady() { m_IsReady = false; }
    int32_t ClientNumber() const { return m_ClientNumber; }
    std::string Describe() const;

protected:
    // Main thread, once a handshake was received (always with true).
    virtual void OnReady(bool /*ok*/) {}
    void NotifyReady(bool ok);

private:
    void OnHandshake(const GamePlatform::NetMessage& message);

    bool m_IsReady = false;
    const int32_t m_ClientNumber;
};

class EntryClient final : public ServerClient
{
public:
    using EntryListener = std::function<void(bool ok, const std::u16string& host, int32_t port)>;

    EntryClient();
    ~EntryClient() override;

    void AddEntryFinished(EntryListener listener) { m_EntryFinished.push_back(std::move(listener)); }
    void ClearEntryFinished() { m_EntryFinished.clear(); }
    int32_t RetryCount() const { return m_RetryCount; }
    // A round of the entry exchange: the first connect, then up to three more after failed or
    // lost links; the fourth failure ends it with one failed result.
    void StartExchange();
    // Shows the connecting tip (on the main thread, waited for), then sends the empty 102/0.
    void RequestHallAddress();
    void Dispose();

    static constexpr const char16_t* kConnectingTip = u"\u6b63\u5728\u8fde\u63a5\u670d\u52a1\u5668\u2026";

protected:
    void OnConnectionChanged(bool connected) override;
    void OnReady(bool ok) override;

private:
    void OnEntryReply(const GamePlatform::NetMessage& message);
    void RaiseEntryFinished(bool ok, const std::u16string& host, int32_t port);

    int32_t m_RetryCount = 0;
    std::vector<EntryListener> m_EntryFinished;
};
} // namespace GameHall
