#pragma once
// The lobby's application form (popup slot 19): six texts and two album photos sent to the web
// service's profile address. When it starts it asks for the player's stored application: one
// under review or accepted is shown locked with its status, a rejected or missing one can be
// (re)submitted. The service's replies arrive on the request's thread; every widget change runs
// on the main thread.
#include <array>
#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Game/Hall/Protocol/ProfileWebService.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/InputField.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class ApplicationPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ApplicationPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "ApplicationPanel";
    static constexpr const char* kRoot = "Window";
    static constexpr const char* kForm = "Form";
    // The inputs A to F under the form.
    static constexpr const char* kInputNames[6] = {"InputA", "InputB", "InputC", "InputD", "InputE", "InputF"};
    static constexpr const char* kPhotoArea = "Photos";
    static constexpr const char* kPhotoPairs = "Pictures";
    static constexpr const char* kPhotoNames[2] = {"First", "Second"};
    static constexpr const char* kPickButton = "PickButton";
    static constexpr const char* kPhoto = "Photo";
    static constexpr const char* kStatusArea = "Status";
    static constexpr const char* kSubmitButton = "SubmitButton";
    static constexpr const char* kSubmitCaption = "Label";
    static constexpr const char* kStatusText = "StatusText";
    static constexpr const char* kCloseButton = "CloseButton";

    // A stored photo address holding the marker is no photo yet.
    static constexpr const char16_t* kNoPhotoMarker = u"nophoto";
    static constexpr const char* kPickedPhotoFile = "image.png";
    static constexpr int32_t kPhotoHeight = 200;
    static constexpr size_t kLongestText = 20;
    static constexpr size_t kShortestE = 16;
    static constexpr size_t kLongestE = 19;
    static constexpr float kTipSeconds = 3;

    static constexpr const char16_t* kAEmptyText = u"请填写姓名";
    static constexpr const char16_t* kALongText = u"姓名不能超过20个字";
    static constexpr const char16_t* kBText = u"账号须为6到20位字母、数字或下划线";
    static constexpr const char16_t* kCEmptyText = u"请填写手机号";
    static constexpr const char16_t* kCPatternText = u"手机号格式不正确";
    static constexpr const char16_t* kDEmptyText = u"请填写地址";
    static constexpr const char16_t* kDLongText = u"地址不能超过20个字";
    static constexpr const char16_t* kEText = u"证件号须为16到19位";
    static constexpr const char16_t* kFEmptyText = u"请填写备注";
    static constexpr const char16_t* kFLongText = u"备注不能超过20个字";
    static constexpr const char16_t* kPhoto1Text = u"请选择第一张照片";
    static constexpr const char16_t* kPhoto2Text = u"请选择第二张照片";
    static constexpr const char16_t* kSubmittingText = u"正在提交申请";
    static constexpr const char16_t* kReviewText = u"申请审核中";
    static constexpr const char16_t* kAcceptedText = u"申请已通过，编号";
    static constexpr const char16_t* kEditableText = u"请填写申请资料";
    static constexpr const char16_t* kResubmitCaption = u"重新提交";
    static constexpr const char16_t* kLoadingText = u"正在读取照片";
    static constexpr const char16_t* kLoadFailedText = u"照片读取失败";
    static constexpr const char16_t* kLoadedText = u"照片已读取";

    // The three patterns, matched against the whole text.
    static bool MatchesB(const std::u16string& text);
    static bool MatchesC(const std::u16string& text);
    static bool MatchesE(const std::u16string& text);
    // The photo's size bounded in height only: above 200 pixels the width keeps the aspect,
    // truncated to whole pixels.
    static std::pair<int32_t, int32_t> BoundedSize(int32_t width, int32_t height);

    void Awake();
    void Init();
    void Start();
    void Close();
    void PickPhoto1();
    void PickPhoto2();
    void PickPhoto(int32_t index);
    void OnPhotoPicked(int32_t index, const std::u16string& name);
    // The photo at the address into its picture and its PNG bytes; index 0 or 1.
    sr::Enumerator LoadPhoto(int32_t index, std::string address);
    void CheckInputC();
    void Submit();
    // Main thread, after a successful status query.
    void ShowStatus();
    void LockForm();
    void OnDestroy();

    // The service's answers, on the request's thread.
    void OnStatusResult(bool ok, const std::u16string& message);
    void OnSubmitResult(bool ok, const std::u16string& message);

    const std::shared_ptr<ProfileWebService>& get_Service() const { return m_Service; }
    const std::vector<uint8_t>& get_PhotoPng(int32_t index) const { return m_PhotoPng[size_t(index)]; }

private:
    template<class>
    friend class sr::ClassBuilder;
    class Listener;
    std::u16string TextOf(int index) const;
    void Tip(const std::u16string& text);

    sr::Ref<KolviEngine::RectTransform> m_Root;
    sr::Ref<KolviEngine::RectTransform> m_Form;
    sr::Vector<sr::Ref<KolviEngine::UI::InputField>> m_Inputs = sr::Vector<sr::Ref<KolviEngine::UI::InputField>>(6);
    sr::Ref<KolviEngine::RectTransform> m_PhotoArea;
    sr::Vector<sr::Ref<KolviEngine::UI::Button>> m_PickPhoto = sr::Vector<sr::Ref<KolviEngine::UI::Button>>(2);
    sr::Vector<sr::Ref<KolviEngine::UI::Image>> m_Photo = sr::Vector<sr::Ref<KolviEngine::UI::Image>>(2);
    sr::Ref<KolviEngine::UI::Button> m_SubmitButton;
    sr::Ref<KolviEngine::UI::Button> m_CloseButton;
    sr::Ref<KolviEngine::UI::Text> m_SubmitCaption;
    sr::Ref<KolviEngine::UI::Text> m_StatusText;
    std::shared_ptr<ProfileWebService> m_Service;
    std::shared_ptr<Listener> m_Listener;
    std::array<std::vector<uint8_t>, 2> m_PhotoPng;
};
} // namespace GameHall::UI
