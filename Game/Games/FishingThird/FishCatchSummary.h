#pragma once
// The catch summary the table panel opens: the own catches of each kind, the running win and the
// own gold, and a 15 s countdown whose end closes it; its leave button asks before leaving the
// table. One at a time. Main thread only.
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace FishingThird
{
class FishCatchSummaryPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(FishCatchSummaryPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPrefabName = "catchsummary";
    static constexpr const char* kCountPrefix = "Count";
    static constexpr const char* kWinName = "Win";
    static constexpr const char* kGoldName = "Gold";
    static constexpr const char* kCountdownName = "Countdown";
    static constexpr const char* kLeaveButtonName = "Leave";
    static constexpr const char* kCloseButtonName = "Close";
    static constexpr const char* kLeaveQuestion = "Leave the table?";
    static constexpr int32_t kCountdownSeconds = 15;
    // A destroyed panel compares equal to null here.
    static inline sr::Ref<FishCatchSummaryPanel> Instance;

    // The open panel, made under the table panel the first time; none without its prefab.
    static FishCatchSummaryPanel* Show();

    // The two buttons' actions.
    void Awake();
    // The counts, the win and the gold in order (a missing text stops there, one line), then the
    // hall's countdown on the countdown text.
    void Start();
    void OnDestroy();
    // The leave question: its OK leaves the table.
    void AskLeave();
    void Close();
    // The countdown's text, found by its name once.
    KolviEngine::UI::Text* Countdown();

    sr::Ref<KolviEngine::UI::Text> countdown;

private:
    // False, with one line, when the child has no text.
    bool SetText(const std::string& child, int64_t value);
};
} // namespace FishingThird
