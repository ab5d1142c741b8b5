#pragma once
// The lobby's personal popup (slot 14): the signed-in account's texts, the bound phone with its
// unbind (112/1 with flag 0) or the way to the binding popup, and the avatar: one of twelve
// built-in pictures or a photo from the device, uploaded as Base64 PNG to the web service's avatar
// address. The reply names the new avatar number, under which the picture replaces the old one in
// the portrait cache (file and memory), the badge and the popup. The upload's reply arrives on the
// request's thread; every widget and file change runs on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Platform/Runtime/HttpRequest.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class PersonalPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PersonalPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "PersonalPanel";
    static constexpr float kScaleSeconds = 0.5f;
    static constexpr float kTipSeconds = 3.0f;
    // The picker's size hints and the file it writes into the data folder.
    static constexpr int32_t kPhotoHint = 200;
    static constexpr const char* kPickedPhotoFile = "image.png";
    static constexpr const char16_t* kMaleText = u"男";
    static constexpr const char16_t* kFemaleText = u"女";
    static constexpr const char16_t* kNotBoundText = u"未绑定";
    static constexpr const char16_t* kUploadingTip = u"正在上传头像…";
    static constexpr const char16_t* kUploadedTip = u"头像修改成功";
    static constexpr const char16_t* kUploadFailedTip = u"头像修改失败";
    static constexpr const char16_t* kUnbindingTip = u"正在解除绑定…";
    static constexpr const char16_t* kUnboundTip = u"手机解绑成功";
    static constexpr const char16_t* kUnbindFailedTip = u"手机解绑失败";
    // A reply holding it anywhere is a refused upload.
    static constexpr const char16_t* kFailureMarker = u"fail";

    void Awake();
    void Init();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Refresh();
    void Close();
    void OpenBindPhone();
    void OpenOtherPopup();
    void PickPhoto();
    void OnPhotoPicked(const std::u16string& name);
    sr::Enumerator LoadPickedPhoto(std::string address);
    void OnAvatarChosen(const std::string& name);
    void Upload(sr::Ref<KolviEngine::Texture2D> texture);
    // The request's thread: the reply's text goes to the main thread and is handled there by
    // the panel, when it is still live.
    static void OnUploadHttp(const std::shared_ptr<PersonalPanel*>& live, GamePlatform::HttpRequest& request);
    void OnUploadReply(const std::u16string& reply);
    void Unbind();
    void OnUnbindReply(bool ok);

    sr::Ref<KolviEngine::RectTransform> root;
    sr::Ref<KolviEngine::UI::Text> idText;
    sr::Ref<KolviEngine::UI::Text> accountText;
    sr::Ref<KolviEngine::UI::Text> nickText;
    sr::Ref<KolviEngine::UI::Text> genderText;
    sr::Ref<KolviEngine::UI::Text> goldText;
    sr::Ref<KolviEngine::UI::Text> phoneText;
    sr::Ref<KolviEngine::UI::Text> balanceText;
    sr::Ref<KolviEngine::UI::Image> avatarImage;
    sr::Ref<KolviEngine::UI::Button> photoButton;
    sr::Ref<KolviEngine::UI::Button> bindButton;
    sr::Ref<KolviEngine::UI::Button> unbindButton;
    sr::Ref<KolviEngine::UI::Button> closeButton;
    sr::Ref<KolviEngine::UI::Button> otherPopupButton;
    // The picture of the upload in progress and its PNG, kept until the reply is handled.
    sr::Ref<KolviEngine::Texture2D> uploadTexture;
    std::vector<uint8_t> uploadPng;
    sr::Ref<KolviEngine::GameObject> avatarTemplate;
    int32_t avatarCount = 12;
    sr::Ref<KolviEngine::Transform> avatarGrid;

private:
    void OnAvatarClicked(sr::Ref<KolviEngine::GameObject> item);
    void ShowFailure();
    // The live panel for the replies that come later: null once it is destroyed. Read and
    // cleared on the main thread only.
    std::shared_ptr<PersonalPanel*> m_Live = std::make_shared<PersonalPanel*>(this);
};
} // namespace GameHall::UI
