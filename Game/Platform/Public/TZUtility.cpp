/*
 * Answers the scripts' questions about the device and application, and starts small actions such
 * as calls and mail. Most methods pass straight through to the shared system kit or read one key
 * of the main bundle's property list; network addresses come from socket ioctls instead. A fact
 * that cannot be had comes back as an empty text, none, false or 0, with no exception thrown here.
 * The class keeps no data, and its one shared instance is never deleted, which the mail completion
 * relies on.
 */
#include "Game/Platform/Public/TZUtility.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/ByteText.h"
#include "Game/Platform/Public/NativeText.h"
#include "Game/Platform/Public/SharedInstance.h"
#include "Host/Services/SystemKit.h"
#include "Host/UIKit/Bundle.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace NativeGlue {
namespace {

constexpr const char* kSimulatorModel = "iPhone Simulator";
constexpr const char* kSimulatorIdentifier = "105001234567890";
constexpr size_t kIdentifierDigits = 15;
constexpr size_t kInterfaceLimit = 128;
// With the 40-byte ifreq of 64-bit Linux this holds 100 records, so there the buffer is full
// before kInterfaceLimit is reached.
constexpr size_t kInterfaceBufferBytes = 4000;

// A character that is no hexadecimal digit counts as 0 and is not reported, so the dashes of an
// identifier need no filtering first.
int32_t HexValueOfCharacter(char character)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    if (character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    return 0;
}

std::string InfoString(const char* key)
{
    // A process without a main bundle and a key without a string both read as empty; callers
    // cannot tell them apart.
    const uikit::Bundle* bundle = uikit::Bundle::Main();
    if (!bundle)
        return {};
    return bundle->InfoDictionary().GetString(key).value_or(std::string());
}

// The text without leading and trailing white space (the C locale's set).
std::string TrimWhiteSpace(std::string_view text)
{
    return TrimChars(text, " \t\n\v\f\r");
}

// The platform's assertion handler reports the failure; when it returns, the caller goes on.
void ConfigAssertionFailed(const char* message)
{
    uikit::SystemLog("*** Assertion failure: %s", message);
}

// The up IPv4 interfaces: name and dotted address, at most 128, a repeated alias name once.
struct IPv4Interface
{
    std::string name;
    std::string address;
};

// Asks for the list of address records first, then for the flags of each one. The result keeps the
// system's order, which matters to getIPAdress. A failed socket or list request gives an empty
// list.
std::vector<IPv4Interface> CollectIPv4Interfaces()
{
    std::vector<IPv4Interface> interfaces;
    const int socketHandle = socket(AF_INET, SOCK_DGRAM, 0);
    if (socketHandle < 0)
    {
        std::perror("socket failed");
        return interfaces;
    }
    std::vector<char> buffer(kInterfaceBufferBytes);
    ifconf configuration{};
    // `ifc_len` works both ways: it goes in as the room in the buffer and comes back as the bytes
    // filled, from which the record count is worked out.
    configuration.ifc_len = int(buffer.size());
    configuration.ifc_buf = buffer.data();
    if (ioctl(socketHandle, SIOCGIFCONF, &configuration) < 0)
    {
        std::perror("ioctl error");
        close(socketHandle);
        return interfaces;
    }
    std::string previousName;
    const size_t count = size_t(configuration.ifc_len) / sizeof(ifreq);
    for (size_t index = 0; index < count && interfaces.size() < kInterfaceLimit; ++index)
    {
        // Copied out because the char buffer promises no alignment for ifreq, and because the
        // flags request below writes into the record.
        ifreq record;
        std::memcpy(&record, buffer.data() + index * sizeof(ifreq), sizeof(ifreq));
        if (record.ifr_addr.sa_family != AF_INET)
            continue;
        std::string name(record.ifr_name, strnlen(record.ifr_name, IFNAMSIZ));
        // "eth0:1" becomes "eth0"; a name without a colon is kept whole, as `substr` takes npos as
        // the end. Only the name just before is compared, so a repeat is dropped only when its
        // records follow one another.
        name = name.substr(0, name.find(':'));
        if (name == previousName)
            continue;
        // Set before the flags are checked, so the aliases directly after an interface that is
        // down are skipped as well.
        previousName = name;
        sockaddr_in address;
        // The address must be saved before the next ioctl: `ifr_addr` and `ifr_flags` share a
        // union, and reading the flags overwrites it.
        std::memcpy(&address, &record.ifr_addr, sizeof(address));
        // The request uses the record's full name, with any colon suffix. A failing request counts
        // as "not up".
        if (ioctl(socketHandle, SIOCGIFFLAGS, &record) < 0 || !(record.ifr_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
        interfaces.push_back({name, text});
    }
    close(socketHandle);
    return interfaces;
}

} // namespace

TZUtility& TZUtility::sharedInstance()
{
    return SharedInstance<TZUtility>::Get();
}

std::string TZUtility::getUDID() const
{
    services::system::SystemKit& kit = services::system::SystemKit::Shared();
    if (kit.Model() == kSimulatorModel)
        return kSimulatorIdentifier;
    return DigitsOfIdentifier(kit.VendorIdentifier());
}

// Takes the text two characters at a time: "3F2A" gives 3 + 15 = 18, so 8, then 2 + 10 = 12, so 2,
// together "82". Dashes take their place in the pairs as zeros. At most the first 30 characters
// count, and a shorter text gives fewer than 15 digits, an empty one none.
std::string TZUtility::DigitsOfIdentifier(std::string_view identifier)
{
    std::string digits;
    for (size_t index = 0; index < identifier.size() && digits.size() < kIdentifierDigits; index += 2)
    {
        // In a text of odd length the last character stands alone and is paired with 0.
        const int32_t second = index + 1 < identifier.size() ? HexValueOfCharacter(identifier[index + 1]) : 0;
        digits.push_back(char('0' + (HexValueOfCharacter(identifier[index]) + second) % 10));
    }
    return digits;
}

std::string TZUtility::getVersion()
{
    return InfoString("CFBundleShortVersionString");
}

std::string TZUtility::getBuildVersion()
{
    return InfoString("CFBundleVersion");
}

std::string TZUtility::getBundleIdentifier()
{
    return InfoString("CFBundleIdentifier");
}

std::string TZUtility::getOrientation()
{
    return InfoString("UIInterfaceOrientation");
}

std::string TZUtility::getOSVersion()
{
    return services::system::SystemKit::Shared().SystemVersion();
}

std::string TZUtility::getDevice()
{
    return services::system::SystemKit::Shared().Model();
}

// The dictionary is stored flattened, so one key with the prefix is proof that it exists. That
// separates the two failures, each with its own message. An entry holding only white space is no
// failure: it reads empty without an assertion.
std::string TZUtility::ConfigEntry(const char* entry, const char* missingDictionary, const char* missingEntry)
{
    const uikit::Bundle* bundle = uikit::Bundle::Main();
    const std::string prefix = "tz_config.";
    bool dictionary = false;
    if (bundle)
        for (const std::string& key : bundle->InfoDictionary().GetKeys())
            dictionary = dictionary || key.starts_with(prefix);
    if (!dictionary)
    {
        ConfigAssertionFailed(missingDictionary);
        return {};
    }
    // `bundle` cannot be null here, because `dictionary` becomes true only inside the branch that
    // has one.
    const std::optional<std::string> value = bundle->InfoDictionary().GetString(prefix + entry);
    if (!value)
    {
        ConfigAssertionFailed(missingEntry);
        return {};
    }
    return TrimWhiteSpace(*value);
}

std::string TZUtility::getGameID()
{
    return ConfigEntry("game_id", "In the info.plist file, tz_config is null",
                       "In the info.plist file, the tz_config configuration gameid is null");
}

std::string TZUtility::getChannelID()
{
    return ConfigEntry("channel_id", "In the info.plist file, tz_config is null",
                       "In the info.plist file, the tz_config configuration channel_id is null");
}

std::string TZUtility::getAppID()
{
    return ConfigEntry("app_id", "In the info.plist file, _config is null",
                       "In the info.plist file, the tz_config configuration appid is null");
}

// Checks that the interface exists before opening a socket. `buffer` is written only on success,
// so after a 0 it holds what the caller put there.
int32_t GetMacAddress(char* buffer)
{
    const unsigned index = if_nametoindex("en0");
    if (index == 0)
    {
        std::printf("Error: if_nametoindex error/n");
        return 0;
    }
    const int socketHandle = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    // The request starts zeroed and at most IFNAMSIZ - 1 characters are copied, so the name always
    // ends in a null.
    std::strncpy(request.ifr_name, "en0", IFNAMSIZ - 1);
    const bool read = socketHandle >= 0 && ioctl(socketHandle, SIOCGIFHWADDR, &request) == 0;
    if (socketHandle >= 0)
        close(socketHandle);
    if (!read)
    {
        std::printf("Error: sysctl, take 2");
        return 0;
    }
    // Read as unsigned so that a byte of 0x80 or more prints as two digits instead of being
    // sign-extended.
    const auto* bytes = reinterpret_cast<const unsigned char*>(request.ifr_hwaddr.sa_data);
    // 18 is six pairs of digits, five colons and the ending null.
    std::snprintf(buffer, 18, "%02x:%02x:%02x:%02x:%02x:%02x", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                  bytes[5]);
    return 1;
}

std::optional<std::string> TZUtility::getMac()
{
    char buffer[18] = {};
    if (!GetMacAddress(buffer))
        return std::nullopt;
    std::string text(buffer);
    // The lambda takes unsigned char because toupper is undefined for negative values other than
    // EOF. The colons pass through unchanged.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

std::string TZUtility::getIPAdress()
{
    const std::vector<IPv4Interface> interfaces = CollectIPv4Interfaces();
    // Which interface is second depends on the order in which the system lists them.
    return interfaces.size() > 1 ? interfaces[1].address : std::string();
}

bool TZUtility::connectedToNetwork()
{
    const std::optional<uint32_t> flags = services::system::SystemKit::Shared().ReachabilityFlags();
    if (!flags)
        return false;
    // Both conditions must hold: a network that is reachable but still needs a connection to be
    // set up counts as not connected.
    return (*flags & services::system::kReachable) && !(*flags & services::system::kConnectionRequired);
}

std::string TZUtility::encodeBase64(std::string_view text)
{
    return sr::Base64Encode(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

int32_t TZUtility::hashCode(std::string_view text)
{
    // "ab" gives 97 * 131 + 98 = 12805. Unsigned arithmetic makes overflow wrap, where a signed
    // hash would be undefined, and the mask clears the top bit so the result is never negative.
    // The cast to signed char gives the same hash where plain char is unsigned: byte 0xE4 adds -28
    // everywhere.
    uint32_t hash = 0;
    for (char byte : text)
        hash = hash * 131u + uint32_t(int32_t(static_cast<signed char>(byte)));
    return int32_t(hash & 0x7FFFFFFFu);
}

void TZUtility::dealPhone(const std::string& number)
{
    services::system::SystemKit::Shared().LoadWebView("tel://" + number);
}

void TZUtility::dealMsg(const std::string& number)
{
    services::system::SystemKit::Shared().OpenURL("sms://" + number);
}

void TZUtility::sendEmail(const std::string&, const std::string& address)
{
    services::system::MailDraft draft;
    draft.subject = "[游戏问题反馈]";
    draft.recipients = {address};
    // Captures `this` for a call that may come after sendEmail has returned, so the object must
    // outlive the composer, as the shared instance does.
    draft.completion = [this](int32_t result) { mailComposeControllerDidFinish(result); };
    if (!services::system::SystemKit::Shared().PresentMail(std::move(draft)))
        uikit::SystemLog("没有添加邮件账户");
}

void TZUtility::objc_copyTextToClipboard(const std::string& text)
{
    services::system::SystemKit::Shared().SetPasteboardText(text);
}

void TZUtility::mailComposeControllerDidFinish(int32_t result)
{
    if (result == 2)
        uikit::SystemLog("It's away!");
    // The composer is dismissed for every result; only the log line depends on the mail having
    // been sent.
    services::system::SystemKit::Shared().DismissMail();
}

} // namespace NativeGlue
