#pragma once
// A scroll widget drawn in the immediate-mode GUI pass: two buttons step the target down or up by
// 0.1, the shown value closes 5 % of its gap to the target each pass, and a vertical scrollbar is
// drawn from the shown value. A step never takes the target past [-1, 0], however quick the
// presses; a shown value already past a bound (set in the scene) pins the target at it. Main thread.
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Bet15::Scene
{
class Bet15GuiScroller final : public KolviEngine::UserBehaviour
{
    KV_CLASS(Bet15GuiScroller, KolviEngine::UserBehaviour)
public:
    static constexpr float kStep = 0.1f;
    static constexpr float kFollow = 0.05f;
    static constexpr float kLowest = -1.0f;
    static constexpr float kHighest = 0.0f;
    static constexpr const char* kLowerCaption = "-";
    static constexpr const char* kRaiseCaption = "+";
    static constexpr const char* kBarStyle = "verticalscrollbar";
    static constexpr KolviEngine::Rect kBarRect{200, 100, 20, 200};
    static constexpr KolviEngine::Rect kLowerRect{500, 100, 40, 20};
    static constexpr KolviEngine::Rect kRaiseRect{500, 150, 40, 20};

    void Start();
    void OnGUI();

    sr::Ref<KolviEngine::GUISkin> skin;
    float value = 0.0f;
    float targetValue = 0.0f;
    KolviEngine::Rect barRect{};
    KolviEngine::Rect lowerRect{};
    KolviEngine::Rect raiseRect{};
};
} // namespace Bet15::Scene
