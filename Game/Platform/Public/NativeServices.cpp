/*
 * Parses a file of "name = value" lines through a table of names and field accessors, feeds the
 * result to the share kit and the payment settings at launch, and routes opened URLs to the kits.
 * Launching runs from path to parsing to registration to IosPlatformUtil::Init. A bad line becomes
 * an entry in problems and reading goes on, so a partly wrong file still gives its good values.
 * _loadHallSetting keeps nothing between calls: it parses the file afresh and picks out one
 * address.
 */
#include "Game/Platform/Public/NativeServices.h"

#include <cstring>
#include <fstream>

#include "Game/Platform/Pay/AliPayManager.h"
#include "Game/Platform/Pay/WeiXinPayManager.h"
#include "Game/Platform/Public/NativeEntryPoints.h"
#include "Game/Platform/Public/IosPlatformUtil.h"
#include "Host/Services/PaymentKits.h"
#include "Host/Services/ShareKit.h"
#include "Host/UIKit/SystemLog.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/ApplicationFolders.h"

namespace NativeGlue {
namespace {

// Each setting's name in the file and its field.
struct SettingField
{
    const char* name;
    // Returns a reference into the settings passed in, so the parser assigns straight through it.
    std::string& (*field)(ServiceSettings&);
};

// #member makes the field's own name the key in the file, so renaming a field also renames its
// setting.
#define KOLVI_PAYMENT_FIELD(member) {#member, [](ServiceSettings& s) -> std::string& { return s.payment.member; }}
#define KOLVI_SHARE_FIELD(member) {"share." #member, [](ServiceSettings& s) -> std::string& { return s.share.member; }}
#define KOLVI_HALL_FIELD(member) {"hall." #member, [](ServiceSettings& s) -> std::string& { return s.hall.member; }}
const SettingField kSettingFields[] = {
    KOLVI_PAYMENT_FIELD(alipayPartner),      KOLVI_PAYMENT_FIELD(alipayPrivateKey),
    KOLVI_PAYMENT_FIELD(alipayShowUrl),      KOLVI_PAYMENT_FIELD(wechatAppId),
    KOLVI_PAYMENT_FIELD(wechatMerchantId),   KOLVI_PAYMENT_FIELD(wechatApiKey),
    KOLVI_PAYMENT_FIELD(wechatUnifiedOrderUrl), KOLVI_PAYMENT_FIELD(dinpayMerchantCode),
    KOLVI_PAYMENT_FIELD(dinpayPrivateKey),   KOLVI_SHARE_FIELD(appKey),
    KOLVI_SHARE_FIELD(wechatAppSecret),      KOLVI_SHARE_FIELD(qqAppId),
    KOLVI_SHARE_FIELD(redirectUrl),      KOLVI_HALL_FIELD(entry),
    KOLVI_HALL_FIELD(content),
};
#undef KOLVI_PAYMENT_FIELD
#undef KOLVI_SHARE_FIELD
#undef KOLVI_HALL_FIELD

// The text without its leading and trailing blanks (and a line's carriage return).
std::string Trimmed(std::string_view text)
{
    return TrimChars(text, " \t\r");
}

} // namespace

std::string ServiceSettingsPath()
{
    const std::string library = GetLibraryFolderPath();
    // An empty path cannot be opened by ReadServiceSettings, which then gives empty settings.
    return library.empty() ? std::string() : library + "/ServiceSettings.conf";
}

ServiceSettings ReadServiceSettings(const std::string& path)
{
    ServiceSettings settings;
    std::ifstream file(path);
    std::string line;
    // Blank and comment lines count too, so a reported number matches the line in the file.
    for (int number = 1; std::getline(file, line); ++number)
    {
        const std::string text = Trimmed(line);
        if (text.empty() || text.front() == '#')
            continue;
        // Only the first '=' splits: "wechatApiKey = k=with=equals" gives the value
        // "k=with=equals".
        const size_t equals = text.find('=');
        if (equals == std::string::npos)
        {
            // The line's text is left out, since it may hold a secret whose '=' was forgotten.
            settings.problems.push_back("line " + std::to_string(number) + ": no '='");
            continue;
        }
        const std::string name = Trimmed(text.substr(0, equals));
        bool known = false;
        for (const SettingField& field : kSettingFields)
            if (name == field.name)
            {
                // A name given twice keeps its last value; "name =" sets the empty text and is no
                // problem.
                field.field(settings) = Trimmed(text.substr(equals + 1));
                known = true;
            }
        if (!known)
            settings.problems.push_back("line " + std::to_string(number) + ": unknown setting \"" + name + "\"");
    }
    return settings;
}

void StartNativeServices(const void* rootViewController)
{
    const std::string path = ServiceSettingsPath();
    ServiceSettings settings = ReadServiceSettings(path);
    for (const std::string& problem : settings.problems)
        uikit::SystemLog("%s: %s", path.c_str(), problem.c_str());
    // Must stay before the move below, as it still reads wechatAppId from settings.payment.
    services::share::ShareKit::Shared().RegisterApp({settings.share.appKey, settings.payment.wechatAppId,
                                                     settings.share.wechatAppSecret, settings.share.qqAppId,
                                                     settings.share.redirectUrl});
    PaymentSettings::Set(std::move(settings.payment));
    // Comes last, so the payment services it starts find their settings in place.
    IosPlatformUtil::sharedInstance().Init(rootViewController);
}

std::string UrlHost(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return {};
    const size_t start = scheme + 3;
    const size_t end = url.find_first_of("/?#:", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool OpenNativeServicesURL(const std::string& url)
{
    bool taken = false;
    if (UrlHost(url) == "safepay")
    {
        services::payments::WalletKit::Shared().ProcessOrderWithPaymentResult(
            url, [](const services::payments::ResultDictionary& result) {
                AliPayManager::sharedInstance().ProcessResult(result);
            });
        taken = true;
    }
    // The call stands left of ||, so short-circuiting cannot skip it: the kit gets the URL even
    // when another has already taken it. The share kit's line below relies on the same order.
    taken = services::payments::WeChatKit::Shared().HandleOpenURL(url, &WeiXinPayManager::sharedInstance()) || taken;
    taken = services::share::ShareKit::Shared().HandleOpenURL(url) || taken;
    return taken;
}

} // namespace NativeGlue

extern "C" char* _loadHallSetting(const char* name)
{
    if (!name)
        return nullptr;
    const NativeGlue::HallAddressSettings hall = NativeGlue::ReadServiceSettings(NativeGlue::ServiceSettingsPath()).hall;
    const std::string_view wanted(name);
    // Only the two hall names are matched, so the payment and share values in the same file cannot
    // be fetched here.
    const std::string* value = wanted == "hall.entry" ? &hall.entry : wanted == "hall.content" ? &hall.content : nullptr;
    // The copy comes from strdup, so the caller releases it with free. An unset address gives
    // null, not "".
    return value && !value->empty() ? strdup(value->c_str()) : nullptr;
}
