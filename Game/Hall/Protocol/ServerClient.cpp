/*
 * Turns a raw connection into one that is ready for requests, and uses it to learn where the hall
 * server is. The handshake message gives a client its tag and leads to OnReady; the entry client
 * answers that by asking for the address. Its reply fills the shared ServiceUrls and then goes to
 * the listeners as host and port. A link that fails or drops is dialled again until the retries
 * are used up, and then the listeners get a failed result. Settings and addresses live in two
 * process-wide instances.
 */
#include "Game/Hall/Protocol/ServerClient.h"

#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Platform/Text/Gbk936Encoding.h"
#include "Game/Platform/Threads/ThreadManager.h"

namespace GameHall
{
namespace
{
constexpr std::string_view kServerClientTag = "ServerClient";
constexpr int32_t kHandshakeMain = 1;
constexpr int32_t kHandshakeSub = 3;
constexpr int32_t kEntryMain = 102;
constexpr int32_t kEntrySub = 0;
// Failed connects after which the entry exchange ends: the first attempt and three more.
constexpr int32_t kEntryRetries = 3;
} // namespace

// Copies all of the text or nothing. The limit counts encoded bytes and not characters, and a text
// that exactly fills the field is accepted, with no room left for a terminator. Bytes after a
// shorter text are not touched, so the caller must pass a zeroed field.
bool CopyText(int8_t* field, size_t length, std::u16string_view text)
{
    const std::vector<int8_t> bytes = GamePlatform::MessageSerializer::StringToBytes(text);
    if (bytes.size() > length)
    {
        GameCore::Log("a text of " + std::to_string(bytes.size()) + " bytes does not fit its field of " +
                          std::to_string(length) + "; nothing is sent",
                      kServerClientTag);
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), field);
    return true;
}

// Decodes the bytes as GBK, in which a Chinese character takes two bytes, so the span must start
// on a character boundary.
std::u16string RestOfPayloadText(std::span<const uint8_t> bytes)
{
    return GamePlatform::Gbk936Encoding().GetString(bytes);
}

ServerConfig& ServerConfig::get_Instance()
{
    // Built on the first call and shared by all callers; the language makes this first
    // construction thread-safe.
    static ServerConfig config;
    return config;
}

ServiceUrls& ServiceUrls::get_Instance()
{
    static ServiceUrls urls;
    return urls;
}

// Puts two texts where the format has its placeholder. A format of "a%sb" has it at 1 and gives
// the base address, "a", both texts and "b"; the 2 skips the "%s" itself. The format must contain
// the placeholder.
std::u16string ServiceUrls::GetFormattedUrl() const
{
    const std::u16string format = HallWeb::kFormattedFormat;
    const size_t placeholder = format.find(u"%s");
    return Text2 + format.substr(0, placeholder) + HallWeb::kFormattedFirst + HallWeb::kFormattedSecond +
           format.substr(placeholder + 2);
}

int32_t ClientTagOf(int32_t handshakeNumber, int32_t protocolVersion)
{
    // Subtracting as unsigned keeps a handshake number below the version well defined: 5 - 6 gives
    // 4294967295, which is then divided, and not -1.
    const uint32_t difference = static_cast<uint32_t>(handshakeNumber) - static_cast<uint32_t>(protocolVersion);
    return static_cast<int32_t>(difference / HallWire::kHandshakeDivisor);
}

ServerClient::ServerClient(ClientKind kind, int32_t clientNumber)
    : NetClient(static_cast<GamePlatform::ClientKind>(kind)), m_ClientNumber(clientNumber)
{
    EnableKeepAlive(HallWire::kServerKeepAliveMain, HallWire::kServerKeepAliveSub);
    // The handler captures this object, so the registration must not outlive the client.
    RegisterHandler(kHandshakeMain, kHandshakeSub, [this](const GamePlatform::NetMessage& message) { OnHandshake(message); });
}

std::string ServerClient::Describe() const
{
    return "client " + std::to_string(Kind()) + " (number " + std::to_string(m_ClientNumber) + ")";
}

void ServerClient::OnHandshake(const GamePlatform::NetMessage& message)
{
    if (message.MainId() != kHandshakeMain || message.SubId() != kHandshakeSub)
        return;
    const auto handshake = SizedRecord<MSG_GP_S_HANDSHAKE>(message);
    if (!handshake)
        return;
    const int32_t tag = ClientTagOf(handshake->Number, ServerConfig::get_Instance().ProtocolVersion);
    // The tag is set before OnReady runs, because EntryClient sends its first request from there.
    SetClientTag(tag);
    GameCore::Log(Describe() + ": handshake " + std::to_string(handshake->Number) + ", tag " + std::to_string(tag),
                  kServerClientTag);
    // Set ahead of the notification, so that an override of OnReady already finds IsReady() true.
    m_IsReady = true;
    NotifyReady(true);
}

void ServerClient::NotifyReady(bool ok)
{
    GameCore::Log(Describe() + " ready: " + (ok ? "true" : "false"), kServerClientTag);
    OnReady(ok);
}

EntryClient::EntryClient() : ServerClient(ClientKind::Entry, 0)
{
    RegisterHandler(kEntryMain, kEntrySub, [this](const GamePlatform::NetMessage& message) { OnEntryReply(message); });
    const ServerConfig& config = ServerConfig::get_Instance();
    // Host and port are taken when the client is built, so changed settings have to be in place
    // before that.
    SetServer(config.Host, config.Port);
}

EntryClient::~EntryClient() { Dispose(); }

void EntryClient::Dispose()
{
    NetClient::Dispose();
    m_EntryFinished.clear();
}

void EntryClient::OnConnectionChanged(bool connected)
{
    if (connected)
    {
        // A link that comes up does not reset the count: a server that accepts and drops every
        // link would be dialled without end.
        GameCore::Log(Describe() + " connected; waiting for the handshake", kServerClientTag);
    }
    else
    {
        GameCore::Log(Describe() + " not connected after " + std::to_string(m_RetryCount) + " retries", kServerClientTag);
        // Counts from 0: the first three failures raise the count to 1, 2 and 3 and dial again,
        // and the fourth finds 3 and reports the failure.
        if (m_RetryCount >= kEntryRetries)
            RaiseEntryFinished(false, {}, 0);
        else
        {
            ++m_RetryCount;
            Connect();
        }
    }
    // Posted for a link that comes up as well as for one that is lost, and also between retries;
    // the flag tells them apart.
    PostConnectionEvent<GameCore::ConnectionClosedEvent>(connected, static_cast<int32_t>(ClientKind::Entry));
}

void EntryClient::StartExchange()
{
    // Reset before dialling, so that a failure of this very connect is already counted in the new
    // round.
    m_RetryCount = 0;
    Connect();
}

void EntryClient::OnReady(bool ok)
{
    if (ok)
        RequestHallAddress();
    else
        RaiseEntryFinished(false, {}, 0);
    PostConnectionEvent<GameCore::ConnectionResultEvent>(ok, static_cast<int32_t>(ClientKind::Entry));
}

// The answer comes back under the same main and sub and is handled by OnEntryReply.
void EntryClient::RequestHallAddress()
{
    GameCore::Log(Describe() + " asks for the hall server's address", kServerClientTag);
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([] {
        TipPanel::Show(sr::String::New(kConnectingTip).Get(), true, true, false, 3.0f);
    });
    SendEmpty(kEntryMain, kEntrySub);
}

void EntryClient::OnEntryReply(const GamePlatform::NetMessage& message)
{
    if (message.MainId() != kEntryMain)
        return;
    GameCore::Log(Describe() + ": entry reply of " + std::to_string(message.PayloadLength()) + " bytes", kServerClientTag);
    const auto reply = GamePlatform::MessageSerializer::BytesToStruct<MSG_GP_S_ENTRY_RES>(message.Payload());
    if (!reply)
        return;
    using GamePlatform::MessageSerializer::BytesToString;
    ServiceUrls& urls = ServiceUrls::get_Instance();
    const auto store = [](std::u16string& target, const auto& field, std::string_view name) {
        target = BytesToString(field);
        GameCore::Log(std::string(name) + ": " + GameCore::Utf8(sr::String::New(target).Get()), kServerClientTag);
    };
    // The addresses are stored before the listeners are called, so a listener can already build
    // its web addresses from the new Text2.
    store(urls.Text2, reply->Text2, "service text 2");
    store(urls.Text1, reply->Text1, "service text 1");
    store(urls.DownloadBase, reply->DownloadBase, "download base");
    store(urls.Text3, reply->Text3, "service text 3");
    const std::u16string host = BytesToString(reply->HallHost);
    GameCore::Log("hall server " + GameCore::Utf8(sr::String::New(host).Get()) + ":" + std::to_string(reply->HallPort),
                  kServerClientTag);
    RaiseEntryFinished(true, host, reply->HallPort);
}

// Calls the listeners in the order they were added. A failed result carries an empty host and port
// 0. Listeners stay registered afterwards, so a further round reaches them again unless
// ClearEntryFinished or Dispose has dropped them.
void EntryClient::RaiseEntryFinished(bool ok, const std::u16string& host, int32_t port)
{
    // A listener may drop the list (the hall client does): call over a copy.
    const std::vector<EntryListener> listeners = m_EntryFinished;
    for (const EntryListener& listener : listeners)
        listener(ok, host, port);
}
} // namespace GameHall
