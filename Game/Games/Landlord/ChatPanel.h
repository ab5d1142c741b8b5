#pragma once
// The table's chat window: a scrolling list of lines (typed texts, faces, quick phrases and voice
// messages), the input field, the list of eleven quick phrases, the face picker and the voice
// record button. Received chat comes as the relay's chat notices; a phrase is also spoken in the
// sender's voice and played as his figure's expression. Main thread only.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "Game/Games/Landlord/TablePanels.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GameHall
{
class RoomChatEvent;
}

namespace Landlord
{
// A face sent as chat: its number between the markers the seats' bubbles also read.
struct ChatFace
{
    static std::string TextOf(int32_t face);
    // The face's name when the text carries the face marker (both markers taken out), else empty.
    static bool Parse(std::string_view text, std::string& faceName);
};

class LandlordChatPanel final : public PanelBase
{
    KV_CLASS(LandlordChatPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "ChatPanel";
    static constexpr int32_t kInputLimit = 200;
    static constexpr size_t kPhrases = 11;
    // The container moves up one line height for each line past the fourth.
    static constexpr int32_t kVisibleLines = 4;
    static constexpr float kLineHeight = 120.0f;
    static constexpr float kVoiceFillSeconds = 0.2f;
    // A phrase's clip: the number past one of two bases, by the sender's voice flag.
    static constexpr int32_t kFlaggedVoiceBase = 1000;
    static constexpr int32_t kPlainVoiceBase = 2000;
    // Children of the panel.
    static constexpr const char* kChatRoot = "ChatRoot";
    static constexpr const char* kInput = "ChatRoot/Input";
    static constexpr const char* kSend = "ChatRoot/Send";
    static constexpr const char* kPhraseButton = "ChatRoot/PhraseButton";
    static constexpr const char* kPhraseList = "ChatRoot/Phrases";
    static constexpr const char* kPhraseTemplate = "ChatRoot/Phrases/PhraseTemplate";
    static constexpr const char* kList = "List";
    static constexpr const char* kLines = "List/Lines";
    static constexpr const char* kLineTemplate = "List/Lines/LineTemplate";
    static constexpr const char* kFaces = "Faces";
    static constexpr const char* kVoice = "Voice";
    static constexpr const char* kWindowButton = "WindowButton";
    // Children of a line and of a phrase item.
    static constexpr const char* kLineName = "Name";
    static constexpr const char* kLinePortrait = "Portrait";
    static constexpr const char* kLineText = "Text";
    static constexpr const char* kLineFace = "Face";
    static constexpr const char* kLineVoice = "Voice";
    static constexpr const char* kLineVoiceFill = "Voice/Fill";
    static constexpr const char* kPhraseText = "Text";
    static constexpr const char* kLinePrefix = "ChatLine";
    // A line's portrait: the sender's voice prefix, then the suffix.
    static constexpr const char* kPortraitSuffix = "_face_left";

    // The panel started last while it lives; null otherwise.
    static LandlordChatPanel* Instance();
    static const std::array<std::string, kPhrases>& Phrases();

    sr::Ref<KolviEngine::GameObject> ChatRoot;
    sr::Ref<KolviEngine::UI::InputField> Input;
    sr::Ref<KolviEngine::Transform> LineTemplate;
    sr::Ref<KolviEngine::Transform> ListObject;
    sr::Ref<KolviEngine::UI::Button> SendButton;
    sr::Ref<KolviEngine::UI::ScrollRect> ScrollView;
    sr::Ref<KolviEngine::Transform> LineContainer;
    sr::Ref<KolviEngine::Transform> FaceObject;
    sr::Ref<KolviEngine::Transform> VoiceObject;
    sr::Ref<KolviEngine::UI::Button> PhraseButton;
    sr::Ref<KolviEngine::GameObject> PhraseList;
    sr::Ref<KolviEngine::GameObject> PhraseTemplate;
    sr::Ref<KolviEngine::UI::Button> WindowButton;
    // Lines added so far; wide enough that a long session's lines keep their own names and place.
    int32_t LineCount = 0;
    bool Expanded = false;
    bool VoicePlaying = false;
    // The fill image of each voice line by its message number.
    sr::Map<int32_t, sr::Ref<KolviEngine::UI::Image>> VoiceLines;
    sr::Ref<KolviEngine::UI::Image> PlayingFill;
    // The last phrase clip played, for the tests.
    std::string LastVoice;

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Awake() { Bind(); }
    void OnDestroy();
    void Bind();
    void SendTypedText(sr::Ref<sr::String> text);
    void TogglePhraseList();
    void HidePhraseList();
    void ToggleWindow();
    void OnPhraseClicked(sr::Ref<sr::Object> parameter);
    void PlayVoice(sr::Ref<sr::Object> parameter);
    void StopVoice();
    void ShowTextMessage(const GameHall::RoomChatEvent& chat);
    void ShowVoiceMessage(int32_t senderId, int32_t voiceId);
    // The line named by the prefix and the number among the lines (the template aside); null when none.
    sr::Ref<KolviEngine::Transform> FindLine(int32_t number) const;

private:
    sr::Ref<KolviEngine::Transform> AddLine(const std::string& nickname, bool voiceSet);
    void FillTextLine(KolviEngine::Transform* line, const std::string& text);
    void FillVoiceLine(KolviEngine::Transform* line, int32_t voiceId);
    void BuildPhraseItems();
    void ScrollToNewest();
    static sr::Enumerator VoiceFillRoutine(sr::Ref<LandlordChatPanel> panel);
    sr::Ref<KolviEngine::Coroutine> m_VoiceFill;
    static inline sr::Ref<LandlordChatPanel> s_Instance;
};
} // namespace Landlord
