/*
 * Collects the calls to five Bet15 views in one list, so a test can check their order across views
 * and not only within one. The constructor makes the object the instance of all five, each
 * override turns its call into a text, and `Record` adds the phase and queue length read at that
 * moment. Tests take the full entries from `calls` or the texts alone from `Names`.
 */
#pragma once
// Test support: the table's views as one recorder of the calls they get, in order, each with the
// phase and the bus's queue length at the moment of the call. Installed as every view's instance
// while it lives.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/Bet15Views.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace Bet15::Testing
{
// Each base has its own static instance pointer, since `Bet15ViewInstance` is instantiated per
// view, so one object can stand in for five. The result pieces, the markers and the scene are not
// among the bases, and their instances are left untouched.
class RecordingViews final : public Bet15TableView,
                             public Bet15PlayerPanel,
                             public Bet15HistoryBar,
                             public Bet15ResultPanel,
                             public Bet15SettingsPanel
{
public:
    // `queued` is -1 when there is no dispatcher, which keeps that case apart from an empty queue,
    // 0.
    struct Call
    {
        std::string name;
        int32_t phase;
        int32_t queued;
    };

    // Keep one recorder alive at a time: a second takes over the instances, and the end of either
    // sets them to null.
    RecordingViews() { Install(this); }
    ~RecordingViews() override { Install(nullptr); }

    // Arguments are part of the text, as in "HighlightChip 2", so one string comparison checks
    // both the call and its value.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Call& call : calls)
            names.push_back(call.name);
        return names;
    }

    void RefreshAreaNumbers() override { Record("RefreshAreaNumbers"); }
    void HighlightChip(int32_t index) override { Record("HighlightChip " + std::to_string(index)); }
    void ShowApplyButton() override { Record("ShowApplyButton"); }
    void ShowCancelButton() override { Record("ShowCancelButton"); }
    void DisableBetting() override { Record("DisableBetting"); }
    void RefreshInfo() override { Record("RefreshInfo"); }
    void RefreshAreas() override { Record("RefreshAreas"); }
    void RefreshTotals() override { Record("RefreshTotals"); }
    void RefreshBanker() override { Record("RefreshBanker"); }
    void SlideToFree() override { Record("SlideToFree"); }
    void SlideToBetting() override { Record("SlideToBetting"); }
    void ShowBankerIcon() override { Record("ShowBankerIcon"); }
    void RefreshPlayer() override { Record("RefreshPlayer"); }
    void ShowApplyState() override { Record("ShowApplyState"); }
    void ShowCancelState() override { Record("ShowCancelState"); }
    void SetLeaveInteractable(bool interactable) override { Record(std::string("SetLeaveInteractable ") + (interactable ? "true" : "false")); }
    void ClearRows() override { Record("ClearRows"); }
    void RebuildRows() override { Record("RebuildRows"); }
    // The bare method name would not tell which view was meant in a shared list, so this entry and
    // those of `Hide`, `Open` and `Close` name the view as well.
    void Refresh() override { Record("HistoryRefresh"); }
    void UpdateLastResultKind() override { Record("UpdateLastResultKind"); }
    void ShowFigures() override { Record("ShowFigures"); }
    void Hide() override { Record("ResultPanelHide"); }
    void Open() override { Record("SettingsOpen"); }
    void Close() override { Record("SettingsClose"); }
    void MusicOff() override { Record("MusicOff"); }
    void MusicOn() override { Record("MusicOn"); }
    void EffectsOff() override { Record("EffectsOff"); }
    void EffectsOn() override { Record("EffectsOn"); }

    std::vector<Call> calls;

private:
    // The pointer converts to a different base for each setter, and null stays null, which is how
    // the destructor clears all five.
    static void Install(RecordingViews* views)
    {
        Bet15TableView::set_Instance(views);
        Bet15PlayerPanel::set_Instance(views);
        Bet15HistoryBar::set_Instance(views);
        Bet15ResultPanel::set_Instance(views);
        Bet15SettingsPanel::set_Instance(views);
    }
    void Record(std::string name)
    {
        // Asked first so that a call can be recorded in a test that has no dispatcher.
        const bool bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Exists();
        calls.push_back({std::move(name), Bet15State::get_Instance().phase,
                         bus ? GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance()->QueuedCount() : -1});
    }
};
} // namespace Bet15::Testing
