#pragma once
// What the hall asks of the platform besides its content: the device identifier, the launch
// information another application may have passed in, and the photo picker for the head image.
// On iPhone the requests go to the native bridge; off the mobile platforms nothing happens.
// The platform code is the content environment's. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "Game/Platform/Bridge/NativeBridge.h"

namespace GameCore
{
class PlatformHelper
{
public:
    static constexpr const char* kTag = "PlatformHelper";
    // The photo picker's kinds: the system's choice between album and camera, the saved photos
    // album, the camera.
    static constexpr int32_t kChoosePhoto = 1;
    static constexpr int32_t kAlbumPhoto = 2;
    static constexpr int32_t kCameraPhoto = 3;

    static PlatformHelper& get_Instance();

    // On iPhone the bridge asks the native side once, while it holds no identifier; the answer
    // arrives later as "GetUDIDRes".
    void RequestDeviceId();
    // id -1 and no text unless a mobile platform's Android bridge holds a launch text.
    void ReadLaunchInfo(int32_t& id, std::optional<std::u16string>& text);
    // The reply target gets the picked photo's file name ("OpenPhotoCallback").
    void ChoosePhoto(GamePlatform::StringCallback replyTarget, bool allowEditing, int32_t width, int32_t height);
    void PickAlbumPhoto(GamePlatform::StringCallback replyTarget, bool allowEditing, int32_t width, int32_t height);
    void TakePhoto(GamePlatform::StringCallback replyTarget, bool allowEditing, int32_t width, int32_t height);

    // The launch text "<id>|<text>": with at least two parts the first is read as a 32-bit
    // number into id (0 when it is none) and, when it was one, text is the second part;
    // otherwise id stays -1 and text none.
    static void ParseLaunchText(const std::optional<std::u16string>& launch, int32_t& id,
                                std::optional<std::u16string>& text);

private:
    void OpenPhoto(int32_t kind, GamePlatform::StringCallback replyTarget, bool allowEditing, int32_t width,
                   int32_t height);
};
} // namespace GameCore
