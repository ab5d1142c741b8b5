#pragma once
// The table's views that the controller, the round logic and the presenter call, in the form
// those callers need; the scene's own views implement them, set their instance when they wake and
// clear it when they are destroyed.
// A caller that finds no instance skips the call with one line.
#include <cstdint>
#include <string>

#include "Game/Core/Common/GameLog.h"

namespace Bet15
{
template<class View>
class Bet15ViewInstance
{
public:
    static View* get_Instance() { return s_Instance; }
    static void set_Instance(View* view) { s_Instance = view; }
    // Runs `call` on the instance, or writes one line naming the skipped step.
    template<class Call>
    static void With(const char* step, Call&& call)
    {
        if (s_Instance)
            call(*s_Instance);
        else
            GameCore::LogWithStack(std::string("Bet15: no ") + View::kViewName + ", " + step + " skipped", "Bet15");
    }

private:
    static inline View* s_Instance = nullptr;
};

class Bet15TableView : public Bet15ViewInstance<Bet15TableView>
{
public:
    static constexpr const char* kViewName = "table view";
    virtual ~Bet15TableView() = default;
    virtual void RefreshAreaNumbers() = 0;
    virtual void HighlightChip(int32_t index) = 0;
    virtual void ShowApplyButton() = 0;
    virtual void ShowCancelButton() = 0;
    virtual void DisableBetting() = 0;
    virtual void RefreshInfo() = 0;
    virtual void RefreshAreas() = 0;
    virtual void RefreshTotals() = 0;
    virtual void RefreshBanker() = 0;
    virtual void SlideToFree() = 0;
    virtual void SlideToBetting() = 0;
};

class Bet15PlayerPanel : public Bet15ViewInstance<Bet15PlayerPanel>
{
public:
    static constexpr const char* kViewName = "player panel";
    virtual ~Bet15PlayerPanel() = default;
    virtual void ShowBankerIcon() = 0;
    virtual void RefreshPlayer() = 0;
    virtual void ShowApplyState() = 0;
    virtual void ShowCancelState() = 0;
    virtual void SetLeaveInteractable(bool interactable) = 0;
    virtual void ClearRows() = 0;
    virtual void RebuildRows() = 0;
};

class Bet15HistoryBar : public Bet15ViewInstance<Bet15HistoryBar>
{
public:
    static constexpr const char* kViewName = "history bar";
    virtual ~Bet15HistoryBar() = default;
    virtual void Refresh() = 0;
    virtual void UpdateLastResultKind() = 0;
};

class Bet15ResultPanel : public Bet15ViewInstance<Bet15ResultPanel>
{
public:
    static constexpr const char* kViewName = "result panel";
    virtual ~Bet15ResultPanel() = default;
    // The last result's sound and the four result figures.
    virtual void ShowFigures() = 0;
    virtual void Hide() = 0;
};

class Bet15SettingsPanel : public Bet15ViewInstance<Bet15SettingsPanel>
{
public:
    static constexpr const char* kViewName = "settings panel";
    virtual ~Bet15SettingsPanel() = default;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void MusicOff() = 0;
    virtual void MusicOn() = 0;
    virtual void EffectsOff() = 0;
    virtual void EffectsOn() = 0;
};

// The result show's six moving pieces, played on the result's two piece numbers.
class Bet15ResultPieceSet : public Bet15ViewInstance<Bet15ResultPieceSet>
{
public:
    static constexpr const char* kViewName = "result pieces";
    virtual ~Bet15ResultPieceSet() = default;
    virtual void PlayPieces(int32_t low, int32_t high) = 0;
    virtual void ResetPieces() = 0;
};

// The result show's markers, made ready (with their sound) before the pieces move.
class Bet15ResultMarkerSet : public Bet15ViewInstance<Bet15ResultMarkerSet>
{
public:
    static constexpr const char* kViewName = "result markers";
    virtual ~Bet15ResultMarkerSet() = default;
    virtual void PrepareMarkers() = 0;
    virtual void ResetMarkers() = 0;
};
// The scene controller as the result show's strip reaches it.
class Bet15Scene : public Bet15ViewInstance<Bet15Scene>
{
public:
    static constexpr const char* kViewName = "scene controller";
    virtual ~Bet15Scene() = default;
    // Both result-piece sets back at their rest.
    virtual void ResetResultPieces() = 0;
};
} // namespace Bet15
