// The hardware statistics report over scripted connections: the form bodies, the escaping, the
// version edit, the hash, sending once per installation, the update schedule, and nothing sent
// without an endpoint.
#include <gtest/gtest.h>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Files/Downloads/DownloadTestSupport.h"
#include "Runtime/Network/WebRequest/HardwareStatistics.h"
#include "Runtime/Network/WebRequest/HardwareStatisticsTestSupport.h"
#include "Runtime/Player/Preferences/PlayerPrefs.h"
#include "Runtime/Player/Preferences/PreferencesTestSupport.h"

namespace
{
// Formats the digest on its own instead of through the report's code, so an expected hash does not
// depend on the code under test.
std::string HexMD5(const std::string& text)
{
    uint8_t digest[16];
    OpenSSLMD5(text.data(), text.size(), digest);
    // 32 digits and the terminator. Each snprintf writes two digits and a terminator, which the
    // next round overwrites; the last one lands at index 32.
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

TEST(HardwareStatistics, EscapingKeepsPlainBytesAndEncodesTheRest)
{
    // Together the strings hold every reserved character. "~" is 0x7E, the last byte kept as it
    // is, and 0x7F the first one above it; "\xC3" is negative where char is signed.
    const std::pair<std::string, std::string> cases[] = {
        {"a b", "a+b"},          {"/", "%2f"},       {"\xC3", "%c3"}, {"~-._", "~-._"},
        {"@&;:<>=?", "%40%26%3b%3a%3c%3e%3d%3f"}, {"\"'\\!#%+", "%22%27%5c%21%23%25%2b"},
        {"\n\x7F", "%0a%7f"},    {"Az09", "Az09"},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(EscapeFormValue(text), escaped) << text;
}

TEST(HardwareStatistics, TheDriverTextLeavesTheVersionOnlyFromPositionTwoOn)
{
    struct Case
    {
        const char* version;
        const char* driver;
        const char* edited;
    };
    // In "v1 d v2 d" the driver text is first found at 3, so two characters go from 2 on and the
    // later "d" stays.
    const Case cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6", "OpenGL ES 3.2"},
        {"3.2 Mesa 1", "Mesa 1", "3.2"},
        {"Mesa 1 build", "Mesa 1", "Mesa 1 build"},   // at position 0
        {"xMesa 1", "Mesa 1", "xMesa 1"},             // at position 1
        {"OpenGL ES 3.2", "Mesa", "OpenGL ES 3.2"},   // not found
        {"v1 d v2 d", "d", "v1 v2 d"},                // the first occurrence only
        {"short", "much longer driver", "short"},
        {"anything", "", "anything"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditGraphicsVersion(c.version, c.driver), c.edited) << c.version << " / " << c.driver;
}

TEST(HardwareStatistics, TheReportBodyListsEveryFieldAndHashesTheDevice)
{
    // 28 characters, as long as the default constant in the settings.
    const std::string constant = "0123456789012345678901234567";
    HardwareFacts facts = SampleHardwareFacts();
    const std::string body = BuildHardwareReportBody(facts, constant);
    // The hashed text has "Linux 6.1" with its blank and the version without the driver text,
    // while the body below shows the escaped "Linux+6.1".
    const std::string hash =
        HexMD5(constant + "0123abcd" + "Linux 6.1" + "x86_64" + "llvmpipe" + "Mesa" + "OpenGL ES 3.2");
    EXPECT_EQ(body, "os=Linux+6.1&cpu=x86_64&gfxname=llvmpipe&gfxvendor=Mesa&gfxversion=OpenGL+ES+3.2"
                    "&gfxdriver=Mesa+22.3.6&gfxshader=35&gfxtex=1&gfxrt=1&gfxflags=0&cpucount=4&cpufreq=0"
                    "&ram=8192&vram=0&screen=1136+x+640&dpi=0&platform=8&flags=0&hash=" +
                        hash + "&appId=com.kolvi.hall&uuid=0123abcd&model=x86_64&kolvi=5.0.0k1&build=1.0");

    facts.hasGraphicsDevice = true;
    facts.gfxApi = 8;
    facts.projectId = "p-1";
    // The processor is part of the hashed text, so the hash changes too; from here on the test
    // looks for pieces of the body instead of comparing all of it.
    facts.cpu.clear();
    const std::string withDevice = BuildHardwareReportBody(facts, constant);
    EXPECT_NE(withDevice.find("&gfxshader=35&gfxapi=8&gfxtex="), std::string::npos);
    EXPECT_NE(withDevice.find("&cpu=UNKNOWN&"), std::string::npos);
    // "&projectId=p-1" is 14 characters long, so this checks that the project comes last.
    EXPECT_EQ(withDevice.substr(withDevice.size() - 14), "&projectId=p-1");
}

TEST(HardwareStatistics, TheUpdateBodyBeginsWithTheLanguageWithoutProjectOrAdvertisingIdentifier)
{
    HardwareFacts facts = SampleHardwareFacts();
    EXPECT_EQ(BuildHardwareUpdateBody(facts, "", false),
              "&lang=en&kolvi=5.0.0k1&os=Linux 6.1&appId=com.kolvi.hall&uuid=0123abcd&platform=8");
    facts.projectId = "p-1";
    // The prefix is 14 characters of project, 10 of advertising identifier, 18 of tracking limit
    // and 6 for "&lang=", 48 together.
    EXPECT_EQ(BuildHardwareUpdateBody(facts, "ad-9", false).substr(0, 48),
              "&projectId=p-1&adId=ad-9&limitAdTracking=1&lang=");
}

// Gives each test its own reporter, settings and clock. The reporter's schedule and registration
// are process-wide, so they have to be undone after each test.
class HardwareReporterTest : public ::testing::Test
{
protected:
    HardwareReporterTest()
    {
        m_Settings.endpoint = "http://127.0.0.1:9";
        m_Settings.submitAnalytics = true;
        // Reads m_Now at each call, so a test moves time by changing the member.
        m_Settings.clock = [this] { return m_Now; };
    }
    // Runs before the members are destroyed: it releases the requests, which the reporter's own
    // destructor does not do, and removes the callback that would otherwise reach a dead reporter.
    ~HardwareReporterTest() override { ShutdownHardwareReporter(m_Reporter); }

    size_t CountPaths(const std::string& path)
    {
        size_t count = 0;
        // The comparison adds 0 or 1. It uses the endpoint as it is set now, so requests sent to
        // an earlier endpoint would not count.
        for (size_t i = 0; i < m_Connections.Count(); ++i)
            count += m_Connections.Request(i).url == m_Settings.endpoint + path;
        return count;
    }

    InstalledUserDefaults m_Preferences;
    ScriptedWebConnections m_Connections;
    HardwareInfoReporter m_Reporter;
    HardwareReportSettings m_Settings;
    // Far above the initial update time of 0, so the first resume is due.
    int64_t m_Now = 1'000'000;
};

TEST_F(HardwareReporterTest, TheFullReportIsOneFormPostPerInstallation)
{
    SendHardwareReport(m_Reporter, SampleHardwareFacts(), m_Settings);
    ASSERT_EQ(m_Connections.Count(), 1u);
    const WebRequest request = m_Connections.Request(0);
    EXPECT_EQ(request.url, "http://127.0.0.1:9/HWStats.cgi");
    EXPECT_TRUE(request.method.empty() || request.method == "POST") << "a body makes it a POST";
    EXPECT_EQ(request.headers.at("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(std::string(request.body.begin(), request.body.end()).substr(0, 15), "os=Linux+6.1&cp");
    // The preference is stored as the text "yes", and it is set before the request is posted.
    EXPECT_EQ(PlayerPrefsGetString("StatsDone", ""), "yes");

    // Already reported: nothing more is sent, but the resume still reaches the reporter.
    SendHardwareReport(m_Reporter, SampleHardwareFacts(), m_Settings);
    EXPECT_EQ(CountPaths("/HWStats.cgi"), 1u);
    GlobalCallbacks::Get().playerPauseChanged.Invoke(false);
    EXPECT_EQ(CountPaths("/HWStatsUpdate.cgi"), 1u);
}

TEST_F(HardwareReporterTest, ResumesWithinHalfAnHourSendAtMostOneUpdate)
{
    SendHardwareReport(m_Reporter, SampleHardwareFacts(), m_Settings);
    GlobalCallbacks::Get().playerPauseChanged.Invoke(false); // the first resume sends at once
    // The first resume at 1000000 set the next time to 1001800, so this one at 1001799 is a second
    // early. It still moves the time, to 1003599.
    m_Now += 1799;
    GlobalCallbacks::Get().playerPauseChanged.Invoke(false);
    EXPECT_EQ(CountPaths("/HWStatsUpdate.cgi"), 1u);
    // A pause moves the next update time: 1800 s after it, not after the last resume.
    m_Now += 1000;
    GlobalCallbacks::Get().playerPauseChanged.Invoke(true);
    // The pause at 1002799 set the next time to 1004599, and this resume comes at 1004598. Had the
    // pause not counted, the time would still be 1003599 and an update would go out.
    m_Now += 1799;
    GlobalCallbacks::Get().playerPauseChanged.Invoke(false);
    EXPECT_EQ(CountPaths("/HWStatsUpdate.cgi"), 1u);
    // The early resume set 1006398 and the clock now reads exactly that: the limit itself is due.
    m_Now += 1800;
    GlobalCallbacks::Get().playerPauseChanged.Invoke(false);
    EXPECT_EQ(CountPaths("/HWStatsUpdate.cgi"), 2u);
}

TEST_F(HardwareReporterTest, NothingIsSentWithoutAnEndpointOrWithTheSwitchesOff)
{
    struct Case
    {
        const char* endpoint;
        bool submit;
        bool testRun;
    };
    // Each case breaks one condition and meets the other two: no endpoint, analytics off, a test
    // run.
    const Case cases[] = {{"", true, false}, {"http://127.0.0.1:9", false, false}, {"http://127.0.0.1:9", true, true}};
    for (const Case& c : cases)
    {
        m_Settings.endpoint = c.endpoint;
        m_Settings.submitAnalytics = c.submit;
        m_Settings.testRun = c.testRun;
        SendHardwareReport(m_Reporter, SampleHardwareFacts(), m_Settings);
        // A report that is held back leaves no mark, so it can still go out once the conditions
        // are met.
        EXPECT_FALSE(PlayerPrefsHasKey("StatsDone")) << c.endpoint << c.submit << c.testRun;
        if (c.testRun)
            continue; // a test run still sends updates where an endpoint is set
        // Without an endpoint the resume is due and stops only in SendHardwareUpdate; with
        // analytics off the callback returns before it looks at the clock.
        GlobalCallbacks::Get().playerPauseChanged.Invoke(false);
        EXPECT_EQ(m_Connections.Count(), 0u) << c.endpoint << c.submit;
        // Takes the registration and the schedule back, so the next case starts like a first call.
        ShutdownHardwareReporter(m_Reporter);
    }
}

TEST_F(HardwareReporterTest, TheFirstAdvertisingIdentifierIsKeptAndAnErrorChangesNothing)
{
    // Needed first: it registers the reporter and stores the settings, without which an identifier
    // would trigger no update.
    SendHardwareReport(m_Reporter, SampleHardwareFacts(), m_Settings);
    m_Reporter.OnAdsIdReceived("ad-1", true, "refused");
    EXPECT_EQ(CountPaths("/HWStatsUpdate.cgi"), 0u);
    // The refused answer neither stored the identifier nor moved the schedule, so this one counts
    // as the first and is due at once.
    m_Reporter.OnAdsIdReceived("ad-1", true, "");
    ASSERT_EQ(CountPaths("/HWStatsUpdate.cgi"), 1u);
    const WebRequest update = m_Connections.Request(m_Connections.Count() - 1);
    EXPECT_EQ(std::string(update.body.begin(), update.body.end()).substr(0, 30), "&adId=ad-1&limitAdTracking=1&l")
        << "the tracking flag arrives after the update";
}
} // namespace
