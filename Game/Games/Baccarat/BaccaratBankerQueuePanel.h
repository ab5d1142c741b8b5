#pragma once
// The players queued for the bank, one row each with name and gold ("Name", "Gold" in a clone of
// the inactive row template, placed beside it), whether the own chair holds the bank, and whether
// the countdown panel offers joining the queue or leaving it. The list is rebuilt from every
// message carrying the queue. Main thread.
#include <cstdint>
#include <string>

#include "Game/Games/Baccarat/BaccaratRecords.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class GameEvent;
}

namespace Baccarat
{
class BaccaratBankerQueuePanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratBankerQueuePanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kRowNameChild = "Name";
    static constexpr const char* kRowGoldChild = "Gold";
    // The banker chair of a message that carries none.
    static constexpr int32_t kNoBanker = -1;

    static BaccaratBankerQueuePanel* Current() { return s_Current; }
    // The countdown panel's banker buttons for the flag; without that panel, one line.
    static void UpdateBankerButtons(bool mayQueue);

    void Awake();
    void OnDestroy();
    // Rows in queue order; a queued chair nobody sits on ends the refresh there, with one line.
    void Refresh(const uint8_t (&queue)[kQueueLength], int32_t bankerChair);
    void ClearRows();
    void AddRow(const std::string& name, const std::string& gold);

    void OnScene(sr::Ref<GameCore::GameEvent> event);
    void OnBankerList(sr::Ref<GameCore::GameEvent> event);
    void OnBetStart(sr::Ref<GameCore::GameEvent> event);
    void OnRoundEnd(sr::Ref<GameCore::GameEvent> event);

    sr::Ref<KolviEngine::GameObject> RowTemplate;

private:
    template<class Visit>
    void ForEachListener(Visit visit);

    static inline BaccaratBankerQueuePanel* s_Current = nullptr;
};
} // namespace Baccarat
