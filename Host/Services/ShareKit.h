#pragma once
// A scripted double of the social sharing and login kit. Login, de-authorisation and share
// requests are recorded with their platform numbers and messages; their completions are queued
// and run by the test (with the outcome it scripts, on the thread it likes). The share menu is
// recorded with its platforms; the test picks one. Nothing reaches a network or another app.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace services::share
{

struct Error
{
    int32_t code = 0;
    std::string description;
};

// The user's information after a login; a field the platform did not give is absent.
struct UserInfo
{
    std::map<std::string, std::string> fields; // "openid", "icon", "nickname", "uid", "gender", tokens
};

struct ShareResponse
{
    std::string message;
    std::string originalResponse;
};

// Any other object the kit may hand back.
struct OtherResult
{
    std::string description;
};

using Result = std::variant<std::monostate, UserInfo, ShareResponse, OtherResult>;
using Completion = std::function<void(const Result& result, const std::optional<Error>& error)>;

// A web page, an image (a bundle name or an address) or a text.
struct ShareMessage
{
    std::string text;
    std::optional<std::string> image;        // the image's address or its bundle name
    bool imageIsAddress = false;
    std::optional<std::string> webPageTitle; // present for a web page
    std::optional<std::string> webPageDescription;
    std::optional<std::string> webPageUrl;
};

// The application's registration with the kit and its platforms, made once at launch.
struct Registration
{
    std::string appKey;
    std::string wechatAppId;
    std::string wechatAppSecret;
    std::string qqAppId;
    std::string redirectUrl;
};

class ShareKit
{
public:
    struct Request
    {
        std::string kind; // "getUserInfo", "cancelAuth", "share"
        int32_t platform = 0;
        std::optional<ShareMessage> message;
    };

    static ShareKit& Shared();

    void RegisterApp(Registration registration);
    // A URL the application was opened with; the kit takes the ones its platforms return with.
    bool HandleOpenURL(const std::string& url);

    // The glue's side.
    void GetUserInfo(int32_t platform, const void* presentingController, Completion completion);
    void CancelAuthorize(int32_t platform, Completion completion);
    void SetMenuPlatforms(std::vector<int32_t> platforms);
    void ShowShareMenu(ShareMessage message, std::function<void(int32_t platform)> onSelected);
    void Share(int32_t platform, ShareMessage message, const void* presentingController, Completion completion);
    // Images of the application bundle by name.
    bool HasBundleImage(const std::string& name);

    // The test's side.
    std::vector<Registration> Registrations();
    std::vector<std::string> HandledURLs();
    std::vector<Request> Requests();
    std::vector<int32_t> MenuPlatforms();
    std::optional<ShareMessage> MenuMessage();
    // Runs the oldest queued completion with the outcome; false when none is queued.
    bool RunNext(const Result& result, const std::optional<Error>& error);
    // The player picks a platform in the shown menu; false without a menu.
    bool PickMenuPlatform(int32_t platform);
    void AddBundleImage(std::string name);
    void Reset();

private:
    ShareKit() = default;
    std::mutex m_Lock;
    std::vector<Request> m_Requests;
    std::vector<Completion> m_Queued;
    std::vector<int32_t> m_MenuPlatforms;
    std::optional<ShareMessage> m_MenuMessage;
    std::function<void(int32_t)> m_MenuSelected;
    std::vector<std::string> m_BundleImages;
    std::vector<Registration> m_Registrations;
    std::vector<std::string> m_HandledURLs;
};

} // namespace services::share
