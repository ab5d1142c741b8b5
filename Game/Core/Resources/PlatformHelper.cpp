#include "Game/Core/Resources/PlatformHelper.h"

#include <cstdlib>

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Platform/Bridge/AndroidBridge.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace GameCore
{
namespace
{
constexpr int32_t kIPhone = 8;

int32_t Platform()
{
    return ContentEnvironment::Current().platform();
}

// A 32-bit number as the class library reads one: blanks around it, an optional sign, digits.
std::optional<int32_t> ParseInt32(const std::u16string& text)
{
    size_t at = 0;
    size_t end = text.size();
    while (at < end && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    while (end > at && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    bool negative = false;
    if (at < end && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    if (at == end)
        return std::nullopt;
    int64_t value = 0;
    for (; at < end; ++at)
    {
        if (text[at] < u'0' || text[at] > u'9')
            return std::nullopt;
        value = value * 10 + (text[at] - u'0');
        if (value > int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > INT32_MAX)
        return std::nullopt;
    return int32_t(value);
}
} // namespace

PlatformHelper& PlatformHelper::get_Instance()
{
    static PlatformHelper* const instance = new PlatformHelper;
    return *instance;
}

void PlatformHelper::RequestDeviceId()
{
    if (Platform() == kIPhone)
        GamePlatform::NativeBridge::get_Instance()->RequestDeviceId();
}

void PlatformHelper::ParseLaunchText(const std::optional<std::u16string>& launch, int32_t& id,
                                     std::optional<std::u16string>& text)
{
    id = -1;
    text.reset();
    if (!launch)
        return;
    const size_t separator = launch->find(u'|');
    if (separator == std::u16string::npos)
        return;
    const size_t next = launch->find(u'|', separator + 1);
    const std::optional<int32_t> number = ParseInt32(launch->substr(0, separator));
    id = number.value_or(0);
    if (number)
        text = launch->substr(separator + 1, next == std::u16string::npos ? std::u16string::npos : next - separator - 1);
}

void PlatformHelper::ReadLaunchInfo(int32_t& id, std::optional<std::u16string>& text)
{
    id = -1;
    text.reset();
    if (!GamePlatform::PlatformUtil::IsMobilePlatform(Platform()))
        return;
    const std::optional<std::u16string> launch = GamePlatform::AndroidBridge::get_Instance().GetLaunchText();
    Log("launch text: " + (launch ? sr::Utf16ToUtf8(*launch) : std::string("none")), kTag);
    if (!launch)
        return;
    ParseLaunchText(launch, id, text);
    Log("launch id " + std::to_string(id) + ", text " + (text ? sr::Utf16ToUtf8(*text) : std::string("none")), kTag);
}

void PlatformHelper::ChoosePhoto(GamePlatform::StringCallback replyTarget, bool allowEditing, int32_t width,
                                 int32_t height)
{
    OpenPhoto(kChoosePhoto, std::move(replyTarget), allowEditing, width, height);
}

void PlatformHelper::PickAlbumPhoto(GamePlatform::StringCallback replyTarget, bool allowEditing, int32_t width,
                                    int32_t height)
{
    OpenPhoto(kAlbumPhoto, std::move(replyTarget), allowEditing, width, height);
}

void PlatformHelper::TakePhoto(GamePlatform::StringCallback replyTarget, bool allowEditing, int32_t width,
                               int32_t height)
{
    OpenPhoto(kCameraPhoto, std::move(replyTarget), allowEditing, width, height);
}

void PlatformHelper::OpenPhoto(int32_t kind, GamePlatform::StringCallback replyTarget, bool allowEditing,
                               int32_t width, int32_t height)
{
    if (Platform() == kIPhone)
        GamePlatform::NativeBridge::get_Instance()->OpenPhoto(std::move(replyTarget), kind, allowEditing, width,
                                                              height);
}
} // namespace GameCore
