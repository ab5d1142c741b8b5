#pragma once
// The panel on which the player designates one of the fifteen areas: the choice (-1 none) goes
// to the game server under SubId 64 with the own chair. Nothing chosen shows a tip and sends
// nothing. Its "Designate" child is what the info panel opens while the table's feature flag is
// set. One in the scene, reached through its instance. Main thread.
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"

namespace Bet15
{
class AreaDesignatePanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(AreaDesignatePanel, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kDesignateSubId = 64;
    static constexpr int32_t kNothingChosen = -1;
    static constexpr const char* kChildName = "Designate";
    static constexpr const char16_t* kNothingChosenTip = u"请先选择一个区域";
    static constexpr float kTipSeconds = 3.0f;

    static AreaDesignatePanel* get_Instance() { return s_Instance; }
    static void SetInstance(AreaDesignatePanel* panel) { s_Instance = panel; }

    void Awake() { SetInstance(this); }
    void OnDestroy();
    void SetSelected(int32_t value) { selected = value; }
    // Keeps the choice when `keep`, else clears it.
    void Reset(bool keep);
    void SendSelected();
    void ShowChild() { SetChildActive(true); }
    void HideChild() { SetChildActive(false); }
    static bool HasDispatcher();

    int32_t selected = kNothingChosen;

private:
    void SetChildActive(bool active);

    static inline AreaDesignatePanel* s_Instance = nullptr;
};

// The table's value request panel is the same panel.
using Bet15ValuePanel = AreaDesignatePanel;
} // namespace Bet15
