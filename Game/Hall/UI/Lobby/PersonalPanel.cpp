/*
 * Shows the signed-in user's profile in a hall popup and lets the user change the avatar, unbind
 * the phone or go on to other popups. Awake finds the parts and builds the avatar choices once;
 * each enabling then fills the labels from the user record. A picked photo and a chosen avatar
 * meet in Upload, which keeps the picture until the server's reply names its new number. HTTP
 * replies are read on the request's thread and handed to the main thread, where the panel's state
 * is changed. Callbacks that may outlive the panel hold a shared slot, emptied on destruction, and
 * check it before use.
 */
#include "Game/Hall/UI/Lobby/PersonalPanel.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/Portraits.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Resources/PlatformHelper.h"
#include "Game/Hall/Protocol/AccountService.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/BankPanelSupport.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Lobby/PopupHost.h"
#include "Game/Hall/UI/Lobby/UserBadge.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Runtime/JsonReader.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Host/ScriptRuntime/ClassLib/ByteText.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Application.h"

namespace GameHall::UI
{
namespace
{
using Action = KolviEngine::EngineAction<>;

// All tips of this panel pass through here and stay for the same time. Busy is set for work under
// way, such as uploading, and clear for results.
void ShowPersonalTip(std::u16string_view text, bool busy)
{
    GameHall::TipPanel::Show(sr::String::New(text).Get(), busy, true, true, PersonalPanel::kTipSeconds);
}

// Null when nobody is signed in. Callers check it on each use because the user can change between
// a request and its reply.
sr::Ref<GameCore::IUserInfo> SignedIn()
{
    return GameCore::CurrentUser::get_Instance()->get_UserData();
}

// Can be null separately from the user record, so the phone state needs its own check.
sr::Ref<GameCore::AccountDetails> AccountProfile()
{
    return GameCore::CurrentUser::get_Instance()->get_AccountDetails();
}

// Skips a label that was not found, so a prefab lacking one part still fills the others.
void SetText(KolviEngine::UI::Text* text, std::u16string_view value)
{
    if (text)
        text->set_text(sr::String::New(value).Get());
}

// Switches the whole game object, so the button's picture and text go with it.
void SetShown(KolviEngine::Component* component, bool shown)
{
    if (component)
        component->get_gameObject()->SetActive(shown);
}

// The whole texture as a sprite pivoted at its corner.
sr::Ref<KolviEngine::Sprite> CornerSprite(KolviEngine::Texture2D* texture)
{
    // The texture must not be null, since its size is read here. A 128 by 96 texture gives the
    // rectangle 0, 0, 128, 96.
    return KolviEngine::Sprite::Create(
        texture, KolviEngine::Rect(0, 0, float(texture->get_width()), float(texture->get_height())), KolviEngine::Vector2(0, 0));
}

// The portrait cache file of the user's avatar number.
std::filesystem::path AvatarFile(int32_t userId, int32_t faceId)
{
    // The name depends on both numbers, so a new avatar number means a new file and the old one
    // has to be removed. The path is empty when there is no data folder.
    return GameCore::PortraitFiles::LocalPath(KolviEngine::Application::get_persistentDataPath()->ToUtf8(),
                                              GameCore::PortraitFiles::FileName(userId, faceId));
}

// A missing member and one that is not text are treated alike: both throw, and OnUploadReply
// catches it. The text is copied because the view points into the parsed reply.
std::u16string TextMember(const GamePlatform::JsonValue& reply, const char16_t* name)
{
    const GamePlatform::JsonValue* member = reply.Find(name);
    const std::optional<std::u16string_view> text = member ? member->AsText() : std::nullopt;
    if (!text)
        throw std::runtime_error("the avatar reply holds no text \"" + sr::Utf16ToUtf8(name) + "\"");
    return std::u16string(*text);
}

// The avatar number: decimal, within the byte the user record keeps.
uint8_t AvatarNumber(const std::u16string& text)
{
    const std::string digits = sr::Utf16ToUtf8(text);
    int32_t number = -1;
    // The whole text must be used up: "12a" parses as 12 but stops at the "a" and is refused.
    // "256" and "-1" parse fully and fail the range; an empty text is a parse error.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || number < 0 || number > 255)
        throw std::runtime_error("the avatar number \"" + digits + "\" is no number from 0 to 255");
    return uint8_t(number);
}
} // namespace

// Makes the class known to the engine with the fields and methods listed. Handlers bound directly
// in code, such as OnAvatarClicked, are not listed.
KV_REFLECT(PersonalPanel, kUiNamespace, "PersonalPanel", GameCore::kGameAssembly)
{
    KV_F(root);
    KV_F(idText);
    KV_F(accountText);
    KV_F(nickText);
    KV_F(genderText);
    KV_F(goldText);
    KV_F(phoneText);
    KV_F(balanceText);
    KV_F(avatarImage);
    KV_F(photoButton);
    KV_F(bindButton);
    KV_F(unbindButton);
    KV_F(closeButton);
    KV_F(otherPopupButton);
    KV_F(uploadTexture);
    KV_F(avatarTemplate);
    // Sets how many avatar items Init makes, so it has to hold its value before Awake runs.
    KV_F(avatarCount);
    KV_F(avatarGrid);
    KV_M(Awake);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(OnDestroy);
    KV_M(Refresh);
    KV_M(Close);
    KV_M(OpenBindPhone);
    KV_M(OpenOtherPopup);
    KV_M(PickPhoto);
    KV_M(Unbind);
}

// Awake runs once per object, which matters because Init adds listeners and items without removing
// earlier ones.
void PersonalPanel::Awake()
{
    Init();
}

void PersonalPanel::Init()
{
    KolviEngine::Transform* own = get_transform().Get();
    // The second parameter is never read; its pointer type tells the lambda which component to
    // look for. That is why typed null pointers are passed below.
    const auto find = [own]<class T>(const char* path, T*) { return TransformUtil::FindRequiredComponent<T>(own, path, kTag); };
    const sr::Ref<KolviEngine::Transform> window = TransformUtil::FindRequired(own, Names::kPersonalRoot, kTag);
    // Stays null if the window is missing or has no RectTransform; opening and closing then work
    // without the animation.
    root = window ? sr::Ref<KolviEngine::RectTransform>(sr::As<KolviEngine::RectTransform>(window.Get())) : nullptr;
    avatarImage = find(Names::kPersonalAvatarImage, (KolviEngine::UI::Image*)nullptr);
    KolviEngine::UI::Text* const text = nullptr;
    idText = find(Names::kPersonalIdText, text);
    accountText = find(Names::kPersonalAccountText, text);
    nickText = find(Names::kPersonalNickText, text);
    genderText = find(Names::kPersonalGenderText, text);
    goldText = find(Names::kPersonalGoldText, text);
    balanceText = find(Names::kPersonalBalanceText, text);
    phoneText = find(Names::kPersonalPhoneText, text);
    KolviEngine::UI::Button* const button = nullptr;
    photoButton = find(Names::kPersonalPhotoButton, button);
    bindButton = find(Names::kPersonalBindButton, button);
    unbindButton = find(Names::kPersonalUnbindButton, button);
    closeButton = find(Names::kPersonalCloseButton, button);
    otherPopupButton = find(Names::kPersonalPasswordButton, button);
    avatarGrid = TransformUtil::FindRequired(own, Names::kPersonalAvatarGrid, kTag);
    const sr::Ref<KolviEngine::Transform> item = TransformUtil::FindRequired(own, Names::kPersonalAvatarTemplate, kTag);
    avatarTemplate = item ? item->get_gameObject() : nullptr;

    // Each action is paired with its button in one table, so the null check below is written once
    // for all five.
    const struct
    {
        KolviEngine::UI::Button* button;
        sr::Ref<Action> action;
    } wiring[] = {
        {bindButton.Get(), Action::Bind<&PersonalPanel::OpenBindPhone>(this)},
        {unbindButton.Get(), Action::Bind<&PersonalPanel::Unbind>(this)},
        {closeButton.Get(), Action::Bind<&PersonalPanel::Close>(this)},
        {photoButton.Get(), Action::Bind<&PersonalPanel::PickPhoto>(this)},
        {otherPopupButton.Get(), Action::Bind<&PersonalPanel::OpenOtherPopup>(this)},
    };
    for (const auto& wire : wiring)
        if (wire.button)
            wire.button->get_onClick()->AddListener(wire.action);
    // Comes after the wiring, so a panel without the avatar parts still has working buttons.
    if (!avatarTemplate || !avatarGrid)
        return;
    // The template only serves as a source. Its copies are switched on one by one in the loop.
    avatarTemplate->SetActive(false);
    for (int32_t i = 0; i < avatarCount; ++i)
    {
        const sr::Ref<KolviEngine::GameObject> copy = KolviEngine::Object::Instantiate(avatarTemplate.Get());
        copy->SetActive(true);
        // The name is also the picture's key in the shared bundle, and a click looks the picture
        // up by it again. With avatarCount 3 the items end in 0, 1 and 2.
        const std::string name = Names::kPersonalAvatarPrefix + std::to_string(i);
        copy->set_name(sr::String::FromUtf8(name).Get());
        const sr::Ref<KolviEngine::Transform> transform = copy->get_transform();
        transform->set_parent(avatarGrid.Get());
        // The item reports its own object, whose name is the avatar's.
        const sr::Ref<GameCore::PointerEventRelay> choice = GameCore::ComponentUtil::GetOrAddComponent(copy.Get());
        choice->Callback(GameCore::PointerEventRelay::Click) = GameCore::ObjectCallback::Bind<&PersonalPanel::OnAvatarClicked>(this);
        // Without the shared bundle's picture the item keeps the template's.
        const sr::Ref<KolviEngine::Sprite> sprite = GameCore::UserList::DefaultPortraitSource()(name, GameCore::DefaultPortraits::kBundle);
        // Both are needed: the copy may carry no image, and the bundle may lack the picture.
        if (const sr::Ref<KolviEngine::UI::Image> image = copy->GetComponent<KolviEngine::UI::Image>(); image && sprite)
            image->set_sprite(sprite.Get());
        // Set after the parent, so the item ends at local scale one whatever the move did to it.
        transform->set_localScale(KolviEngine::Vector3::get_one());
    }
}

// Runs on every showing. Close leaves the window at scale 0, so the next opening grows it from
// there, and Refresh picks up what changed in the record meanwhile.
void PersonalPanel::OnEnable()
{
    if (root)
        Tweening::DOScale(root.Get(), 1, kScaleSeconds);
    Refresh();
    GameHall::HallView::PopupOpen = true;
}

// After an animated close this runs at the end of the shrinking, so the hall counts the popup as
// open until then.
void PersonalPanel::OnDisable()
{
    GameHall::HallView::PopupOpen = false;
}

// Callbacks share the slot, not the panel, so emptying it reaches all of them at once, however
// many are waiting.
void PersonalPanel::OnDestroy()
{
    // Replies still under way find no panel.
    *m_Live = nullptr;
}

// Can be called at any time, as it only copies the current records into the widgets. The picture
// comes from the lobby's badge, so both show the same one.
void PersonalPanel::Refresh()
{
    if (avatarImage)
        if (const sr::Ref<UserBadge> badge = UserBadge::get_Instance())
            avatarImage->set_sprite(badge->HeadSprite.Get());
    const sr::Ref<GameCore::IUserInfo> me = SignedIn();
    // Without a user the labels keep their earlier texts.
    if (!me)
        return;
    // A record text may be null; it is shown as an empty label.
    const auto textOf = [](const sr::Ref<sr::String>& text) { return text ? std::u16string(text->View()) : std::u16string(); };
    const auto decimal = [](int64_t value) { return sr::Utf8ToUtf16(std::to_string(value)); };
    SetText(idText.Get(), decimal(me->get_UserId()));
    SetText(accountText.Get(), textOf(me->get_AccountName()));
    SetText(nickText.Get(), textOf(me->get_NickName()));
    SetText(genderText.Get(), me->get_PortraitFlag() ? kMaleText : kFemaleText);
    SetText(goldText.Get(), decimal(me->get_Balance()));
    // The wallet's points (the user record's second balance is the bank's gold).
    SetText(balanceText.Get(), decimal(HallBalances::OfCurrentUser().points));
    const sr::Ref<GameCore::AccountDetails> profile = AccountProfile();
    // Bound needs both a profile and its confirmed flag. A stored number with the flag unset still
    // shows the not-bound text.
    const bool bound = profile && profile->IsFlagOne(HallView::kPhoneConfirmedFlag);
    SetText(phoneText.Get(), bound ? textOf(profile->GetText(HallView::kPhoneTextIndex)) : std::u16string(kNotBoundText));
    SetShown(unbindButton.Get(), bound);
    // The opposite of the line above, so exactly one of the two buttons shows.
    SetShown(bindButton.Get(), !bound);
}

// Starts the shrinking and returns at once; the object is switched off when the animation ends.
void PersonalPanel::Close()
{
    const sr::Ref<KolviEngine::GameObject> panel = get_gameObject();
    if (!root)
    {
        panel->SetActive(false);
        return;
    }
    // The callback holds the game object rather than this panel. The reference keeps the script
    // object, but the engine may have destroyed it before the tween ends, hence the check.
    Tweening::DOScale(root.Get(), 0, kScaleSeconds)->OnComplete(Tweening::TweenCallback::FromLambda([panel] {
        if (KolviEngine::Object::IsTruthy(panel.Get()))
            panel->SetActive(false);
    }));
}

// Close only starts the animation, so the next popup is asked for in the same call. Without a
// popup host the panel just closes.
void PersonalPanel::OpenBindPhone()
{
    Close();
    if (const sr::Ref<HallPopupHost> host = HallPopupHost::get_Instance())
        host->ShowBindPhone(true);
}

void PersonalPanel::OpenOtherPopup()
{
    Close();
    if (const sr::Ref<HallPopupHost> host = HallPopupHost::get_Instance())
        host->ShowLoginPassword();
}

void PersonalPanel::PickPhoto()
{
    // The picker can answer long after the click, even when the panel is gone, so the callback
    // gets the slot and not this.
    const std::shared_ptr<PersonalPanel*> live = m_Live;
    GameCore::PlatformHelper::get_Instance().ChoosePhoto(
        [live](const std::u16string& name) {
            if (*live)
                (*live)->OnPhotoPicked(name);
        },
        true, kPhotoHint, kPhotoHint);
}

// The name only tells whether a photo was picked. The picture itself is read from a fixed file in
// the data folder.
void PersonalPanel::OnPhotoPicked(const std::u16string& name)
{
    GameCore::Log("photo picked: " + sr::Utf16ToUtf8(name), kTag);
    // The picker answers the empty text when nothing was picked.
    if (name.empty())
        return;
    StartCoroutine(LoadPickedPhoto("file://" + KolviEngine::Application::get_persistentDataPath()->ToUtf8() + "/" +
                                   kPickedPhotoFile));
}

// The address is taken by value because the coroutine goes on after the caller's temporary string
// is gone.
sr::Enumerator PersonalPanel::LoadPickedPhoto(std::string address)
{
    GameCore::Log("loading the photo " + address, kTag);
    const sr::Ref<KolviEngine::WWW> download = sr::New<KolviEngine::WWW>(sr::String::FromUtf8(address).Get());
    // Gives the frame back until the download reports both full progress and completion, so the
    // screen does not freeze.
    while (download->get_progress() < 1 || !download->get_isDone())
        co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
    const sr::Ref<sr::String> error = download->get_error();
    // An error text that is present but empty counts as no error. The texture and the error are
    // taken before Dispose, after which the download is not used again.
    const sr::Ref<KolviEngine::Texture2D> texture = error && error->Length() > 0 ? nullptr : download->get_texture();
    download->Dispose();
    // A photo that could not be read is not uploaded.
    if (!texture)
    {
        GameCore::LogWithStack("the photo " + address + " was not loaded" + (error ? ": " + error->ToUtf8() : ""), kTag);
        ShowFailure();
        co_return;
    }
    Upload(texture);
}

// The relay hands over the clicked object, whose name Init set to the avatar's key.
void PersonalPanel::OnAvatarClicked(sr::Ref<KolviEngine::GameObject> item)
{
    if (item)
        OnAvatarChosen(item->get_name()->ToUtf8());
}

void PersonalPanel::OnAvatarChosen(const std::string& name)
{
    // Looked up again rather than taken from the item's image, because an item without a bundle
    // picture still shows the template's and must not upload that.
    const sr::Ref<KolviEngine::Sprite> sprite = GameCore::UserList::DefaultPortraitSource()(name, GameCore::DefaultPortraits::kBundle);
    if (!sprite)
    {
        GameCore::LogWithStack("the avatar " + name + " is not in the shared bundle", kTag);
        return;
    }
    Upload(sprite->get_texture());
}

// The common end of both ways to choose a picture. It shows the new picture at once, but the user
// record, the cache file and the other screens change only after the server's reply.
void PersonalPanel::Upload(sr::Ref<KolviEngine::Texture2D> texture)
{
    ShowPersonalTip(kUploadingTip, true);
    const sr::Ref<GameCore::IUserInfo> me = SignedIn();
    // A null texture gives a null PNG, so the one check below covers both a missing picture and a
    // failed encoding.
    const sr::Ref<sr::Array<uint8_t>> png = texture ? texture->EncodeToPNG() : nullptr;
    if (!me || !png)
    {
        GameCore::LogWithStack(me ? "the avatar holds no picture" : "an avatar upload without a signed-in user", kTag);
        return;
    }
    // The reply brings just the new number, so the picture and its bytes are kept here for
    // OnUploadReply to show and store.
    uploadTexture = texture;
    uploadPng.assign(png->begin(), png->end());
    if (avatarImage)
        avatarImage->set_sprite(CornerSprite(texture.Get()).Get());
    const std::shared_ptr<PersonalPanel*> live = m_Live;
    const std::shared_ptr<GamePlatform::HttpRequest> request = GamePlatform::HttpRequest::Get(
        sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetAvatarUploadUrl()),
        [live](GamePlatform::HttpRequest& finished) { OnUploadHttp(live, finished); });
    // Get can return no request; nothing is sent then and no reply will come.
    if (!request)
        return;
    // All parameters have to be in place before StartThread, which sends the request.
    request->AddParameter(HallWeb::kAvatarActionParameter, HallWeb::kAvatarUploadAction);
    request->AddParameter(HallWeb::kAvatarUserParameter, std::to_string(me->get_UserId()));
    // Escaped: Base64's "+" and "/" would change the query.
    request->AddParameter(HallWeb::kAvatarPictureParameter,
                          KolviEngine::WWW::EscapeURL(sr::String::FromUtf8(sr::Base64Encode(uploadPng)).Get())->ToUtf8());
    request->StartThread();
}

// Runs on the request's thread, so it touches no widget and does not look into the slot itself. It
// turns the result into plain values and leaves the rest to the main thread.
void PersonalPanel::OnUploadHttp(const std::shared_ptr<PersonalPanel*>& live, GamePlatform::HttpRequest& request)
{
    GameCore::Log(std::string("avatar upload ended") + (request.IsError ? " in error" : ""), kTag);
    // On an error the text is left empty and the failed flag carries the outcome.
    const std::u16string reply = request.IsError ? std::u16string() : sr::Utf8ToUtf16(request.get_Text());
    GameCore::Log("avatar reply " + sr::Utf16ToUtf8(reply), kTag);
    const bool failed = request.IsError;
    // The slot is read inside the handed-over step because OnDestroy empties it on the main
    // thread; checked out here, the panel could vanish between check and use.
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([live, reply, failed] {
        if (!*live)
            return;
        if (failed)
            (*live)->ShowFailure();
        else
            (*live)->OnUploadReply(reply);
    });
}

void PersonalPanel::ShowFailure()
{
    ShowPersonalTip(kUploadFailedTip, false);
}

// Handles a reply that arrived without a transport error. The order is: refusal, reading, record,
// cache file, then the screens. Anything that throws skips the steps after it, so the success tip
// appears only when a file that should be kept was written.
void PersonalPanel::OnUploadReply(const std::u16string& reply)
{
    try
    {
        // Searched in the raw text before parsing, so a refusal does not have to be valid JSON.
        if (reply.find(kFailureMarker) != std::u16string::npos)
        {
            ShowFailure();
            GameCore::Log("the avatar upload was refused", kTag);
            return;
        }
        const GamePlatform::JsonValue answer = GamePlatform::JsonReader::Parse(std::u16string_view(reply));
        // The user named in the reply is only logged; the file and the user list use the signed-in
        // user's own number.
        const std::u16string& user = TextMember(answer, HallWeb::kAvatarUserMember);
        const uint8_t face = AvatarNumber(TextMember(answer, HallWeb::kAvatarFaceMember));
        GameCore::Log("avatar of user " + sr::Utf16ToUtf8(user) + " is now " + std::to_string(face), kTag);
        const sr::Ref<GameCore::IUserInfo> me = SignedIn();
        if (!me || !uploadTexture)
            throw std::runtime_error("an avatar reply without its upload");
        const int32_t userId = me->get_UserId();
        // Must be worked out before the record takes the new number. Going from avatar 3 to 7,
        // this is the file for 3; one line later the old number is gone.
        const std::filesystem::path oldFile = AvatarFile(userId, me->get_FaceId());
        me->set_FaceId(face);
        const std::filesystem::path file = AvatarFile(userId, face);
        // No data folder (empty paths): the picture is shown but no cache file is kept.
        if (!file.empty())
        {
            // Removed before writing, not after: if the number stays the same, both paths are one
            // file and a later removal would delete the new picture. A file that does not exist is
            // no error.
            std::filesystem::remove(oldFile);
            std::filesystem::create_directories(file.parent_path());
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(uploadPng.data()), std::streamsize(uploadPng.size()));
            // Flushing brings out write errors that buffering would hide until the stream closes.
            if (!out.flush())
                throw std::runtime_error("the avatar file " + file.string() + " was not written");
        }
        ShowPersonalTip(kUploadedTip, false);
        const sr::Ref<KolviEngine::Sprite> sprite = CornerSprite(uploadTexture.Get());
        if (avatarImage)
            avatarImage->set_sprite(sprite.Get());
        // The badge also feeds Refresh, so without this the next opening would show the former
        // picture again.
        if (const sr::Ref<UserBadge> badge = UserBadge::get_Instance())
            badge->SetHead(sprite);
        // Updates the user list too, so that it holds the new picture under the user's number.
        GameCore::UserList::get_Instance()->SetPortrait(userId, sprite);
    }
    catch (const std::exception& error)
    {
        // Stops every failure of this step here, so none escapes into the main thread's queue.
        GameCore::LogWithStack(std::string("the avatar reply was not handled: ") + error.what(), kTag);
    }
}

// Needs both the user and the profile, because the phone number sent comes from the profile.
// Without them it does nothing and shows no tip.
void PersonalPanel::Unbind()
{
    const sr::Ref<GameCore::IUserInfo> me = SignedIn();
    const sr::Ref<GameCore::AccountDetails> profile = AccountProfile();
    if (!me || !profile)
        return;
    ShowPersonalTip(kUnbindingTip, true);
    const sr::Ref<sr::String> number = profile->GetText(HallView::kPhoneTextIndex);
    const std::shared_ptr<PersonalPanel*> live = m_Live;
    AccountService& account = AccountService::get_Instance();
    // Set before Submit, so that the answer finds its handler. If the panel is gone by then, the
    // handler only removes itself from the service.
    account.SetOnDone([live](bool ok) {
        // The hall's replies are handled on the main thread.
        if (*live)
            (*live)->OnUnbindReply(ok);
        else
            AccountService::get_Instance().ClearOnDone();
    });
    // A missing phone number is sent as an empty text.
    account.Submit(0, number ? std::u16string(number->View()) : std::u16string());
}

// The profile changes first because Refresh reads the flag. With ok the flag becomes 0 and the
// bind button returns; otherwise it is 1 and the number stays shown as bound.
void PersonalPanel::OnUnbindReply(bool ok)
{
    if (const sr::Ref<GameCore::AccountDetails> profile = AccountProfile())
        profile->SetFlag(HallView::kPhoneConfirmedFlag, ok ? 0 : 1);
    // Captures this directly, which holds because the call waits for the step to finish before the
    // method goes on.
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([this, ok] {
        ShowPersonalTip(ok ? kUnboundTip : kUnbindFailedTip, false);
        Refresh();
    });
    // The service is shared, so the handler is taken out once this unbinding has been answered.
    AccountService::get_Instance().ClearOnDone();
}
} // namespace GameHall::UI
