#include "Game/Hall/UI/Lobby/WebPicture.h"

#include "Game/Core/Common/GameLog.h"
#include "Game/Platform/Images/ImageLoader.h"

namespace GameHall::UI
{
sr::Enumerator LoadWebPicture(std::u16string url, sr::Ref<KolviEngine::UI::RawImage> picture,
                              sr::Ref<KolviEngine::RectTransform> grown, const char* tag)
{
    const sr::Ref<KolviEngine::WWW> download = sr::New<KolviEngine::WWW>(sr::String::New(url).Get());
    while (download->get_progress() < 1 || !download->get_isDone())
        co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
    const sr::Ref<KolviEngine::Texture2D> texture = GamePlatform::ImageLoader::DownloadedPicture(*download);
    const sr::Ref<sr::String> error = download->get_error();
    download->Dispose();
    if (!texture)
    {
        GameCore::LogWithStack("no picture from " + sr::Utf16ToUtf8(url) + ": " +
                                   (error ? error->ToUtf8() : std::string("the reply is no picture")),
                               tag);
        co_return;
    }
    if (!KolviEngine::Object::IsTruthy(picture.Get()))
        co_return;
    picture->set_texture(texture.Get());
    picture->SetNativeSize();
    if (grown)
        grown->set_sizeDelta(picture->get_rectTransform()->get_sizeDelta() +
                             KolviEngine::Vector2(kWebPictureMargin, kWebPictureMargin));
}
} // namespace GameHall::UI
