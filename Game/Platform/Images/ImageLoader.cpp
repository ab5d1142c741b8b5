/*
 * Turns a local path and an address into a sprite, using the file when it holds a decodable
 * picture and downloading otherwise. The load is a coroutine that waits only for the download; a
 * good result is written back as PNG so that the next load finds it on disk. Files are judged by
 * their first bytes, replies by status and content type, and both must still yield a texture.
 * Whatever fails along the way ends as a null sprite, so the callback, if there is one, is still
 * invoked.
 */
#include "Game/Platform/Images/ImageLoader.h"

#include <algorithm>
#include <array>

#include "Game/Platform/Images/FileUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/Platform/WebRequests.h"

namespace GamePlatform
{
KV_REFLECT(ImageLoader, "GamePlatform", "ImageLoader", kPlatformAssembly) {}

namespace
{
// These opening bytes decide whether a file on disk is worth decoding. The media types below are
// the matching test for replies, so a further format needs an entry in both.
constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::string_view kJpegSignature("\xff\xd8\xff", 3);
constexpr std::array<std::string_view, 3> kPictureTypes = {"image/png", "image/jpeg", "image/jpg"};
constexpr std::u16string_view kContentTypeKey = u"Content-Type";

} // namespace

sr::Ref<ImageLoader> ImageLoader::get_Instance()
{
    return BehaviourSingleton<ImageLoader>::get_Instance();
}

void ImageLoader::LoadImage(const std::string& localPath, const std::string& address, sr::Ref<LoadedCallback> callback,
                            sr::Ref<sr::Object> state)
{
    StartCoroutine(Load(localPath, address, std::move(callback), std::move(state)));
}

// The strings and references are taken by value because the body goes on after the caller has
// returned, when references to the caller's strings could dangle.
sr::Enumerator ImageLoader::Load(std::string localPath, std::string address, sr::Ref<LoadedCallback> callback,
                                 sr::Ref<sr::Object> state)
{
    // An empty local path keeps no file: the picture is downloaded and handed on only.
    sr::Ref<KolviEngine::Texture2D> picture = localPath.empty() ? nullptr : LocalPicture(localPath);
    if (!picture)
    {
        const sr::Ref<sr::String> url = sr::String::FromUtf8(address);
        const sr::Ref<KolviEngine::WWW> download = sr::New<KolviEngine::WWW>(url.Get());
        // The coroutine pauses here until the download is done. With a usable local file this is
        // never reached, and the callback comes without a wait.
        co_yield download;
        // The texture is taken out before the download is disposed of.
        picture = DownloadedPicture(*download);
        download->Dispose();
        if (picture && !localPath.empty())
            Keep(*picture, localPath);
        else
            WriteLog(LogLevel::Info, kTag, "No picture from " + address);
    }
    // A null picture gives a null sprite, so success and failure share the callback below.
    const sr::Ref<KolviEngine::Sprite> sprite = WholeSprite(picture.Get());
    if (callback)
        callback->Invoke(sprite, state);
}

// Null means that the caller should download, whether the file is missing, starts with other bytes
// or cannot be decoded.
sr::Ref<KolviEngine::Texture2D> ImageLoader::LocalPicture(const std::string& localPath)
{
    const sr::Ref<sr::Array<uint8_t>> bytes = FileUtil::ReadAllBytes(localPath);
    if (!bytes)
        return nullptr;
    if (!IsPictureFile(std::string_view(reinterpret_cast<const char*>(bytes->begin()), bytes->Length())))
    {
        // Downloaded again below, and replaced when that gives a picture.
        WriteLog(LogLevel::Info, kTag, "The file " + localPath + " holds no picture");
        return nullptr;
    }
    sr::Ref<KolviEngine::Texture2D> texture = sr::New<KolviEngine::Texture2D>(2, 2);
    // The signature covers only the first bytes, so a damaged file can pass that test; the decoder
    // has the last word.
    return texture->LoadImage(bytes.Get()) ? texture : nullptr;
}

sr::Ref<KolviEngine::Texture2D> ImageLoader::DownloadedPicture(KolviEngine::WWW& download)
{
    // The reply is judged before its texture is asked for, so an error page is never treated as a
    // picture.
    if (download.get_error() || !IsPictureReply(download))
        return nullptr;
    sr::Ref<KolviEngine::Texture2D> texture = download.get_texture();
    return texture && !IsUndecodedMarker(*texture) ? texture : nullptr;
}

// Size and format must all match the marker, so a picture of the same size in another format is
// still accepted.
bool ImageLoader::IsUndecodedMarker(KolviEngine::Texture2D& texture)
{
    return texture.get_width() == kMarkerSize && texture.get_height() == kMarkerSize &&
           KolviEngine::InternalCalls::Texture2D_get_format(&texture) == KolviEngine::TextureFormat::RGB24;
}

// The texture is encoded anew, so a downloaded JPEG is stored as PNG whatever ending the path has.
// A failure here or in the write costs only the stored copy, and the picture already loaded still
// reaches the callback.
void ImageLoader::Keep(KolviEngine::Texture2D& texture, const std::string& localPath)
{
    const sr::Ref<sr::Array<uint8_t>> png = texture.EncodeToPNG();
    if (!png)
    {
        WriteLog(LogLevel::Error, kTag, "The picture for " + localPath + " cannot be encoded");
        return;
    }
    FileUtil::WriteAllBytesCreatingFolder(localPath, *png);
}

sr::Ref<KolviEngine::Sprite> ImageLoader::WholeSprite(KolviEngine::Texture2D* texture)
{
    if (!texture)
        return nullptr;
    // The rectangle spans the full texture, so 64 by 32 pixels give (0, 0, 64, 32). The pivot is
    // (0, 0), not the centre.
    const KolviEngine::Rect whole(0, 0, float(texture->get_width()), float(texture->get_height()));
    return KolviEngine::Sprite::Create(texture, whole, KolviEngine::Vector2(0, 0));
}

bool ImageLoader::IsPictureFile(std::string_view bytes)
{
    return bytes.starts_with(kPngSignature) || bytes.starts_with(kJpegSignature);
}

bool ImageLoader::IsPictureReply(KolviEngine::WWW& download)
{
    // Headers are read only once the download is done; before that the reply counts as no picture.
    const sr::Ref<sr::String> headerText = download.get_isDone() ? download.get_responseHeadersString() : nullptr;
    if (!headerText)
        return false;
    const KolviEngine::HeaderDictionary headers = KolviEngine::WWWHeaders::ParseHeaderText(headerText.Get());
    const int32_t status = KolviEngine::WWWHeaders::StatusCode(headers);
    // Only 200 to 299 pass, so a 404 is refused even when its body is an image.
    if (status < 200 || status >= 300)
        return false;
    // A missing content type gets an error line of its own, while a type outside the list is
    // refused without one here.
    if (!headers.contains(std::u16string(kContentTypeKey)))
    {
        WriteLog(LogLevel::Error, kTag, "A picture's reply has no content type");
        return false;
    }
    const std::string type = KolviEngine::WWWHeaders::MediaType(headers);
    return std::find(kPictureTypes.begin(), kPictureTypes.end(), type) != kPictureTypes.end();
}
} // namespace GamePlatform
