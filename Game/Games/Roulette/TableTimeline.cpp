/*
 * Works timed actions off a queue, moves and lands groups of chips, and fades a popup. The queue
 * reads no clock: the caller passes the time to Advance or Update, and actions are begun and
 * finished from the front while they are due. A chip group is placed by a fraction in LerpAll and
 * then settled by SnapToTargets, which asks TableVoice for the landing sound. The popup runs on
 * engine time instead: Show sets its start, and Update fades it until it switches its own object
 * off.
 */
#include "Game/Games/Roulette/TableTimeline.h"

#include <algorithm>
#include <cmath>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Roulette/Chip.h"
#include "Game/Games/Roulette/TableVoice.h"
#include "ScriptAPI/Core/Services.h"
#include "UI/Graphics/Graphic.h"

namespace Roulette
{
KV_REFLECT(TimedAction, "Kolvi.Game.Roulette", "TimedAction", GameCore::kGameAssembly) {}

KV_REFLECT(ScheduledAction, "Kolvi.Game.Roulette", "ScheduledAction", GameCore::kGameAssembly)
{
    KV_F(begun);
    KV_F(startTime);
    KV_F(endTime);
}

KV_REFLECT(ActionQueue, "Kolvi.Game.Roulette", "ActionQueue", GameCore::kGameAssembly)
{
    b.Trace(&ActionQueue::actions);
    KV_F(now);
}

KV_REFLECT(ChipGroup, "Kolvi.Game.Roulette", "ChipGroup", GameCore::kGameAssembly)
{
    b.Trace(&ChipGroup::chips);
    KV_F(landed);
}

KV_REFLECT(PopupFader, "Kolvi.Game.Roulette", "PopupFader", GameCore::kGameAssembly)
{
    KV_F(graphic);
    KV_F(startTime);
    KV_F(baseScale);
    KV_F(growth);
    KV_M(Awake);
    KV_M(Update);
}

sr::Vector<sr::Ref<TimedAction>> ActionQueue::Copy() const
{
    return sr::Vector<sr::Ref<TimedAction>>(actions.begin() + ptrdiff_t(head), actions.end());
}

TimedAction* ActionQueue::Current() const
{
    TimedAction* first = First();
    return first && first->HasBegun() ? first : nullptr;
}

void ActionQueue::PopFront()
{
    // Clearing the slot lets go of the finished action at once, since the slot itself may stay
    // until a later erase.
    actions[head] = nullptr;
    ++head;
    // The emptied front is given back once it is most of the list.
    if (head == actions.size())
    {
        actions.clear();
        head = 0;
    }
    else if (head >= 32 && head * 2 >= actions.size())
    {
        // With 100 actions queued this first runs when head reaches 50, so one erase moves the 50
        // left instead of each pop moving them all.
        actions.erase(actions.begin(), actions.begin() + ptrdiff_t(head));
        head = 0;
    }
}

void ActionQueue::Advance(float t)
{
    now = t;
    while (TimedAction* front = First())
    {
        // Held while it runs: its own calls may change the queue.
        const sr::Ref<TimedAction> first(front);
        if (t >= first->StartTime() && !first->HasBegun())
            first->Begin();
        // Begin may have emptied or advanced the queue itself, so the front is read again before
        // anything is finished.
        if (First() != first.Get())
            continue;
        // An end equal to t counts as reached, which lets the next action start in the same call.
        if (t < first->EndTime())
            return;
        first->Finish();
        if (First() == first.Get())
            PopFront();
    }
}

void ActionQueue::Update(float t)
{
    Advance(t);
    if (TimedAction* current = Current())
        current->UpdateAt(now);
}

void ActionQueue::FinishAll()
{
    while (TimedAction* front = First())
    {
        const sr::Ref<TimedAction> first(front);
        // Popped before it runs, unlike in Advance, so a nested call from Begin or Finish meets
        // the next action and not this one again.
        PopFront();
        if (!first->HasBegun())
            first->Begin();
        first->Finish();
    }
}

bool ChipGroup::Remove(Chip* chip)
{
    const auto at = std::find_if(chips.begin(), chips.end(), [&](const sr::Ref<Chip>& c) { return c.Get() == chip; });
    if (at == chips.end())
        return false;
    chips.erase(at);
    return true;
}

void ChipGroup::DespawnAll()
{
    for (const sr::Ref<Chip>& chip : chips)
        if (chip)
            chip->Despawn();
}

void ChipGroup::SnapToTargets()
{
    for (const sr::Ref<Chip>& chip : chips)
        if (chip)
            chip->get_transform()->set_position(chip->target);
    if (landed)
        return;
    TableVoice::PlayVoice(VoiceNames::ChipsLanding(Count()));
    landed = true;
}

void ChipGroup::LerpAll(float x)
{
    const float at = std::clamp(x, 0.0f, 1.0f);
    for (const sr::Ref<Chip>& chip : chips)
        if (chip)
            chip->get_transform()->set_position(KolviEngine::Vector3::Lerp(chip->start, chip->target, at));
}

void PopupFader::Awake()
{
    graphic = GetComponent<KolviEngine::UI::Graphic>();
}

void PopupFader::Show(float delay)
{
    get_gameObject()->SetActive(true);
    startTime = KolviEngine::Time::get_time() + delay;
    baseScale = kBaseScale;
    growth = KolviEngine::Random::Range(0.0f, kMaxGrowth);
    FadeStep();
}

void PopupFader::Update()
{
    FadeStep();
    if (KolviEngine::Time::get_time() - startTime > kLife)
        get_gameObject()->SetActive(false);
}

void PopupFader::FadeStep()
{
    const float now = KolviEngine::Time::get_time();
    // Distance from the peak, a quarter second after the start. At 0.125 s in, d is 0.125 and
    // alpha 1 - 4 * 0.125 = 0.5; during a delay d is over 0.25 and the clamp holds alpha at 0.
    const float d = std::fabs(now - (startTime + kPeak));
    if (graphic)
        graphic->set_color(KolviEngine::Color(1, 1, 1, std::clamp(1 - 4 * d, 0.0f, 1.0f)));
    const float s = baseScale + growth * (now - startTime) * 2;
    get_transform()->set_localScale(KolviEngine::Vector3(s, s, 1));
}
} // namespace Roulette
