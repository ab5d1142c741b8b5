#pragma once
// Between two deals: each seat's ready mark, the own two ready buttons under the ready clock, and
// after the deal the own choice button (the choice is the show-hand record 72, whose value each
// chair's broadcast carries). A choice is kept in the multiplier's show-on-play flags, the same
// bytes the deal start fills.
#include <array>
#include <cstdint>
#include <string>

#include "Game/Games/Landlord/LandlordRecords.h"
#include "Game/Games/Landlord/TablePanels.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "UI/Graphics/Image.h"

namespace Landlord
{
class ReadyChoicePanel final : public PanelBase
{
    KV_CLASS(ReadyChoicePanel, PanelBase)
public:
    static constexpr const char* kPanelName = "ReadyChoicePanel";
    // The marks by view seat 2 (own), 0 and 1.
    static constexpr std::array<const char*, 3> kMarks = {"OwnReady", "Seat0Ready", "Seat1Ready"};
    static constexpr const char* kReadyWithOption = "ReadyOption";
    static constexpr const char* kReady = "Ready";
    static constexpr const char* kClock = "ReadyClock";
    static constexpr const char* kTens = "Tens";
    static constexpr const char* kUnits = "Units";
    static constexpr const char* kChoice = "Choice";
    // The kind the panel's delayed choice sends; nothing at the table starts it.
    static constexpr int32_t kDelayedChoiceKind = 5;
    static constexpr float kDelayedChoiceSeconds = 3.5f;

    sr::Ref<KolviEngine::GameObject> OwnMark, Seat0Mark, Seat1Mark;
    sr::Ref<KolviEngine::GameObject> ReadyWithOptionButton, ReadyButton;
    sr::Ref<KolviEngine::GameObject> ClockObject;
    sr::Ref<KolviEngine::UI::Image> ClockTens, ClockUnits;
    sr::Ref<KolviEngine::GameObject> ChoiceButton;
    sr::Ref<KolviEngine::Coroutine> ClockRoutine;
    // Set once a deal has started; a ready phase clears it. Late ready records do not mark a dealt table.
    bool Dealt = false;
    // The seconds the clock shows (-1 before any).
    int32_t ClockShown = -1;
    // The voice clip last asked for ("" before any).
    std::string LastVoice;

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Awake() { BindChildren(); }
    void BindChildren();
    // Chair -1: every mark and both ready buttons.
    void SetSeatMark(int32_t chair, bool shown);
    void StartReadyPhase();
    void StartClock(int32_t seconds);
    void StopClock();
    void SetClock(int32_t n);
    // Option 0 is the plain ready (no payload); 1 the four-byte request.
    void SendReady(int32_t option);
    void SendReadyWithOption() { SendReady(1); }
    void SendPlainReady() { SendReady(0); }
    // Kind 0 is derived from the own chair's level.
    void SendChoice(int32_t kind);
    void SendDerivedChoice() { SendChoice(0); }
    // The kind a level picks: 4 below 10, 3 up to 16, 2 above.
    static int32_t ChoiceKindOfLevel(int32_t level);
    void ApplyChoice(const LandlordRecord72& record);
    sr::Enumerator DelayedChoice();
    // The ready clock's end: back to the hall.
    void LeaveTable();
    sr::Enumerator ClockCountdown(int32_t seconds);

private:
    void ShowReadyButtons(bool shown);
    void RefreshChoiceButton();
    void ShowChoiceButton(bool shown);
};
} // namespace Landlord
