#pragma once
// Test support of the wheel table: stand-ins of every view the round phases call, each call
// recorded as one text ("AnimalRing.SpinTo 7 8") in one list with the frame it happened in, the
// wheel's motion scripted (`ringSpinning`, `pointerMoving`); the figures and lamps follow the
// store's orders. Frame time, the keys and the random numbers come through the engine's calls,
// answered here by the test (`SetFrameSeconds`, `pressedKey`).
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Games/AnimalWheel/WheelGameData.h"
#include "Game/Games/AnimalWheel/WheelViews.h"
#include "Host/ScriptRuntime/Core/ICall.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace AnimalWheel::Testing
{
// One entry of either list: in `calls` the text is the method with its arguments, in `countdowns`
// it is the bare number of seconds.
struct ViewCall
{
    std::string text;
    int64_t frame;
};

// The one key that counts as down, -1 for none. It stays down for every query until the test
// changes it, not for a single frame.
inline int32_t g_PressedKey = -1;

// An angle brought into [0, 360), to compare rotations read back from the engine.
inline float WithinOneTurn(float degrees)
{
    // The inner fmod keeps the sign of its input, so a turn is added before the outer one: -90
    // gives -90, then 270, and stays 270; 725 gives 5, then 365, and ends at 5.
    return std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f);
}

inline bool FakeKeyDown(int32_t keyCode) { return keyCode == g_PressedKey; }
// The upper bound is ignored, so a draw is the same on each run: a range from 0 to 8 gives 0.
inline int32_t FakeRandomRange(int32_t min, int32_t) { return min; }

// The engine's frame time, keys and random numbers for the phases.
inline void InstallFrameCalls(float frameSeconds)
{
    sr::RegisterInternalCall("KolviEngine.Time::get_deltaTime", &ScriptApiTesting::FakeFrameSeconds);
    sr::RegisterInternalCall("KolviEngine.Input::GetKeyDownInt", &FakeKeyDown);
    sr::RegisterInternalCall("KolviEngine.Random::RandomRangeInt", &FakeRandomRange);
    ScriptApiTesting::g_FrameSeconds = frameSeconds;
    // The key is a global that outlives a test, so it is cleared here to keep one test's key out
    // of the next.
    g_PressedKey = -1;
}

class RecordingWheelViews
{
public:
    class Recorder
    {
    public:
        explicit Recorder(RecordingWheelViews& views) : m_Views(views) {}
        // Entries of all views go to the same list, so their positions show the order of calls
        // between different views even within one frame.
        void Record(const std::string& text) { m_Views.calls.push_back({text, m_Views.frame}); }

    protected:
        RecordingWheelViews& m_Views;
    };

    class Animal final : public WheelAnimal, Recorder
    {
    public:
        Animal(RecordingWheelViews& views, int32_t slot) : Recorder(views), m_Slot(slot) {}
        // Read from the store at each call, so a new layout changes the answer without new
        // figures. The slot is not checked here; the owner's constructor hands out only 0 to
        // kSlotCount - 1.
        int32_t GetKind() override { return WheelGameData::Instance().animalOrder[size_t(m_Slot)]; }
        void Leap(float duration) override { Record("WheelAnimal.Leap " + std::to_string(m_Slot) + " " + Seconds(duration)); }
        void RestorePose() override { Record("WheelAnimal.RestorePose " + std::to_string(m_Slot)); }
        void SetUseAltClip(bool use) override { Record("WheelAnimal.SetUseAltClip " + std::to_string(m_Slot) + " " + Flag(use)); }

    private:
        int32_t m_Slot;
    };

    struct Ring final : AnimalRing, Recorder
    {
        using Recorder::Recorder;
        // SpinTo and StopSpin below only record and leave this flag alone, so the ring spins, and
        // stops, when the test says so.
        bool IsSpinning() override { return m_Views.ringSpinning; }
        WheelAnimal* FindAtSlot(int32_t slot) override
        {
            // A slot outside the ring gives null. The figure stays owned by `animals`, and a slot
            // keeps the same figure whatever SpinTo or PlaceAt was asked for.
            return slot >= 0 && slot < int32_t(kSlotCount) ? m_Views.animals[size_t(slot)].get() : nullptr;
        }
        void SpinTo(int32_t slot, float secondsLeft) override { Record("AnimalRing.SpinTo " + std::to_string(slot) + " " + Seconds(secondsLeft)); }
        void StopSpin() override { Record("AnimalRing.StopSpin"); }
        void ResetRing() override { Record("AnimalRing.ResetRing"); }
        void SnapTo(int32_t slot) override { Record("AnimalRing.SnapTo " + std::to_string(slot)); }
        void PlaceAt(int32_t slot) override { Record("AnimalRing.PlaceAt " + std::to_string(slot)); }
    };

    struct Pointer final : WheelPointer, Recorder
    {
        using Recorder::Recorder;
        bool IsMoving() override { return m_Views.pointerMoving; }
        void SpinTo(int32_t slot, float secondsLeft) override { Record("WheelPointer.SpinTo " + std::to_string(slot) + " " + Seconds(secondsLeft)); }
        void SetSlot(int32_t slot) override { Record("WheelPointer.SetSlot " + std::to_string(slot)); }
        void Play() override { Record("WheelPointer.Play"); }
        void PlayBack() override { Record("WheelPointer.PlayBack"); }
        void Stop() override { Record("WheelPointer.Stop"); }
    };

    struct Lamps final : ColorRing, Recorder
    {
        using Recorder::Recorder;
        int32_t FindAtSlot(int32_t slot) override
        {
            // The colour comes straight from the store's order; 0 marks a slot outside the ring,
            // apart from the colours 1 to 3 that BetScene deals out.
            return slot >= 0 && slot < int32_t(kSlotCount) ? WheelGameData::Instance().colourOrder[size_t(slot)] : 0;
        }
        void RunLamps() override { Record("ColorRing.RunLamps"); }
        void ResetLayout() override { Record("ColorRing.ResetLayout"); }
    };

    struct Chaser final : LightChaser, Recorder
    {
        using Recorder::Recorder;
        void ForcePattern(int32_t colourKind) override { Record("LightChaser.ForcePattern " + std::to_string(colourKind)); }
    };

    struct BetPanel final : WheelBetPanel, Recorder
    {
        using Recorder::Recorder;
        void SetCountdown(int32_t seconds) override
        {
            // Kept a second time as the number alone, so a test can compare the sequence of
            // seconds without picking it out of the other calls.
            m_Views.countdowns.push_back({std::to_string(seconds), m_Views.frame});
            Record("WheelBetPanel.SetCountdown " + std::to_string(seconds));
        }
        void RefreshAreas() override { Record("WheelBetPanel.RefreshAreas"); }
        void RefreshAreasWithSound() override { Record("WheelBetPanel.RefreshAreasWithSound"); }
        void RefreshAreaTotals() override { Record("WheelBetPanel.RefreshAreaTotals"); }
        void SetOptionalButton(bool shown) override { Record("WheelBetPanel.SetOptionalButton " + Flag(shown)); }
        void RepeatBets() override { Record("WheelBetPanel.RepeatBets"); }
        void BetAllAreas() override { Record("WheelBetPanel.BetAllAreas"); }
        void CancelBets() override { Record("WheelBetPanel.CancelBets"); }
        // Leaves no entry, so a test cannot wait for this call in the log.
        void SetRoundText(int32_t) override {}
        void SetMarker(bool shown) override { Record("WheelBetPanel.SetMarker " + Flag(shown)); }
        void SetWinFlag(bool set) override
        {
            // The flag is kept as well as recorded because IsWinFlagSet has to give back what was
            // last set. ResetForRound only records and does not clear it.
            winFlag = set;
            Record("WheelBetPanel.SetWinFlag " + Flag(set));
        }
        bool IsWinFlagSet() override { return winFlag; }
        bool winFlag = false;
        void ShowPanel() override { Record("WheelBetPanel.ShowPanel"); }
        void HidePanel() override { Record("WheelBetPanel.HidePanel"); }
        void ResetForRound() override { Record("WheelBetPanel.ResetForRound"); }
    };

    struct History final : HistoryBoard, Recorder
    {
        using Recorder::Recorder;
        // Only the count goes into the text; the history passed along is ignored.
        void Show(const WheelHistory&, int32_t count) override { Record("HistoryBoard.Show " + std::to_string(count)); }
    };

    struct Banner final : KindBanner, Recorder
    {
        using Recorder::Recorder;
        void Show(int32_t kind, int32_t subKind) override { Record("KindBanner.Show " + std::to_string(kind) + " " + std::to_string(subKind)); }
    };

    struct Fireworks final : WinFireworks, Recorder
    {
        using Recorder::Recorder;
        void Play() override { Record("WinFireworks.Play"); }
    };

    struct Indicator final : AwardIndicator, Recorder
    {
        using Recorder::Recorder;
        void Show(int32_t animalKind) override { Record("AwardIndicator.Show " + std::to_string(animalKind)); }
        void PlayCurrent() override { Record("AwardIndicator.PlayCurrent"); }
        void HideAll() override { Record("AwardIndicator.HideAll"); }
    };

    struct Popup final : AwardPopup, Recorder
    {
        using Recorder::Recorder;
        void Show() override { Record("AwardPopup.Show"); }
        void Hide() override { Record("AwardPopup.Hide"); }
    };

    struct Tweens final : ToggleTweenGroup, Recorder
    {
        using Recorder::Recorder;
        void OpenAll() override { Record("ToggleTweenGroup.OpenAll"); }
        void CloseAll() override { Record("ToggleTweenGroup.CloseAll"); }
    };

    struct Flipbook final : SpriteFlipbook, Recorder
    {
        using Recorder::Recorder;
        void Run() override { Record("SpriteFlipbook.Run"); }
        void StopAt(int32_t frame) override { Record("SpriteFlipbook.StopAt " + std::to_string(frame)); }
    };

    struct Revealer final : StaggeredReveal, Recorder
    {
        using Recorder::Recorder;
        void Reveal() override { Record("StaggeredReveal.Reveal"); }
        void HideChildren() override { Record("StaggeredReveal.HideChildren"); }
    };

    struct Rig final : WheelCameraRig, Recorder
    {
        using Recorder::Recorder;
        void TurnToSlot(int32_t slot, float duration) override { Record("WheelCameraRig.TurnToSlot " + std::to_string(slot) + " " + Seconds(duration)); }
        void SnapToSlot(int32_t slot) override { Record("WheelCameraRig.SnapToSlot " + std::to_string(slot)); }
        // The animal is left out of the text, which holds the duration and then the delay: 1.5 and
        // 0.25 give "WheelCameraRig.MoveToCloseUp 1.5 0.25".
        void MoveToCloseUp(WheelAnimal*, float duration, float delay) override
        {
            Record("WheelCameraRig.MoveToCloseUp " + Seconds(duration) + " " + Seconds(delay));
        }
        void MoveToOverview(float duration) override { Record("WheelCameraRig.MoveToOverview " + Seconds(duration)); }
        void ResetPose() override { Record("WheelCameraRig.ResetPose"); }
    };

    struct CountPopup final : SpinCountPopup, Recorder
    {
        using Recorder::Recorder;
        void Show(int32_t spinsLeft) override { Record("SpinCountPopup.Show " + std::to_string(spinsLeft)); }
    };

    struct Marker final : BonusMarker, Recorder
    {
        using Recorder::Recorder;
        void SetShown(bool shown) override { Record("BonusMarker.SetShown " + Flag(shown)); }
    };

    struct Resources final : WheelResources, Recorder
    {
        using Recorder::Recorder;
        void PlayEffect(const std::string& clip) override { Record("WheelResources.PlayEffect " + clip); }
        void PlayMusic(const std::string& clip) override { Record("WheelResources.PlayMusic " + clip); }
    };

    struct ControlPanel final : ResultControlPanel, Recorder
    {
        using Recorder::Recorder;
        void Open() override { Record("ResultControlPanel.Open"); }
        void ShowValues() override { Record("ResultControlPanel.ShowValues"); }
        void ShowStock() override { Record("ResultControlPanel.ShowStock"); }
    };

    RecordingWheelViews()
    {
        for (int32_t slot = 0; slot < int32_t(kSlotCount); ++slot)
            animals[size_t(slot)] = std::make_unique<Animal>(*this, slot);
        AnimalRing::Install(&ring);
        WheelPointer::Install(&pointer);
        ColorRing::Install(&lamps);
        LightChaser::Install(&chaser);
        WheelBetPanel::Install(&panel);
        HistoryBoard::Install(&history);
        KindBanner::Install(&banner);
        WinFireworks::Install(&fireworks);
        AwardIndicator::Install(&indicator);
        AwardPopup::Install(&popup);
        ToggleTweenGroup::Install(&tweens);
        SpriteFlipbook::Install(&flipbook);
        StaggeredReveal::Install(&reveal);
        WheelCameraRig::Install(&rig);
        SpinCountPopup::Install(&countPopup);
        BonusMarker::Install(&marker);
        WheelResources::Install(&resources);
        ResultControlPanel::Install(&controlPanel);
    }
    RecordingWheelViews(const RecordingWheelViews&) = delete;
    RecordingWheelViews& operator=(const RecordingWheelViews&) = delete;

    // The calls whose text starts with `prefix`, in order.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        // rfind from position 0 matches at the start of the text only. A prefix can catch more
        // than one call: "AnimalRing.SpinTo 1" also finds "AnimalRing.SpinTo 10", and
        // "WheelBetPanel.RefreshAreas" also finds RefreshAreasWithSound.
        std::vector<std::string> found;
        for (const ViewCall& call : calls)
            if (call.text.rfind(prefix, 0) == 0)
                found.push_back(call.text);
        return found;
    }
    // The frame of the first call of exactly this text since `fromFrame`, -1 when none.
    int64_t FrameOf(const std::string& text, int64_t fromFrame = 0) const
    {
        // The starting frame itself counts. To find a repeat of a call seen in frame 12, search
        // from 13.
        for (const ViewCall& call : calls)
            if (call.frame >= fromFrame && call.text == text)
                return call.frame;
        return -1;
    }

    // Texts are compared exactly, so the format matters: %g drops trailing zeros and keeps six
    // significant digits, giving "8" for 8.0f, "0.1" for 0.1f and "0.0166667" for a sixtieth.
    static std::string Seconds(float seconds)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(seconds));
        return text;
    }
    static std::string Flag(bool value) { return value ? "on" : "off"; }

    std::vector<ViewCall> calls;
    std::vector<ViewCall> countdowns;
    // Nothing in this class advances it. WheelTest::RunFrame raises it before the queue and the
    // flow run, so calls of its first frame carry 1 and earlier ones 0.
    int64_t frame = 0;
    bool ringSpinning = false;
    bool pointerMoving = false;
    // Indexed by slot and filled in the constructor; Ring::FindAtSlot lends these out as plain
    // pointers.
    std::array<std::unique_ptr<Animal>, kSlotCount> animals;

    Ring ring{*this};
    Pointer pointer{*this};
    Lamps lamps{*this};
    Chaser chaser{*this};
    BetPanel panel{*this};
    History history{*this};
    Banner banner{*this};
    Fireworks fireworks{*this};
    Indicator indicator{*this};
    Popup popup{*this};
    Tweens tweens{*this};
    Flipbook flipbook{*this};
    Revealer reveal{*this};
    Rig rig{*this};
    CountPopup countPopup{*this};
    Marker marker{*this};
    Resources resources{*this};
    ControlPanel controlPanel{*this};
};
} // namespace AnimalWheel::Testing
