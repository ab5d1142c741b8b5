#pragma once
// The hardware statistics report: once per installation a form POST describing the device to
// the statistics endpoint's "/HWStats.cgi", and on a resume at least half an hour after the last
// pause or resume a short update to "/HWStatsUpdate.cgi". The endpoint is a setting that is empty
// by default, and then nothing is sent. The player fills the device facts at its graphics
// initialisation, so this module needs nothing above it. Main thread.
#include <cstdint>
#include <functional>
#include <string>

class WWW;

// The device as the player's graphics initialisation saw it.
struct HardwareFacts
{
    std::string osName;
    std::string osVersion;
    // The processor architecture; empty when unknown.
    std::string cpu;
    std::string gfxName;
    std::string gfxVendor;
    std::string gfxVersion;
    std::string gfxDriver;
    int32_t shaderLevel = 0;
    bool hasGraphicsDevice = false;
    int32_t gfxApi = 0;
    // The graphics capability bit sets (texture formats, render-texture formats, features) and
    // the flags word, as the player computes them from the capability record.
    int32_t textureFormatBits = 1;
    int32_t renderTextureFormatBits = 1;
    int32_t capabilityBits = 0;
    int32_t flagsWord = 0;
    int32_t cpuCount = 0;
    int32_t ramMB = 0;
    int32_t vramMB = 0;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    int32_t dpi = 0;
    int32_t platform = 8;
    std::string appId;
    std::string projectId;
    std::string build;
    std::string engineVersion;
    std::string uuid;
    std::string model;
    // Two letters.
    std::string language;
    // The report's digest: the platform's MD5 into 16 bytes.
    bool (*computeMD5)(const void* data, size_t length, uint8_t digest[16]) = nullptr;
};

struct HardwareReportSettings
{
    // Scheme and host of the statistics endpoint, e.g. "https://stats.example"; empty sends nothing.
    std::string endpoint;
    // The 28 characters the endpoint expects before the hashed fields.
    std::string hashConstant = "KolviHardwareReport/0000000A";
    bool submitAnalytics = false;
    // "batchmode" or "automated" on the command line.
    bool testRun = false;
    // Seconds since 1970.
    std::function<int64_t()> clock;
};

class HardwareInfoReporter
{
public:
    virtual ~HardwareInfoReporter();
    // The advertising-identifier service's answer; an error text leaves everything as it was.
    virtual void OnAdsIdReceived(const std::string& identifier, bool trackingEnabled, const std::string& error);

    WWW* GetReportRequest() const { return m_ReportRequest; }
    WWW* GetUpdateRequest() const { return m_UpdateRequest; }

private:
    friend void SendHardwareReport(HardwareInfoReporter&, const HardwareFacts&, const HardwareReportSettings&);
    friend void SendHardwareUpdate(HardwareInfoReporter&);
    friend void ShutdownHardwareReporter(HardwareInfoReporter&);

    WWW* m_ReportRequest = nullptr;
    WWW* m_UpdateRequest = nullptr;
    std::string m_AdvertisingId;
    bool m_TrackingEnabled = false;
};

// The process-wide reporter.
HardwareInfoReporter& GetHardwareInfoReporter();

// Registers the reporter and its pause callback (once), then sends the full report when due:
// no test run, analytics submitted, an endpoint set and "StatsDone" not yet "yes".
void SendHardwareReport(HardwareInfoReporter& reporter, const HardwareFacts& facts,
                        const HardwareReportSettings& settings);
// The pause callback: a resume at or after the next update time sends an update; every call
// moves the next update time 1800 seconds ahead.
void OnHardwareReporterPauseChanged(bool paused);
void SendHardwareUpdate(HardwareInfoReporter& reporter);
// Releases both requests and removes the pause callback.
void ShutdownHardwareReporter(HardwareInfoReporter& reporter);

// The form encoding of the escaped fields: a blank is "+", control bytes, bytes above 0x7E and
// "@&;:<>=?\"'/\\!#%+" are "%" and two lower-case hexadecimal digits.
std::string EscapeFormValue(const std::string& text);
// The version text without the driver text and the character before it, when the driver text
// occurs in it at position 2 or later.
std::string EditGraphicsVersion(const std::string& version, const std::string& driver);
// The full report's form body and the update's.
std::string BuildHardwareReportBody(const HardwareFacts& facts, const std::string& hashConstant);
std::string BuildHardwareUpdateBody(const HardwareFacts& facts, const std::string& advertisingId, bool trackingEnabled);
