#include "Game/Platform/Public/IosPlatformUtil.h"

#include <netdb.h>
#include <arpa/inet.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Game/Platform/Bridge/NativeGlue.h"
#include "Game/Platform/Pay/AppStoreManager.h"
#include "Game/Platform/Pay/WeiXinPayManager.h"
#include "Game/Platform/Public/NativeEntryPoints.h"
#include "Game/Platform/Public/NativeText.h"
#include "Game/Platform/Public/SharedInstance.h"
#include "Game/Platform/Public/TZUtility.h"
#include "Runtime/Player/iOS/ScriptMessageQueue.h"

namespace NativeGlue {

void ScriptMessageSender::sendMessage(const std::string& method, const std::string& object,
                                      const std::string& param) const
{
    QueueScriptMessage(object.c_str(), method.c_str(), param.c_str());
}

IosPlatformUtil& IosPlatformUtil::sharedInstance()
{
    return SharedInstance<IosPlatformUtil>::Get();
}

void IosPlatformUtil::Init(const void* rootViewController)
{
    m_RootViewController = rootViewController;
    uikit::SystemLog("ios工具初始化");
    WeiXinPayManager::sharedInstance().Init();
    AppStoreManager::sharedInstance().Init();
}

} // namespace NativeGlue

using NativeGlue::MakeText;
using NativeGlue::TZUtility;

extern "C" {

void _requestUDID()
{
    const std::string identifier = TZUtility::sharedInstance().getUDID();
    uikit::SystemLog("UDID:%s", identifier.c_str());
    QueueScriptMessage(NativeGlue::kScriptObjectName, "GetUDIDRes", identifier.c_str());
}

void _openContact(int32_t kind, const char* text1, const char* text2, const char*)
{
    TZUtility& utility = TZUtility::sharedInstance();
    switch (kind)
    {
        case 0:
            utility.dealPhone(MakeText(text1));
            break;
        case 1:
            utility.dealMsg(MakeText(text1));
            break;
        case 2:
            utility.sendEmail(MakeText(text1), MakeText(text2));
            break;
        default:
            break;
    }
}

void _copyToClipboard(const char* text)
{
    TZUtility::sharedInstance().objc_copyTextToClipboard(MakeText(text));
}

char* _resolveHostAddress(const char* host, const char*)
{
    if (!host)
        return nullptr;
    addrinfo hints{};
    hints.ai_flags = AI_ADDRCONFIG | AI_V4MAPPED;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (const int error = getaddrinfo(host, "http", &hints, &list); error != 0)
    {
        std::printf("getaddrinfo error: %s\n", gai_strerror(error));
        return nullptr;
    }
    char* result = nullptr;
    if (list)
    {
        // The longest IPv6 text with its terminator, and the family mark after it.
        char text[INET6_ADDRSTRLEN + 8] = {};
        const void* address = nullptr;
        const char* family = "&&ipv4";
        if (list->ai_family == AF_INET6)
        {
            address = &reinterpret_cast<const sockaddr_in6*>(list->ai_addr)->sin6_addr;
            family = "&&ipv6";
        }
        else
            address = &reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr;
        inet_ntop(list->ai_family == AF_INET6 ? AF_INET6 : AF_INET, address, text, INET6_ADDRSTRLEN);
        std::strcat(text, family);
        result = strdup(text);
    }
    freeaddrinfo(list);
    std::printf("getaddrinfo OK\n");
    if (result)
        uikit::SystemLog("---------------%s", result);
    return result;
}

// The script side's names of the same entry points.
void _getUDID() __attribute__((alias("_requestUDID")));
void _dealContact(int32_t kind, const char* text1, const char* text2, const char* text3)
    __attribute__((alias("_openContact")));
void _copyTextToClipboard(const char* text) __attribute__((alias("_copyToClipboard")));
}
