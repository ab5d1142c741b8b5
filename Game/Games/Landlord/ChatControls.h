#pragma once
// The chat window's two small controls: the face picker (a button opening a grid of 27 faces,
// each of which sends itself as a chat text) and the voice record button (press and hold to
// record through the voice recorder; leaving the button while held cancels, coming back resumes,
// the release sends). Main thread only.
#include <cstdint>

#include "Game/Core/Common/ComponentUtil.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"

namespace Landlord
{
class FacePicker final : public KolviEngine::UserBehaviour
{
    KV_CLASS(FacePicker, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kFaces = 27;
    static constexpr const char* kToggleChild = "FaceToggle";
    static constexpr const char* kPanelChild = "FacePanel";
    static constexpr const char* kGridChild = "FacePanel/Grid";
    static constexpr const char* kFacePrefix = "Face";

    bool Open = false;
    sr::Ref<KolviEngine::Transform> Panel;

    void Start();
    void Toggle();
    void Close();
};

class FaceButton final : public KolviEngine::UserBehaviour
{
    KV_CLASS(FaceButton, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kImageChild = "Image";

    int32_t Index = 0;
    sr::Ref<KolviEngine::UI::Image> FaceImage;
    sr::Ref<KolviEngine::UI::Button> Button;
    // Run after the face was sent (the picker's close); may be unset.
    sr::Ref<GameCore::SimpleCallback> Sent;

    void Start();
    void Send();
};

class VoiceRecordButton final : public KolviEngine::UserBehaviour
{
    KV_CLASS(VoiceRecordButton, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kRelayChild = "Button";
    static constexpr const char* kIndicator = "Indicator";
    static constexpr const char* kRecordingView = "Indicator/Recording";
    static constexpr const char* kLevelImage = "Indicator/Recording/Level";
    static constexpr const char* kCancelView = "Indicator/Cancel";
    static constexpr float kLevelSeconds = 0.1f;

    sr::Ref<GameCore::PointerEventRelay> Relay;
    sr::Ref<KolviEngine::Transform> Indicator;
    sr::Ref<KolviEngine::Transform> RecordingView;
    sr::Ref<KolviEngine::UI::Image> LevelImage;
    sr::Ref<KolviEngine::Transform> CancelView;
    bool ButtonHeld = false;
    bool Inside = false;
    bool Recording = false;

    void Start();
    void Press();
    void Release();
    void Enter();
    void Leave();
    // The recorder's end action at its time limit: back to idle (the recorder sends by itself).
    void ResetToIdle();

private:
    void ShowRecordingView();
    void ShowViews(bool indicator, bool recording, bool cancel);
    void StopLevel();
    static sr::Enumerator LevelRoutine(sr::Ref<VoiceRecordButton> button);
    sr::Ref<KolviEngine::Coroutine> m_Level;
};
} // namespace Landlord
