/*
 * Runs the chat window's face grid and its hold-to-record voice button. The picker attaches a
 * `FaceButton` to each face it finds; a click sends the face's text through `GameController` and
 * then calls back to close the grid. The voice button receives pointer events through a relay and
 * keeps three flags, held, inside and recording, which decide the visible view, whether the level
 * routine goes on and whether the release sends or cancels. A press must have started the recorder
 * before the other pointer events have an effect.
 */
#include "Game/Games/Landlord/ChatControls.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Landlord/ChatPanel.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/VoiceRecorder.h"

namespace Landlord
{
namespace ChatControl
{
constexpr const char* kFacesOwner = "Chat faces";
constexpr const char* kVoiceOwner = "Voice record button";

// Accepts null, so a part the scene lacks is skipped without a test at each call.
void Show(KolviEngine::Transform* object, bool shown)
{
    if (object)
        object->get_gameObject()->SetActive(shown);
}

// Looked up anew for each use instead of being stored; callers test the result for null.
sr::Ref<GamePlatform::VoiceRecorder> Recorder()
{
    return GamePlatform::BehaviourSingleton<GamePlatform::VoiceRecorder>::get_Instance();
}
} // namespace ChatControl
using ChatControl::kFacesOwner;
using ChatControl::kVoiceOwner;
using ChatControl::Recorder;


KV_REFLECT(FacePicker, "Kolvi.Game.Landlord", "FacePicker", GameCore::kGameAssembly)
{
    KV_F(Open);
    KV_F(Panel);
    KV_M(Start);
    KV_M(Toggle);
    KV_M(Close);
}

KV_REFLECT(FaceButton, "Kolvi.Game.Landlord", "FaceButton", GameCore::kGameAssembly)
{
    KV_F(Index);
    KV_F(FaceImage);
    KV_F(Button);
    KV_F(Sent);
    KV_M(Start);
    KV_M(Send);
}

KV_REFLECT(VoiceRecordButton, "Kolvi.Game.Landlord", "VoiceRecordButton", GameCore::kGameAssembly)
{
    KV_F(Relay);
    KV_F(Indicator);
    KV_F(RecordingView);
    KV_F(LevelImage);
    KV_F(CancelView);
    KV_F(ButtonHeld);
    KV_F(Inside);
    KV_F(Recording);
    b.Trace(&VoiceRecordButton::m_Level);
    KV_M(Start);
}

void FacePicker::Start()
{
    KolviEngine::Transform* root = get_transform().Get();
    if (const sr::Ref<KolviEngine::Transform> toggle = GameCore::FindChildLogged(root, kToggleChild, kFacesOwner))
    {
        // The toggle object may lack a button component; one is added then, so that the click can
        // be bound.
        sr::Ref<KolviEngine::UI::Button> button = toggle->get_gameObject()->GetComponent<KolviEngine::UI::Button>();
        if (!button)
            button = toggle->get_gameObject()->AddComponent<KolviEngine::UI::Button>();
        GameCore::BindButton<&FacePicker::Toggle>(button.Get(), this);
    }
    Panel = GameCore::FindChildLogged(root, kPanelChild, kFacesOwner);
    const sr::Ref<KolviEngine::Transform> grid = GameCore::FindChildLogged(root, kGridChild, kFacesOwner);
    // One close callback is shared by all faces.
    const sr::Ref<GameCore::SimpleCallback> close = GameCore::SimpleCallback::FromLambda([this] { Close(); });
    // The children are looked up as `Face0` to `Face26`. A missing face is passed over, and
    // without the grid the loop does not run at all.
    for (int32_t i = 0; grid && i < kFaces; ++i)
        if (const sr::Ref<KolviEngine::Transform> face = GameCore::FindChildLogged(grid.Get(), kFacePrefix + std::to_string(i), kFacesOwner))
        {
            const sr::Ref<FaceButton> button = face->get_gameObject()->AddComponent<FaceButton>();
            // Set after `AddComponent`, which is enough because `FaceButton::Start` reads neither
            // `Index` nor `Sent`; only `Send` does, on a click.
            button->Index = i;
            button->Sent = close;
        }
    // Hides the panel whatever state the scene left it in, so that `Open` and the view agree from
    // the start.
    Close();
}

void FacePicker::Toggle()
{
    Open = !Open;
    ChatControl::Show(Panel.Get(), Open);
}

void FacePicker::Close()
{
    Open = false;
    ChatControl::Show(Panel.Get(), false);
}

void FaceButton::Start()
{
    FaceImage = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(get_transform().Get(), kImageChild, kFacesOwner);
    Button = get_gameObject()->GetComponent<KolviEngine::UI::Button>();
    if (!Button)
        Button = get_gameObject()->AddComponent<KolviEngine::UI::Button>();
    GameCore::BindButton<&FaceButton::Send>(Button.Get(), this);
}

void FaceButton::Send()
{
    // The face travels as plain chat text that the receiving panel recognises by its marker. The 0
    // and -1 are the same values `LandlordChatPanel` passes for typed text.
    GameController::Instance()->SendChat(sr::Autorelease(sr::String::FromUtf8(ChatFace::TextOf(Index))), 0, -1);
    if (Sent)
        Sent->Invoke();
}

void VoiceRecordButton::Start()
{
    KolviEngine::Transform* root = get_transform().Get();
    if (const sr::Ref<KolviEngine::Transform> relayObject = GameCore::FindChildLogged(root, kRelayChild, kVoiceOwner))
    {
        Relay = GameCore::ComponentUtil::GetOrAddComponent(relayObject->get_gameObject().Get());
        // Adapts a handler without parameters to the relay's callback type by dropping the object
        // the relay passes.
        const auto slot = [this](void (VoiceRecordButton::*handler)()) {
            return GameCore::ObjectCallback::FromLambda([this, handler](sr::Ref<KolviEngine::GameObject>) { (this->*handler)(); });
        };
        Relay->Callback(GameCore::PointerEventRelay::Down) = slot(&VoiceRecordButton::Press);
        Relay->Callback(GameCore::PointerEventRelay::Up) = slot(&VoiceRecordButton::Release);
        Relay->Callback(GameCore::PointerEventRelay::Enter) = slot(&VoiceRecordButton::Enter);
        Relay->Callback(GameCore::PointerEventRelay::Exit) = slot(&VoiceRecordButton::Leave);
    }
    Indicator = GameCore::FindChildLogged(root, kIndicator, kVoiceOwner);
    RecordingView = GameCore::FindChildLogged(root, kRecordingView, kVoiceOwner);
    LevelImage = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kLevelImage, kVoiceOwner);
    CancelView = GameCore::FindChildLogged(root, kCancelView, kVoiceOwner);
    ShowViews(false, false, false);
}

void VoiceRecordButton::Press()
{
    if (LandlordChatPanel* chat = LandlordChatPanel::Instance())
        chat->HidePhraseList();
    const sr::Ref<GamePlatform::VoiceRecorder> recorder = Recorder();
    // The strong reference keeps the script object readable for the callback, while `IsTruthy`
    // tells whether the engine object behind it still exists.
    const sr::Ref<VoiceRecordButton> self(this);
    // The recorder outlives the table: its time limit finds the button only while the button lives.
    if (!recorder || !recorder->StartRecording([self] {
            if (KolviEngine::Object::IsTruthy(self.Get()))
                self->ResetToIdle();
        }))
        return;
    // The flags are set only once the recorder has started; after a failed start `Recording` stays
    // false and leave, enter and release return at once. They also have to precede
    // `ShowRecordingView`, since the level routine ends as soon as it finds one of them false.
    Recording = true;
    ButtonHeld = true;
    Inside = true;
    ShowRecordingView();
}

void VoiceRecordButton::ShowRecordingView()
{
    ShowViews(true, true, false);
    // Ends a routine that is still running, so that two never drive the level image together.
    StopLevel();
    m_Level = StartCoroutine(LevelRoutine(sr::Ref<VoiceRecordButton>(this)));
}

void VoiceRecordButton::ShowViews(bool indicator, bool recording, bool cancel)
{
    ChatControl::Show(Indicator.Get(), indicator);
    ChatControl::Show(RecordingView.Get(), recording);
    ChatControl::Show(CancelView.Get(), cancel);
}

void VoiceRecordButton::StopLevel()
{
    if (m_Level)
        StopCoroutine(m_Level.Get());
    m_Level = nullptr;
}

void VoiceRecordButton::Leave()
{
    if (!ButtonHeld || !Recording)
        return;
    // The recorder keeps running here; only the view changes. The decision to cancel falls in
    // `Release`, which reads `Inside`.
    Inside = false;
    ShowViews(true, false, true);
    StopLevel();
}

void VoiceRecordButton::Enter()
{
    if (!ButtonHeld || !Recording)
        return;
    Inside = true;
    ShowRecordingView();
}

void VoiceRecordButton::Release()
{
    if (!Recording)
        return;
    ButtonHeld = false;
    // The views go idle before the recorder is looked up, so they are reset even when there is
    // none. `Inside` is still valid below because `ResetToIdle` leaves it alone.
    ResetToIdle();
    const sr::Ref<GamePlatform::VoiceRecorder> recorder = Recorder();
    if (!recorder)
        return;
    if (Inside)
        recorder->StopRecording();
    else
        recorder->CancelRecording();
}

void VoiceRecordButton::ResetToIdle()
{
    // After the time limit the finger may still be down with `ButtonHeld` true. `Recording` being
    // false makes the later release return early, so the recording is not stopped a second time.
    Recording = false;
    StopAllCoroutines();
    m_Level = nullptr;
    ShowViews(false, false, false);
}

// Static with a counted reference as its parameter, so the coroutine itself keeps the button
// object alive between its steps.
sr::Enumerator VoiceRecordButton::LevelRoutine(sr::Ref<VoiceRecordButton> button)
{
    while (button->ButtonHeld && button->Inside && button->Recording)
    {
        if (const sr::Ref<GamePlatform::VoiceRecorder> recorder = Recorder(); recorder && button->LevelImage)
            button->LevelImage->set_fillAmount(recorder->GetLevel());
        co_yield sr::New<KolviEngine::WaitForSeconds>(kLevelSeconds);
    }
}
} // namespace Landlord
