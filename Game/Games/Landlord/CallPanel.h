#pragma once
// The call for the landlord role: the clock at the seat whose turn it is, the own answer buttons
// on the own turn, each seat's answer as an image with its voice, and the own answer sent.
#include <cstdint>
#include <string>

#include "Game/Games/Landlord/ClockPanel.h"
#include "Game/Games/Landlord/LandlordRecords.h"
#include "Game/Games/Landlord/TablePanels.h"
#include "UI/Graphics/Image.h"

namespace Landlord
{
class LandlordCallPanel final : public PanelBase
{
    KV_CLASS(LandlordCallPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "LandlordCallPanel";
    static constexpr const char* kOwnGroup = "OwnGroup";
    static constexpr const char* kSeat0Group = "Seat0Group";
    static constexpr const char* kSeat1Group = "Seat1Group";
    static constexpr const char* kClock = "Clock";
    static constexpr const char* kResult = "Result";
    static constexpr const char* kResultImage = "Image";
    static constexpr const char* kAnswerA = "Buttons/CallButton";
    static constexpr const char* kAnswerB = "Buttons/PassButton";
    static constexpr const char* kLabel = "Label";
    // The button labels of a first call and of a later one.
    static constexpr const char* kFirstLabels[2] = {"call_bid", "call_pass"};
    static constexpr const char* kLaterLabels[2] = {"call_rob", "call_norob"};
    // By answer 0 to 3, after the seat's voice prefix.
    static constexpr const char* kVoiceClips[4] = {"_call_0", "_call_1", "_call_2", "_call_3_"};
    static constexpr const char* kVoiceFolder = "Landlord/Sounds/";

    sr::Ref<KolviEngine::Transform> OwnGroup, Seat0Group, Seat1Group;
    sr::Ref<CallClock> OwnClock, Seat0Clock, Seat1Clock;
    sr::Ref<KolviEngine::Transform> OwnResult, Seat0Result, Seat1Result;
    sr::Ref<KolviEngine::UI::Image> OwnResultImage, Seat0ResultImage, Seat1ResultImage;
    sr::Ref<KolviEngine::GameObject> AnswerButtonA, AnswerButtonB;
    sr::Ref<KolviEngine::UI::Image> AnswerImageA, AnswerImageB;
    // The voice clip last asked for, and the label pair of the last own turn (0 the first call's,
    // 1 a later one's, -1 none yet), for the record.
    std::string LastVoice;
    int32_t LabelPair = -1;

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Awake() { BindChildren(); }
    void BindChildren();
    void ShowGroups(bool shown);
    void OnCallTurn(const LandlordRecord61& record);
    void OnCallResult(const LandlordRecord61& record);
    void SendAnswer(int32_t value);
    void AnswerCall() { SendAnswer(1); }
    void AnswerPass() { SendAnswer(0); }
    // The voice of an answer after the seat's prefix; value 3 takes the spoken digit.
    static std::string VoiceClip(std::string_view prefix, int32_t value, int32_t digit);

private:
    void ShowButtons(bool shown);
};
} // namespace Landlord
