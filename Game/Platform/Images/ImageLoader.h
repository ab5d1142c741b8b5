#pragma once
// The platform library's picture loader: a picture from its local file when that holds one, else
// downloaded and then kept in the local file as PNG, handed to the caller as a sprite of the whole
// picture. The engine decodes bytes that are no picture into its 8-pixel marker and still counts
// them as loaded, so nothing becomes a sprite or reaches the local file unless its bytes carry a
// PNG or JPEG signature, or the download's reply is a successful one of a PNG or JPEG picture.
// One behaviour on its own scene object, made on first use; main thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GamePlatform
{
class ImageLoader : public KolviEngine::UserBehaviour
{
    KV_CLASS(ImageLoader, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "ImageLoader";
    // The sprite (null when none could be had) and the caller's state.
    using LoadedCallback = sr::Func<void(sr::Ref<KolviEngine::Sprite>, sr::Ref<sr::Object>)>;

    // Null while the application quits.
    static sr::Ref<ImageLoader> get_Instance();

    // Starts the load as a coroutine of this loader; the callback (may be null) is called once
    // at its end, also on failure.
    void LoadImage(const std::string& localPath, const std::string& address, sr::Ref<LoadedCallback> callback,
                   sr::Ref<sr::Object> state);

    // The finished download's picture: null when it failed or its reply is no picture.
    static sr::Ref<KolviEngine::Texture2D> DownloadedPicture(KolviEngine::WWW& download);
    // A sprite of the whole texture with its pivot at the lower left corner; null for none.
    static sr::Ref<KolviEngine::Sprite> WholeSprite(KolviEngine::Texture2D* texture);
    // The bytes start with the PNG or the JPEG signature.
    static bool IsPictureFile(std::string_view bytes);
    // A 2xx status and a PNG or JPEG content type; a 2xx reply without a content type logs an error.
    static bool IsPictureReply(KolviEngine::WWW& download);
    // The texture is what the engine shows for bytes it could not decode: 8 x 8 in RGB24. A real
    // JPEG of 8 x 8 pixels looks the same and is refused with it.
    static bool IsUndecodedMarker(KolviEngine::Texture2D& texture);
    static constexpr int32_t kMarkerSize = 8;

    // The load itself, for any behaviour to run (FileUtil's host runs it too).
    static sr::Enumerator Load(std::string localPath, std::string address, sr::Ref<LoadedCallback> callback,
                               sr::Ref<sr::Object> state);

private:
    // The picture of the local file; null when there is none or it holds no picture.
    static sr::Ref<KolviEngine::Texture2D> LocalPicture(const std::string& localPath);
    // Writes the texture as PNG, making the file's folder.
    static void Keep(KolviEngine::Texture2D& texture, const std::string& localPath);
};
} // namespace GamePlatform
