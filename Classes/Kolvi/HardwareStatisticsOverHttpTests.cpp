// The hardware statistics report through the shell's HTTP connections to the scripted loopback
// peer: what reaches the endpoint, once per installation, and the half-hourly update.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Classes/Kolvi/WWWConnection.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Files/Downloads/WWW.h"
#include "Runtime/Files/Downloads/WebConnection.h"
#include "Runtime/Network/WebRequest/HardwareStatistics.h"
#include "Runtime/Network/WebRequest/HardwareStatisticsTestSupport.h"
#include "Runtime/Player/Preferences/PlayerPrefs.h"
#include "Runtime/Player/Preferences/PreferencesTestSupport.h"

namespace
{
// The sample device with a version text that needs escaping, a graphics device and a project.
HardwareFacts LoopbackFacts()
{
    HardwareFacts facts = SampleHardwareFacts();
    // A space, a tilde and a slash take the text through form encoding, which shows in the body
    // length compared later.
    facts.osVersion = "6.1 ~test/build";
    facts.hasGraphicsDevice = true;
    facts.projectId = "project-1";
    return facts;
}

// Polls every 2 ms for at most 20 seconds. A null download gives false at once, so waiting on a
// request that was not created fails the test. True means finished, not successful.
bool WaitUntilDone(WWW* download)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (download && !download->IsDone())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return download != nullptr;
}

// Counts matches that do not overlap: "aa" is found once in "aaa". The part must not be empty,
// since its length is the step to the next search.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class HardwareStatisticsOverHttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_Peer.Port(), 0);
        InstallShellWebConnections();
        m_Settings.endpoint = "http://127.0.0.1:" + std::to_string(m_Peer.Port());
        m_Settings.submitAnalytics = true;
        // The lambda reads the member at the time of the call, so a test moves the reporter's time
        // by changing m_Now.
        m_Settings.clock = [this] { return m_Now; };
    }
    void TearDown() override
    {
        // The reporter is shut down first, then the queue drains, so no operation is still running
        // when the factory is removed and the peer is destroyed.
        ShutdownHardwareReporter(m_Reporter);
        ShellWWWWebQueue().WaitUntilAllOperationsAreFinished();
        SetWebConnectionFactory(nullptr);
    }

    // The peer's record of every request it answered, as JSON text.
    std::string PeerLog()
    {
        WWW* log = CreateWWW(m_Peer.Url("/log").c_str(), nullptr, 0, {}, 0, Hash128(), 0);
        EXPECT_TRUE(WaitUntilDone(log));
        std::string text;
        if (log->GetData())
            text.assign(reinterpret_cast<const char*>(log->GetData()), log->GetSize());
        // The text is copied before this, as the bytes belong to the download.
        log->Release();
        return text;
    }
    // Both quotes are part of the search text, so a longer path with the same beginning is not
    // counted.
    static std::string PathRecord(const char* path) { return std::string("\"path\": \"") + path + "\""; }

    // Declared first and therefore destroyed last, after the reporter that sends to it.
    HttpTestPeer m_Peer{KOLVI_PYTHON, KOLVI_HTTP_PEER_PATH};
    InstalledUserDefaults m_Preferences;
    HardwareInfoReporter m_Reporter;
    HardwareReportSettings m_Settings;
    int64_t m_Now = 1'000'000;
};

TEST_F(HardwareStatisticsOverHttpTest, TheReportIsOneFormPostAndAResumeSendsOneUpdateAHalfHour)
{
    const HardwareFacts facts = LoopbackFacts();
    SendHardwareReport(m_Reporter, facts, m_Settings);
    ASSERT_TRUE(WaitUntilDone(m_Reporter.GetReportRequest()));
    EXPECT_EQ(PlayerPrefsGetString("StatsDone", ""), "yes");

    std::string log = PeerLog();
    ASSERT_EQ(CountOf(log, PathRecord("/HWStats.cgi")), 1u) << log;
    const size_t path = log.find(PathRecord("/HWStats.cgi"));
    // The path stands inside its record, so the search goes backwards to the start of that record.
    const size_t record = log.rfind("{\"method\": ", path);
    ASSERT_NE(record, std::string::npos) << log;
    // The end is the first closing brace after the body length; starting there skips braces of
    // nested objects, such as the headers, that come earlier in the record.
    const std::string reportRecord = log.substr(record, log.find('}', log.find("\"body_length\"", path)) - record);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(reportRecord.rfind("{\"method\": \"POST\"", 0), 0u) << reportRecord;
    EXPECT_NE(reportRecord.find("\"Content-Type\": \"application/x-www-form-urlencoded\""), std::string::npos)
        << reportRecord;
    // The expected body is built from the same facts and hash constant, and its size is compared
    // with what the peer received.
    const std::string body = BuildHardwareReportBody(facts, m_Settings.hashConstant);
    EXPECT_NE(reportRecord.find("\"body_length\": " + std::to_string(body.size())), std::string::npos)
        << reportRecord << " beside " << body;

    // Already reported: a second start sends nothing, yet the first resume sends the update.
    SendHardwareReport(m_Reporter, facts, m_Settings);
    // False means the player is no longer paused, which is the resume that triggers an update.
    GlobalCallbacks::Get().playerPauseChanged.Invoke(false);
    ASSERT_TRUE(WaitUntilDone(m_Reporter.GetUpdateRequest()));
    // One second short of the 1800 in half an hour, so the next resume must send nothing. The wait
    // after it returns on the update already finished, and the log still has to show a single one.
    m_Now += 1799;
    GlobalCallbacks::Get().playerPauseChanged.Invoke(false);
    ASSERT_TRUE(WaitUntilDone(m_Reporter.GetUpdateRequest()));

    log = PeerLog();
    EXPECT_EQ(CountOf(log, PathRecord("/HWStats.cgi")), 1u) << log;
    ASSERT_EQ(CountOf(log, PathRecord("/HWStatsUpdate.cgi")), 1u) << log;
    const std::string update = BuildHardwareUpdateBody(facts, "", false);
    EXPECT_NE(log.find("\"body_length\": " + std::to_string(update.size()), log.find(PathRecord("/HWStatsUpdate.cgi"))),
              std::string::npos)
        << log;
}

TEST_F(HardwareStatisticsOverHttpTest, WithoutAnEndpointNothingReachesThePeer)
{
    m_Settings.endpoint.clear();
    SendHardwareReport(m_Reporter, LoopbackFacts(), m_Settings);
    GlobalCallbacks::Get().playerPauseChanged.Invoke(false);
    EXPECT_EQ(m_Reporter.GetReportRequest(), nullptr);
    EXPECT_EQ(m_Reporter.GetUpdateRequest(), nullptr);
    // The mark stays unset, so the installation does not count as reported.
    EXPECT_FALSE(PlayerPrefsHasKey("StatsDone"));
    const std::string log = PeerLog();
    // Fetching the log is itself a request, but it does not appear in the record it returns, so
    // zero is the right count.
    EXPECT_EQ(CountOf(log, "\"path\""), 0u) << log;
}
} // namespace
