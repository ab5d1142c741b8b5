/*
 * Runs the hall clients against a server process that plays a JSON script, with the test in charge
 * of time. The builders nest: field strings go into Message or Expect, messages into Send, and
 * those steps into Steps. The hex helpers spell out the bytes a client must send, while the field
 * helpers spell out the bytes it gets back. PumpUntil moves the clients and then the bus, so a
 * condition can read what EventLog has just recorded. The bus, loader, stores and clients are
 * shared by the process, so HallFixture installs or resets them around each test.
 */
#pragma once
// Test support of the hall protocol: a private event bus that records what the clients post, the
// pump loop that waits for a condition (with a generous limit), and builders for the scripted hall
// server's JSON (field lists for its replies, hex with "??" masks for the records it checks).
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/Testing/ContentTestEnvironment.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/Protocol/DirectRoomClient.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/HallNetwork.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/TestSupport/PeerProcess.h"

namespace GameHall::Testing
{
using GamePlatform::PeerProcess;
}
namespace GameHall::Testing
{
// Every event the bus delivers, in order, with the texts and lists it carried (the bus releases
// an event's references and lists once it was delivered).
class EventLog
{
public:
    // A text stays empty when the event has no such field or its reference was null, so a test
    // cannot tell the two apart here.
    struct Texts
    {
        std::u16string message, account, digest, text;
        std::vector<NameValueListEvent::NameValueItem> items;
    };

    EventLog()
    {
        // Code that posts through the singleton reaches this log's bus from here on, so the log
        // must exist before the client action under test.
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(m_Bus);
        // The callback keeps a plain pointer to this log, so the log must stay at its address
        // while the bus can deliver.
        m_Callback = GameCore::EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent> event) {
            Texts texts;
            const auto copy = [](const sr::Ref<sr::String>& from) { return from ? std::u16string(from->View()) : std::u16string(); };
            // These checks do not exclude each other: an event that passes several casts fills
            // several fields of the same Texts.
            if (auto* result = sr::As<GameCore::ResultEventBase>(event.Get()))
                texts.message = copy(result->Message);
            if (auto* account = sr::As<AccountResultEvent>(event.Get()))
            {
                texts.account = copy(account->Account);
                texts.digest = copy(account->PasswordDigest);
            }
            // The generic parameter lets one body serve unrelated event classes that each have a
            // Text. A failed cast arrives as null and leaves the text alone.
            const auto keepText = [&](auto* valuesEvent) {
                if (valuesEvent)
                    texts.text = copy(valuesEvent->Text);
            };
            keepText(sr::As<RoomChatEvent>(event.Get()));
            keepText(sr::As<TableNoticeBEvent>(event.Get()));
            keepText(sr::As<RoomNoticeTextEvent>(event.Get()));
            keepText(sr::As<KindResultEvent>(event.Get()));
            keepText(sr::As<NoteResultEvent>(event.Get()));
            if (auto* list = sr::As<NameValueListEvent>(event.Get()))
                texts.items = list->Items;
            // Keyed by the event's address, so an event object delivered twice keeps only the
            // texts of its last delivery, though m_Events lists it twice.
            m_Texts[event.Get()] = texts;
            m_Events.push_back(event);
        });
        // Both ends are included, which makes 69 keys. An event whose id lies outside this range
        // is not recorded, so a new id beyond it needs the bound moved.
        for (uint32_t key = 0x80000000u; key <= 0x80000044u; ++key)
            m_Bus->AddPersistentListener(GameCore::EventKey(static_cast<GameCore::EventId>(key)).Get(), m_Callback.Get());
    }
    ~EventLog() { GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr); }

    // Repeats until the queue is empty, because a listener may post further events during an
    // Update. A test that skips PumpUntil has to call this before it looks at the log.
    void Deliver()
    {
        while (m_Bus->QueuedCount() > 0)
            m_Bus->Update();
    }
    // Goes through the log in delivery order and keeps the events that cast to E. The log itself
    // is unchanged, and the result holds its own references.
    template<class E>
    sr::Vector<sr::Ref<E>> All()
    {
        sr::Vector<sr::Ref<E>> found;
        for (const sr::Ref<GameCore::GameEvent>& event : m_Events)
            if (E* typed = sr::As<E>(event.Get()))
                found.push_back(sr::Ref<E>(typed));
        return found;
    }
    template<class E>
    sr::Ref<E> Last()
    {
        const sr::Vector<sr::Ref<E>> found = All<E>();
        // Null when no such event was delivered since the start or the last Clear.
        return found.empty() ? nullptr : found.back();
    }
    template<class E>
    size_t Count() { return All<E>().size(); }
    // An event that was never recorded gets an empty entry instead of an error. The returned
    // reference is good until Clear.
    const Texts& TextsOf(GameCore::GameEvent* event) { return m_Texts[event]; }
    // Both containers go together: without the references in m_Events, an address in m_Texts could
    // belong to a later event.
    void Clear()
    {
        m_Events.clear();
        m_Texts.clear();
    }

private:
    sr::Ref<GameCore::EventDispatcher> m_Bus = sr::New<GameCore::EventDispatcher>();
    sr::Ref<GameCore::EventCallback> m_Callback;
    sr::Vector<sr::Ref<GameCore::GameEvent>> m_Events;
    // The keys own nothing; m_Events keeps each event alive for as long as its entry stands.
    std::map<GameCore::GameEvent*, Texts> m_Texts;
};

// A game that records every call the room client makes into it, as one line each.
class RecordingGame final : public GameCore::IGameHandler, public IGameNoticeHandler
{
    KV_CLASS(RecordingGame, GameCore::IGameHandler)
public:
    std::vector<std::string> calls;
    // Written by OnPayload and by Keep, while lastSub is written by Keep alone. After an OnPayload
    // the two can therefore come from different calls.
    std::vector<uint8_t> lastPayload;
    // Stays -1 until the first message passes through Keep.
    int32_t lastSub = -1;

    void OnGameStarted(int32_t table) override { calls.push_back("started " + std::to_string(table)); }
    void OnGameEnded(int32_t table) override { calls.push_back("ended " + std::to_string(table)); }
    void OnReadyChanged(int32_t table, int32_t chair, bool ready) override
    {
        // Table 5, chair 2 and a true flag give "ready 5 2 true". Tests compare these lines as
        // text, so their wording and spacing matter.
        calls.push_back("ready " + std::to_string(table) + " " + std::to_string(chair) + (ready ? " true" : " false"));
    }
    void OnUserSat(int32_t userId, int32_t table, int32_t chair, int32_t) override
    {
        calls.push_back("sat " + std::to_string(userId) + " " + std::to_string(table) + " " + std::to_string(chair));
    }
    void OnUserStood(int32_t userId, int32_t, int32_t, int32_t) override { calls.push_back("stood " + std::to_string(userId)); }
    void OnUserOffline(int32_t userId) override { calls.push_back("offline " + std::to_string(userId)); }
    void OnFrameMessage(const GamePlatform::NetMessage& message) override { Keep("status", message); }
    void OnGameStatus(uint8_t a, uint8_t b, uint8_t c, sr::String* text) override
    {
        // std::to_string takes the bytes as integers, so a 7 is written as "7" and not as a
        // control character.
        calls.push_back("text " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + text->ToUtf8());
    }
    void OnPayload(std::span<const uint8_t> payload) override
    {
        calls.push_back("data");
        // The span only views the caller's bytes, so they are copied to remain readable after the
        // call.
        lastPayload.assign(payload.begin(), payload.end());
    }
    void OnNetMessage(const GamePlatform::NetMessage& message) override { Keep("message", message); }
    void OnTableMessage(const GamePlatform::NetMessage& message) override { Keep("table", message); }
    void OnRoomNotice() override { calls.push_back("signal"); }
    // Answers without adding a line to calls, so a test cannot see from the record that it was
    // asked.
    bool HandlesSelfStandUp() override { return true; }
    void CloseGame() override { calls.push_back("close"); }
    void OnNotice(int32_t first, sr::String* text, int32_t second) override
    {
        calls.push_back("notice " + std::to_string(first) + " " + text->ToUtf8() + " " + std::to_string(second));
    }

private:
    void Keep(const char* what, const GamePlatform::NetMessage& message)
    {
        // Main 102 and sub 13 with the word "table" give "table 102/13".
        calls.push_back(std::string(what) + " " + std::to_string(message.MainId()) + "/" + std::to_string(message.SubId()));
        lastSub = message.SubId();
        lastPayload.assign(message.Payload().begin(), message.Payload().end());
    }
};
// The recording game attached to the client, or null.
inline RecordingGame* GameOf(RoomClient* client) { return client ? sr::As<RecordingGame>(client->GetGame()) : nullptr; }

// A message of the record, as the handlers get it.
template<class T>
GamePlatform::NetMessage Record(int32_t main, int32_t sub, int32_t param, const T& record)
{
    return GamePlatform::NetMessage(main, sub, param, 0, record);
}

// A message of the bytes as they stand.
inline GamePlatform::NetMessage WithPayload(int32_t main, int32_t sub, int32_t param, std::vector<uint8_t> payload)
{
    return GamePlatform::NetMessage(GamePlatform::MessageHeader{0, main, sub, param, 0}, payload);
}

// The "main/sub" pairs of the headers, in order.
inline std::vector<std::string> SentPairs(const std::vector<PeerProcess::Header>& headers)
{
    // Main and sub sit at positions 1 and 2 of the header, so a header with 100 and 5 there gives
    // "100/5".
    std::vector<std::string> sent;
    for (const PeerProcess::Header& header : headers)
        sent.push_back(std::to_string(header.fields[1]) + "/" + std::to_string(header.fields[2]));
    return sent;
}

// True when a connection event of that class carried the value for the client kind.
template<class E>
bool HasConnectionEvent(EventLog& events, bool value, ClientKind kind)
{
    // Searches the whole log, so a match from an earlier connection still counts until the log is
    // cleared.
    for (const sr::Ref<E>& event : events.All<E>())
        if (event->Success == value && event->Kind == kind)
            return true;
    return false;
}

// Pumps every live client and delivers the bus's events until `done` holds or the limit passed.
inline bool PumpUntil(EventLog& events, const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20))
{
    // The steady clock does not follow changes of the system time, so the limit holds even if the
    // clock is set meanwhile.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        // The clients run first, so that what they post is delivered in the same round, before
        // `done` looks. The condition runs on the calling thread and may pump further objects
        // itself, as the voice test does.
        PumpHallClients();
        events.Deliver();
        if (done())
            return true;
        // Gives the server process and other threads time to work instead of spinning on one core.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The values of the scripted sign-in (below) that the fixture needs too.
namespace SignInScript
{
constexpr int32_t kEntryTag = 77;
constexpr int32_t kHallTag = 88;
constexpr int32_t kUserId = 4242;
constexpr int32_t kOtherUserId = 5151;
// Cut to 32 bits it would read 705,032,827, so a lost upper half shows at once.
constexpr int64_t kGold = 5'000'000'123; // above 2^32
constexpr int32_t kTypeId = 3;
constexpr int32_t kKindId = 2001;
constexpr int32_t kServerRoomId = 61;
constexpr int32_t kListKey = 610;
constexpr int32_t kChairs = 4;
inline const std::string kAccount = "player01";
} // namespace SignInScript

// Version data that lists the given games, installed as the bundle loader's device copy for the
// helper's life (in a content environment of its own): the game list keeps only the games it
// lists.
class InstalledGameVersions
{
public:
    explicit InstalledGameVersions(std::initializer_list<int32_t> gameIds)
    {
        // The version list is filled before the loader is installed, so nobody sees the loader
        // with a partial list.
        m_Loader->LocalVersions = std::make_shared<GameCore::VersionManager>();
        for (const int32_t gameId : gameIds)
            m_Loader->LocalVersions->AddGame(gameId);
        GameCore::BundleLoader::Install(m_Loader.Get());
    }
    ~InstalledGameVersions() { GameCore::BundleLoader::Install(nullptr); }
    // A copy's destructor would uninstall the loader while the original still relies on it.
    InstalledGameVersions(const InstalledGameVersions&) = delete;
    InstalledGameVersions& operator=(const InstalledGameVersions&) = delete;

private:
    // Declared before the loader, so it is set up first and torn down last.
    GameCore::ContentTestEnvironment m_Environment;
    // A script object, made by the runtime.
    sr::Ref<GameCore::BundleLoader> m_Loader = sr::New<GameCore::BundleLoader>();
};

// The shared stores and clients start empty and end disposed.
// The hall's stores as a new session finds them: no users, rooms, table states, current user or
// room, and no game connection.
inline void ResetHallStores()
{
    GameCore::UserList::get_Instance()->Clear();
    GameCore::RoomList::get_Instance()->Clear();
    GameCore::TableStates::get_Instance()->Clear();
    GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
    GameCore::CurrentUser::get_Instance()->set_CurrentRoom(nullptr);
    GameSession::get_Instance()->ClearConnection();
}

// The members are built before the constructor's body, so the bus and the versions are in place
// when the stores are reset. The destructor's body runs before the members go, so the clients are
// disposed while the bus is still installed.
class HallFixture : public ::testing::Test
{
protected:
    HallFixture()
    {
        // A fixed id is needed because AccountHex expects exactly this text in the account record.
        HallClient::SetDeviceIdSource([] { return std::u16string(u"device-0001"); });
        ResetStores();
    }
    ~HallFixture() override
    {
        // A failure shows the clients' last lines.
        if (HasFailure())
        {
            const std::vector<GamePlatform::LogRecorder::Line> lines = log.Lines();
            // Starts at most 60 lines from the end: 75 lines start at index 15, 20 lines at 0. The
            // size is compared first because the unsigned subtraction would wrap.
            for (size_t i = lines.size() > 60 ? lines.size() - 60 : 0; i < lines.size(); ++i)
                std::printf("  [%s] %s\n", lines[i].tag.c_str(), lines[i].text.c_str());
        }
        DirectRoomClient::DisposeInstance();
        RoomClient::DisposeInstance();
        HallClient::DestroyInstance();
        ResetStores();
        ServerConfig::get_Instance() = ServerConfig{};
    }
    static void ResetStores() { ResetHallStores(); }

    GamePlatform::LogRecorder log{GamePlatform::LogLevel::Trace};
    EventLog events;
    InstalledGameVersions versions{SignInScript::kKindId};
};

// JSON builders for the scripted server.
inline std::string Quote(const std::string& text) { return "\"" + text + "\""; }
// I32(5) gives ["i32",5]. The value is written in full and not range-checked, so the caller keeps
// it within 32 bits.
inline std::string I32(int64_t value) { return "[\"i32\"," + std::to_string(value) + "]"; }
inline std::string U8(int value) { return "[\"u8\"," + std::to_string(value) + "]"; }
inline std::string I64(int64_t value) { return "[\"i64\"," + std::to_string(value) + "]"; }
inline std::string Zeros(int count) { return "[\"zeros\"," + std::to_string(count) + "]"; }
// The length is the field's width in the record, not that of the text. Quote adds no escapes, so
// the text must hold no quotes or backslashes.
inline std::string Text(int length, const std::string& text) { return "[\"text\"," + std::to_string(length) + "," + Quote(text) + "]"; }
// Refers to a listener by its name in the script, so that a reply can carry a port the test does
// not know while it builds the text.
inline std::string PortOf(const std::string& listener) { return "[\"port\"," + Quote(listener) + "]"; }
inline std::string Fields(const std::vector<std::string>& fields)
{
    std::string out;
    for (const std::string& field : fields)
        out += (out.empty() ? "" : ",") + field;
    return "[" + out + "]";
}
inline std::string Message(int main, int sub, int param, const std::vector<std::string>& fields = {})
{
    return "{\"main\":" + std::to_string(main) + ",\"sub\":" + std::to_string(sub) + ",\"param\":" + std::to_string(param) +
           ",\"fields\":" + Fields(fields) + "}";
}
inline std::string Send(const std::vector<std::string>& messages)
{
    std::string out;
    for (const std::string& message : messages)
        out += (out.empty() ? "" : ",") + message;
    return "{\"send\":[" + out + "]}";
}
inline std::string Expect(int main, int sub, const std::string& hex)
{
    return "{\"expect_message\":{\"main\":" + std::to_string(main) + ",\"sub\":" + std::to_string(sub) + ",\"hex\":" + Quote(hex) + "}}";
}
// An item may itself be several steps joined by commas, such as the result of HallSignInSteps,
// since the items are only strung together.
inline std::string Steps(const std::vector<std::string>& steps)
{
    std::string out;
    for (const std::string& step : steps)
        out += (out.empty() ? "" : ",") + step;
    return "[" + out + "]";
}

// Hex of record bytes; "??" for a byte not checked.
inline std::string HexI32(int32_t value)
{
    char out[9];
    // Lowest byte first: 4242 is 0x1092 and gives "92100000". The mask drops the sign bits a shift
    // brings in, so -1 gives "ffffffff".
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x", value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, (value >> 24) & 0xFF);
    return out;
}
inline std::string HexI64(int64_t value)
{
    // The low half comes first, so kGold gives "7bf2052a01000000".
    return HexI32(static_cast<int32_t>(value & 0xFFFFFFFF)) + HexI32(static_cast<int32_t>(value >> 32));
}
inline std::string HexText(const std::string& ascii, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length; ++i)
    {
        char byte[3];
        // Short text is filled up with zero bytes and long text is cut: "ab" in 4 bytes gives
        // "61620000". The cast keeps a byte above 127 from widening to a negative number and more
        // than two digits.
        std::snprintf(byte, sizeof byte, "%02x", i < ascii.size() ? static_cast<unsigned char>(ascii[i]) : 0);
        out += byte;
    }
    return out;
}
inline std::string HexAny(size_t length)
{
    std::string out;
    for (size_t i = 0; i < length; ++i)
        out += "??";
    return out;
}

// The server's handshake 1/3 that gives the client `tag`.
inline std::string Handshake(int32_t tag)
{
    // Tag and version share one number; dividing it by the divisor returns the tag as long as the
    // version is smaller than the divisor. The 64-bit casts keep the product from overflowing
    // before I32 writes it.
    const int64_t number = static_cast<int64_t>(HallWire::kProtocolVersion) + static_cast<int64_t>(tag) * HallWire::kHandshakeDivisor;
    return Message(1, 3, 0, {Zeros(16), I32(number), Zeros(4)});
}

// One 1,031-byte room user record: the id, the account text, the seat.
inline std::vector<std::string> UserRecordFields(int32_t userId, const std::string& account, int table = 255, int chair = 255,
                                                 int status = 1)
{
    // The widths add up to the record: 4 + 48 + 61 + 61 + 4 + 3 + 850 = 1,031. A change to one
    // field must be balanced in another, or a second record in the same message shifts.
    return {I32(userId), Zeros(48), Text(61, account), Zeros(61), Zeros(4), U8(table), U8(chair), U8(status), Zeros(850)};
}
inline std::vector<std::string> Join(std::vector<std::string> first, const std::vector<std::string>& second)
{
    // `first` is the function's own copy, so the caller's list is unchanged unless the result is
    // assigned back to it, as RoomSteps does.
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The scripted servers' side of a sign-in that ends seated: the entry exchange, the account and
// logon, the lists, the room login with its users, tables and a snapshot, and the sit-down.
namespace SignInScript
{

// An MD5 in hex has 32 characters, so it fits each of the 50, 52 and 64 byte fields it is put in,
// with zeros behind it.
inline std::string Digest() { return GamePlatform::Md5HexGbk(u"secret"); }

inline std::vector<std::string> RoomRecord(int32_t serverRoomId, int32_t listKey, const std::string& name)
{
    // Every room made here points to the same "room" listener, so Room A and Room B differ only in
    // id, list key and name.
    return {Zeros(8), I32(0), I32(0), I32(serverRoomId), I32(listKey), I32(5), I32(0), I32(kChairs), I32(10),
            PortOf("room"), Text(25, "127.0.0.1"), Text(61, name), I32(6), Zeros(8), I32(0), U8(0), U8(1), Zeros(92)};
}

inline std::string EntrySteps()
{
    // The reply is held back until the client's 102/0 arrives. It carries the port of the "hall"
    // listener, so the script using these steps must define one by that name.
    return Steps({Send({Handshake(kEntryTag)}), Expect(102, 0, ""),
                  Send({Message(102, 0, 0,
                                {I32(0), Zeros(20), Text(20, "127.0.0.1"), PortOf("hall"), Text(128, "http://web.test/"),
                                 Text(128, "text-one"), Zeros(256), Text(128, "http://download.test/"), Zeros(128),
                                 Text(200, "text-three"), Zeros(24)})})});
}

// The account record the client sends for an account sign-in.
inline std::string AccountHex()
{
    // 673 bytes in all. The server's 99/0 reply in HallSignInSteps has the same field widths, so a
    // change of layout here belongs there too.
    return "0101" + HexText("device-0001", 64) + HexText(kAccount, 64) + HexText("", 50) + HexText(Digest(), 64) + HexI32(0) +
           HexText("", 50) + "00" + HexText("", 256) + HexText("", 64) + HexI32(-1) + HexText("", 50);
}

inline std::string LogonHex()
{
    // 440 bytes in all. The last of the logon texts is written twice, once in 64 bytes and once
    // cut or filled to 8.
    return HexI32(4) + HexText(kAccount, 64) + HexText(HallWire::kClientText, 128) + HexText(Digest(), 52) +
           HexText(HallWire::kLogonTexts[0], 64) + HexText(HallWire::kLogonTexts[1], 24) + HexText(HallWire::kLogonTexts[2], 24) +
           HexText(HallWire::kLogonTexts[3], 64) + HexText(HallWire::kLogonTexts[3], 8) + HexI32(5471) + HexI32(-1);
}

inline std::vector<std::string> LogonReply()
{
    // The fields before the tail take 324 bytes, so the zeros bring the record to 1,435. A field
    // added or resized must change the 324 as well.
    return {I32(kUserId), Zeros(28), I32(0), U8(0), Text(61, kAccount), Zeros(128), Text(50, Digest()), Text(32, "Nick"),
            I64(kGold), I64(7), Zeros(1435 - 324)};
}

inline std::string HallSignInSteps()
{
    // The steps come back joined by commas without brackets, so that HallListSteps can follow on
    // the same connection; the caller wraps them with Steps.
    return Send({Handshake(kHallTag)}) + "," + Expect(99, 0, AccountHex()) + "," +
           Send({Message(99, 0, 1,
                         {U8(1), U8(1), Zeros(64), Text(64, kAccount), Zeros(50), Text(64, Digest()), Zeros(4), Zeros(50), U8(0),
                          Zeros(256), Zeros(64), I32(-1), Zeros(50)})}) +
           "," + Expect(100, 1, LogonHex()) + "," + Send({Message(100, 5, 1, LogonReply())});
}

inline std::string HallListSteps()
{
    // Types 3 and 4 are listed, but only type 3 gets a game. The script then waits for the room
    // request for type 3 and kind 2001, "03000000d1070000", before it sends rooms 61 and 62.
    return Expect(101, 1, "") + "," +
           Send({Message(101, 1, 0,
                         {Zeros(8), I32(kTypeId), Text(61, "Cards"), I32(0), Zeros(8), I32(kTypeId + 1), Text(61, "Wheels"), I32(0)}),
                 Message(101, 2, 10,
                         {Zeros(8), I32(kTypeId), I32(kKindId), Text(61, "Baccarat"), Zeros(61), I32(9), I32(0x00010002)})}) +
           "," + Expect(101, 3, HexI32(kTypeId) + HexI32(kKindId)) + "," +
           Send({Message(101, 3, 10,
                         Join(Join({I32(kTypeId), I32(kKindId)}, RoomRecord(kServerRoomId, kListKey, "Room A")),
                              RoomRecord(kServerRoomId + 1, kListKey + 1, "Room B")))});
}

inline std::string RoomSteps()
{
    std::vector<std::string> snapshot{I32(1), I32(kOtherUserId), I32(7), I32(8)};
    // Starts at 1 because the list already holds the first chair's three values after the leading
    // 1. Four chairs make 1 + 4 * 3 = 13 numbers.
    for (int chair = 1; chair < kChairs; ++chair)
        snapshot = Join(snapshot, {I32(0), I32(0), I32(0)});
    // The login is four numbers and a 50-byte digest, 66 bytes, the same length the voice test
    // masks with HexAny(66). Users, tables and snapshot are sent before 100/4, and the sit-down
    // reply waits for the client's 102/2 and repeats its 1 and 2.
    return Steps({Expect(100, 5, HexI32(kServerRoomId) + HexI32(kUserId) + HexI32(0) + HexI32(0) + HexText(Digest(), 50)),
                  Send({Message(100, 2, 0), Message(101, 1, 0, Join(UserRecordFields(kUserId, kAccount), UserRecordFields(kOtherUserId, "other"))),
                        Message(101, 3, 3, {U8(0), U8(4), U8(0)}), Message(102, 13, 0, snapshot), Message(100, 4, 0)}),
                  Expect(102, 2, "0102" + HexText("", 61)),
                  Send({Message(102, 2, 50, {I32(kUserId), U8(0), U8(1), U8(2), U8(2), I32(0)})})});
}
} // namespace SignInScript
} // namespace GameHall::Testing
