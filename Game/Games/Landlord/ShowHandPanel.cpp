/*
 * Turns the table's notices into the state of the clocks, marks and buttons, and a click or the
 * end of the local clock into a request. Awake binds the children; after that OnNotification
 * routes each notice through the Cases table. Sending an answer changes nothing on the panel: the
 * buttons go and the mark appears when the answer is announced, which ShowAnswer handles for the
 * local and the other chairs alike. Seats, flags, voices and the time to decide come from the
 * shared CardLogic.
 */
#include "Game/Games/Landlord/ShowHandPanel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/CardViews.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/TableAssetLoader.h"

namespace Landlord
{
namespace ShowHand
{
constexpr const char* kOwner = "Show-hand question";

// A switch cannot take notice names, so Cases translates them to these values.
enum Case
{
    OpenCase,
    AskCase,
    AnsweredCase,
    CloseCase,
    TimeoutCase,
    ClearMarksCase,
};

// One table serves both the subscription and the routing, so a notice added here is heard and
// found at once, but it still needs its case in OnNotification. The keys are views and rely on the
// notice names being constants.
const std::vector<std::pair<std::string_view, Case>>& Cases()
{
    static const std::vector<std::pair<std::string_view, Case>> cases = {
        {Notice::ShowHandPanelOpen, OpenCase},   {Notice::ShowHandAsk, AskCase},     {Notice::ShowHandAnswered, AnsweredCase},
        {Notice::ShowHandPanelClose, CloseCase}, {ClockPanel::kTimeout, TimeoutCase}, {Notice::ClearShowHandMarks, ClearMarksCase},
    };
    return cases;
}

// Accepts null, so a child that was not found is skipped.
void Show(KolviEngine::GameObject* object, bool shown)
{
    if (object)
        object->SetActive(shown);
}
} // namespace ShowHand

KV_REFLECT(ShowHandPanel, "Kolvi.Game.Landlord", "ShowHandPanel", GameCore::kGameAssembly)
{
    KV_F(OwnClock);
    KV_F(Seat0Clock);
    KV_F(Seat1Clock);
    KV_F(OwnMark);
    KV_F(Seat0Mark);
    KV_F(Seat1Mark);
    KV_F(YesButton);
    KV_F(NoButton);
    KV_M(Awake);
    KV_M(OnYes);
    KV_M(OnNo);
}

void ShowHandPanel::BindChildren()
{
    // Position 0 in kClocks and kMarks is the local player, who has view seat 2; positions 1 and 2
    // are view seats 0 and 1. The position is therefore not the seat.
    KolviEngine::Transform* root = get_transform().Get();
    OwnClock = GameCore::FindChildComponentLogged<ClockPanel>(root, kClocks[0], ShowHand::kOwner);
    Seat0Clock = GameCore::FindChildComponentLogged<ClockPanel>(root, kClocks[1], ShowHand::kOwner);
    Seat1Clock = GameCore::FindChildComponentLogged<ClockPanel>(root, kClocks[2], ShowHand::kOwner);
    OwnMark = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kMarks[0], ShowHand::kOwner);
    Seat0Mark = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kMarks[1], ShowHand::kOwner);
    Seat1Mark = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(root, kMarks[2], ShowHand::kOwner);
    const sr::Ref<KolviEngine::Transform> holder = GameCore::FindChildLogged(root, kButtons, ShowHand::kOwner);
    YesButton = GameCore::FindChildObjectLogged(holder.Get(), kYes, ShowHand::kOwner);
    NoButton = GameCore::FindChildObjectLogged(holder.Get(), kNo, ShowHand::kOwner);
    GameCore::BindClick<&ShowHandPanel::OnYes>(YesButton.Get(), this, ShowHand::kOwner);
    GameCore::BindClick<&ShowHandPanel::OnNo>(NoButton.Get(), this, ShowHand::kOwner);
}

void ShowHandPanel::GetNotificationNames()
{
    for (const auto& [name, _] : ShowHand::Cases())
        NameList.emplace_back(name);
}

void ShowHandPanel::Answer(int32_t value)
{
    // The own chair is read at the time of sending and goes out as one byte. The buttons stay up
    // until the answer is announced.
    GameController::Instance()->SendMsg68(LandlordMsg68{uint8_t(CardLogic::get_Instance().OwnChair()), value});
}

std::string ShowHandPanel::VoiceClip(std::string_view prefix, int32_t value)
{
    // Prefix "man" with value 1 gives "Landlord/Sounds/man_show_yes"; value 0 ends in "_show_no".
    return std::string(kVoiceFolder) + std::string(prefix) + (value < 1 ? kNoSuffix : kYesSuffix);
}

// The buttons' holders; a button straight under the panel is shown itself, so the panel stays up.
void ShowHandPanel::ShowButtons(bool shown)
{
    for (KolviEngine::GameObject* button : {YesButton.Get(), NoButton.Get()})
    {
        if (!button)
            continue;
        // Two buttons in one holder set the same object twice to the same state, which does no
        // harm.
        const sr::Ref<KolviEngine::Transform> parent = button->get_transform()->get_parent();
        ShowHand::Show(parent && parent.Get() != get_transform().Get() ? parent->get_gameObject().Get() : button, shown);
    }
}

// The chair must be below kChairs, which OnNotification checks, since it indexes the flags
// directly.
void ShowHandPanel::ShowAnswer(int32_t chair, int32_t value)
{
    CardLogic& logic = CardLogic::get_Instance();
    logic.Multiplier.ShownFlags[size_t(chair)] = uint8_t(value);
    // With the local player in chair 1, chair 1 maps to seat 2, chair 2 to seat 0 and chair 0 to
    // seat 1.
    const int32_t seat = logic.ViewSeat(chair);
    KolviEngine::UI::Image* mark = (seat == 2 ? OwnMark : seat == 0 ? Seat0Mark : Seat1Mark).Get();
    ClockPanel* clock = (seat == 2 ? OwnClock : seat == 0 ? Seat0Clock : Seat1Clock).Get();
    if (seat == 2)
    {
        // Hidden without its timeout: the answer is in.
        if (clock)
            clock->Dismiss();
        ShowButtons(false);
    }
    else if (clock)
    {
        // The seat's clock ends as at its time: it reports -1, which answers nothing.
        clock->StopAllCoroutines();
        // The countdown is stopped first, so it cannot run out a second time after this.
        clock->Timeout();
    }
    if (mark)
    {
        CardSpriteTable* sprites = CardSpriteTable::Current();
        // Without a sprite table the mark is still switched on, with no sprite.
        mark->set_sprite(sprites ? CardSpriteTable::Face(sprites->AnswerSprites.Get(), value) : nullptr);
        mark->get_gameObject()->SetActive(true);
    }
    // Kept before playing, so it names the clip asked for even when there is none to play.
    LastVoice = VoiceClip(logic.VoicePrefix(chair), value);
    TableAssetLoader::get_Instance().PlayClip(LastVoice);
    // Comes last, so that listeners find the new flag and the mark in place.
    NotifyCenter::Post(Notice::MultiplierChanged);
}

void ShowHandPanel::OnNotification(std::string_view name, sr::Object* argument)
{
    const auto found = std::find_if(ShowHand::Cases().begin(), ShowHand::Cases().end(),
                                    [name](const auto& entry) { return entry.first == name; });
    if (found == ShowHand::Cases().end())
        return;
    CardLogic& logic = CardLogic::get_Instance();
    switch (found->second)
    {
    // Opening only shows the panel; the clocks and buttons wait for the ask notice.
    case ShowHand::OpenCase: get_gameObject()->SetActive(true); break;
    case ShowHand::AskCase:
        // A value above 0 means the question is already answered, so 1 or 3 starts nothing while 0
        // opens it.
        if (const std::optional<LandlordMsg68> ask = RecordNotice::Read<LandlordMsg68>(argument); ask && ask->Value <= 0)
        {
            // Only the local clock gets the chair from the notice. The others get -1, so their end
            // does not match the own chair in TimeoutCase.
            const int32_t chair = ask->Flag;
            if (Seat0Clock)
                Seat0Clock->Show(logic.DecisionSeconds, -1);
            if (OwnClock)
                OwnClock->Show(logic.DecisionSeconds, chair);
            if (Seat1Clock)
                Seat1Clock->Show(logic.DecisionSeconds, -1);
            ShowButtons(true);
        }
        break;
    case ShowHand::AnsweredCase:
        if (const std::optional<LandlordMsg68> answer = RecordNotice::Read<LandlordMsg68>(argument))
        {
            const int32_t chair = answer->Flag;
            // ShowAnswer would index past the flags with such a chair. For a valid one only the
            // low byte of the value counts, so 257 is taken as 1 and the flag, mark and voice
            // agree.
            if (chair >= int32_t(kChairs))
                GameCore::LogWithStack("Show-hand answer for chair " + std::to_string(chair), ShowHand::kOwner);
            else
                ShowAnswer(chair, answer->Value & 0xFF);
        }
        break;
    case ShowHand::CloseCase: get_gameObject()->SetActive(false); break;
    case ShowHand::TimeoutCase:
        // Running out of time counts as no, and only for the local player's chair.
        if (const std::optional<int32_t> chair = UnboxArgument<int32_t>(argument); chair && *chair == logic.OwnChair())
            Answer(0);
        break;
    case ShowHand::ClearMarksCase:
        // Only the marks go; the answers in ShownFlags stay.
        for (KolviEngine::UI::Image* mark : {OwnMark.Get(), Seat0Mark.Get(), Seat1Mark.Get()})
            if (mark)
                mark->get_gameObject()->SetActive(false);
        break;
    }
}
} // namespace Landlord
