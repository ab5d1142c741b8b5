#pragma once
// The pop-up opened on a player of the table: its title names him, one row per other seated
// player with a status text, and a yes and a no button that hand the local player's flag to the
// room connection. The room's status notice (0x8000003E) updates that user's row; once it
// concerns the local user the buttons go away.
#include <cstdint>

#include "Game/Core/Events/GameEvent.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace Landlord
{
class PlayerStatusItem final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PlayerStatusItem, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kNameText = "Name";
    static constexpr const char* kStatusText = "Status";
    static constexpr const char* kWaiting = "Waiting";
    static constexpr const char* kAgreed = "Agreed";
    static constexpr const char* kDeclined = "Declined";

    int32_t UserId = -1;
    sr::Ref<KolviEngine::UI::Text> NameText, StatusText;

    void BindChildren();
    // The user's seat name and the status a row starts with.
    void Bind(int32_t userId);
    void SetStatus(bool flag);
};

class PlayerStatusPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PlayerStatusPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTitle = "Title";
    static constexpr const char* kRows = "Rows";
    static constexpr const char* kButtons = "Buttons";
    static constexpr const char* kYes = "Buttons/Yes";
    static constexpr const char* kNo = "Buttons/No";
    // Outside the button group, so that the pop-up closes whoever it is open for.
    static constexpr const char* kClose = "Close";
    static constexpr const char* kTitlePrefix = "Players of ";

    sr::Ref<KolviEngine::UI::Text> Title;
    sr::Vector<sr::Ref<PlayerStatusItem>> Rows;
    sr::Map<int32_t, sr::Ref<PlayerStatusItem>> RowsByUser;
    sr::Ref<KolviEngine::GameObject> ButtonGroup, YesButton, NoButton, CloseButton;

    void Start();
    void OnDestroy();
    void BindChildren();
    void Listen();
    void Show(int32_t userId);
    void Hide();
    void OnUserStatus(sr::Ref<GameCore::GameEvent> event);
    void PressYes();
    void PressNo();

private:
    bool m_Listening = false;
};
} // namespace Landlord
