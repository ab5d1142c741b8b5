#include "Game/Platform/Bridge/NativeBridge.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "Game/Platform/Bridge/NativeGlue.h"
#include "Game/Platform/Runtime/JsonReader.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Core/Logging.h"

namespace GamePlatform {
namespace {

sr::StaticRef<NativeBridge> s_BridgeInstance;

BridgeHall& Hall()
{
    static BridgeHall hall;
    return hall;
}

std::string Utf8Text(const std::u16string& text)
{
    return sr::Utf16ToUtf8(text);
}

std::u16string TextOf(sr::String* text)
{
    return text ? std::u16string(text->View()) : std::u16string();
}

std::u16string TextFromC(const char* text)
{
    return text ? sr::Utf8ToUtf16(text) : std::u16string();
}

// A native text as a script text; none for none.
sr::Ref<sr::String> ScriptTextFromC(const char* text)
{
    return text ? sr::String::FromUtf8(text) : nullptr;
}

void LogConsoleError(const std::string& text)
{
    const sr::Ref<sr::String> message = sr::String::FromUtf8(text);
    KolviEngine::Debug::LogError(message.Get());
}

// The text form of a JSON value, as the reply handlers read values: a null value gives the
// empty text.
std::u16string ValueText(const JsonValue& value)
{
    const auto ascii = [](const std::string& text) { return std::u16string(text.begin(), text.end()); };
    if (const bool* flag = value.As<bool>())
        return *flag ? u"True" : u"False";
    if (const int64_t* number = value.As<int64_t>())
        return ascii(std::to_string(*number));
    if (const double* number = value.As<double>())
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.15g", *number);
        return ascii(text);
    }
    if (const std::optional<std::u16string_view> text = value.AsText())
        return std::u16string(*text);
    if (value.Is<JsonArray>())
        return u"System.Collections.Generic.List`1[System.Object]";
    if (value.Is<JsonObject>())
        return u"System.Collections.Generic.Dictionary`2[System.String,System.Object]";
    return {};
}

// The member of a JSON object; a missing key is an error the reply handler catches.
const JsonValue& Member(const JsonValue& object, std::u16string_view key)
{
    const JsonValue* member = object.Find(key);
    if (!member)
        throw std::out_of_range("the reply has no " + sr::Utf16ToUtf8(key));
    return *member;
}

} // namespace

KV_REFLECT(NativeBridge, "GamePlatform", "NativeBridge", kPlatformAssembly)
{
    KV_M(OnAuthResult).Attr<KolviEngine::NativeCallbackMarker>(sr::TypeOf<AuthResultHandler>());
    KV_M(OnShareResult).Attr<KolviEngine::NativeCallbackMarker>(sr::TypeOf<ShareResultHandler>());
    KV_M(GetUDIDRes);
    KV_M(ApplePayResponse);
    KV_M(DinPayResult);
    KV_M(OpenPhotoCallback);
}

sr::Ref<NativeBridge> NativeBridge::get_Instance()
{
    if (!s_BridgeInstance)
    {
        const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create();
        WriteLog(LogLevel::Info, kTag, "the native bridge's object is made");
        const sr::Ref<sr::String> name = sr::String::FromUtf8(kObjectName);
        object->set_name(name.Get());
        s_BridgeInstance = sr::Cast<NativeBridge>(object->AddComponent(sr::TypeOf<NativeBridge>()));
        KolviEngine::Object::DontDestroyOnLoad(object.Get());
    }
    return s_BridgeInstance;
}

void NativeBridge::SetHall(BridgeHall hall)
{
    Hall() = std::move(hall);
}

void NativeBridge::RequestDeviceId()
{
    if (DeviceId.empty())
        _getUDID();
}

void NativeBridge::StoreSecret(const std::string& key, const std::u16string& secret)
{
    _storeSecret(key.c_str(), Utf8Text(secret).c_str());
}

std::optional<std::u16string> NativeBridge::LoadSecret(const std::string& key)
{
    char* text = _loadSecret(key.c_str());
    if (!text)
        return std::nullopt;
    std::u16string secret = TextFromC(text);
    std::free(text);
    return secret;
}

void NativeBridge::RemoveSecret(const std::string& key)
{
    _removeSecret(key.c_str());
}

std::string NativeBridge::LoadHallSetting(const std::string& name)
{
    char* text = _loadHallSetting(name.c_str());
    if (!text)
        return {};
    std::string value = text;
    std::free(text);
    return value;
}

std::string NativeBridge::FormatPrice(float price)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.7G", double(price));
    return text;
}

void NativeBridge::Pay(int32_t type, const std::u16string& orderNo, const std::u16string& productCode, float price)
{
    const std::string notifyAddress = Hall().payNotifyAddress ? Hall().payNotifyAddress() : std::string();
    CurrentOrder = orderNo;
    _payByType(type, notifyAddress.c_str(), Utf8Text(orderNo).c_str(), "", kProductName, Utf8Text(productCode).c_str(),
               FormatPrice(price).c_str());
}

void NativeBridge::Contact(int32_t kind, const std::u16string& text1, const std::u16string& text2,
                           const std::u16string& text3)
{
    _dealContact(kind, Utf8Text(text1).c_str(), Utf8Text(text2).c_str(), Utf8Text(text3).c_str());
}

void NativeBridge::CopyToClipboard(const std::u16string& text)
{
    _copyTextToClipboard(Utf8Text(text).c_str());
}

void NativeBridge::OpenPhoto(StringCallback callback, int32_t kind, bool allowEditing, int32_t width, int32_t height)
{
    PhotoCallback = std::move(callback);
    _openPhoto(kind, allowEditing, width, height);
}

void NativeBridge::GetUDIDRes(sr::String* deviceId)
{
    DeviceId = TextOf(deviceId);
    LogConsoleError("device identifier: " + Utf8Text(DeviceId));
}

void NativeBridge::ApplePayResponse(sr::String* json)
{
    try
    {
        const JsonValue reply = JsonReader::Parse(TextOf(json));
        if (!reply.Is<JsonObject>())
            throw std::invalid_argument("the reply is no JSON object");
        const std::u16string result = ValueText(Member(reply, u"result"));
        // The receipt is a payment secret: only the result word is logged.
        LogConsoleError("App Store reply: " + Utf8Text(result));
        if (result == u"Success")
        {
            const std::u16string productId = ValueText(Member(reply, u"productId"));
            const std::u16string transaction = ValueText(Member(reply, u"orderID"));
            const std::u16string receipt = ValueText(Member(reply, u"receipt-data"));
            CurrentOrder = transaction;
            WriteLog(LogLevel::Error, kTag, "App Store purchase of " + Utf8Text(productId));
            if (!Hall().confirmPayment)
                throw std::logic_error("there is no recharge panel");
            Hall().confirmPayment(CurrentOrder, productId, receipt);
        }
        else if (Hall().showTip)
            Hall().showTip(kPayFailedTip, false, true, false, 3.0f);
        else
            throw std::logic_error("there is no tip panel");
    }
    catch (const std::exception& error)
    {
        const sr::Ref<sr::String> line = sr::String::FromUtf8(std::string("the App Store reply was not handled: ") + error.what());
        KolviEngine::Debug::Log(line.Get());
    }
}

void NativeBridge::DinPayResult(sr::String* word)
{
    const std::u16string result = TextOf(word);
    if (result == kDinPayFailure)
    {
        WriteLog(LogLevel::Info, kTag, "the payment failed");
        CurrentOrder.clear();
    }
    else if (result == kDinPayCancel)
        WriteLog(LogLevel::Error, kTag, "the payment was cancelled");
    else
    {
        WriteLog(LogLevel::Error, kTag, "payment result: " + Utf8Text(result));
        if (Hall().confirmPayment)
            Hall().confirmPayment(CurrentOrder, u"", u"");
        else
            WriteLog(LogLevel::Error, kTag, "there is no recharge panel to confirm the order");
    }
}

void NativeBridge::OpenPhotoCallback(sr::String* name)
{
    if (PhotoCallback)
        PhotoCallback(TextOf(name));
}

void SocialShare::Login(int32_t platform, LoginCallback callback)
{
    s_LoginCallback = std::move(callback);
    _socialLogin(platform, &SocialShare::OnLoginResult);
}

void SocialShare::ShowShareMenu(const std::vector<int32_t>* platforms, const std::u16string& text,
                                const std::u16string& image, const std::u16string& title,
                                const std::u16string& address, ShareCallback callback)
{
    if (!platforms)
    {
        WriteLog(LogLevel::Error, kTag, "the share menu needs a list of platforms");
        return;
    }
    const std::vector<int32_t> copy(*platforms);
    s_ShareCallback = std::move(callback);
    _showShareMenu(copy.data(), int32_t(copy.size()), Utf8Text(text).c_str(), Utf8Text(image).c_str(),
                   Utf8Text(title).c_str(), Utf8Text(address).c_str(), &SocialShare::OnShareResult);
}

void SocialShare::ShareToPlatform(int32_t platform, const std::u16string& text, const std::u16string& image,
                                  const std::u16string& title, const std::u16string& address, ShareCallback callback)
{
    s_ShareCallback = std::move(callback);
    _shareToPlatform(Utf8Text(text).c_str(), Utf8Text(image).c_str(), Utf8Text(title).c_str(),
                     Utf8Text(address).c_str(), platform, &SocialShare::OnShareResult);
}

void NativeBridge::OnAuthResult(int32_t platform, int32_t code, sr::String* first, sr::String* second)
{
    SocialShare::ReportLogin(platform, code, TextOf(first), TextOf(second));
}

void NativeBridge::OnShareResult(int32_t platform, int32_t code, sr::String* text)
{
    SocialShare::ReportShare(platform, code, TextOf(text));
}

void SocialShare::OnLoginResult(int32_t platform, int32_t code, const char* key, const char* value)
{
    NativeBridge::OnAuthResult(platform, code, ScriptTextFromC(key).Get(), ScriptTextFromC(value).Get());
}

void SocialShare::OnShareResult(int32_t platform, int32_t code, const char* message)
{
    NativeBridge::OnShareResult(platform, code, ScriptTextFromC(message).Get());
}

void SocialShare::ReportLogin(int32_t platform, int32_t code, const std::u16string& key, const std::u16string& value)
{
    // The key text holds the profile with its access and refresh tokens: it is never logged.
    const std::string line = "login reply of platform " + std::to_string(platform) + ": " + std::to_string(code);
    WriteLog(LogLevel::Error, kTag, line);
    LogConsoleError(line);
    Profile profile;
    if (code == 200)
    {
        const JsonValue parsed = JsonReader::Parse(key);
        if (const JsonObject* entries = parsed.As<JsonObject>())
            for (const auto& [name, entry] : *entries)
                profile[std::u16string(name.View())] = ValueText(entry);
        else
            WriteLog(LogLevel::Error, kTag, "the login reply holds no profile");
        const char16_t* firstValue = platform == 3 ? kGenderTextOfPlatform3 : platform == 1 ? kGenderTextOfPlatform1 : nullptr;
        const auto gender = profile.find(kGenderField);
        if (firstValue && gender != profile.end())
            gender->second = gender->second == firstValue ? kMale : kFemale;
    }
    else
        profile[key] = value;
    if (s_LoginCallback)
        s_LoginCallback(platform, code, profile);
}

void SocialShare::ReportShare(int32_t platform, int32_t code, const std::u16string& message)
{
    if (s_ShareCallback)
        s_ShareCallback(platform, code, message);
}

} // namespace GamePlatform
