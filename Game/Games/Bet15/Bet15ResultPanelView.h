#pragma once
// The round's result panel, the scene's `Bet15ResultPanel`: on the reveal it plays the last result
// kind's area clip, shows its "Panel" child and writes the four figures into the "B1", "C1",
// "C2" and "B2" texts; the table view hides it at free time. Installs itself when it wakes.
// Main thread.
#include "Game/Games/Bet15/Bet15Views.h"
#include "UI/Graphics/Text.h"

namespace Bet15::Scene
{
class Bet15ResultPanel final : public KolviEngine::UserBehaviour, public Bet15::Bet15ResultPanel
{
    KV_CLASS(Bet15ResultPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPanelPath = "Panel";
    static constexpr const char* kB1Path = "B1";
    static constexpr const char* kC1Path = "C1";
    static constexpr const char* kC2Path = "C2";
    static constexpr const char* kB2Path = "B2";

    void Awake();
    void Start();
    void OnDestroy();
    void FindWidgets();
    void ShowFigures() override;
    void FillTexts();
    void Hide() override { HidePanel(); }
    void HidePanel();

    sr::Ref<KolviEngine::GameObject> panel;
    sr::Ref<KolviEngine::UI::Text> textB1;
    sr::Ref<KolviEngine::UI::Text> textC1;
    sr::Ref<KolviEngine::UI::Text> textC2;
    sr::Ref<KolviEngine::UI::Text> textB2;
};
} // namespace Bet15::Scene
