/*
 * Builds the form bodies and posts them as WWW requests, with one process-wide ReporterState
 * shared between the calls. SendHardwareReport has to come first: it stores the facts and settings
 * that later updates read, and registers the pause callback. After that, a pause change or the
 * first advertising identifier goes through OnHardwareReporterPauseChanged, which decides by the
 * clock whether an update is due. The request pointers live in the reporter, and a new request
 * releases the one it replaces.
 */
#include "Runtime/Network/WebRequest/HardwareStatistics.h"

#include <cstring>
#include <ctime>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Files/Downloads/WWW.h"
#include "Runtime/Player/Preferences/PlayerPrefs.h"

namespace
{
constexpr int64_t kUpdateIntervalSeconds = 1800;

// A non-null registered pointer also tells that the pause callback is installed. nextUpdateTime
// starts at 0, so the first resume is due at once with a clock that counts from 1970.
struct ReporterState
{
    HardwareInfoReporter* registered = nullptr;
    int64_t nextUpdateTime = 0;
    HardwareFacts facts;
    HardwareReportSettings settings;
};

ReporterState& State()
{
    // Allocated once and not deleted, so the state stays valid while other statics are destroyed
    // at exit.
    static ReporterState* state = new ReporterState();
    return *state;
}

int64_t Now()
{
    const ReporterState& state = State();
    // An empty clock means the system time in seconds; the tests set their own to move time by
    // hand.
    return state.settings.clock ? state.settings.clock() : int64_t(std::time(nullptr));
}

const WebHeaders& FormHeaders()
{
    static const WebHeaders headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    return headers;
}

WWW* Post(const std::string& path, const std::string& body)
{
    // The endpoint comes from the stored settings, so they must be in place before a call. The
    // path brings its own leading slash.
    const std::string url = State().settings.endpoint + path;
    return CreateWWW(url.c_str(), body.data(), body.size(), FormHeaders(), 0, Hash128(), 0);
}

std::string HexDigest(const HardwareFacts& facts, const std::string& text)
{
    // Starts as zeros, so facts without an MD5 function give a digest of 32 "0" characters.
    uint8_t digest[16] = {};
    if (facts.computeMD5)
        facts.computeMD5(text.data(), text.size(), digest);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : digest)
    {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}
} // namespace

std::string EscapeFormValue(const std::string& text)
{
    static const char kReserved[] = "@&;:<>=?\"'/\\!#%+";
    static const char kDigits[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        // Unsigned, because a plain char may be negative: 0xC3 would then shift to a negative
        // index into kDigits. As a byte it gives 0xC and 3, so "%c3". A zero byte, which strchr
        // would match as the terminator of kReserved, is already caught by the test for control
        // bytes.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ')
            escaped += '+';
        else if (byte < 0x20 || byte > 0x7E || std::strchr(kReserved, c))
        {
            escaped += '%';
            escaped += kDigits[byte >> 4];
            escaped += kDigits[byte & 15];
        }
        else
            escaped += c;
    }
    return escaped;
}

std::string EditGraphicsVersion(const std::string& version, const std::string& driver)
{
    if (driver.empty() || driver.size() > version.size())
        return version;
    const size_t found = version.find(driver);
    // At position 0 the subtraction below would wrap around, and at position 1 nothing would be
    // left in front of the driver text.
    if (found == std::string::npos || found < 2)
        return version;
    std::string edited = version;
    // For "OpenGL ES 3.2 Mesa 22.3.6" the 11 characters of "Mesa 22.3.6" are found at 14, so 12
    // characters go from 13 on and "OpenGL ES 3.2" remains.
    edited.erase(found - 1, driver.size() + 1);
    return edited;
}

std::string BuildHardwareReportBody(const HardwareFacts& facts, const std::string& hashConstant)
{
    const std::string os = facts.osName + " " + facts.osVersion;
    const std::string cpu = facts.cpu.empty() ? "UNKNOWN" : facts.cpu;
    const std::string gfxVersion = EditGraphicsVersion(facts.gfxVersion, facts.gfxDriver);
    // The digest covers the values before escaping, but after the "UNKNOWN" substitution and the
    // version edit, joined in this order without separators. A change to the order or to either
    // step changes the hash.
    const std::string hash =
        HexDigest(facts, hashConstant + facts.uuid + os + cpu + facts.gfxName + facts.gfxVendor + gfxVersion);
    auto number = [](int32_t value) { return std::to_string(value); };
    std::string body = "os=" + EscapeFormValue(os);
    body += "&cpu=" + EscapeFormValue(cpu);
    body += "&gfxname=" + EscapeFormValue(facts.gfxName);
    body += "&gfxvendor=" + EscapeFormValue(facts.gfxVendor);
    body += "&gfxversion=" + EscapeFormValue(gfxVersion);
    body += "&gfxdriver=" + EscapeFormValue(facts.gfxDriver);
    body += "&gfxshader=" + number(facts.shaderLevel);
    if (facts.hasGraphicsDevice)
        body += "&gfxapi=" + number(facts.gfxApi);
    body += "&gfxtex=" + number(facts.textureFormatBits);
    body += "&gfxrt=" + number(facts.renderTextureFormatBits);
    body += "&gfxflags=" + number(facts.capabilityBits);
    body += "&cpucount=" + number(facts.cpuCount);
    body += "&cpufreq=0";
    body += "&ram=" + number(facts.ramMB);
    body += "&vram=" + number(facts.vramMB);
    body += "&screen=" + EscapeFormValue(std::to_string(facts.screenWidth) + " x " + std::to_string(facts.screenHeight));
    body += "&dpi=" + number(facts.dpi);
    body += "&platform=" + number(facts.platform);
    body += "&flags=" + number(facts.flagsWord);
    body += "&hash=" + hash;
    body += "&appId=" + EscapeFormValue(facts.appId);
    body += "&uuid=" + facts.uuid;
    body += "&model=" + facts.model;
    body += "&kolvi=" + facts.engineVersion;
    body += "&build=" + facts.build;
    if (!facts.projectId.empty())
        body += "&projectId=" + facts.projectId;
    return body;
}

std::string BuildHardwareUpdateBody(const HardwareFacts& facts, const std::string& advertisingId, bool trackingEnabled)
{
    std::string body;
    if (!facts.projectId.empty())
        body += "&projectId=" + facts.projectId;
    // The field is the inverse of the flag: tracking enabled sends 0, disabled sends 1.
    if (!advertisingId.empty())
        body += "&adId=" + advertisingId + "&limitAdTracking=" + (trackingEnabled ? "0" : "1");
    body += "&lang=" + facts.language;
    body += "&kolvi=" + facts.engineVersion;
    body += "&os=" + facts.osName + " " + facts.osVersion;
    body += "&appId=" + EscapeFormValue(facts.appId);
    body += "&uuid=" + facts.uuid;
    body += "&platform=" + std::to_string(facts.platform);
    return body;
}

HardwareInfoReporter::~HardwareInfoReporter() = default;

void HardwareInfoReporter::OnAdsIdReceived(const std::string& identifier, bool trackingEnabled,
                                           const std::string& error)
{
    if (!error.empty())
        return;
    // Only the first identifier is kept. Its arrival counts as a resume, so it sends an update
    // only when one is due, and it moves the schedule as a resume would.
    if (m_AdvertisingId.empty())
    {
        m_AdvertisingId = identifier;
        OnHardwareReporterPauseChanged(false);
    }
    m_TrackingEnabled = trackingEnabled;
}

HardwareInfoReporter& GetHardwareInfoReporter()
{
    static HardwareInfoReporter* reporter = new HardwareInfoReporter();
    return *reporter;
}

void SendHardwareReport(HardwareInfoReporter& reporter, const HardwareFacts& facts,
                        const HardwareReportSettings& settings)
{
    ReporterState& state = State();
    // Stored before the checks below, so later updates use the newest facts and settings even when
    // this call sends no report.
    state.facts = facts;
    state.settings = settings;
    // However often this runs, the callback is installed once. It comes before the early return,
    // so an installation that has already reported still sends updates on resume.
    if (!state.registered)
    {
        state.registered = &reporter;
        GlobalCallbacks::Get().playerPauseChanged.Register(&OnHardwareReporterPauseChanged);
    }
    // Without an endpoint nothing is due, and the preference stays as it is for a build that
    // has one.
    if (settings.testRun || !settings.submitAnalytics || settings.endpoint.empty() ||
        GetYesNoPreference("StatsDone", false))
        return;
    // Before anything is sent: a report that fails is not repeated.
    SetYesNoPreference("StatsDone", true);
    if (reporter.m_ReportRequest)
        reporter.m_ReportRequest->Release();
    reporter.m_ReportRequest = Post("/HWStats.cgi", BuildHardwareReportBody(facts, settings.hashConstant));
}

void OnHardwareReporterPauseChanged(bool paused)
{
    ReporterState& state = State();
    // The settings start with this switch off, so a call before the first SendHardwareReport does
    // nothing and leaves the schedule alone.
    if (!state.settings.submitAnalytics)
        return;
    const int64_t now = Now();
    if (state.registered && !paused && now >= state.nextUpdateTime)
        SendHardwareUpdate(*state.registered);
    // Moves on after the comparison, also when nothing was sent. A resume at 1000000 sets 1001800;
    // another at 1001799 is too early and sets 1003599.
    state.nextUpdateTime = now + kUpdateIntervalSeconds;
}

void SendHardwareUpdate(HardwareInfoReporter& reporter)
{
    const ReporterState& state = State();
    if (state.settings.endpoint.empty())
        return;
    const std::string body = BuildHardwareUpdateBody(state.facts, reporter.m_AdvertisingId, reporter.m_TrackingEnabled);
    if (reporter.m_UpdateRequest)
        reporter.m_UpdateRequest->Release();
    reporter.m_UpdateRequest = Post("/HWStatsUpdate.cgi", body);
}

void ShutdownHardwareReporter(HardwareInfoReporter& reporter)
{
    // The pointers are cleared as well, so a second shutdown releases nothing twice.
    for (WWW** request : {&reporter.m_ReportRequest, &reporter.m_UpdateRequest})
        if (*request)
        {
            (*request)->Release();
            *request = nullptr;
        }
    GlobalCallbacks::Get().playerPauseChanged.Unregister(&OnHardwareReporterPauseChanged);
    ReporterState& state = State();
    if (state.registered == &reporter)
        state.registered = nullptr;
    // Back to 0, so the first resume after a new registration is due at once.
    state.nextUpdateTime = 0;
}
