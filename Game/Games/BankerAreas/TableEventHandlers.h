#pragma once
// The banker table's listeners: each event's figures go into the table data, then to the views in
// a fixed order. The scenes restore a table joined mid-round (the cards are not drawn then); the
// round events drive idle, betting, cards and result. Registered at start, removed on destroy
// (not once the bus is gone). Main thread.
#include <cstdint>

#include "Game/Games/BankerAreas/BankerRecords.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class GameEvent;
}

namespace BankerAreas
{
class TableEventHandlers final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TableEventHandlers, KolviEngine::UserBehaviour)
public:
    static constexpr float kSettleDelaySeconds = 3.0f;
    static constexpr const char16_t* kServerNotice = u"系统维护中，请稍后再试";
    static constexpr const char16_t* kBankDone = u"银行操作成功";
    static constexpr const char* kStartClip = "Sound/round_start";
    static constexpr const char* kBetClip = "Sound/place_bets";
    static constexpr const char* kSettleClip = "Sound/settle";

    void Start();
    void OnDestroy();

    void OnSceneFree(sr::Ref<GameCore::GameEvent> event);
    void OnSceneBet(sr::Ref<GameCore::GameEvent> event);
    void OnSceneDeal(sr::Ref<GameCore::GameEvent> event);
    void OnSceneEnd(sr::Ref<GameCore::GameEvent> event);
    void OnDealStart(sr::Ref<GameCore::GameEvent> event);
    void OnServerNotice(sr::Ref<GameCore::GameEvent> event);
    void OnPlayerAmountNotice(sr::Ref<GameCore::GameEvent> event);
    void OnBankerRequest(sr::Ref<GameCore::GameEvent> event);
    void OnPlaceBet(sr::Ref<GameCore::GameEvent> event);
    void OnRepeatBetsResult(sr::Ref<GameCore::GameEvent> event);
    void OnGameFree(sr::Ref<GameCore::GameEvent> event);
    void OnOpenRateTable(sr::Ref<GameCore::GameEvent> event);
    void OnGameEnd(sr::Ref<GameCore::GameEvent> event);
    void OnSendCards(sr::Ref<GameCore::GameEvent> event);
    void OnGameStart(sr::Ref<GameCore::GameEvent> event);
    void OnBankResult(sr::Ref<GameCore::GameEvent> event);

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    // The prefix every scene shares; the round value of the later ones, when given.
    void TakeScene(const SceneFreeRecord& scene, const int64_t* roundValue, int32_t pathIndex);
    sr::Enumerator SettleAfterDelay(GameEndRecord record);
    bool m_Listening = false;
};
} // namespace BankerAreas
