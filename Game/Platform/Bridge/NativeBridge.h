#pragma once
// The game's side of the native bridge. NativeBridge is a behaviour on the scene object
// "IosPlatformUtil" that survives scene loads: its requests go to the native glue's C entry
// points, and the glue's answers come back as script messages ("GetUDIDRes", "ApplePayResponse",
// "DinPayResult", "OpenPhotoCallback") that the engine delivers to it on the main thread.
// SocialShare reaches social login and sharing through C callbacks. Main thread only.
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "ScriptAPI/ScriptTypes.h"

namespace GamePlatform {

using StringCallback = std::function<void(const std::u16string& text)>;

// The pay channels of the game; the bridge's native pay types are 0 WeChat Pay, 1 DinPay,
// 2 Alipay wallet and 3 App Store.
enum class PayChannel : int32_t
{
    Alipay = 0,
    WeChat = 1,
    PointCard = 2,
    DinPay = 3,
    AppStore = 4,
};

// What the bridge needs of the hall: its payment notification address, the recharge panel's
// payment confirmation and the tip popup. The hall fills it; a missing member counts as a hall
// without that part (a reply that needs it is logged and dropped).
struct BridgeHall
{
    std::function<std::string()> payNotifyAddress;
    // (order, second text, third text)
    std::function<void(const std::u16string&, const std::u16string&, const std::u16string&)> confirmPayment;
    // (text, flag, flag, flag, seconds)
    std::function<void(const std::u16string&, bool, bool, bool, float)> showTip;
};

// The script delegate types of the native side's login and share callbacks, the function
// pointers AuthCallback (platform index, code, first text, second text) and ShareCallback
// (platform index, code, text).
using AuthResultHandler = sr::Func<void(int32_t, int32_t, sr::String*, sr::String*)>;
using ShareResultHandler = sr::Func<void(int32_t, int32_t, sr::String*)>;

class NativeBridge : public KolviEngine::UserBehaviour
{
    KV_CLASS(NativeBridge, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kObjectName = "IosPlatformUtil";
    static constexpr const char* kTag = "NativeBridge";
    static constexpr const char16_t* kPayFailedTip = u"\u652f\u4ed8\u5931\u8d25"; // "payment failed"
    static constexpr const char* kProductName = "KolviCoins";
    static constexpr const char16_t* kDinPayFailure = u"Fail";
    static constexpr const char16_t* kDinPayCancel = u"Cancel";

    // Made on first use (and again after its object was destroyed).
    static sr::Ref<NativeBridge> get_Instance();
    static void SetHall(BridgeHall hall);

    void RequestDeviceId();
    void Pay(int32_t type, const std::u16string& orderNo, const std::u16string& productCode, float price);
    void Contact(int32_t kind, const std::u16string& text1, const std::u16string& text2, const std::u16string& text3);
    void CopyToClipboard(const std::u16string& text);
    void OpenPhoto(StringCallback callback, int32_t kind, bool allowEditing, int32_t width, int32_t height);

    // The two methods native code calls back with the outcome of a social login and of a share,
    // marked as native callbacks with the delegate types of their function pointers; SocialShare's
    // C functions are their native entries.
    static void OnAuthResult(int32_t platform, int32_t code, sr::String* first, sr::String* second);
    static void OnShareResult(int32_t platform, int32_t code, sr::String* text);

    // The native side's replies.
    void GetUDIDRes(sr::String* deviceId);
    void ApplePayResponse(sr::String* json);
    void DinPayResult(sr::String* word);
    void OpenPhotoCallback(sr::String* name);

    // The device's protected store of secrets by key (through the glue): a remembered password
    // goes there, never into the settings or the log.
    static void StoreSecret(const std::string& key, const std::u16string& secret);
    static std::optional<std::u16string> LoadSecret(const std::string& key);
    static void RemoveSecret(const std::string& key);
    // A hall address setting of the service settings ("hall.entry", "hall.content"); empty when unset.
    static std::string LoadHallSetting(const std::string& name);

    // The general numeric format of a single-precision price: up to seven significant digits.
    static std::string FormatPrice(float price);

    StringCallback PhotoCallback;
    std::u16string DeviceId;
    std::u16string CurrentOrder;
};

class SocialShare
{
public:
    static constexpr const char* kTag = "SocialShare";
    // The profile field that platforms 1 and 3 normalise, their texts for the first value and
    // the two replacements.
    static constexpr const char16_t* kGenderField = u"gender";
    static constexpr const char16_t* kGenderTextOfPlatform1 = u"m";
    static constexpr const char16_t* kGenderTextOfPlatform3 = u"1";
    static constexpr const char16_t* kMale = u"\u7537";
    static constexpr const char16_t* kFemale = u"\u5973";

    using Profile = std::map<std::u16string, std::u16string>;
    using LoginCallback = std::function<void(int32_t platform, int32_t code, const Profile& profile)>;
    using ShareCallback = std::function<void(int32_t platform, int32_t code, const std::u16string& message)>;

    static void Login(int32_t platform, LoginCallback callback);
    // A null platform list logs an error and opens nothing.
    static void ShowShareMenu(const std::vector<int32_t>* platforms, const std::u16string& text,
                              const std::u16string& image, const std::u16string& title, const std::u16string& address,
                              ShareCallback callback);
    static void ShareToPlatform(int32_t platform, const std::u16string& text, const std::u16string& image,
                                const std::u16string& title, const std::u16string& address, ShareCallback callback);

    // The C callbacks the native side answers through: the native entries of NativeBridge's
    // OnAuthResult and OnShareResult.
    static void OnLoginResult(int32_t platform, int32_t code, const char* key, const char* value);
    static void OnShareResult(int32_t platform, int32_t code, const char* message);

private:
    friend class NativeBridge;
    static void ReportLogin(int32_t platform, int32_t code, const std::u16string& key, const std::u16string& value);
    static void ReportShare(int32_t platform, int32_t code, const std::u16string& message);

    static inline LoginCallback s_LoginCallback;
    static inline ShareCallback s_ShareCallback;
};

} // namespace GamePlatform
