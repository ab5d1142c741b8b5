/*
 * Moves the result marker with tweens and switches the highlight of bet areas on and off. Both
 * marker moves go through MoveTo, which stores the callback that Arrived later runs. The
 * highlighter remembers the stacks it lit, so Hide can darken them without being given them again.
 */
#include "Game/Games/Roulette/ResultPresentation.h"

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Roulette/BetChipStack.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/TableVoice.h"
#include "Host/Tween/Tween.h"

namespace Roulette
{
void ResultMarker::Bind(KolviEngine::Transform* object)
{
    marker = object;
    if (!marker)
        return;
    home = marker->get_position();
    if (const sr::Ref<KolviEngine::Renderer> drawn = marker->GetComponentInChildren<KolviEngine::Renderer>())
        drawn->get_material()->set_renderQueue(kRenderQueue);
}

void ResultMarker::MoveToWinner(RouletteTable& table, std::function<void()> callback, float delay)
{
    BetChipStack* area = table.BetAreaById(table.winningNumber);
    if (!area)
    {
        GameCore::LogWithStack("no area for the number " + std::to_string(table.winningNumber), "RouletteMarker");
        return;
    }
    MoveTo(table, area->get_transform()->get_position() + KolviEngine::Vector3(0, lift, 0), std::move(callback), delay);
}

void ResultMarker::MoveHome(RouletteTable& table, std::function<void()> callback, float delay)
{
    MoveTo(table, home, std::move(callback), delay);
}

void ResultMarker::MoveTo(RouletteTable& table, const KolviEngine::Vector3& target, std::function<void()> callback, float delay)
{
    // An empty callback leaves one stored earlier in place, to run on the next arrival.
    if (callback)
        onArrive = std::move(callback);
    if (!marker)
        return;
    const sr::Ref<Tweening::Tween> move = Tweening::DOMove(marker, target, kMoveSeconds);
    move->SetEase(kMoveEase);
    if (delay > 0)
        move->SetDelay(delay);
    // The table may be gone before the move ends.
    const sr::Ref<RouletteTable> owner(&table);
    // Reaches the marker through the table reference instead of capturing this, because the marker
    // is part of the table and the truth check tells whether the table still exists.
    move->OnComplete(Tweening::TweenCallback::FromLambda([owner] {
        if (KolviEngine::Object::IsTruthy(owner.Get()))
            owner->marker.Arrived();
    }));
}

void ResultMarker::Arrived()
{
    if (TableVoice* voice = TableVoice::get_Instance())
        voice->PlayMarkerVoice();
    if (onArrive)
        std::exchange(onArrive, nullptr)();
}

void ResultMarker::ResetPosition()
{
    if (marker)
        marker->set_position(home);
}

void AreaHighlighter::Show(const sr::Vector<sr::Ref<BetChipStack>>& views, float level)
{
    // Forgets the previous stacks without darkening them; turning lights off is the work of Hide.
    lit.clear();
    for (const sr::Ref<BetChipStack>& view : views)
        lit.push_back(view.Get());
    Apply(true, level);
}

void AreaHighlighter::Apply(bool on, float level)
{
    for (BetChipStack* stack : lit)
        if (stack)
            stack->SetHighlight(on, level);
}

void AreaHighlighter::ShowWinners(RouletteTable& table, float level)
{
    Show(table.WinningAreaViews(), level);
}

void AreaHighlighter::Hide()
{
    for (BetChipStack* stack : lit)
        if (stack)
            stack->SetHighlight(false, 1);
    lit.clear();
}
} // namespace Roulette
