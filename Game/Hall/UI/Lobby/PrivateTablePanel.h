#pragma once
// The lobby popup of slot 21, between a tapped game icon and the game's rooms. A tap asks for the
// game's rooms when none is known and, since no game of this hall offers private tables, passes
// the tap on to the icon's own entry. Its join view (a six-digit code typed on a ten-key pad) and
// create view (a key stepped through the game list's number table, its cost and the player's
// second balance) are reached through their own operations; the hall's answers hand the table
// to `AppRoot::EnterTable`. Main thread.
#include <cstdint>

#include "Game/Core/Events/GameEvent.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/InputField.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class GameIcon;

class PrivateTablePanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PrivateTablePanel, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kCodeLength = 6;
    static constexpr int32_t kLowestKey = 1;
    static constexpr int32_t kHighestKey = 5;
    // The hall's creation answers.
    static constexpr int64_t kCreated = 1;
    static constexpr int64_t kCreationRefused = 5;
    static constexpr int64_t kTableExists = 6;
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    // A tapped icon, handed on by the popup host's slot 21.
    void Open(sr::Object* icon);
    // The icon's own entry into the game's rooms; the panel closes.
    void EnterRooms();
    void OpenCreateView();
    void OpenJoinView();
    void NextKey();
    void PreviousKey();
    void OnKeyTextChanged(sr::Ref<sr::String> text);
    void RefreshCost();
    void Create();
    // The pad's key whose name is its digit.
    void OnDigit(sr::Ref<KolviEngine::GameObject> key);
    void Backspace();
    void ResetCode();
    // The typed digits in order.
    sr::Ref<sr::String> ComposeCode();
    void SubmitCode();
    void OnCreateResult(sr::Ref<GameCore::GameEvent> event);
    void OnJoinResult(sr::Ref<GameCore::GameEvent> event);
    void Close();

    int32_t get_CodeLength() const { return codeLength; }
    int32_t get_Key() const { return key; }
    int32_t get_Cost() const { return cost; }
    sr::Ref<sr::String> get_Code() const { return code; }

    sr::Ref<GameIcon> icon;
    sr::Ref<KolviEngine::UI::Button> nextKeyButton;
    sr::Ref<KolviEngine::UI::Button> previousKeyButton;
    sr::Ref<KolviEngine::UI::InputField> keyField;
    sr::Ref<KolviEngine::UI::Text> balanceText;
    sr::Ref<KolviEngine::UI::Text> costText;
    int32_t key = kLowestKey;
    int32_t cost = 0;
    sr::Ref<KolviEngine::Transform> choiceView;
    sr::Ref<KolviEngine::Transform> joinView;
    sr::Ref<KolviEngine::Transform> createView;
    int32_t gameId = 0;
    sr::Vector<sr::Ref<KolviEngine::UI::Text>> codeSlots = sr::Vector<sr::Ref<KolviEngine::UI::Text>>(kCodeLength);
    int32_t codeLength = 0;
    sr::Ref<sr::String> code;
    int32_t keyIndex = 0;

private:
    void BindViews();
    void BindChoiceView();
    void BindCreateView();
    void BindJoinView();
    // The button of the path under the panel runs the operation; a missing one is logged.
    template<void (PrivateTablePanel::*Operation)()>
    sr::Ref<KolviEngine::UI::Button> WireButton(const char* path);
    void ShowKey(int32_t value);
    void SendJoin(const sr::Ref<sr::String>& joinCode);
};
} // namespace GameHall::UI
