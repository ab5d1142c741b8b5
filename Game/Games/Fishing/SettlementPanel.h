#pragma once
// What the player caught at this table: a count per fish kind, the coins the catches won and the
// own coins, with a 15 s countdown that closes the panel and a leave question whose confirm leaves
// the table for the lobby. One panel at a time, made from its prefab under the table view on
// first use. Both variants. Main thread only.
#include <cstdint>
#include <type_traits>

#include "Game/Games/Fishing/FishVariants.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace Fishing
{
class SettlementPanel;
class SecondSettlementPanel;
template<class Variant>
using SettlementClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, SettlementPanel, SecondSettlementPanel>;

template<class Variant>
class SettlementPanelOf : public KolviEngine::UserBehaviour
{
public:
    static constexpr const char* kPrefabName = "settlement";
    // "Count<kind>Label" per fish kind.
    static constexpr const char* kCountPrefix = "Count";
    static constexpr const char* kCountSuffix = "Label";
    static constexpr const char* kTotalName = "TotalLabel";
    static constexpr const char* kCoinsName = "CoinsLabel";
    static constexpr const char* kCountdownName = "CountdownLabel";
    static constexpr const char* kLeaveButtonName = "LeaveButton";
    static constexpr int32_t kCountdownSeconds = 15;
    static constexpr const char* kConfirmText = "确定要离开吗？";

    // The panel, made when there is none; none without the table view or the prefab (one line).
    static SettlementClassOf<Variant>* get_Instance();

    // Its leave button asks the leave question.
    void Awake();
    void BindLabel();
    // Fills the counts, the catches' coins and the own coins, and starts the countdown.
    void Show();
    // The leave question; its confirm leaves the table.
    void AskConfirm();
    void Close();
    void OnDestroy();

    // The countdown's text.
    sr::Ref<KolviEngine::UI::Text> label;

private:
    void SetChildText(const std::string& name, int64_t value);
    static inline SettlementClassOf<Variant>* s_Instance = nullptr;
};

class SettlementPanel final : public SettlementPanelOf<FirstVariant>
{
    KV_CLASS(SettlementPanel, KolviEngine::UserBehaviour)
};

class SecondSettlementPanel final : public SettlementPanelOf<SecondVariant>
{
    KV_CLASS(SecondSettlementPanel, KolviEngine::UserBehaviour)
};
} // namespace Fishing
