#include "Game/Platform/Bridge/NativeGlueDouble.h"

#include <cstring>

namespace GamePlatform {
namespace {

std::string TextOrEmpty(const char* text)
{
    return text ? std::string(text) : std::string();
}

} // namespace

std::mutex& NativeGlueDouble::Lock()
{
    static std::mutex lock;
    return lock;
}

std::vector<NativeGlueDouble::Call>& NativeGlueDouble::Recorded()
{
    static std::vector<Call> calls;
    return calls;
}

std::vector<NativeGlueDouble::Call> NativeGlueDouble::Calls()
{
    std::lock_guard lock(Lock());
    return Recorded();
}

void NativeGlueDouble::Clear()
{
    std::lock_guard lock(Lock());
    Recorded().clear();
    s_Login = nullptr;
    s_Share = nullptr;
    Secrets().clear();
}

std::map<std::string, std::string>& NativeGlueDouble::Secrets()
{
    static std::map<std::string, std::string> secrets;
    return secrets;
}

void NativeGlueDouble::KeepSecret(const std::string& key, const std::string& secret)
{
    std::lock_guard lock(Lock());
    Secrets()[key] = secret;
}

std::optional<std::string> NativeGlueDouble::FindSecret(const std::string& key)
{
    std::lock_guard lock(Lock());
    const auto found = Secrets().find(key);
    return found == Secrets().end() ? std::nullopt : std::optional<std::string>(found->second);
}

void NativeGlueDouble::DropSecret(const std::string& key)
{
    std::lock_guard lock(Lock());
    Secrets().erase(key);
}

void NativeGlueDouble::Record(Call call)
{
    std::lock_guard lock(Lock());
    Recorded().push_back(std::move(call));
}

SocialLoginResultFunction NativeGlueDouble::LastLoginCallback()
{
    std::lock_guard lock(Lock());
    return s_Login;
}

ShareResultFunction NativeGlueDouble::LastShareCallback()
{
    std::lock_guard lock(Lock());
    return s_Share;
}

void NativeGlueDouble::KeepCallbacks(SocialLoginResultFunction login, ShareResultFunction share)
{
    std::lock_guard lock(Lock());
    if (login)
        s_Login = login;
    if (share)
        s_Share = share;
}

} // namespace GamePlatform

using GamePlatform::NativeGlueDouble;

extern "C" {

__attribute__((weak)) void _getUDID()
{
    NativeGlueDouble::Record({"_getUDID", {}, {}});
}

__attribute__((weak)) void _payByType(int32_t type, const char* notifyAddress, const char* orderNo,
                                      const char* orderTime, const char* productName, const char* productCode,
                                      const char* productPrice)
{
    NativeGlueDouble::Record({"_payByType",
                              {GamePlatform::TextOrEmpty(notifyAddress), GamePlatform::TextOrEmpty(orderNo),
                               GamePlatform::TextOrEmpty(orderTime), GamePlatform::TextOrEmpty(productName),
                               GamePlatform::TextOrEmpty(productCode), GamePlatform::TextOrEmpty(productPrice)},
                              {type}});
}

__attribute__((weak)) void _dealContact(int32_t kind, const char* text1, const char* text2, const char* text3)
{
    NativeGlueDouble::Record({"_dealContact",
                              {GamePlatform::TextOrEmpty(text1), GamePlatform::TextOrEmpty(text2),
                               GamePlatform::TextOrEmpty(text3)},
                              {kind}});
}

__attribute__((weak)) void _copyTextToClipboard(const char* text)
{
    NativeGlueDouble::Record({"_copyTextToClipboard", {GamePlatform::TextOrEmpty(text)}, {}});
}

__attribute__((weak)) void _openPhoto(int32_t kind, bool allowEditing, int32_t width, int32_t height)
{
    NativeGlueDouble::Record({"_openPhoto", {}, {kind, allowEditing, width, height}});
}

__attribute__((weak)) void _socialLogin(int32_t platform, SocialLoginResultFunction callback)
{
    NativeGlueDouble::KeepCallbacks(callback, nullptr);
    NativeGlueDouble::Record({"_socialLogin", {}, {platform}});
}

__attribute__((weak)) void _showShareMenu(const int32_t* platforms, int32_t count, const char* text, const char* image,
                                          const char* title, const char* address, ShareResultFunction callback)
{
    NativeGlueDouble::KeepCallbacks(nullptr, callback);
    std::vector<int64_t> numbers{count};
    for (int32_t i = 0; platforms && i < count; ++i)
        numbers.push_back(platforms[i]);
    NativeGlueDouble::Record({"_showShareMenu",
                              {GamePlatform::TextOrEmpty(text), GamePlatform::TextOrEmpty(image),
                               GamePlatform::TextOrEmpty(title), GamePlatform::TextOrEmpty(address)},
                              numbers});
}

__attribute__((weak)) void _shareToPlatform(const char* text, const char* image, const char* title, const char* address,
                                            int32_t platform, ShareResultFunction callback)
{
    NativeGlueDouble::KeepCallbacks(nullptr, callback);
    NativeGlueDouble::Record({"_shareToPlatform",
                              {GamePlatform::TextOrEmpty(text), GamePlatform::TextOrEmpty(image),
                               GamePlatform::TextOrEmpty(title), GamePlatform::TextOrEmpty(address)},
                              {platform}});
}

__attribute__((weak)) void _storeSecret(const char* key, const char* secret)
{
    NativeGlueDouble::Record({"_storeSecret", {GamePlatform::TextOrEmpty(key)}, {}});
    NativeGlueDouble::KeepSecret(GamePlatform::TextOrEmpty(key), GamePlatform::TextOrEmpty(secret));
}

__attribute__((weak)) char* _loadSecret(const char* key)
{
    NativeGlueDouble::Record({"_loadSecret", {GamePlatform::TextOrEmpty(key)}, {}});
    const std::optional<std::string> secret = NativeGlueDouble::FindSecret(GamePlatform::TextOrEmpty(key));
    return secret ? strdup(secret->c_str()) : nullptr;
}

__attribute__((weak)) void _removeSecret(const char* key)
{
    NativeGlueDouble::Record({"_removeSecret", {GamePlatform::TextOrEmpty(key)}, {}});
    NativeGlueDouble::DropSecret(GamePlatform::TextOrEmpty(key));
}

__attribute__((weak)) char* _loadHallSetting(const char* name)
{
    NativeGlueDouble::Record({"_loadHallSetting", {GamePlatform::TextOrEmpty(name)}, {}});
    return nullptr;
}
}
