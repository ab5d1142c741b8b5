/*
 * Presents a round's outcome from Bet15State as one sound and four numbers. Awake installs the
 * panel as the shared instance, Start resolves the widgets by path, and ShowFigures then plays,
 * activates and fills in that order. A widget or bank that is absent costs only its own part,
 * because each handle is checked before use.
 */
#include "Game/Games/Bet15/Bet15ResultPanelView.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Bet15/Bet15SoundBank.h"
#include "Game/Games/Bet15/Bet15State.h"

namespace Bet15::Scene
{
namespace
{
constexpr const char* kResultPanelTag = "Bet15ResultPanel";

// A path that finds nothing is logged and comes back as null, so the callers go on without that
// child.
sr::Ref<KolviEngine::Transform> ResultChild(KolviEngine::Transform& parent, const char* path)
{
    const sr::Ref<KolviEngine::Transform> child = parent.Find(sr::Autorelease(sr::String::FromUtf8(path)));
    if (!child)
        GameCore::Log(std::string("no ") + path + " under the result panel", kResultPanelTag);
    return child;
}

// Null when the child or its Text is absent; only an absent child is logged.
sr::Ref<KolviEngine::UI::Text> ResultText(KolviEngine::Transform& parent, const char* path)
{
    const sr::Ref<KolviEngine::Transform> child = ResultChild(parent, path);
    return child ? child->GetComponent<KolviEngine::UI::Text>() : nullptr;
}

void Figure(KolviEngine::UI::Text* label, int64_t value)
{
    if (label)
        label->set_text(sr::Autorelease(sr::String::FromUtf8(std::to_string(value))));
}
} // namespace

KV_REFLECT(Bet15ResultPanel, "Kolvi.Game.Bet15", "Bet15ResultPanel", GameCore::kGameAssembly)
{
    KV_F(panel);
    KV_F(textB1);
    KV_F(textC1);
    KV_F(textC2);
    KV_F(textB2);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(FindWidgets);
    KV_M(ShowFigures);
    KV_M(FillTexts);
    KV_M(HidePanel);
}

void Bet15ResultPanel::Awake() { set_Instance(this); }

// The four figures are script components of the panel's children, which a look-up in a loaded
// scene finds only once they have woken: they are looked up at the start.
void Bet15ResultPanel::Start() { FindWidgets(); }

void Bet15ResultPanel::OnDestroy()
{
    // If another panel has installed itself in the meantime, the instance is that one's and stays.
    if (get_Instance() == this)
        set_Instance(nullptr);
}

void Bet15ResultPanel::FindWidgets()
{
    KolviEngine::Transform& own = *get_transform();
    const sr::Ref<KolviEngine::Transform> body = ResultChild(own, kPanelPath);
    panel = body ? body->get_gameObject() : nullptr;
    textB1 = ResultText(own, kB1Path);
    textC1 = ResultText(own, kC1Path);
    textC2 = ResultText(own, kC2Path);
    textB2 = ResultText(own, kB2Path);
}

void Bet15ResultPanel::ShowFigures()
{
    // The bank says so, with one line, when the kind names no area.
    if (Bet15SoundBank* bank = Bet15SoundBank::get_Instance())
        bank->PlayAreaClip(Bet15State::get_Instance().lastResultKind);
    else
        GameCore::Log("no sound bank, the result plays nothing", kResultPanelTag);
    if (panel)
        panel->SetActive(true);
    // Not tied to the body: the texts are looked up under this object itself, so they are filled
    // even when no body was found.
    FillTexts();
}

void Bet15ResultPanel::FillTexts()
{
    const Bet15State& state = Bet15State::get_Instance();
    Figure(textB1.Get(), state.resultB1);
    Figure(textC1.Get(), state.resultC1);
    Figure(textC2.Get(), state.resultC2);
    Figure(textB2.Get(), state.resultB2);
}

void Bet15ResultPanel::HidePanel()
{
    if (panel)
        panel->SetActive(false);
}
} // namespace Bet15::Scene
