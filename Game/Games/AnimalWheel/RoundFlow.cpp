/*
 * Holds what the phases share during one wheel round and steps them. Results and next-round
 * layouts move from the queues of `WheelGameData` into `result` and `roundStart`; the phases then
 * read them for the intro, music, spins and voices. Awake has to come first, because it registers
 * the instance and builds the machine that Update steps. The spin index is kept in
 * `WheelRoundStatus`, so static helpers and CheckResult read the same counter. OnDestroy releases
 * the stores, after which Awake can set up a table again.
 */
#include "Game/Games/AnimalWheel/RoundFlow.h"

#include <string>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/BetBook.h"
#include "Game/Games/AnimalWheel/GameController.h"
#include "Game/Games/AnimalWheel/RoundStates.h"
#include "Game/Games/AnimalWheel/WheelUtil.h"
#include "Game/Games/AnimalWheel/WheelViews.h"
#include "ScriptAPI/Core/Services.h"

namespace AnimalWheel
{
namespace
{
constexpr const char* kFlowTag = "RoundFlow";

// Per animal kind 1 to 4 (lion, panda, monkey, rabbit), in the colour order red, green, yellow.
constexpr const char* kAnimalColourVoices[4][3] = {
    {"voice_lion_red", "voice_lion_green", "voice_lion_yellow"},
    {"voice_panda_red", "voice_panda_green", "voice_panda_yellow"},
    {"voice_monkey_red", "voice_monkey_green", "voice_monkey_yellow"},
    {"voice_rabbit_red", "voice_rabbit_green", "voice_rabbit_yellow"},
};
// Indexed by animal kind minus one.
constexpr const char* kAnimalVoices[4] = {"voice_lion", "voice_panda", "voice_monkey", "voice_rabbit"};
// Same order as the columns above, so both tables are indexed through VoiceColourIndex and not by
// the colour kind itself.
constexpr const char* kColourVoices[3] = {"voice_red", "voice_green", "voice_yellow"};

// The colour kinds 1 (red), 2 (yellow), 3 (green) in the voices' order red, green, yellow.
int32_t VoiceColourIndex(int32_t colour) { return colour == 1 ? 0 : colour == 3 ? 1 : 2; }

} // namespace

RoundFlow::~RoundFlow()
{
    // A flow that registered itself later keeps its place when an older one is destroyed.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void RoundFlow::Awake()
{
    s_Instance = this;
    // OnDestroy clears this table, so each Awake has to fill it again or a table opened later
    // would have no camera poses.
    WheelCameraTable::Fill();
    machine = std::make_unique<GamePlatform::StateMachine<RoundFlow>>(*this);
}

void RoundFlow::Start()
{
    if (readyRequested)
        return;
    readyRequested = true;
    const sr::Ref<GameController> game = GameController::get_Instance();
    if (game->IsAttached())
        restorePending = true;
    else
        game->Enter();
}

void RoundFlow::Update()
{
    // Before Awake there is no machine to step.
    if (!machine)
        return;
    if (restorePending)
    {
        // Cleared before the check, so the restore gets one frame: if no scene was received or a
        // phase is already current, the request lapses.
        restorePending = false;
        if (WheelRoundStatus::Instance().sceneReceived && !machine->GetCurrentState())
            ChangeTo(&RestoreState::Instance());
    }
    machine->Update();
}

void RoundFlow::OnDestroy()
{
    readyRequested = false;
    // With both flags down, a later Start makes its request again.
    restorePending = false;
    BetBook::Release();
    WheelGameData::Release();
    WheelCameraTable::Clear();
    if (s_Instance == this)
        s_Instance = nullptr;
}

void RoundFlow::TakeResult()
{
    WheelGameData& data = WheelGameData::Instance();
    // An empty queue leaves the earlier result and its flag as they were.
    if (!data.HasResult())
        return;
    result = data.DequeueResult();
    // The flag follows the pointer, so a null entry does not count as taken.
    resultTaken = result != nullptr;
}

void RoundFlow::TakeRoundStart()
{
    WheelGameData& data = WheelGameData::Instance();
    if (!data.HasLayout())
        return;
    roundStart = data.DequeueLayout();
    // The colours take effect as soon as the layout is taken, while the animal order waits for
    // ApplyRoundStart.
    data.SetColourOrder(roundStart->colourOrder);
}

void RoundFlow::ResetRound()
{
    // `roundStart` is left alone, so the next round's layout outlives the reset.
    ResetSpinIndex();
    resultTaken = false;
    result = nullptr;
}

int32_t RoundFlow::GetRoundKind() const { return result ? result->kind : 1; }

bool RoundFlow::IsSingleWinKind() const
{
    // Without a result the kind is 1, so the answer is true; kinds 2, 3 and 5 give false.
    const int32_t kind = GetRoundKind();
    return kind == 1 || kind == 4 || kind == 6;
}

bool RoundFlow::IsWheelStopped()
{
    // Both the ring and the pointer must be at rest; either one still moving keeps the wheel from
    // counting as stopped.
    if (AnimalRing::Ask(false, [](AnimalRing& ring) { return ring.IsSpinning(); }))
        return false;
    return !WheelPointer::Ask(false, [](WheelPointer& pointer) { return pointer.IsMoving(); });
}

void RoundFlow::CopyRingOrder()
{
    WheelGameData& data = WheelGameData::Instance();
    for (int32_t slot = 0; slot < int32_t(kSlotCount); ++slot)
        data.shownAnimalOrder[size_t(slot)] = uint8_t(AnimalKindAtSlot(slot));
}

void RoundFlow::ApplyRoundStart()
{
    if (!roundStart)
    {
        GameCore::Log("No next-round layout to arrange the wheel with", kFlowTag);
        return;
    }
    WheelGameData& data = WheelGameData::Instance();
    // Repeats what TakeRoundStart stored, so this layout's colours hold even if the store's order
    // changed since.
    data.SetColourOrder(roundStart->colourOrder);
    data.SetAnimalOrder(roundStart->animalOrder);
    const int32_t pointerSlot = roundStart->pointerSlot;
    WheelPointer::With([pointerSlot](WheelPointer& pointer) {
        pointer.PlayBack();
        pointer.SetSlot(pointerSlot);
    });
    ColorRing::With([](ColorRing& ring) { ring.ResetLayout(); });
    AnimalRing::With([](AnimalRing& ring) { ring.ResetRing(); });
    WheelCameraRig::With([](WheelCameraRig& rig) { rig.ResetPose(); });
    AwardPopup::With([](AwardPopup& popup) { popup.Hide(); });
    // The next round's first spin reads entry 0 of its results.
    ResetSpinIndex();
}

void RoundFlow::ShowBonusMarker()
{
    PlayWheelEffect("bonus");
    BonusMarker::With([](BonusMarker& marker) { marker.SetShown(true); });
}

void RoundFlow::HideBonusMarker()
{
    BonusMarker::With([](BonusMarker& marker) { marker.SetShown(false); });
}

void RoundFlow::ShowKindIntro(int32_t kind)
{
    // Kinds 1, 5 and 6 have no intro here and fall through to the default.
    switch (kind)
    {
    case 2:
        KindBanner::With([](KindBanner& banner) { banner.Show(2, 0); });
        WheelPointer::With([](WheelPointer& pointer) { pointer.Play(); });
        break;
    case 3: AwardPopup::With([](AwardPopup& popup) { popup.Show(); }); break;
    case 4:
    {
        const int32_t subKind = result ? result->subKind : 0;
        WinFireworks::With([](WinFireworks& fireworks) { fireworks.Play(); });
        KindBanner::With([subKind](KindBanner& banner) { banner.Show(4, subKind); });
        break;
    }
    default: break;
    }
}

void RoundFlow::PlayKindMusic(int32_t kind)
{
    // Kinds 2 and 3 share a track and a start effect; a kind outside 1 to 6 leaves the music as it
    // is.
    switch (kind)
    {
    case 1: PlayWheelMusic("music_kind1"); break;
    case 2:
    case 3:
        PlayWheelMusic("music_kind23");
        PlayWheelEffect("kind23_start");
        break;
    case 4: PlayWheelMusic("music_kind4"); break;
    case 5: PlayWheelMusic("music_kind5"); break;
    case 6: PlayWheelMusic("music_kind6"); break;
    default: break;
    }
}

void RoundFlow::AnnounceResult(int32_t slot)
{
    if (!result)
        return;
    // This copy keeps the result alive, and the same one, through the whole announcement even if
    // `result` is replaced meanwhile.
    const std::shared_ptr<RoundResultInfo> shown = result;
    HistoryBoard::With([&](HistoryBoard& board) { board.Show(shown->history, shown->historyCount); });
    // Animal and colour come from the slot and not from the result, so the voice names what the
    // wheel shows even when CheckResult logs a difference.
    const int32_t animal = AnimalKindAtSlot(slot);
    const int32_t colour = ColourKindAtSlot(slot);
    CheckResult(animal, colour);
    switch (shown->kind)
    {
    case 2: PlayAnimalVoice(animal); break;
    case 3: PlayColourVoice(colour); break;
    case 6: PlayWheelEffect("voice_kind6"); break;
    case 1:
    case 4:
    case 5: PlayAnimalColourVoice(animal, colour); break;
    default: break;
    }
}

void RoundFlow::PlayAnimalVoice(int32_t animal)
{
    // Kinds start at 1: animal 3 reads index 2, "voice_monkey". Other values stay silent.
    if (animal >= 1 && animal <= 4)
        PlayWheelEffect(kAnimalVoices[animal - 1]);
}

void RoundFlow::PlayColourVoice(int32_t colour)
{
    // The range is checked first because VoiceColourIndex turns every value other than 1 and 3
    // into yellow's index.
    if (colour >= 1 && colour <= 3)
        PlayWheelEffect(kColourVoices[VoiceColourIndex(colour)]);
}

void RoundFlow::PlayAnimalColourVoice(int32_t animal, int32_t colour)
{
    // Animal 2 with colour 3 reads row 1, column 1: "voice_panda_green".
    if (animal >= 1 && animal <= 4 && colour >= 1 && colour <= 3)
        PlayWheelEffect(kAnimalColourVoices[animal - 1][VoiceColourIndex(colour)]);
}

void RoundFlow::CheckResult(int32_t animal, int32_t colour)
{
    const int32_t spin = GetSpinIndex();
    // The bound is `kSpinResults` and not the round's `spinCount`, so an index past the spins
    // played is still compared.
    if (!result || spin < 0 || spin >= int32_t(kSpinResults))
    {
        GameCore::Log("No expected result for spin " + std::to_string(spin), kFlowTag);
        return;
    }
    const int32_t wantAnimal = result->animalResults[size_t(spin)];
    const int32_t wantColour = result->colourResults[size_t(spin)];
    GameCore::Log(std::string("Expected ") + AnimalKindText(wantAnimal) + " " + ColourKindText(wantColour), kFlowTag);
    GameCore::Log(std::string("Shown ") + AnimalKindText(animal) + " " + ColourKindText(colour), kFlowTag);
    // A difference is written to the log with the whole ring; the round itself goes on unchanged.
    if (wantAnimal == animal && wantColour == colour)
        return;
    GameCore::Log("The wheel shows another result than the server's", kFlowTag);
    LogRingAnimals();
    LogRingColours();
}

void RoundFlow::LogRingAnimals()
{
    // Uses a local array, so logging leaves the store's shown order untouched, unlike
    // CopyRingOrder.
    std::array<uint8_t, kSlotCount> kinds{};
    for (int32_t slot = 0; slot < int32_t(kSlotCount); ++slot)
        kinds[size_t(slot)] = uint8_t(AnimalKindAtSlot(slot));
    GameCore::Log("Ring animals: " + ArrayText(kinds), kFlowTag);
}

void RoundFlow::LogRingColours()
{
    std::array<uint8_t, kSlotCount> kinds{};
    for (int32_t slot = 0; slot < int32_t(kSlotCount); ++slot)
        kinds[size_t(slot)] = uint8_t(ColourKindAtSlot(slot));
    GameCore::Log("Ring colours: " + ArrayText(kinds), kFlowTag);
}
} // namespace AnimalWheel
