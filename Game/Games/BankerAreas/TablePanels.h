#pragma once
// The banker table's panels not driven by one event: the rate table ("Panel", its grid's children
// "0" to "10"), the repeat-bets panel ("Root", "Root/Caption", the pairs "Root/Pair<k>A" and
// "Root/Pair<k>B", the row toggle "Root/Row"), the banker-list hint ("Mover", "From", "To",
// "Blink"), the tip sink and the buttons' handlers. Main thread.
#include <array>
#include <cstdint>
#include <string>

#include "Game/Games/BankerAreas/BankerRecords.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace BankerAreas
{
class RateTableView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RateTableView, KolviEngine::UserBehaviour)
public:
    void Start();
    void Refresh();
    void Show();
    sr::Ref<KolviEngine::UI::Image> panel;
    sr::Ref<KolviEngine::Transform> grid;
};

class RepeatBetsPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RepeatBetsPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char16_t* kOnlyWhileBetting = u"：只能在下注时续押";

    void Start();
    void Show();
    void Hide();
    void SetText(const std::u16string& text);
    void CollectChoices();
    void ApplyFlag();

    sr::Vector<sr::Ref<KolviEngine::UI::Toggle>> pairs = sr::Vector<sr::Ref<KolviEngine::UI::Toggle>>(kAreaCount * 2);
    sr::Ref<KolviEngine::UI::Toggle> rowToggle;
    sr::Ref<KolviEngine::GameObject> root;
    sr::Ref<KolviEngine::UI::Text> caption;
};

class BankerListHint final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BankerListHint, KolviEngine::UserBehaviour)
public:
    static constexpr float kSeconds = 1.25f;

    void Start();
    // One pass at a time.
    void PlayOnce();
    void OnArrived();

    sr::Ref<KolviEngine::Transform> mover;
    sr::Ref<KolviEngine::Transform> from;
    sr::Ref<KolviEngine::Transform> to;
    sr::Ref<KolviEngine::GameObject> blink;
    bool busy = false;
};

// Tips go to the error log only.
class TableTip
{
public:
    static void Show(const std::string& text);
};

class TableButtons
{
public:
    // Closes the leave panel and leaves the table.
    static void Leave();
    static void CloseLeavePanel();
    static constexpr const char16_t* kBadQuickAmount = u"快捷金额无效";
    static void ConfirmRepeatBets();
    static void CloseRepeatBets();
    static void ToggleRepeatFlag();
    static void BankAction();
    static void CloseBank();
    static void SwitchBankMode();
    // A quick amount that is no whole number is a notice and nothing else.
    static void BankQuickAmount(const std::u16string& text);
};

class PanelButtons
{
public:
    static void OpenBank();
    static void OpenLeavePanel();
    static void ApplyBanker();
    static void CancelBanker();
    static void OpenRepeatBets();
    static void ToggleBankerList();
    // The hall's quality level, then the game's leave, which the hall root answers.
    static void LeaveTable();
};
} // namespace BankerAreas
