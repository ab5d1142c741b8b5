/*
 * Draws two buttons and a scrollbar in each GUI pass and moves the shown value towards a target
 * that the buttons step. Start has to run first, since it places the rectangles and copies the
 * value into the target.
 */
#include "Game/Games/Bet15/Bet15GuiScroller.h"

#include "Game/Core/Common/GameAssembly.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/Math/Mathf.h"

namespace Bet15::Scene
{
namespace
{
sr::String* Caption(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }
} // namespace

KV_REFLECT(Bet15GuiScroller, "Kolvi.Game.Bet15", "Bet15GuiScroller", GameCore::kGameAssembly)
{
    KV_F(skin);
    KV_F(value);
    KV_F(targetValue);
    KV_F(barRect);
    KV_F(lowerRect);
    KV_F(raiseRect);
    KV_M(Start);
    KV_M(OnGUI);
}

// Replaces rectangles set in the scene with the constants, and starts the target at the value so
// that nothing moves before a press.
void Bet15GuiScroller::Start()
{
    barRect = kBarRect;
    lowerRect = kLowerRect;
    raiseRect = kRaiseRect;
    targetValue = value;
}

void Bet15GuiScroller::OnGUI()
{
    KolviEngine::GUI::set_skin(skin.Get());
    if (KolviEngine::GUI::Button(lowerRect, Caption(kLowerCaption)))
    {
        targetValue -= kStep;
        // The target itself is held in bounds: checked on the shown value alone, quick presses
        // would carry it, and then the value, past the bound.
        if (value < kLowest || targetValue < kLowest)
            targetValue = kLowest;
    }
    if (KolviEngine::GUI::Button(raiseRect, Caption(kRaiseCaption)))
    {
        targetValue += kStep;
        if (value > kHighest || targetValue > kHighest)
            targetValue = kHighest;
    }
    // Runs once per pass, not per frame: with the target at -0.1, a value of 0 goes to -0.005 and
    // then to -0.00975.
    value = KolviEngine::Mathf::Lerp(value, targetValue, kFollow);
    const sr::Ref<KolviEngine::GUIStyle> bar = KolviEngine::GUI::get_skin()->GetStyle(Caption(kBarStyle));
    KolviEngine::GUI::VerticalScrollbar(barRect, 1.0f, value, 0.0f, 1.0f, bar.Get());
}
} // namespace Bet15::Scene
