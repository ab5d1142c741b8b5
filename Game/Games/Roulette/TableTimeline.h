#pragma once
// The table's timed actions in order (`ActionQueue`), a set of chips that move and land together
// (`ChipGroup`) and a popup's fade in and out (`PopupFader`). The queue is advanced with the game
// clock's time, so a replay at fixed frames runs every action alike. Main thread.
#include <cstdint>

#include "Game/Games/Roulette/Chip.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Graphic.h"

namespace Roulette
{
// One action of a timeline: it begins once the clock reaches its start and finishes at its end.
class TimedAction : public sr::Object
{
    KV_CLASS(TimedAction, sr::Object)
public:
    virtual bool HasBegun() const = 0;
    virtual void Begin() = 0;
    virtual float StartTime() const = 0;
    virtual float EndTime() const = 0;
    virtual void Finish() = 0;
    virtual void UpdateAt(float time) = 0;
};

// An action with its own begun flag and times: beginning it marks it and starts it.
class ScheduledAction : public TimedAction
{
    KV_CLASS(ScheduledAction, TimedAction)
public:
    bool HasBegun() const override { return begun; }
    void Begin() override
    {
        begun = true;
        Start();
    }
    float StartTime() const override { return startTime; }
    float EndTime() const override { return endTime; }
    virtual void Start() = 0;

    bool begun = false;
    float startTime = 0;
    float endTime = 0;

protected:
    ScheduledAction() = default;
    ScheduledAction(float start, float end) : startTime(start), endTime(end) {}
};

class ActionQueue final : public sr::Object
{
    KV_CLASS(ActionQueue, sr::Object)
public:
    void Add(TimedAction* action) { actions.push_back(sr::Ref<TimedAction>(action)); }
    // The actions still queued, in order, as a list of their own.
    sr::Vector<sr::Ref<TimedAction>> Copy() const;
    int32_t Count() const { return int32_t(actions.size() - head); }
    // The first action once it has begun, else null.
    TimedAction* Current() const;
    // Begins what is due and finishes what has ended, front to back, until an action is still running.
    void Advance(float t);
    // The same, then the running first action is updated at `now`.
    void Update(float t);
    // Every action begun (when it had not) and finished, in order.
    void FinishAll();

    // Finished actions leave from the front by `head`, so none of the others moves each time.
    sr::Vector<sr::Ref<TimedAction>> actions;
    size_t head = 0;
    float now = 0;

private:
    TimedAction* First() const { return head < actions.size() ? actions[head].Get() : nullptr; }
    void PopFront();
};

class ChipGroup final : public sr::Object
{
    KV_CLASS(ChipGroup, sr::Object)
public:
    int32_t Count() const { return int32_t(chips.size()); }
    void Add(Chip* chip) { chips.push_back(sr::Ref<Chip>(chip)); }
    // True when the chip was in the group.
    bool Remove(Chip* chip);
    void DespawnAll();
    // Every chip at its target; the landing sound only the first time.
    void SnapToTargets();
    // Every chip between its start and its target, x clamped to [0, 1].
    void LerpAll(float x);

    sr::Vector<sr::Ref<Chip>> chips;
    bool landed = false;
};

// A popup that grows while it fades in over a quarter second and out over the next.
class PopupFader final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PopupFader, KolviEngine::UserBehaviour)
public:
    static constexpr float kPeak = 0.25f;
    static constexpr float kLife = 0.5f;
    static constexpr float kBaseScale = 0.4f;
    static constexpr float kMaxGrowth = 0.6f;

    void Awake();
    void Update();
    void Show(float delay);

    sr::Ref<KolviEngine::UI::Graphic> graphic;
    float startTime = 0;
    float baseScale = kBaseScale;
    float growth = 0;

private:
    void FadeStep();
};
} // namespace Roulette
