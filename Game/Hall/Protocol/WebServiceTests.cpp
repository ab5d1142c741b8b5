// The hall's web services against the scripted web server on loopback: the addresses, the remote
// settings' texts and switches, and the profile form's query and update.
#include <chrono>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ProfileWebService.h"
#include "Game/Hall/Protocol/RemoteSettings.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Testing/WaitUntil.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "Game/Platform/TestSupport/EngineCalls.h"
#include "Host/Http/Testing/HttpTestPeer.h"

namespace GameHall::Testing
{
namespace
{
// Adds the quotes without escaping, so the text must hold no quote, backslash or control
// character; Escaped handles the first two and line breaks.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
// A JSON text as a JSON string member.
std::string Escaped(const std::string& json)
{
    std::string out;
    // The reply travels as a string inside the script's own JSON, so {"a":1} becomes {\"a\":1} in
    // quotes. A line break, as in the raw literals that span lines, becomes a backslash and an n,
    // because JSON strings can't hold a bare one.
    for (const char c : json)
        out += c == '\n' ? std::string("\\n") : c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return Quoted(out);
}
struct Route
{
    std::string path;
    std::string params; // a JSON object
    std::string body;   // the reply, a JSON text
    std::string order = {}; // a JSON list of the parameter names in order, or empty
};
// Joins the routes into one JSON object. The params and order go in as JSON, unquoted, while the
// body goes in as a string, so that a reply of any shape can be scripted.
std::string Script(const std::vector<Route>& routes)
{
    std::string out;
    for (const Route& route : routes)
        out += std::string(out.empty() ? "" : ",") + "{\"path\":" + Quoted(route.path) + ",\"params\":" + route.params +
               ",\"body\":" + Escaped(route.body) + (route.order.empty() ? "" : ",\"order\":" + route.order) + "}";
    return "{\"routes\":[" + out + "]}";
}

// The web server of one test, its address installed as the web base address.
class WebServiceTest : public ::testing::Test
{
protected:
    WebServiceTest() { GamePlatform::RegisterEngineCallsOnce(); }

    // Must run before the first request of a test, since it sets the base address the services
    // build their URLs from. The assertion leaves only this helper when it fails, not the calling
    // test.
    void Serve(const std::vector<Route>& routes)
    {
        m_Peer = std::make_unique<HttpTestPeer>(KOLVI_PYTHON, KOLVI_WEB_PEER, std::vector<std::string>{Script(routes)});
        ASSERT_NE(m_Peer->Port(), 0);
        ServiceUrls::get_Instance().Text2 = sr::Utf8ToUtf16(m_Peer->Url("/"));
    }
    // The addresses live in a process-wide object, so they are put back to their defaults for the
    // tests that follow.
    ~WebServiceTest() override { ServiceUrls::get_Instance() = ServiceUrls{}; }
    static std::string SettingsPath() { return "/" + sr::Utf16ToUtf8(HallWeb::kSettingsPath); }
    static std::string ProfilePath() { return "/" + sr::Utf16ToUtf8(HallWeb::kProfilePath); }
    // Waits until the request of that address and key has ended (its reply was handled).
    static bool Finished(const std::u16string& url, const std::string& key)
    {
        // Requests are told apart by address and key together, which lets two requests to the
        // settings address be waited for separately.
        return WaitUntil([&] { return !GamePlatform::HttpRequest::IsRunning(sr::Utf16ToUtf8(url), key); });
    }

    // Declared before the web server, so it is destroyed after it.
    GamePlatform::LogRecorder log{GamePlatform::LogLevel::Trace};
    std::unique_ptr<HttpTestPeer> m_Peer;
};

TEST_F(WebServiceTest, EveryAddressIsTheBaseAddressAndItsPathBuiltInUntilTheEntryReply)
{
    ServiceUrls& urls = ServiceUrls::get_Instance();
    // Pairs each getter with the path it must append. The getters are member pointers, so one loop
    // can call them all under either base address.
    const std::pair<std::u16string (ServiceUrls::*)() const, std::u16string> addresses[] = {
        {&ServiceUrls::GetPageUrl, HallWeb::kPagePath},         {&ServiceUrls::GetPortalUrl, HallWeb::kPortalPath},
        {&ServiceUrls::GetPayNotifyUrl, HallWeb::kPayNotifyPath}, {&ServiceUrls::GetFormattedUrl, u"hall/noticeboard.html"},
        {&ServiceUrls::GetPostUrl, HallWeb::kPostPath},         {&ServiceUrls::GetQueryUrl, HallWeb::kQueryPath},
        {&ServiceUrls::GetSettingsUrl, HallWeb::kSettingsPath}, {&ServiceUrls::GetProfileUrl, HallWeb::kProfilePath},
        {&ServiceUrls::GetFormUrl, HallWeb::kFormPath},         {&ServiceUrls::GetVoiceUrl, HallWeb::kVoicePath},
        {&ServiceUrls::GetAvatarUrl, HallWeb::kAvatarPath},
    };
    // The first round uses the built-in base, the second a replaced one; the paths must be the
    // same under both.
    for (const std::u16string& base : {std::u16string(HallWeb::kBaseAddress), std::u16string(u"http://web.test/")})
    {
        urls.Text2 = base;
        for (const auto& [address, path] : addresses)
            EXPECT_EQ((urls.*address)(), base + path) << sr::Utf16ToUtf8(path);
    }
}

TEST_F(WebServiceTest, TextRepliesKeepTheLastNonEmptyValueOfEachNameAndAnyOtherShapeChangesNothing)
{
    const std::string texts = R"({"type":"texts","filter":""})";
    const std::string textsEx = R"({"type":"texts_ex","filter":""})";
    // Four replies share the same parameters, and the checks below expect them in the order
    // listed, one for each fetch. In the first, notice comes as "first", "second" and an empty
    // text, so "second" must remain.
    Serve({
        {SettingsPath(), texts,
         R"({"items":[{"name":"notice","value":"first"},{"name":"share_link","value":""},{"name":"unknown","value":"x"},
             {"name":"share_title","value":"Title"},{"name":"notice","value":"second"},{"name":"notice","value":""}]})"},
        {SettingsPath(), texts, R"({"other":[{"name":"notice","value":"no list"}]})"},
        {SettingsPath(), texts, R"({"items":[{"name":"rules","value":"kept?"},{"name":"service","value":5}]})"},
        {SettingsPath(), texts, R"(["items"])"},
        {SettingsPath(), textsEx, R"({"items":[{"name":"extra","value":"F"},{"name":"share_link","value":"http://s/"}]})"},
    });
    RemoteSettings settings(u"Kolvi");
    // Text F has no default and is empty until a reply brings it, unlike the share title and the
    // texts compared with a constant below.
    EXPECT_FALSE(settings.get_TextF());
    EXPECT_EQ(settings.get_ShareTitle(), u"Kolvi") << "the product name until a reply";
    const std::u16string url = ServiceUrls::get_Instance().GetSettingsUrl();
    // Starts one fetch and waits for its end, so the checks after it see the reply's effect.
    const auto fetch = [&](void (RemoteSettings::*operation)(), const char* key) {
        (settings.*operation)();
        return Finished(url, key);
    };
    ASSERT_TRUE(fetch(&RemoteSettings::FetchTexts, HallWeb::kTextsType));
    EXPECT_EQ(settings.get_TextA(), u"second");
    EXPECT_EQ(settings.get_ShareLink(), RemoteSettings::kDefaultShareLink) << "an empty value never replaces";
    EXPECT_EQ(settings.get_ShareTitle(), u"Title");
    EXPECT_EQ(settings.get_TextB(), RemoteSettings::kDefaultTextB);
    EXPECT_FALSE(settings.get_TextF());
    EXPECT_EQ(log.CountContaining("text A: second"), 1u);

    // The second reply is an object without the items list: it is accepted, logs no failure and
    // leaves the values alone.
    ASSERT_TRUE(fetch(&RemoteSettings::FetchTexts, HallWeb::kTextsType));
    EXPECT_EQ(log.CountContaining("were not read"), 0u) << "a reply without the list is no failure";
    // The third reply has the number 5 where a text belongs, and the fourth is an array instead of
    // an object. Each adds one log line, so the expected count equals the round.
    for (int failing = 1; failing <= 2; ++failing)
    {
        ASSERT_TRUE(fetch(&RemoteSettings::FetchTexts, HallWeb::kTextsType));
        EXPECT_EQ(log.CountContaining("the settings texts were not read"), static_cast<size_t>(failing));
    }
    EXPECT_EQ(settings.get_TextC(), RemoteSettings::kDefaultTextC) << "a faulty reply changes no text";
    EXPECT_EQ(settings.get_TextA(), u"second");

    // The second text query has its own type and key, yet it can also replace a text of the first:
    // the share link changes here from its default.
    ASSERT_TRUE(fetch(&RemoteSettings::FetchTextsEx, HallWeb::kTextsExType));
    EXPECT_EQ(settings.get_TextF(), std::optional<std::u16string>(u"F"));
    EXPECT_EQ(settings.get_ShareLink(), u"http://s/");
}

TEST_F(WebServiceTest, SwitchesAreOnUntilTurnedOffTheLaterStateWinsAndAFaultyElementStopsTheRest)
{
    const std::string switches = R"({"type":"switches","filter":""})";
    // The elements take effect one by one up to the first unknown name. Those before "Nonsense"
    // count, including the negative number, while Bank after it stays on.
    Serve({{SettingsPath(), switches,
            R"({"items":[{"id":"Share","on":false},{"id":"12","on":false},{"id":"12","on":true},{"id":"Rank","on":false},
                {"id":"-3","on":false},{"id":"Nonsense","on":false},{"id":"Bank","on":false}]})"}});
    RemoteSettings settings(u"Kolvi");
    EXPECT_TRUE(settings.IsEnabled(static_cast<int32_t>(HallFeature::Share)));
    settings.FetchTexts(); // no route: the server answers 404, and nothing changes
    settings.FetchSwitches();
    const std::u16string url = ServiceUrls::get_Instance().GetSettingsUrl();
    // Both requests must have ended before the checks, or an unchanged text could merely mean that
    // its reply had not arrived yet.
    ASSERT_TRUE(Finished(url, HallWeb::kSwitchesType));
    ASSERT_TRUE(Finished(url, HallWeb::kTextsType));
    EXPECT_FALSE(settings.IsEnabled(static_cast<int32_t>(HallFeature::Share)));
    // The reply turns 12 off and then on again.
    EXPECT_TRUE(settings.IsEnabled(12)) << "the later element wins";
    EXPECT_FALSE(settings.IsEnabled(static_cast<int32_t>(HallFeature::Rank)));
    EXPECT_FALSE(settings.IsEnabled(-3));
    EXPECT_TRUE(settings.IsEnabled(static_cast<int32_t>(HallFeature::Bank))) << "the parse stopped at the unknown name";
    EXPECT_TRUE(settings.IsEnabled(77)) << "a number never sent is on";
    EXPECT_EQ(log.CountContaining("\"Nonsense\" names no hall feature"), 1u);
    EXPECT_EQ(settings.get_TextA(), RemoteSettings::kDefaultTextA);
}

TEST(HallFeatureTest, IdentifiersAreExactMemberNamesOrDecimalNumbers)
{
    // A name must match in case, and a number must fill the whole text and fit 32 bits: 2147483648
    // is one above the largest value, and "4x" and " 4" have a character too many.
    const std::pair<std::u16string, std::optional<int32_t>> cases[] = {
        {u"Share", 4}, {u"Invite", 10}, {u"share", std::nullopt}, {u"10", 10}, {u"-1", -1}, {u"2147483648", std::nullopt},
        {u"", std::nullopt}, {u"4x", std::nullopt}, {u" 4", std::nullopt},
    };
    for (const auto& [identifier, number] : cases)
        EXPECT_EQ(ParseHallFeature(identifier), number) << sr::Utf16ToUtf8(identifier);
}

// The listener's calls, waited for from the test's thread.
class RecordingListener final : public IProfileListener
{
public:
    // One recorded call of either kind, comparable as a whole so that a test can state the
    // expected call in one line.
    struct Call
    {
        int32_t kind; // -1 for an update
        bool ok;
        std::u16string text;
        bool operator==(const Call&) const = default;
    };
    void OnQueried(int32_t kind, bool ok, const std::u16string& text) override { Add({kind, ok, text}); }
    void OnUpdated(bool ok, const std::u16string& text) override { Add({-1, ok, text}); }
    // The call of that number (from 1), waited for.
    std::optional<Call> Wait(size_t count)
    {
        std::unique_lock lock(m_Lock);
        // The condition is checked before sleeping, so a call that came earlier is not missed.
        // After 60 seconds the result is empty, which fails the comparison in the test instead of
        // hanging it.
        if (!m_Changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_Calls.size() >= count; }))
            return std::nullopt;
        // Returns a copy made under the lock, since a later call may move the vector's elements.
        return m_Calls[count - 1];
    }
    size_t Count()
    {
        std::lock_guard lock(m_Lock);
        return m_Calls.size();
    }

private:
    // Stores and notifies under the same lock that Wait checks its condition with, so no wake-up
    // is lost between check and sleep.
    void Add(Call call)
    {
        std::lock_guard lock(m_Lock);
        m_Calls.push_back(std::move(call));
        m_Changed.notify_all();
    }
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<Call> m_Calls;
};

class ProfileTest : public WebServiceTest
{
protected:
    // The members below are initialized before this body runs, so both objects exist here.
    ProfileTest() { profile->SetListener(listener); }
    // Queries the user and waits for the listener's call.
    std::optional<RecordingListener::Call> QueryAs(int32_t userId)
    {
        profile->Query(userId);
        // Expects one listener call for each query. A query that must not reach the listener has
        // to go to the service directly, or this wait would run to its timeout and the count would
        // be off for the next one.
        return listener->Wait(++calls);
    }
    static std::string QueryParams(int32_t userId)
    {
        // The user id is sent as text, so it is quoted here: 42 gives "user":"42".
        return R"({"action":"query","user":")" + std::to_string(userId) + "\"}";
    }

    std::shared_ptr<ProfileWebService> profile = std::make_shared<ProfileWebService>();
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
    // The number of listener calls waited for so far; Wait needs it to tell a new call from an old
    // one.
    size_t calls = 0;
};

TEST_F(ProfileTest, AQueryOfCode200FillsTheProfileAndAnEmptyListOnlyItsMessage)
{
    // The id 5000000000 doesn't fit 32 bits and so checks the 64-bit field. The second list
    // element, with id 1, must be ignored.
    Serve({
        {ProfilePath(), QueryParams(4242),
         R"({"code":200,"message":"hello","data":[{"id":5000000000,"real_name":"Li","nick":"nick","address":"addr",
             "phone":"123","email":"e@x","id_card":"ID","note":"n","picture1":"UA==","picture2":"Ug==",
             "raw":{"k":[1,2]},"extra":"ex","level":2},{"id":1}]})"},
        {ProfilePath(), QueryParams(4242), R"({"code":200,"data":[]})"},
    });
    EXPECT_EQ(profile->get_Data().State, -1);
    const auto done = RecordingListener::Call{1, true, ProfileWebService::kQueryDoneText};
    EXPECT_EQ(QueryAs(4242), done);
    // Held as a reference through the second query: the checks after it read the same object again
    // and see its message cleared.
    const ProfileData& data = profile->get_Data();
    EXPECT_EQ(data.Number, 5'000'000'000);
    // The order is real name, nick, address, phone, email, identity card; Update takes its entries
    // in this order too.
    EXPECT_EQ(data.Entries, (std::array<std::u16string, 6>{u"Li", u"nick", u"addr", u"123", u"e@x", u"ID"}));
    EXPECT_EQ(data.Note, u"n");
    EXPECT_EQ(data.Picture1, u"UA==");
    EXPECT_EQ(data.Picture2, u"Ug==");
    EXPECT_EQ(data.Extra, u"ex");
    EXPECT_EQ(data.Message, std::optional<std::u16string>(u"hello"));
    EXPECT_EQ(data.State, 1);
    ASSERT_NE(data.Raw.Find(u"k"), nullptr);

    // With no element in the list the earlier fields and the state stay, although the call still
    // reports success.
    EXPECT_EQ(QueryAs(4242), done) << "an empty list is ok too";
    EXPECT_EQ(data.Number, 5'000'000'000);
    EXPECT_EQ(data.Entries[0], u"Li");
    EXPECT_EQ(data.State, 1);
    EXPECT_FALSE(data.Message) << "a reply without a message clears it";
}

TEST_F(ProfileTest, TheLevelSetsTheStateOnlyFromZeroToThree)
{
    // The rows build on one another, because a level outside 0 to 3 keeps the previous state. 5
    // and -1 leave the initial -1, 0 and 1 both give 0, 3 gives 2, 7 keeps that 2, and 2 gives 1.
    const std::pair<int, int32_t> levels[] = {{5, -1}, {-1, -1}, {0, 0}, {1, 0}, {3, 2}, {7, 2}, {2, 1}};
    std::vector<Route> routes;
    for (const auto& [level, state] : levels)
        routes.push_back({ProfilePath(), QueryParams(1), R"({"code":200,"data":[{"level":)" + std::to_string(level) + "}]}"});
    Serve(routes);
    for (const auto& [level, state] : levels)
    {
        ASSERT_TRUE(QueryAs(1)) << level;
        EXPECT_EQ(profile->get_Data().State, state) << "level " << level;
    }
}

TEST_F(ProfileTest, QueryFailuresReachTheListenerByKindAndMalformedRepliesReachNothing)
{
    // The user id picks the group: user 2 gets readable refusals, user 3 replies that can't be
    // read, and user 9 has no route at all.
    Serve({
        {ProfilePath(), QueryParams(2), R"({"code":400,"text":"refused"})"},
        {ProfilePath(), QueryParams(2), R"({"text":"no code"})"},
        {ProfilePath(), QueryParams(2), R"({"code":500})"},
        {ProfilePath(), QueryParams(3), R"(["not an object"])"},
        {ProfilePath(), QueryParams(3), R"({"code":200,"data":[5]})"},
        {ProfilePath(), QueryParams(3), R"({"code":"200"})"},
        {ProfilePath(), QueryParams(3), R"({"code":200,"data":[{"nick":7}]})"},
    });
    using Call = RecordingListener::Call;
    // A refusal with code 400 passes the server's text on.
    EXPECT_EQ(QueryAs(2), (Call{1, false, u"refused"}));
    EXPECT_EQ(log.CountContaining("the profile query was refused: refused"), 1u);
    // This reply has a text but no code, and the next a code 500 without text; both give the fixed
    // failure text.
    EXPECT_EQ(QueryAs(2), (Call{1, false, ProfileWebService::kQueryFailedText}));
    EXPECT_EQ(QueryAs(2), (Call{1, false, ProfileWebService::kQueryFailedText}));
    // Four malformed replies: each is logged, none reaches the listener.
    for (size_t malformed = 1; malformed <= 4; ++malformed)
    {
        profile->Query(3);
        // With no listener call to wait for, the log line marks the end of each round. Waiting
        // before the next query also keeps the count exact.
        ASSERT_TRUE(WaitUntil([&] { return log.CountContaining("the profile reply was not read") == malformed; }));
    }
    // A failed request reports kind 0, where a refusal read from a reply reports kind 1.
    EXPECT_EQ(QueryAs(9), (Call{0, false, ProfileWebService::kQueryFailedText})) << "the server has no route: 404";
    // Three calls for user 2 and one for user 9; the four malformed replies add none.
    EXPECT_EQ(listener->Count(), 4u);
    // The nick sent as the number 7 must not have reached the profile.
    EXPECT_EQ(profile->get_Data().Entries[1], u"");
}

TEST_F(ProfileTest, AnUpdateSendsItsParametersInOrderAndOnly201And202Succeed)
{
    // The values e1 to e6 show where each entry goes: the third is the address, and the sixth is
    // sent before the fourth and fifth. The nick and the first picture hold &, =, + and /, which
    // would arrive changed if they were not escaped in the form.
    const std::string params =
        R"({"action":"update","user":"42","realname":"e1","addr":"e3","idcard":"e6","phone":"e4","email":"e5",)"
        R"("nick":"a&b=c","picture1":"+/9=","picture2":""})";
    const std::string order = R"(["action","user","realname","addr","idcard","phone","email","nick","picture1","picture2"])";
    Serve({
        {ProfilePath(), params, R"({"code":200,"text":"not this"})", order},
        {ProfilePath(), params, R"({"code":201,"text":"saved"})", order},
        {ProfilePath(), params, R"({"code":202,"text":"queued"})", order},
    });
    const ProfileWebService::Changes changes{{u"e1", u"a&b=c", u"e3", u"e4", u"e5", u"e6"}, u"+/9=", u""};
    using Call = RecordingListener::Call;
    // Code 200, a success for a query, is a failure for an update, and its text is replaced by the
    // fixed one. 201 and 202 succeed with the server's own text.
    const Call expected[] = {{-1, false, ProfileWebService::kUpdateFailedText}, {-1, true, u"saved"}, {-1, true, u"queued"}};
    for (const Call& call : expected)
    {
        profile->Update(42, changes);
        EXPECT_EQ(listener->Wait(++calls), call);
    }
}
} // namespace
} // namespace GameHall::Testing
