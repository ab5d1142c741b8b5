#pragma once
// The maker's shared native utility: facts about the device and the application (identifier,
// versions, model, addresses, the game's "tz_config" dictionary, reachability) and small actions
// for the scripts (phone call, SMS, feedback mail, clipboard). The device's services come from
// Host/Services' system kit and the application's property list from the main bundle. Main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace NativeGlue {

class TZUtility
{
public:
    static TZUtility& sharedInstance();

    // 15 decimal digits: fixed on the simulator, else worked out of the device identifier text.
    std::string getUDID() const;
    // The digits of a hexadecimal identifier text: each pair of characters gives the last
    // decimal digit of the sum of their values; at most 15 digits.
    static std::string DigitsOfIdentifier(std::string_view identifier);

    static std::string getVersion();
    static std::string getBuildVersion();
    static std::string getBundleIdentifier();
    static std::string getOrientation();
    static std::string getOSVersion();
    static std::string getDevice();
    // The entries of the "tz_config" dictionary (the property list's keys "tz_config.<entry>"),
    // trimmed of white space; a missing dictionary or entry fails an assertion and reads empty.
    static std::string getGameID();
    static std::string getChannelID();
    static std::string getAppID();
    static std::string getIDFA() { return {}; }
    // The hardware address of "en0" in upper case, or none.
    static std::optional<std::string> getMac();
    // The address of the second up IPv4 interface; the empty text when there are fewer than two.
    static std::string getIPAdress();
    static bool connectedToNetwork();
    static std::string encodeBase64(std::string_view text);
    // A 31-bit hash over the text's UTF-8 bytes taken as signed values (h = h * 131 + byte).
    static int32_t hashCode(std::string_view text);

    void dealPhone(const std::string& number);
    void dealMsg(const std::string& number);
    // The recipient is the second argument; the first is not used.
    void sendEmail(const std::string& unused, const std::string& address);
    void objc_copyTextToClipboard(const std::string& text);
    // The mail composer's completion: result 2 is "sent".
    void mailComposeControllerDidFinish(int32_t result);

private:
    static std::string ConfigEntry(const char* entry, const char* missingDictionary, const char* missingEntry);
};

// The hardware address of "en0" as "xx:xx:xx:xx:xx:xx" into `buffer` (at least 18 bytes): 1, or
// 0 with the error printed.
int32_t GetMacAddress(char* buffer);

} // namespace NativeGlue
