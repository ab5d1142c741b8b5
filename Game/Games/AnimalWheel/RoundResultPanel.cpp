/*
 * Plays the result panel's intro and fills it from the current round. Activation leads through
 * OnEnable to ShowAnimated, which clears the look, starts the tween, fills the badges and
 * schedules the board; deactivation leads to Hide, which takes the board and badges away again.
 * Bind must have found the children before that. The result and the next round's layout are read
 * from the table's `RoundFlow`, so both have to be taken from their queues before the panel turns
 * active.
 */
#include "Game/Games/AnimalWheel/RoundResultPanel.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/BetButtonView.h"
#include "Game/Games/AnimalWheel/BetPanelView.h"
#include "Game/Games/AnimalWheel/RoundFlow.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr const char* kResultPanelTag = "RoundResultPanel";
constexpr int32_t kFadeEase = 11; // in-quart

// A missing child gives null, which Bind then reports.
sr::Ref<KolviEngine::UI::Text> ChildLabel(KolviEngine::Transform* parent, const char* path)
{
    const sr::Ref<KolviEngine::GameObject> child = FindChildObject(parent, path);
    return child ? child->GetComponent<KolviEngine::UI::Text>() : nullptr;
}
} // namespace

KV_REFLECT(RoundResultPanel, "Kolvi.Game.AnimalWheel", "RoundResultPanel", GameCore::kGameAssembly)
{
    KV_F(badges);
    KV_F(background);
    KV_F(badgeRoot);
    KV_F(board);
    KV_F(amountText1);
    KV_F(amountText2);
    KV_M(Awake);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(OnDestroy);
    KV_M(ShowBoard);
    // The sequence is not one of the reflected fields above, so it is registered separately.
    b.Trace(&RoundResultPanel::m_Intro);
}

void RoundResultPanel::Bind()
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    board = FindChildObject(own.Get(), kBoardPath);
    if (const sr::Ref<KolviEngine::GameObject> container = FindChildObject(own.Get(), kBadgesPath))
    {
        badgeRoot = container->GetComponent<KolviEngine::UI::HorizontalLayoutGroup>();
        // Passing true includes inactive badges, which matters because Hide leaves them inactive.
        container->GetComponentsInChildren<ResultBadge>(true, badges.Get());
    }
    background = get_gameObject()->GetComponent<KolviEngine::UI::Graphic>();
    amountText1 = ChildLabel(own.Get(), kAmount1Path);
    amountText2 = ChildLabel(own.Get(), kAmount2Path);
    if (!board || !badgeRoot || badges->Count() == 0 || !background || !amountText1 || !amountText2)
        GameCore::Log("The result panel lacks one of its board, badges, background or amounts", kResultPanelTag);
}

void RoundResultPanel::OnDestroy()
{
    // A running tween would otherwise go on changing the transform and background of a destroyed
    // panel.
    if (m_Intro)
        m_Intro->Kill();
}

void RoundResultPanel::Show() { get_gameObject()->SetActive(true); }

void RoundResultPanel::ShowAnimated()
{
    // Must precede the intro, which grows and fades from whatever scale and alpha it finds.
    ResetVisual();
    PlayIntro(kIntroSeconds);
    FillResults();
    // A call still pending from an earlier show is dropped, so one ShowBoard is left and its delay
    // counts from now.
    CancelInvoke(sr::Autorelease(sr::String::New(u"ShowBoard")));
    Invoke(sr::Autorelease(sr::String::New(u"ShowBoard")), kBoardDelaySeconds);
}

void RoundResultPanel::ShowBoard()
{
    if (board)
        board->SetActive(true);
}

void RoundResultPanel::ResetVisual()
{
    get_transform()->set_localScale(KolviEngine::Vector3(0.0f, 0.0f, 0.0f));
    if (background)
        background->set_color(KolviEngine::Color(0.0f, 0.0f, 0.0f, 0.0f));
}

void RoundResultPanel::PlayIntro(float seconds)
{
    // Two sequences would otherwise pull at the same scale and alpha.
    if (m_Intro)
        m_Intro->Kill();
    m_Intro = Tweening::MakeSequence();
    m_Intro->Append(Tweening::DOScale(get_transform().Get(), kGrownScale, seconds).Get());
    if (background)
    {
        const sr::Ref<KolviEngine::UI::Graphic> graphic = background;
        const auto alpha = [graphic] { return graphic->get_color().a; };
        // Changes the alpha alone and reads the colour afresh each time, so red, green and blue
        // stay as they are.
        const auto setAlpha = [graphic](float a) {
            KolviEngine::Color colour = graphic->get_color();
            colour.a = a;
            graphic->set_color(colour);
        };
        // Joined, so it starts together with the growth but outlasts it: with `seconds` at 1 the
        // fade takes 3.0 * 1 = 3 seconds.
        m_Intro->Join(Tweening::DOTo(graphic.Get(), alpha, setAlpha, 1.0f, kFadeShare * seconds)->SetEase(kFadeEase));
    }
}

void RoundResultPanel::FillResults()
{
    AnimalWheel::RoundFlow* flow = AnimalWheel::RoundFlow::Instance();
    const std::shared_ptr<RoundResultInfo> result = flow ? flow->GetResult() : nullptr;
    if (!result)
    {
        GameCore::LogWithStack("The result panel has no round result to show", kResultPanelTag);
        return;
    }
    const std::shared_ptr<WheelLayout> next = flow->GetRoundStart();
    if (!next)
    {
        GameCore::Log("The result panel has no next round's layout to show", kResultPanelTag);
        return;
    }
    int32_t count = result->spinCount;
    // The results and the outcome badge after them.
    if (count + 1 > badges->Count())
    {
        GameCore::Log("The round's " + std::to_string(count) + " results and its outcome exceed the panel's " +
                          std::to_string(badges->Count()) + " badges: the rest are not shown",
                      kResultPanelTag);
        // The last badge is kept for the outcome. With 12 results and 10 badges, 13 exceeds 10 and
        // the count becomes 9: badges 0 to 8 show results, badge 9 the outcome. Without badges it
        // becomes -1, and both steps below are skipped.
        count = badges->Count() - 1;
    }
    get_gameObject()->SetActive(true);
    // Each badge activates itself for an area it can show.
    for (int32_t i = 0; i < count; ++i)
        (*badges)[i]->Show(result->spinResults[size_t(i)]);
    // The outcome's badge follows the last result: a `flagB` of 0 shows area 13, 1 shows 14.
    if (count >= 0)
        (*badges)[count]->Show(int32_t(result->flagB) + kOutcomeBase);
    if (badgeRoot)
        badgeRoot->set_enabled(true);
    // The numbering crosses over: the first amount takes `value1`, the second `value0`.
    ShowAmount1(next->value1);
    ShowAmount2(next->value0);
}

void RoundResultPanel::ShowAmount1(int64_t value) { ShowNumber(amountText1.Get(), value); }

void RoundResultPanel::ShowAmount2(int64_t value)
{
    ShowNumber(amountText2.Get(), value);
    // The second amount is also passed on to the info panel, if there is one, so both show the
    // same number.
    if (WheelInfoPanel* info = WheelInfoPanel::Instance())
        info->SetValue(value);
}

void RoundResultPanel::Hide()
{
    if (board)
        board->SetActive(false);
    // A board call still pending would otherwise turn the board on after the panel was hidden.
    CancelInvoke(sr::Autorelease(sr::String::New(u"ShowBoard")));
    ResetVisual();
    for (int32_t i = 0; i < badges->Count(); ++i)
        (*badges)[i]->get_gameObject()->SetActive(false);
}
} // namespace AnimalWheel::Scene
