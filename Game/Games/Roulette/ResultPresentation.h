#pragma once
// What shows the result once the ball rests: the marker that moves onto the winning number's area
// and back, and the light over the winning areas. Both are the table's parts, bound to its scene
// objects, which the table keeps referenced. Main thread.
#include <functional>
#include <vector>

#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class BetChipStack;
class RouletteTable;

class ResultMarker
{
public:
    static constexpr const char* kMarkerName = "Marker";
    static constexpr float kMoveSeconds = 0.5f;
    static constexpr int32_t kMoveEase = 8;
    static constexpr int32_t kRenderQueue = 3001;

    // The marker's object (null: no marker); its place now is its home.
    void Bind(KolviEngine::Transform* marker);
    // Onto the winning number's area, `lift` above it, after the delay; the callback runs on arrival.
    void MoveToWinner(RouletteTable& table, std::function<void()> callback, float delay);
    void MoveHome(RouletteTable& table, std::function<void()> callback, float delay);
    // The marker's voice, then the callback once.
    void Arrived();
    void ResetPosition();
    KolviEngine::Vector3 Home() const { return home; }
    KolviEngine::Transform* Object() const { return marker; }

    KolviEngine::Vector3 home;
    std::function<void()> onArrive;
    float lift = 0.1f;

private:
    void MoveTo(RouletteTable& table, const KolviEngine::Vector3& target, std::function<void()> callback, float delay);
    KolviEngine::Transform* marker = nullptr;
};

class AreaHighlighter
{
public:
    // The stacks' lights on at the level (the views replace the lit ones).
    void Show(const sr::Vector<sr::Ref<BetChipStack>>& views, float level);
    void Apply(bool on, float level);
    // The table's winning areas lit at the level.
    void ShowWinners(RouletteTable& table, float level);
    // Every lit stack dark again.
    void Hide();
    const std::vector<BetChipStack*>& Lit() const { return lit; }

private:
    std::vector<BetChipStack*> lit;
};
} // namespace Roulette
