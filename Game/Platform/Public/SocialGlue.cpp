/*
 * Turns the scripts' login, cancel and share calls into share kit requests and turns the kit's
 * completions back into C callbacks. A platform goes out as a table index mapped to the kit's
 * number, and the callback gets the index again. Each completion remembers the thread of its
 * request, works out a code and texts where the kit runs it, then hands only the callback itself
 * over to that thread. The entry points keep no state of their own: what a pending request needs
 * travels by value inside its completion, since the C strings passed in are not held after the
 * call.
 */
#include "Game/Platform/Public/SocialGlue.h"

#include <functional>
#include <thread>
#include <vector>

#include "Game/Platform/Bridge/NativeGlue.h"
#include "Game/Platform/Public/IosPlatformUtil.h"
#include "Game/Platform/Public/JsonText.h"
#include "Game/Platform/Public/NativeEntryPoints.h"
#include "Game/Platform/Public/NativeText.h"
#include "Host/UIKit/RunLoop.h"

namespace NativeGlue {
namespace {

using services::share::Error;
using services::share::Result;

// Calls `call` on the thread that made the request (the scripts' main thread): at once when the
// completion runs there, else through the main run loop.
void CallOnRequestThread(std::thread::id requestThread, std::function<void()> call)
{
    // Post leads to the main run loop and not to `requestThread` itself, so the callback reaches
    // the requesting thread only when requests are made on the main thread. In the direct case the
    // callback has already run when the kit's completion returns.
    if (std::this_thread::get_id() == requestThread)
        call();
    else
        uikit::RunLoop::Main().Post(std::move(call));
}

// (code, text) of a share completion.
std::pair<int32_t, std::string> ShareOutcome(const Result& result, const std::optional<Error>& error)
{
    // The error is looked at first and decides alone: its own code and description go to the
    // script, whatever the result holds.
    if (error)
    {
        uikit::SystemLog("************Share fail with error %s*********", error->description.c_str());
        return {error->code, error->description};
    }
    // get_if gives null for the variant's other alternatives, so a ShareResponse is the only
    // result reported as "success". Its message and original data go to the log and not to the
    // script.
    if (const auto* response = std::get_if<services::share::ShareResponse>(&result))
    {
        uikit::SystemLog("response message is %s", response->message.c_str());
        uikit::SystemLog("response originalResponse data is %s", response->originalResponse.c_str());
        return {200, "success"};
    }
    uikit::SystemLog("response data is %s",
              std::holds_alternative<services::share::OtherResult>(result)
                  ? std::get<services::share::OtherResult>(result).description.c_str()
                  : "(null)");
    // The code is 200 here as well as on success, so a script can tell the two apart only by the
    // text.
    return {200, "unkonw fail"};
}

// The completion that answers the callback with the script's platform index.
services::share::Completion ShareCompletion(int32_t index, ShareCallback callback)
{
    const std::thread::id requestThread = std::this_thread::get_id();
    return [index, callback, requestThread](const Result& result, const std::optional<Error>& error) {
        auto [code, text] = ShareOutcome(result, error);
        // Init captures copy the code and text into the closure. The posted call may run after
        // this completion has returned, and the `c_str()` handed to the callback must point into a
        // string that is still alive then.
        CallOnRequestThread(requestThread, [index, callback, code = code, text = text] {
            if (callback)
                callback(index, code, text.c_str());
        });
    };
}

} // namespace

// Searches the table from the front: kit number 15 sits at position 5 and gives 5, while 3 is in
// no entry and gives -1.
int32_t SharePlatformIndex(int32_t platformNumber)
{
    for (size_t index = 0; index < SharePlatformTable.size(); ++index)
        if (SharePlatformTable[index] == platformNumber)
            return int32_t(index);
    return -1;
}

// Index 3 gives 4 and index 7 gives 17; 8 and -1 both give -1. The entry points pass that -1 on to
// the kit without stopping.
int32_t SharePlatformNumber(int32_t index)
{
    return index >= 0 && size_t(index) < SharePlatformTable.size() ? SharePlatformTable[size_t(index)] : -1;
}

// Works in two steps: first the image text is accepted or dropped, then the address, the accepted
// image and the text are tried in that order. Fields outside the chosen form keep the defaults of
// a new message.
services::share::ShareMessage MakeShareMessage(const char* text, const char* image, const char* title,
                                               const char* address)
{
    services::share::ShareMessage message;
    std::optional<std::string> shareImage;
    bool imageIsAddress = false;
    if (image)
    {
        const std::string imageText(image);
        // Only the prefix is tested, so "https" texts count as addresses too. An address skips the
        // bundle lookup; a name the bundle lacks leaves `shareImage` unset, and the message falls
        // through to the text.
        imageIsAddress = imageText.starts_with("http");
        if (imageIsAddress || services::share::ShareKit::Shared().HasBundleImage(imageText))
            shareImage = imageText;
    }
    const std::string webAddress = MakeText(address);
    if (!webAddress.empty())
    {
        message.text = MakeText(text);
        message.webPageTitle = MakeText(title);
        // A web page carries the text twice, as message text and as page description. The image is
        // optional here: without an accepted one `image` stays unset.
        message.webPageDescription = MakeText(text);
        message.webPageUrl = webAddress;
        message.image = shareImage;
        message.imageIsAddress = imageIsAddress;
    }
    else if (shareImage)
    {
        // Text and title are dropped in this form, so a caller who passes "hi" together with a
        // usable image shares the image alone.
        message.image = shareImage;
        message.imageIsAddress = imageIsAddress;
    }
    else
        message.text = MakeText(text);
    return message;
}

} // namespace NativeGlue


extern "C" {

// Asks the kit for the user's profile and answers with two texts: the profile as JSON in the
// first, or a failure text in the second. The second is empty only when a profile came back, which
// is the sign of success, since a result of an unexpected kind also keeps code 200.
void _authorize(int32_t platform, AuthCallback callback)
{
    const std::thread::id requestThread = std::this_thread::get_id();
    services::share::ShareKit::Shared().GetUserInfo(
        NativeGlue::SharePlatformNumber(platform), NativeGlue::IosPlatformUtil::sharedInstance().RootViewController(),
        [platform, callback, requestThread](const NativeGlue::Result& result, const std::optional<NativeGlue::Error>& error) {
            uikit::SystemLog(" auth call back");
            int32_t code = 200;
            std::string first = "mesaage";
            std::string second;
            if (error)
            {
                uikit::SystemLog("Auth fail with error %s", error->description.c_str());
                code = error->code;
                second = "Auth fail";
            }
            else if (const auto* user = std::get_if<services::share::UserInfo>(&result))
            {
                // Each pair is the JSON member the scripts read and the kit field it comes from,
                // so "icon" leaves as "profile_image_url". The order here is the order of the JSON
                // members, and a field the kit did not supply is left out instead of written
                // empty.
                static constexpr std::pair<const char*, const char*> kProfileFields[] = {
                    {"openid", "openid"}, {"profile_image_url", "icon"}, {"screen_name", "nickname"},
                    {"uid", "uid"},       {"gender", "gender"},          {"refresh_token", "refresh_token"},
                    {"access_token", "access_token"}};
                NativeGlue::JsonMembers members;
                for (const auto& [member, field] : kProfileFields)
                    if (const auto found = user->fields.find(field); found != user->fields.end())
                        members.emplace_back(member, found->second);
                first = NativeGlue::JsonObjectText(members, true);
            }
            else
            {
                uikit::SystemLog("Auth fail with unknow error");
                second = "Auth fail with unknow error";
            }
            uikit::SystemLog("platform = %d", NativeGlue::SharePlatformIndex(platform));
            uikit::SystemLog("platform = %d", platform);
            NativeGlue::CallOnRequestThread(requestThread, [platform, callback, code, first, second] {
                if (callback)
                    callback(platform, code, first.c_str(), second.c_str());
            });
        });
}

void _cancelAuthorize(int32_t platform, AuthCallback callback)
{
    const std::thread::id requestThread = std::this_thread::get_id();
    services::share::ShareKit::Shared().CancelAuthorize(
        NativeGlue::SharePlatformNumber(platform), [platform, callback, requestThread](const NativeGlue::Result&, const std::optional<NativeGlue::Error>& error) {
            // The error's own code is not passed on: an error with code 1 reaches the script as
            // -1. Both texts are constant, so the code is the only thing to test.
            const int32_t code = error ? -1 : 200;
            NativeGlue::CallOnRequestThread(requestThread, [platform, callback, code] {
                if (callback)
                    callback(platform, code, "mesaage", "Auth fail with unknow error");
            });
        });
}

int32_t _isShareAvailable()
{
    return 1;
}

void _showShareMenu(const int32_t* platforms, int32_t count, const char* text, const char* image, const char* title,
                    const char* address, ShareCallback callback)
{
    std::vector<int32_t> numbers;
    // A null array or a count of zero or less gives an empty list. An index outside the table is
    // not skipped but enters the list as -1, so the list always has `count` entries otherwise.
    for (int32_t index = 0; platforms && index < count; ++index)
        numbers.push_back(NativeGlue::SharePlatformNumber(platforms[index]));
    services::share::ShareKit& kit = services::share::ShareKit::Shared();
    kit.SetMenuPlatforms(numbers);
    const services::share::ShareMessage message = NativeGlue::MakeShareMessage(text, image, title, address);
    // The message and callback are captured by value because the choice can come after this
    // function has returned. `chosen` is already a kit number, so it goes to Share unmapped and is
    // mapped back only for the callback: index 3 is offered as 4, and picking 4 answers with 3.
    kit.ShowShareMenu(message, [message, callback](int32_t chosen) {
        services::share::ShareKit::Shared().Share(chosen, message, NativeGlue::IosPlatformUtil::sharedInstance().RootViewController(),
                                                  NativeGlue::ShareCompletion(NativeGlue::SharePlatformIndex(chosen), callback));
    });
}

void _shareTo(const char* text, const char* image, const char* title, const char* address, int32_t platform,
              ShareCallback callback)
{
    // The completion gets the script's own index, not one mapped back, so the callback echoes even
    // an index outside the table, for which the kit was given -1.
    services::share::ShareKit::Shared().Share(NativeGlue::SharePlatformNumber(platform), NativeGlue::MakeShareMessage(text, image, title, address),
                                              NativeGlue::IosPlatformUtil::sharedInstance().RootViewController(),
                                              NativeGlue::ShareCompletion(platform, callback));
}

// The script side's names of the same entry points.
void _socialLogin(int32_t platform, SocialLoginResultFunction callback) __attribute__((alias("_authorize")));
// An alias needs its target defined in this same translation unit under exactly this C name.
// Renaming `_shareTo` or moving it elsewhere breaks the build, and a change to its parameters has
// to be made here too.
void _shareToPlatform(const char* text, const char* image, const char* title, const char* address, int32_t platform,
                      ShareResultFunction callback) __attribute__((alias("_shareTo")));
}
