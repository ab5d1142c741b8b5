#pragma once
// The question to every player at once whether to play with the hand shown: a clock beside each
// seat, yes and no for the local player, the answer sent, and each chair's announced answer kept
// in the multiplier's shown flags, marked at its seat and spoken in its voice.
#include <array>
#include <cstdint>
#include <string>

#include "Game/Games/Landlord/ClockPanel.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/TablePanels.h"
#include "UI/Graphics/Image.h"

namespace Landlord
{
class ShowHandPanel final : public PanelBase
{
    KV_CLASS(ShowHandPanel, PanelBase)
public:
    // Children: the clocks and marks by view seat (2 the local one, then 0 and 1), the buttons.
    static constexpr std::array<const char*, 3> kClocks = {"OwnClock", "Seat0Clock", "Seat1Clock"};
    static constexpr std::array<const char*, 3> kMarks = {"OwnMark", "Seat0Mark", "Seat1Mark"};
    // The buttons sit in a holder, shown while the question is open.
    static constexpr const char* kButtons = "Buttons";
    static constexpr const char* kYes = "YesButton";
    static constexpr const char* kNo = "NoButton";
    static constexpr const char* kYesSuffix = "_show_yes";
    static constexpr const char* kNoSuffix = "_show_no";
    static constexpr const char* kVoiceFolder = "Landlord/Sounds/";

    sr::Ref<ClockPanel> OwnClock, Seat0Clock, Seat1Clock;
    sr::Ref<KolviEngine::UI::Image> OwnMark, Seat0Mark, Seat1Mark;
    sr::Ref<KolviEngine::GameObject> YesButton, NoButton;
    // The voice clip last asked for ("" before any).
    std::string LastVoice;

    std::string GetPanelName() override { return std::string(Notice::ShowHandPanelOpen); }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Awake() { BindChildren(); }
    void BindChildren();
    void Answer(int32_t value);
    // The answer's voice clip in the voice of the prefix: no below 1, else yes.
    static std::string VoiceClip(std::string_view prefix, int32_t value);
    void OnYes() { Answer(1); }
    void OnNo() { Answer(0); }

private:
    void ShowButtons(bool shown);
    void ShowAnswer(int32_t chair, int32_t value);
};
} // namespace Landlord
