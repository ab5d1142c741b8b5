/*
 * Runs a form of six texts and two photos: it asks a web service for the stored application, shows
 * it, and sends a new one. Waking finds the widgets and creates the service with its listener,
 * which must exist before the start sends the query. Answers come back through the listener and
 * fill the form, then lock it or open it for sending. Picked and stored photos share one loading
 * coroutine that leaves PNG bytes in m_PhotoPng, and submitting reads the texts and those bytes.
 * Destruction detaches the listener.
 */
#include "Game/Hall/UI/Lobby/ApplicationPanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Bridge/NativeBridge.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Host/ScriptRuntime/ClassLib/ByteText.h"
#include "ScriptAPI/Application.h"

namespace GameHall::UI
{
using KolviEngine::Transform;
using KolviEngine::UI::InputField;

namespace
{
// A matching text is pure ASCII, so the repeat counts in the patterns count characters even though
// the match runs over UTF-8 bytes.
bool Matches(const std::u16string& text, const char* pattern)
{
    // Each pattern is ASCII, so a character outside it can never match one of its classes.
    const std::regex expression(pattern);
    return std::regex_match(sr::Utf16ToUtf8(text), expression);
}

// A path that is not found gives null, so callers test the widget before they use it.
template<class T>
sr::Ref<T> Below(Transform* transform, const std::string& path)
{
    const sr::Ref<Transform> child = TransformUtil::FindRequired(transform, path.c_str(), ApplicationPanel::kTag);
    return child ? child->GetComponent<T>() : nullptr;
}

sr::Ref<KolviEngine::RectTransform> RectBelow(Transform* transform, const char* path)
{
    const sr::Ref<Transform> child = TransformUtil::FindRequired(transform, path, ApplicationPanel::kTag);
    return child ? sr::Ref<KolviEngine::RectTransform>(sr::As<KolviEngine::RectTransform>(child.Get())) : nullptr;
}

// Widgets that were not found arrive here as null and are skipped.
void SetActive(KolviEngine::Component* component, bool active)
{
    if (component)
        component->get_gameObject()->SetActive(active);
}
} // namespace

// Hands the service's answers to the panel on the main thread; the panel takes itself off when
// it goes, so an answer after that reaches nothing.
class ApplicationPanel::Listener final : public IProfileListener
{
public:
    explicit Listener(ApplicationPanel* panel) : m_Panel(panel) {}
    // Main thread.
    void Detach() { m_Panel = nullptr; }
    void OnQueried(int32_t, bool ok, const std::u16string& text) override
    {
        // m_Panel is tested inside the job, on the thread where Detach clears it. Testing it
        // before the hop would let the panel go between the test and the call. The text is
        // captured by value, so the job has its own copy.
        GamePlatform::ThreadUtil::RunOnMainThreadAndWait([this, ok, text] {
            if (m_Panel)
                m_Panel->OnStatusResult(ok, text);
        });
    }
    void OnUpdated(bool ok, const std::u16string& text) override
    {
        GamePlatform::ThreadUtil::RunOnMainThreadAndWait([this, ok, text] {
            if (m_Panel)
                m_Panel->OnSubmitResult(ok, text);
        });
    }

private:
    ApplicationPanel* m_Panel;
};

KV_REFLECT(ApplicationPanel, kUiNamespace, "ApplicationPanel", GameCore::kGameAssembly)
{
    KV_F(m_Root).Private();
    KV_F(m_Form).Private();
    KV_F(m_PhotoArea).Private();
    KV_F(m_SubmitButton).Private();
    KV_F(m_CloseButton).Private();
    KV_F(m_SubmitCaption).Private();
    KV_F(m_StatusText).Private();
    // The containers of script references go through Trace, the single references through KV_F.
    // m_Service, m_Listener and m_PhotoPng are plain C++ objects and are not registered.
    b.Trace(&ApplicationPanel::m_Inputs);
    b.Trace(&ApplicationPanel::m_PickPhoto);
    b.Trace(&ApplicationPanel::m_Photo);
    KV_M(Awake);
    KV_M(Init);
    KV_M(Start);
    KV_M(Close);
    KV_M(PickPhoto1);
    KV_M(PickPhoto2);
    KV_M(CheckInputC);
    KV_M(Submit);
    KV_M(ShowStatus);
    KV_M(LockForm);
    KV_M(OnDestroy);
}

// "abc_12" passes with six characters, "abc12" fails with five.
bool ApplicationPanel::MatchesB(const std::u16string& text)
{
    return Matches(text, "^[A-Za-z0-9_]{6,20}$");
}

// Eleven digits in all: a 1, a digit from 3 to 9, then nine more. A text starting with 12 fails.
bool ApplicationPanel::MatchesC(const std::u16string& text)
{
    return Matches(text, "^1[3-9]\\d{9}$");
}

// Fifteen digits and a tail of one to four, so 16 to 19 characters in all. An X may stand anywhere
// in the tail: fifteen digits followed by "X1" pass.
bool ApplicationPanel::MatchesE(const std::u16string& text)
{
    return Matches(text, "^\\d{15}[\\dXx]{1,4}$");
}

// 640 by 480 becomes 266 by 200: 640 / 480 * 200 is 266.67, cut to 266. The division runs in
// double, as whole numbers would give 1 * 200. A height of 0 takes the early return and is not
// divided by.
std::pair<int32_t, int32_t> ApplicationPanel::BoundedSize(int32_t width, int32_t height)
{
    if (height <= kPhotoHeight)
        return {width, height};
    return {static_cast<int32_t>(static_cast<double>(width) / height * kPhotoHeight), kPhotoHeight};
}

void ApplicationPanel::Awake()
{
    Init();
    m_Service = std::make_shared<ProfileWebService>();
    // The listener holds a raw pointer to this panel, which is why OnDestroy has to detach it.
    m_Listener = std::make_shared<Listener>(this);
    m_Service->SetListener(m_Listener);
}

void ApplicationPanel::Init()
{
    // Without the root no other widget is looked up and no button is bound, so the methods below
    // test widgets for null.
    m_Root = RectBelow(get_transform().Get(), kRoot);
    if (!m_Root)
        return;
    m_Form = RectBelow(m_Root.Get(), kForm);
    for (size_t i = 0; i < 6; ++i)
        m_Inputs[i] = m_Form ? Below<InputField>(m_Form.Get(), kInputNames[i]) : nullptr;
    m_PhotoArea = RectBelow(m_Root.Get(), kPhotoArea);
    for (size_t i = 0; i < 2; ++i)
    {
        // Gives "Pictures/First/" and "Pictures/Second/", relative to the photo area.
        const std::string pair = std::string(kPhotoPairs) + "/" + kPhotoNames[i] + "/";
        m_PickPhoto[i] = m_PhotoArea ? Below<KolviEngine::UI::Button>(m_PhotoArea.Get(), pair + kPickButton) : nullptr;
        m_Photo[i] = m_PhotoArea ? Below<KolviEngine::UI::Image>(m_PhotoArea.Get(), pair + kPhoto) : nullptr;
    }
    const std::string status = std::string(kStatusArea) + "/";
    m_SubmitButton = Below<KolviEngine::UI::Button>(m_Root.Get(), status + kSubmitButton);
    m_SubmitCaption = Below<KolviEngine::UI::Text>(m_Root.Get(), status + kSubmitButton + "/" + kSubmitCaption);
    m_StatusText = Below<KolviEngine::UI::Text>(m_Root.Get(), status + kStatusText);
    m_CloseButton = Below<KolviEngine::UI::Button>(m_Root.Get(), kCloseButton);
    using Action = KolviEngine::EngineAction<>;
    // These actions carry no arguments, so each photo slot has its own method that passes its
    // index on. Init adds listeners and removes none, so it is meant to run once per panel.
    const std::pair<KolviEngine::UI::Button*, sr::Ref<Action>> bindings[] = {
        {m_PickPhoto[0].Get(), Action::Bind<&ApplicationPanel::PickPhoto1>(this)},
        {m_PickPhoto[1].Get(), Action::Bind<&ApplicationPanel::PickPhoto2>(this)},
        {m_CloseButton.Get(), Action::Bind<&ApplicationPanel::Close>(this)},
        {m_SubmitButton.Get(), Action::Bind<&ApplicationPanel::Submit>(this)},
    };
    for (const auto& [button, action] : bindings)
        if (button)
            button->get_onClick()->AddListener(action);
}

// Without a signed-in user no query goes out and the form stays as laid out. Otherwise the answer
// arrives later in OnStatusResult.
void ApplicationPanel::Start()
{
    const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData();
    if (!user)
    {
        GameCore::LogWithStack("the application is asked for without a signed-in user", kTag);
        return;
    }
    m_Service->Query(user->get_UserId());
}

// Deactivates the object instead of destroying it, so the listener stays attached and the photo
// bytes are kept.
void ApplicationPanel::Close()
{
    get_gameObject()->SetActive(false);
}

void ApplicationPanel::PickPhoto1()
{
    PickPhoto(0);
}

void ApplicationPanel::PickPhoto2()
{
    PickPhoto(1);
}

void ApplicationPanel::PickPhoto(int32_t index)
{
    // The captured reference keeps the panel object valid for the callback. The engine may still
    // have destroyed the panel by then, which OnPhotoPicked tests with IsTruthy.
    const sr::Ref<ApplicationPanel> self(this);
    // The album, without editing; the sizes are hints to the picker.
    GamePlatform::NativeBridge::get_Instance()->OpenPhoto(
        [self, index](const std::u16string& name) { self->OnPhotoPicked(index, name); }, 2, false, kPhotoHeight, kPhotoHeight);
}

void ApplicationPanel::OnPhotoPicked(int32_t index, const std::u16string& name)
{
    // The picker answers the empty text when it had no source or nothing was picked.
    if (name.empty() || !KolviEngine::Object::IsTruthy(this))
        return;
    // The name serves as the sign that something was picked. The picture itself is read from one
    // fixed file for both slots, and the index decides where it goes.
    const std::string address =
        "file://" + KolviEngine::Application::get_persistentDataPath()->ToUtf8() + "/" + kPickedPhotoFile;
    StartCoroutine(LoadPhoto(index, address));
}

// The address is taken by value because the coroutine goes on after the caller's string is gone.
// The slot's bytes and picture are replaced after download, scaling and encoding have all
// succeeded, so a failure keeps the earlier photo.
sr::Enumerator ApplicationPanel::LoadPhoto(int32_t index, std::string address)
{
    const sr::Ref<sr::String> loading = sr::String::New(kLoadingText);
    TipPanel::Show(loading.Get(), true, true, false, kTipSeconds);
    const sr::Ref<sr::String> url = sr::String::FromUtf8(address);
    const sr::Ref<KolviEngine::WWW> download = sr::New<KolviEngine::WWW>(url.Get());
    // Yielding once per frame lets the main thread go on while the download runs.
    while (download->get_progress() < 1 || !download->get_isDone())
        co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
    const sr::Ref<sr::String> error = download->get_error();
    if (error && error->Length() > 0)
    {
        Tip(kLoadFailedText);
        GameCore::LogWithStack("the photo " + address + " was not loaded: " + error->ToUtf8(), kTag);
        download->Dispose();
        co_return;
    }
    // The texture is taken before Dispose, just as the error text above is read before it.
    const sr::Ref<KolviEngine::Texture2D> texture = download->get_texture();
    download->Dispose();
    // A missing texture counts as 0 by 0, which BoundedSize returns unchanged. If no scaled
    // picture or no PNG comes out, the branch below reports it.
    const auto [width, height] = BoundedSize(texture ? texture->get_width() : 0, texture ? texture->get_height() : 0);
    const sr::Ref<KolviEngine::Texture2D> scaled = UiUtil::ScaleTexture(texture.Get(), width, height);
    const sr::Ref<sr::Array<uint8_t>> png = scaled ? scaled->EncodeToPNG() : nullptr;
    if (!png)
    {
        Tip(kLoadFailedText);
        GameCore::LogWithStack("the photo " + address + " holds no picture", kTag);
        co_return;
    }
    // These are the bytes of the scaled picture, not of the source file. Submit takes an empty
    // vector as no photo, so a stored photo loaded here can be sent again without a new pick.
    m_PhotoPng[size_t(index)].assign(png->begin(), png->end());
    const sr::Ref<KolviEngine::Sprite> sprite = KolviEngine::Sprite::Create(
        scaled.Get(), KolviEngine::Rect(0, 0, float(width), float(height)), KolviEngine::Vector2(0.5f, 0.5f));
    if (const sr::Ref<KolviEngine::UI::Image> photo = m_Photo[size_t(index)])
    {
        photo->get_gameObject()->SetActive(true);
        photo->set_sprite(sprite.Get());
        photo->SetNativeSize();
    }
    Tip(kLoadedText);
}

void ApplicationPanel::Tip(const std::u16string& text)
{
    const sr::Ref<sr::String> shown = sr::String::New(text);
    TipPanel::ShowFor(shown.Get(), kTipSeconds);
}

// A missing field and a null text both read as empty, so Submit refuses them like a field left
// blank.
std::u16string ApplicationPanel::TextOf(int index) const
{
    const sr::Ref<InputField>& field = m_Inputs[size_t(index)];
    const sr::Ref<sr::String> text = field ? field->get_text() : nullptr;
    return text ? std::u16string(text->View()) : std::u16string();
}

void ApplicationPanel::CheckInputC()
{
    // An empty field raises no tip here; Submit reports that case.
    const std::u16string c = TextOf(2);
    if (!c.empty() && !MatchesC(c))
        Tip(kCPatternText);
}

void ApplicationPanel::Submit()
{
    std::array<std::u16string, 6> texts;
    for (int i = 0; i < 6; ++i)
        texts[size_t(i)] = TextOf(i);
    const auto& [a, b, c, d, e, f] = texts;
    // The first failing test decides the tip, in the order A to F and then the photos. The sizes
    // count UTF-16 units, so a character outside the basic plane, such as many emoji, uses two of
    // the 20.
    const char16_t* failure = a.empty()                                   ? kAEmptyText
                              : a.size() > kLongestText                   ? kALongText
                              : !MatchesB(b)                              ? kBText
                              : c.empty()                                 ? kCEmptyText
                              : d.empty()                                 ? kDEmptyText
                              : d.size() > kLongestText                   ? kDLongText
                              : !MatchesE(e) || e.size() < kShortestE || e.size() > kLongestE ? kEText
                              : f.empty()                                 ? kFEmptyText
                              : f.size() > kLongestText                   ? kFLongText
                              : m_PhotoPng[0].empty()                     ? kPhoto1Text
                              : m_PhotoPng[1].empty()                     ? kPhoto2Text
                                                                          : nullptr;
    if (failure)
        return Tip(failure);
    const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData();
    if (!user)
    {
        GameCore::LogWithStack("the application is submitted without a signed-in user", kTag);
        return;
    }
    const sr::Ref<sr::String> submitting = sr::String::New(kSubmittingText);
    TipPanel::Show(submitting.Get(), true, false, false, kTipSeconds);
    ProfileWebService::Changes changes{texts, {}, {}};
    // The pointers let one loop fill two separate members; photo 0 goes to Picture1 and photo 1 to
    // Picture2.
    std::u16string* photos[2] = {&changes.Picture1, &changes.Picture2};
    for (size_t i = 0; i < 2; ++i)
    {
        *photos[i] = sr::Utf8ToUtf16(sr::Base64Encode(m_PhotoPng[i]));
        // Base64 makes four characters of every three bytes, so a PNG of 30000 bytes is logged as
        // 40000 characters.
        GameCore::Log("photo " + std::to_string(i + 1) + " in Base64: " + std::to_string(photos[i]->size()) + " characters", kTag);
    }
    m_Service->Update(user->get_UserId(), changes);
}

void ApplicationPanel::OnStatusResult(bool ok, const std::u16string& message)
{
    // The hide comes first because both branches can raise a tip of their own, which a later hide
    // would take down.
    TipPanel::Hide();
    if (ok)
        ShowStatus();
    else
        Tip(message);
}

// The flag is unnamed because success and failure are both told by the message. The form is
// neither locked nor reloaded here.
void ApplicationPanel::OnSubmitResult(bool, const std::u16string& message)
{
    Tip(message);
}

void ApplicationPanel::ShowStatus()
{
    const ProfileData& data = m_Service->get_Data();
    // An empty stored entry leaves its field alone, so text already typed there survives the
    // answer.
    for (size_t i = 0; i < 6; ++i)
        if (!data.Entries[i].empty() && m_Inputs[i])
            m_Inputs[i]->set_text(sr::String::New(data.Entries[i]).Get());
    const std::u16string* stored[2] = {&data.Picture1, &data.Picture2};
    for (size_t i = 0; i < 2; ++i)
    {
        // The marker counts wherever it stands in the address. A real photo is loaded from Text2
        // plus the stored address; a slot without one shows its pick button and hides its picture.
        if (!stored[i]->empty() && stored[i]->find(kNoPhotoMarker) == std::u16string::npos)
        {
            StartCoroutine(LoadPhoto(int32_t(i), sr::Utf16ToUtf8(ServiceUrls::get_Instance().Text2 + *stored[i])));
            continue;
        }
        SetActive(m_PickPhoto[i].Get(), true);
        SetActive(m_Photo[i].Get(), false);
    }
    const auto setText = [](KolviEngine::UI::Text* text, const std::u16string& value) {
        if (text)
            text->set_text(sr::String::New(value).Get());
    };
    // States 0 and 1 lock the form, -1 and 2 open it for sending again. Any other state leaves the
    // status text and the submit button as they are.
    switch (data.State)
    {
        case 0:
        case 1:
            setText(m_StatusText.Get(), data.State == 0 ? std::u16string(kReviewText)
                                                        : kAcceptedText + sr::Utf8ToUtf16(std::to_string(int32_t(data.Number))));
            SetActive(m_SubmitButton.Get(), false);
            // Locking has to follow the photo loop, which turns on the pick buttons of empty slots
            // that LockForm turns off again.
            LockForm();
            break;
        case -1:
        case 2:
            setText(m_StatusText.Get(), kEditableText);
            setText(m_SubmitCaption.Get(), kResubmitCaption);
            SetActive(m_SubmitButton.Get(), true);
            break;
        default:
            break;
    }
}

// The submit button is left to ShowStatus. No method of the panel makes the inputs interactable
// again.
void ApplicationPanel::LockForm()
{
    for (const sr::Ref<InputField>& input : m_Inputs)
        if (input)
            input->set_interactable(false);
    for (const sr::Ref<KolviEngine::UI::Button>& pick : m_PickPhoto)
        SetActive(pick.Get(), false);
}

void ApplicationPanel::OnDestroy()
{
    // The listener is null if Awake has not run. Detaching clears its pointer and does not stop a
    // running request.
    if (m_Listener)
        m_Listener->Detach();
}
} // namespace GameHall::UI
