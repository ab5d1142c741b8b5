/*
 * Runs the call for the landlord role at three view seats, where seat 2 is the local player.
 * Notices are looked up in one table and switched on: a turn starts the seat's clock and, for the
 * own seat, shows the buttons, while an answer ends that clock and shows its image with a voice.
 * The buttons and the own clock running out both lead to SendAnswer, which passes a message to the
 * controller and hides nothing itself; the buttons go when the answer comes back as a notice.
 * BindChildren has to run first, as it fills the references used by the rest.
 */
#include "Game/Games/Landlord/CallPanel.h"

#include <algorithm>
#include <vector>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/CardViews.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/TableAssetLoader.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "ScriptAPI/Core/Services.h"

namespace Landlord
{
namespace LandlordCall
{
constexpr const char* kOwner = "Landlord call";
constexpr int32_t kLabelBundle = 0;

// The relay's notices of the sub ids: 56 opens the phase, 61 a turn, 62 an answer, 65 its end,
// 51 a new hand; the seat clocks report their end.
enum Case
{
    ShowCase,
    TurnCase,
    ResultCase,
    HideCase,
    ClockOutCase,
    DismissCase,
};

// One table serves both the subscription and the dispatch, so a notice added here is subscribed to
// and found, but still needs its branch in the switch. The entries are views, so the names they
// point to must outlive the table.
const std::vector<std::pair<std::string_view, Case>>& Cases()
{
    static const std::vector<std::pair<std::string_view, Case>> cases = {
        {Notice::AllHandsClear, ShowCase},  {Notice::Msg61Relay, TurnCase},         {Notice::Msg62Relay, ResultCase},
        {Notice::Msg65Relay, HideCase},     {CallClock::kTimeout, ClockOutCase},     {Notice::HandStartRelay, DismissCase},
    };
    return cases;
}

// A null object is skipped, so a group or result that was not bound does not stop the others.
void Show(KolviEngine::Transform* object, bool shown)
{
    if (object)
        object->get_gameObject()->SetActive(shown);
}

// Both answer buttons lie under "Buttons", so their parent is switched and not each button.
void ShowParent(KolviEngine::GameObject* object, bool shown)
{
    if (object && object->get_transform()->get_parent())
        object->get_transform()->get_parent()->get_gameObject()->SetActive(shown);
}
} // namespace LandlordCall

KV_REFLECT(LandlordCallPanel, "Kolvi.Game.Landlord", "LandlordCallPanel", GameCore::kGameAssembly)
{
    KV_F(OwnGroup);
    KV_F(Seat0Group);
    KV_F(Seat1Group);
    KV_F(OwnClock);
    KV_F(Seat0Clock);
    KV_F(Seat1Clock);
    KV_F(OwnResult);
    KV_F(Seat0Result);
    KV_F(Seat1Result);
    KV_F(OwnResultImage);
    KV_F(Seat0ResultImage);
    KV_F(Seat1ResultImage);
    KV_F(AnswerButtonA);
    KV_F(AnswerButtonB);
    KV_F(AnswerImageA);
    KV_F(AnswerImageB);
    KV_M(Awake);
    KV_M(AnswerCall);
    KV_M(AnswerPass);
}

void LandlordCallPanel::BindChildren()
{
    using namespace GameCore;
    KolviEngine::Transform* root = get_transform().Get();
    OwnGroup = FindChildLogged(root, kOwnGroup, LandlordCall::kOwner);
    Seat0Group = FindChildLogged(root, kSeat0Group, LandlordCall::kOwner);
    Seat1Group = FindChildLogged(root, kSeat1Group, LandlordCall::kOwner);
    // The three groups use the same child names, so one lambda binds them all. A missing group
    // leaves its clock, result and image unset, and the handlers test for that.
    const auto bindSeat = [](KolviEngine::Transform* group, sr::Ref<CallClock>& clock, sr::Ref<KolviEngine::Transform>& result,
                             sr::Ref<KolviEngine::UI::Image>& image) {
        if (!group)
            return;
        clock = FindChildComponentLogged<CallClock>(group, kClock, LandlordCall::kOwner);
        result = FindChildLogged(group, kResult, LandlordCall::kOwner);
        image = FindChildComponentLogged<KolviEngine::UI::Image>(result.Get(), kResultImage, LandlordCall::kOwner);
    };
    bindSeat(OwnGroup.Get(), OwnClock, OwnResult, OwnResultImage);
    bindSeat(Seat0Group.Get(), Seat0Clock, Seat0Result, Seat0ResultImage);
    bindSeat(Seat1Group.Get(), Seat1Clock, Seat1Result, Seat1ResultImage);
    AnswerButtonA = FindChildObjectLogged(OwnGroup.Get(), kAnswerA, LandlordCall::kOwner);
    AnswerButtonB = FindChildObjectLogged(OwnGroup.Get(), kAnswerB, LandlordCall::kOwner);
    // The button itself may be missing, so its transform is taken only when it was found.
    AnswerImageA = FindChildComponentLogged<KolviEngine::UI::Image>(AnswerButtonA ? AnswerButtonA->get_transform().Get() : nullptr,
                                                                    kLabel, LandlordCall::kOwner);
    AnswerImageB = FindChildComponentLogged<KolviEngine::UI::Image>(AnswerButtonB ? AnswerButtonB->get_transform().Get() : nullptr,
                                                                    kLabel, LandlordCall::kOwner);
    // The first button sends answer 1 and the second answer 0.
    BindClick<&LandlordCallPanel::AnswerCall>(AnswerButtonA.Get(), this, LandlordCall::kOwner);
    BindClick<&LandlordCallPanel::AnswerPass>(AnswerButtonB.Get(), this, LandlordCall::kOwner);
}

void LandlordCallPanel::GetNotificationNames()
{
    for (const auto& [name, _] : LandlordCall::Cases())
        NameList.emplace_back(name);
}

void LandlordCallPanel::OnNotification(std::string_view name, sr::Object* argument)
{
    const auto found =
        std::find_if(LandlordCall::Cases().begin(), LandlordCall::Cases().end(), [name](const auto& entry) { return entry.first == name; });
    if (found == LandlordCall::Cases().end())
        return;
    switch (found->second)
    {
    // The groups may still hold the state of an earlier hand, so opening the phase also clears the
    // clocks, the results and the buttons.
    case LandlordCall::ShowCase:
        ShowGroups(true);
        for (CountdownClock* clock : {OwnClock.Get(), Seat0Clock.Get(), Seat1Clock.Get()})
            if (clock)
                clock->Dismiss();
        for (KolviEngine::Transform* result : {OwnResult.Get(), Seat0Result.Get(), Seat1Result.Get()})
            LandlordCall::Show(result, false);
        ShowButtons(false);
        break;
    case LandlordCall::TurnCase:
        // An argument that does not read as the record gives an empty optional, and the notice is
        // then ignored. Turns and answers share this record type.
        if (const std::optional<LandlordRecord61> record = RecordNotice::Read<LandlordRecord61>(argument))
            OnCallTurn(*record);
        break;
    case LandlordCall::ResultCase:
        if (const std::optional<LandlordRecord61> record = RecordNotice::Read<LandlordRecord61>(argument))
            OnCallResult(*record);
        break;
    case LandlordCall::ClockOutCase:
        // The clocks of all seats report here, but only the own one may answer. Without the test
        // for a negative chair, a clock at -1 would match an own chair of -1, the state of having
        // no seat.
        if (const std::optional<int32_t> chair = UnboxArgument<int32_t>(argument);
            chair && *chair >= 0 && *chair == CardLogic::get_Instance().OwnChair())
            SendAnswer(0);
        break;
    case LandlordCall::HideCase:
    case LandlordCall::DismissCase: ShowGroups(false); break;
    }
}

void LandlordCallPanel::ShowGroups(bool shown)
{
    for (KolviEngine::Transform* group : {OwnGroup.Get(), Seat0Group.Get(), Seat1Group.Get()})
        LandlordCall::Show(group, shown);
}

void LandlordCallPanel::ShowButtons(bool shown)
{
    LandlordCall::ShowParent(AnswerButtonA.Get(), shown);
    LandlordCall::ShowParent(AnswerButtonB.Get(), shown);
}

void LandlordCallPanel::OnCallTurn(const LandlordRecord61& record)
{
    CardLogic& logic = CardLogic::get_Instance();
    // The record is packed: its fields are copied before use.
    const int32_t chair = record.Chair;
    const int32_t value = record.Value;
    if (chair >= int32_t(kChairs))
        return; // the relay lets no such chair through
    // With own chair 0, chair 1 is seat 0, chair 2 is seat 1 and chair 0 is seat 2. The choices
    // below test for 2 and 0 and take seat 1 for the rest.
    const int32_t seat = logic.ViewSeat(chair);
    CallClock* clock = (seat == 2 ? OwnClock : seat == 0 ? Seat0Clock : Seat1Clock).Get();
    // A turn after a restore may come before the phase's opening: its seat shows, or its clock
    // could not run.
    LandlordCall::Show((seat == 2 ? OwnGroup : seat == 0 ? Seat0Group : Seat1Group).Get(), true);
    // A seat can be asked more than once in a hand, so its earlier answer is hidden before the
    // clock starts.
    LandlordCall::Show((seat == 2 ? OwnResult : seat == 0 ? Seat0Result : Seat1Result).Get(), false);
    // The chair goes along with the seconds so that a timeout can be traced to its seat in
    // OnNotification.
    if (clock)
        clock->Start(logic.RuleByte2, chair);
    if (seat != 2)
        return;
    ShowButtons(true);
    // Only 0 counts as a first call; 1 and 5 alike give the later labels. The pair is noted before
    // the sprites load, so it is set even when a label is missing.
    LabelPair = value == 0 ? 0 : 1;
    const char* const* labels = value == 0 ? kFirstLabels : kLaterLabels;
    GameCore::ResourceLoader& loader = GameCore::ResourceLoader::get_Instance();
    const sr::Ref<KolviEngine::Sprite> first = loader.LoadSprite(labels[0], LandlordCall::kLabelBundle);
    if (!first)
        return; // a missing label leaves both as they are
    if (AnswerImageA)
        AnswerImageA->set_sprite(first.Get());
    if (AnswerImageB)
        AnswerImageB->set_sprite(loader.LoadSprite(labels[1], LandlordCall::kLabelBundle).Get());
}

// Prefix "woman" with value 1 gives "Landlord/Sounds/woman_call_1"; with value 3 and digit 2 it
// gives "Landlord/Sounds/woman_call_3_2". The digit is ignored for other values.
std::string LandlordCallPanel::VoiceClip(std::string_view prefix, int32_t value, int32_t digit)
{
    std::string clip = std::string(kVoiceFolder) + std::string(prefix);
    if (value == 3)
        return clip + kVoiceClips[3] + std::to_string(digit);
    // Values outside 0 to 2 fall back to clip 0, which keeps the index inside the array.
    return clip + kVoiceClips[value >= 0 && value < 3 ? value : 0];
}

void LandlordCallPanel::OnCallResult(const LandlordRecord61& record)
{
    CardLogic& logic = CardLogic::get_Instance();
    const int32_t chair = record.Chair;
    const int32_t value = record.Value;
    if (chair >= int32_t(kChairs))
        return;
    // The clamp is for the image only. A value of 7 shows image 3, while the voice and the kind
    // below go by the raw value.
    const int32_t shown = std::clamp(value, 0, 3);
    const int32_t seat = logic.ViewSeat(chair);
    KolviEngine::Transform* result = (seat == 2 ? OwnResult : seat == 0 ? Seat0Result : Seat1Result).Get();
    KolviEngine::UI::Image* image = (seat == 2 ? OwnResultImage : seat == 0 ? Seat0ResultImage : Seat1ResultImage).Get();
    CallClock* clock = (seat == 2 ? OwnClock : seat == 0 ? Seat0Clock : Seat1Clock).Get();
    if (image)
    {
        CardSpriteTable* sprites = CardSpriteTable::Current();
        // Without a sprite table the image is emptied, and the result is shown all the same.
        image->set_sprite(sprites ? CardSpriteTable::Face(sprites->CallResultSprites.Get(), shown) : nullptr);
    }
    LandlordCall::Show(result, true);
    // The answer is in: the clock goes without reporting an end, which would answer 0 again.
    if (clock)
        clock->Dismiss();
    if (seat == 2)
        ShowButtons(false);
    int32_t digit = 0;
    // Only an exact 3 stores the kind and draws a digit. The upper bound of the integer Range is
    // exclusive, so the digit is 0, 1 or 2.
    if (value == 3)
    {
        logic.CallKinds[size_t(chair)] = record.Kind;
        digit = KolviEngine::Random::Range(0, 3);
    }
    LastVoice = VoiceClip(logic.VoicePrefix(chair), value, digit);
    TableAssetLoader::get_Instance().PlayClip(LastVoice);
}

void LandlordCallPanel::SendAnswer(int32_t value)
{
    // Both bounds are tested before the cast to uint8_t, which would turn -1 into chair 255.
    const int32_t own = CardLogic::get_Instance().OwnChair();
    if (own < 0 || own >= int32_t(kChairs))
    {
        GameCore::LogWithStack("Call answer without a seat", LandlordCall::kOwner);
        return;
    }
    LandlordMsg61 answer{};
    answer.Chair = uint8_t(own);
    answer.Kind = 0;
    answer.Value = value;
    GameController::Instance()->SendMsg61(answer);
}
} // namespace Landlord
