#pragma once
// What the round phases call of the wheel table's views, each view's operations as an interface.
// A view registers itself as its kind's instance when it wakes (and leaves when it goes); the
// phases reach it only through `With`, which skips the call with one line per view kind while none
// is there, so a table without one of its views still runs its rounds.
#include <cstdint>
#include <string>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/WheelGameData.h"
#include "Game/Platform/Runtime/TypeName.h"

namespace AnimalWheel
{
template<class View>
class WheelView
{
public:
    virtual ~WheelView()
    {
        if (s_Installed == this)
        {
            s_Instance = nullptr;
            s_Installed = nullptr;
        }
    }
    static View* Instance() { return s_Instance; }
    static void Install(View* view)
    {
        s_Instance = view;
        s_Installed = view;
        s_ReportedMissing = false;
    }
    // Runs `call` on the view; without one, the call is skipped.
    template<class Call>
    static void With(Call&& call)
    {
        if (View* view = s_Instance)
            call(*view);
        else
            ReportMissing();
    }
    // The view's answer, or `fallback` without a view.
    template<class Result, class Call>
    static Result Ask(Result fallback, Call&& call)
    {
        if (View* view = s_Instance)
            return call(*view);
        ReportMissing();
        return fallback;
    }

private:
    static void ReportMissing()
    {
        if (s_ReportedMissing)
            return;
        s_ReportedMissing = true;
        GameCore::Log("The wheel table has no " + GamePlatform::TypeName<View>() + ": its calls are skipped", "WheelViews");
    }
    static inline View* s_Instance = nullptr;
    // The same object as its view base, so that its destructor recognises it.
    static inline const WheelView* s_Installed = nullptr;
    static inline bool s_ReportedMissing = false;
};

class WheelAnimal
{
public:
    virtual ~WheelAnimal() = default;
    virtual int32_t GetKind() = 0;
    virtual void Leap(float duration) = 0;
    virtual void RestorePose() = 0;
    // The winner's alternative show clip while the other figures play their show clip.
    virtual void SetUseAltClip(bool use) = 0;
};

class AnimalRing : public WheelView<AnimalRing>
{
public:
    virtual bool IsSpinning() = 0;
    // The figure now standing at the slot; null when none.
    virtual WheelAnimal* FindAtSlot(int32_t slot) = 0;
    // Turns to the slot with `secondsLeft` of a rotation whose full length is the spin time.
    virtual void SpinTo(int32_t slot, float secondsLeft) = 0;
    virtual void StopSpin() = 0;
    virtual void ResetRing() = 0;
    virtual void SnapTo(int32_t slot) = 0;
    virtual void PlaceAt(int32_t slot) = 0;
};

class WheelPointer : public WheelView<WheelPointer>
{
public:
    virtual bool IsMoving() = 0;
    virtual void SpinTo(int32_t slot, float secondsLeft) = 0;
    virtual void SetSlot(int32_t slot) = 0;
    virtual void Play() = 0;
    virtual void PlayBack() = 0;
    virtual void Stop() = 0;
};

class ColorRing : public WheelView<ColorRing>
{
public:
    // The colour kind of the lamp at the slot.
    virtual int32_t FindAtSlot(int32_t slot) = 0;
    virtual void RunLamps() = 0;
    virtual void ResetLayout() = 0;
};

class LightChaser : public WheelView<LightChaser>
{
public:
    virtual void ForcePattern(int32_t colourKind) = 0;
};

class WheelBetPanel : public WheelView<WheelBetPanel>
{
public:
    virtual void SetCountdown(int32_t seconds) = 0;
    virtual void RefreshAreas() = 0;
    virtual void RefreshAreasWithSound() = 0;
    virtual void RefreshAreaTotals() = 0;
    virtual void SetOptionalButton(bool shown) = 0;
    virtual void RepeatBets() = 0;
    virtual void BetAllAreas() = 0;
    virtual void CancelBets() = 0;
    virtual void SetRoundText(int32_t number) = 0;
    virtual void SetMarker(bool shown) = 0;
    virtual void SetWinFlag(bool set) = 0;
    // Set while the round's winner is shown; the blinking lamps follow it.
    virtual bool IsWinFlagSet() = 0;
    virtual void ShowPanel() = 0;
    virtual void HidePanel() = 0;
    virtual void ResetForRound() = 0;
};

class HistoryBoard : public WheelView<HistoryBoard>
{
public:
    virtual void Show(const WheelHistory& history, int32_t count) = 0;
};

class KindBanner : public WheelView<KindBanner>
{
public:
    virtual void Show(int32_t kind, int32_t subKind) = 0;
};

class WinFireworks : public WheelView<WinFireworks>
{
public:
    virtual void Play() = 0;
};

class AwardIndicator : public WheelView<AwardIndicator>
{
public:
    virtual void Show(int32_t animalKind) = 0;
    virtual void PlayCurrent() = 0;
    virtual void HideAll() = 0;
};

class AwardPopup : public WheelView<AwardPopup>
{
public:
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

class ToggleTweenGroup : public WheelView<ToggleTweenGroup>
{
public:
    virtual void OpenAll() = 0;
    virtual void CloseAll() = 0;
};

class SpriteFlipbook : public WheelView<SpriteFlipbook>
{
public:
    virtual void Run() = 0;
    virtual void StopAt(int32_t frame) = 0;
};

class StaggeredReveal : public WheelView<StaggeredReveal>
{
public:
    virtual void Reveal() = 0;
    virtual void HideChildren() = 0;
};

class WheelCameraRig : public WheelView<WheelCameraRig>
{
public:
    virtual void TurnToSlot(int32_t slot, float duration) = 0;
    virtual void SnapToSlot(int32_t slot) = 0;
    virtual void MoveToCloseUp(WheelAnimal* animal, float duration, float delay) = 0;
    virtual void MoveToOverview(float duration) = 0;
    virtual void ResetPose() = 0;
};

class SpinCountPopup : public WheelView<SpinCountPopup>
{
public:
    virtual void Show(int32_t spinsLeft) = 0;
};

// The round flow's marker shown while an extra-spin draw runs.
class BonusMarker : public WheelView<BonusMarker>
{
public:
    virtual void SetShown(bool shown) = 0;
};

class WheelResources : public WheelView<WheelResources>
{
public:
    virtual void PlayEffect(const std::string& clip) = 0;
    virtual void PlayMusic(const std::string& clip) = 0;
};

// The result control panel's refresh after the stock values changed.
class ResultControlPanel : public WheelView<ResultControlPanel>
{
public:
    virtual void Open() = 0;
    virtual void ShowValues() = 0;
    virtual void ShowStock() = 0;
};
// The views' answers and sounds the round flow and the phases share.
inline void PlayWheelEffect(const char* clip)
{
    WheelResources::With([clip](WheelResources& resources) { resources.PlayEffect(clip); });
}

inline void PlayWheelMusic(const char* clip)
{
    WheelResources::With([clip](WheelResources& resources) { resources.PlayMusic(clip); });
}

// The figure now at the slot; null without one (or without the ring).
inline WheelAnimal* AnimalAtSlot(int32_t slot)
{
    return AnimalRing::Ask<WheelAnimal*>(nullptr, [slot](AnimalRing& ring) { return ring.FindAtSlot(slot); });
}

inline int32_t AnimalKindAtSlot(int32_t slot)
{
    WheelAnimal* animal = AnimalAtSlot(slot);
    return animal ? animal->GetKind() : 0;
}

inline int32_t ColourKindAtSlot(int32_t slot)
{
    return ColorRing::Ask(0, [slot](ColorRing& ring) { return ring.FindAtSlot(slot); });
}
} // namespace AnimalWheel
