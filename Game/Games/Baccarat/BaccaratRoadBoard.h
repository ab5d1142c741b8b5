#pragma once
// The road: the latest rounds' results as markers in three rows of twelve columns, one column a
// round (column 11 the newest), and how many of the fifty rounds gave each result. Row A shows
// result 1, row B result 0, row C result 2; cell "RowA<c>" and so on holds its "Marker". Every
// scene and round end jumps to the newest round; the page buttons ("BackButton", "ForwardButton")
// move the window one round.
// Main thread.
#include <cstdint>

#include "Game/Games/Baccarat/BaccaratRecords.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace GameCore
{
class GameEvent;
}

namespace Baccarat
{
class BaccaratRoadBoard final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratRoadBoard, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kColumnCount = 12;
    static constexpr const char* kMarkerName = "Marker";
    static constexpr const char* kBackButtonName = "BackButton";
    static constexpr const char* kForwardButtonName = "ForwardButton";
    static constexpr float kSoundVolume = 0.8f;
    using History = BaccaratHistoryEntry[kHistoryLength];

    void Awake();
    void OnDestroy();
    void ShowLatest(const History& history);
    // The twelve entries ending with the index in column 11.
    void ShowPage(int32_t index, const History& history);
    void NextPage();
    void PreviousPage();

    void OnScene(sr::Ref<GameCore::GameEvent> event);
    void OnRoundEnd(sr::Ref<GameCore::GameEvent> event);

    // Column c of row A, B, C.
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> RowAMarkers = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> RowBMarkers = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> RowCMarkers = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    sr::Ref<KolviEngine::UI::Text> CountTextA;
    sr::Ref<KolviEngine::UI::Text> CountTextB;
    sr::Ref<KolviEngine::UI::Text> CountTextC;
    sr::Ref<KolviEngine::GameObject> BackEffect;
    sr::Ref<KolviEngine::GameObject> ForwardEffect;
    int32_t Newest = 0;
    int32_t ShownIndex = 0;
    // The scene's sounds: a page moved, the window at its end.
    sr::Ref<KolviEngine::AudioClip> pageClip;
    sr::Ref<KolviEngine::AudioClip> limitClip;

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    void ShowColumn(int32_t column, const BaccaratHistoryEntry& entry);
    void Count();

    BaccaratHistoryEntry m_LastHistory[kHistoryLength] = {};
};
} // namespace Baccarat
