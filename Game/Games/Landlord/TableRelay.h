#pragma once
// `CardLogic`'s listeners of the game's events: each takes into the table state what is its own
// and relays the event's record to the panels as named notifications. A handler whose event is
// not of its key's class drops that event. Main thread only.
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Landlord/LandlordRecords.h"

namespace Landlord
{
class CardLogic;

class TableRelay final : public sr::Object
{
    KV_CLASS(TableRelay, sr::Object)
public:
    // The other chairs' plays show this long after `PlayStarted`.
    static constexpr float kOtherPlayDelay = 0.4f;
    static constexpr float kDealSeconds = 2.9f;

    void Bind(CardLogic* logic) { m_Logic = logic; }
    void Add();
    void Remove();
    bool IsAdded() const { return m_Added; }

    void OnUserSat(sr::Ref<GameCore::GameEvent> event);
    void OnUserStood(sr::Ref<GameCore::GameEvent> event);
    void OnTableNotice(sr::Ref<GameCore::GameEvent> event);
    void OnIdleScene(sr::Ref<GameCore::GameEvent> event);
    void OnCallingScene(sr::Ref<GameCore::GameEvent> event);
    void OnPlayingScene(sr::Ref<GameCore::GameEvent> event);
    void OnRulesScene(sr::Ref<GameCore::GameEvent> event);
    void OnHandStart(sr::Ref<GameCore::GameEvent> event);
    void OnDeal(sr::Ref<GameCore::GameEvent> event);
    void OnAllHands(sr::Ref<GameCore::GameEvent> event);
    void OnCallTurn(sr::Ref<GameCore::GameEvent> event);
    void OnCallAnswer(sr::Ref<GameCore::GameEvent> event);
    void OnCallEnd(sr::Ref<GameCore::GameEvent> event);
    void OnBottomCards(sr::Ref<GameCore::GameEvent> event);
    void OnShowHandAsk(sr::Ref<GameCore::GameEvent> event);
    void OnShowHandAnswer(sr::Ref<GameCore::GameEvent> event);
    void OnShowHandEnd(sr::Ref<GameCore::GameEvent> event);
    void OnHandShown(sr::Ref<GameCore::GameEvent> event);
    void OnHandMadeKnown(sr::Ref<GameCore::GameEvent> event);
    void OnHandShownAgain(sr::Ref<GameCore::GameEvent> event);
    void OnLead(sr::Ref<GameCore::GameEvent> event);
    void OnTurnPassed(sr::Ref<GameCore::GameEvent> event);
    void OnPlayed(sr::Ref<GameCore::GameEvent> event);
    void OnNewLead(sr::Ref<GameCore::GameEvent> event);
    void OnDoubled(sr::Ref<GameCore::GameEvent> event);
    void OnHandResult(sr::Ref<GameCore::GameEvent> event);
    void OnSecondHandResult(sr::Ref<GameCore::GameEvent> event);
    void OnNotice(sr::Ref<GameCore::GameEvent> event);
    void OnSecondNotice(sr::Ref<GameCore::GameEvent> event);
    void OnThirdNotice(sr::Ref<GameCore::GameEvent> event);
    void OnAutoPlay(sr::Ref<GameCore::GameEvent> event);
    void OnSeatText(sr::Ref<GameCore::GameEvent> event);
    void OnShowHands(sr::Ref<GameCore::GameEvent> event);
    void OnRoomSummary(sr::Ref<GameCore::GameEvent> event);
    void OnVoiceNotice(sr::Ref<GameCore::GameEvent> event);

    // The play's last five notifications (the first, `PlayStarted`, goes at once).
    static void ShowPlay(const PlayInfo& play);
    // A chair of a record outside 0..2 writes one line and the record is not relayed.
    static bool IsChair(int32_t chair, const char* what);
    // A played hand holds at most this many cards, each a card byte (suit 0 to 3 with a face of 1
    // to 13, or a joker).
    static constexpr int32_t kMostPlayed = 20;
    static bool IsPlayableHand(const PlayInfo& play);

private:
    template<class Visit>
    void ForEachListener(Visit visit);

    CardLogic* m_Logic = nullptr;
    bool m_Added = false;
};
} // namespace Landlord
