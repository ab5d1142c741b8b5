#pragma once
// The private room's bar over the landlord table: the room number and the round counter, the
// owner's (and, once a hand runs, everyone's) dissolve button, the invite while chairs are free,
// and the dissolve vote panel with one row per other player. It listens to the core's room and
// seat keys and the landlord hand keys, not to the table's notices, and removes its listeners
// when it goes. Outside a private room both buttons stay hidden: there is no room to dissolve or
// to invite to.
#include <cstdint>
#include <string>

#include "Game/Core/Events/GameEvent.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace Landlord
{
// One row of the vote panel: the voter's chair name and his answer.
class DissolveVoteRow final : public KolviEngine::UserBehaviour
{
    KV_CLASS(DissolveVoteRow, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kNameText = "Name";
    static constexpr const char* kStateText = "State";
    static constexpr const char* kWaitingText = "Waiting";
    static constexpr const char* kAgreeText = "Agreed";
    static constexpr const char* kRefuseText = "Refused";

    sr::Ref<KolviEngine::UI::Text> NameText, StateText;
    int32_t UserId = 0;

    void Awake() { BindTexts(); }
    void BindTexts();
    void SetUser(int32_t userId);
    void SetVote(bool agree);
};

// The vote panel on the bar's child: hidden at scale 0 until a vote starts.
class DissolveVotePanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(DissolveVotePanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kRowTemplate = "Row";

    sr::Ref<KolviEngine::GameObject> RowTemplate;

    // Finds the row template (it stays hidden; rows are its copies beside it).
    void Bind();
    // Scale 0 and no rows.
    void Reset();
    // A row for each seated player but the requester, waiting; then the panel shows.
    void StartVote(int32_t requesterUserId);
    // The voter's row shows his answer; a voter without a row is one line.
    void SetVote(int32_t userId, bool agree);
    sr::Ref<DissolveVoteRow> FindRow(int32_t userId);
    int32_t RowCount();
};

class RoomInfoBar final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RoomInfoBar, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kRoomNumberText = "RoomNumber";
    static constexpr const char* kRoundText = "Rounds";
    static constexpr const char* kDissolveButton = "Dissolve";
    static constexpr const char* kInviteButton = "Invite";
    static constexpr const char* kVotePanel = "VotePanel";
    static constexpr const char* kOwnerDissolveText = "Dissolve";
    static constexpr const char* kPlayingDissolveText = "Ask to dissolve";
    static constexpr const char* kDissolvedText = "The room has been dissolved";
    static constexpr const char* kRefusedText = "The dissolve was refused";
    static constexpr float kTipSeconds = 3.0f;

    sr::Ref<KolviEngine::RectTransform> Rect;
    sr::Ref<KolviEngine::UI::Text> RoomNumberText, RoundText;
    sr::Ref<KolviEngine::UI::Button> DissolveButton, InviteButton;
    // The buttons' objects, which every refresh shows or hides.
    sr::Ref<KolviEngine::GameObject> DissolveObject, InviteObject;
    sr::Ref<KolviEngine::UI::Text> DissolveLabel;
    sr::Ref<DissolveVotePanel> VotePanel;

    static std::string RoomNumberWording(const std::string& room) { return "Room " + room; }
    static std::string RoundWording(int32_t current, int32_t total)
    {
        return "Round " + std::to_string(current) + " of " + std::to_string(total);
    }

    void Start();
    void OnDestroy();
    void BindControls();
    void AddListeners();
    void RequestDissolve();
    void Invite();
    void RefreshOwnerButton();
    void ShowPlayingState();
    void RefreshInviteButton();
    void RefreshRoundText();

    void OnRoomInformation(const sr::Ref<GameCore::GameEvent>& event);
    void OnDissolveResult(const sr::Ref<GameCore::GameEvent>& event);
    void OnDissolveRequest(const sr::Ref<GameCore::GameEvent>& event);
    // A single vote (0x8000003E: the voter's user id, agree) while the vote panel has rows.
    void OnDissolveVote(const sr::Ref<GameCore::GameEvent>& event);
    void OnPlayedRounds(const sr::Ref<GameCore::GameEvent>& event);
    // The hand's start and the game's end share one handler.
    void OnHandEvent(const sr::Ref<GameCore::GameEvent>& event);
    void OnSeatChanged(const sr::Ref<GameCore::GameEvent>& event);

private:
    void ShowDissolve(const char* label);
    bool m_Listening = false;
};
} // namespace Landlord
