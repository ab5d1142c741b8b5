/*
 * Moves a transform by easing three channels separately. Play records the start values and enables
 * the component, Update turns elapsed time into progress, Step applies the eased values, and
 * Finish sets the target and reports the end. The rotation variant replaces just the reading and
 * writing of the channels.
 */
#include "Game/Games/AnimalWheel/SimpleTween.h"

#include "Game/Core/Common/GameAssembly.h"
#include "ScriptAPI/Core/Services.h"

namespace AnimalWheel
{
KV_REFLECT(SimpleTween, "Kolvi.Game.AnimalWheel", "SimpleTween", GameCore::kGameAssembly)
{
    KV_F(duration);
    KV_F(from);
    KV_F(to);
    KV_F(remaining);
    KV_F(useLocal);
    KV_F(elapsed);
    KV_F(progress);
    KV_F(onStart);
    KV_F(onComplete);
    KV_F(onUpdate);
    KV_M(Awake);
    KV_M(Update);
}

KV_REFLECT(SimpleRotationTween, "Kolvi.Game.AnimalWheel", "SimpleRotationTween", GameCore::kGameAssembly) {}

void SimpleTween::Awake()
{
    // Stays off until Play enables it, so Update does not run without a target.
    set_enabled(false);
    SetEasing(EaseLibrary::kDefault, EaseLibrary::kDefault, EaseLibrary::kDefault);
}

void SimpleTween::SetEasing(EaseFunction x, EaseFunction y, EaseFunction z)
{
    easeX = x;
    easeY = y;
    easeZ = z;
}

void SimpleTween::Play(bool local, float secondsLeft, float fullDuration, float toX, float toY, float toZ)
{
    useLocal = local;
    remaining = secondsLeft;
    duration = fullDuration;
    to = KolviEngine::Vector3(toX, toY, toZ);
    // Needs useLocal to be set already, since it decides which position is read.
    Capture();
    ResetElapsed();
    set_enabled(true);
    Raise(onStart);
}

// With 3 seconds left of 5, elapsed starts at 2; with as much left as the duration or more, it
// starts at 0.
void SimpleTween::ResetElapsed() { elapsed = remaining >= duration ? 0.0f : duration - remaining; }

void SimpleTween::Update()
{
    elapsed += KolviEngine::Time::get_deltaTime();
    // A tween of no length is over at its first frame (elapsed / 0 would never pass 1).
    progress = duration > 0.0f ? elapsed / duration : 2.0f;
    Step();
    // The last step may ease with a progress above 1; Finish then corrects any overshoot.
    if (progress > 1.0f)
        Finish();
}

void SimpleTween::Step()
{
    Apply(KolviEngine::Vector3(easeX(from.x, to.x, progress), easeY(from.y, to.y, progress), easeZ(from.z, to.z, progress)));
    Raise(onUpdate);
}

void SimpleTween::Finish()
{
    // Disabled before onComplete is raised, so a listener can call Play again without the new
    // tween being switched off.
    set_enabled(false);
    Apply(to);
    Raise(onComplete);
}

void SimpleTween::ClearEvents()
{
    onStart = nullptr;
    onComplete = nullptr;
    onUpdate = nullptr;
}

void SimpleTween::Capture()
{
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    from = useLocal ? transform->get_localPosition() : transform->get_position();
}

void SimpleTween::Apply(const KolviEngine::Vector3& value)
{
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    if (useLocal)
        transform->set_localPosition(value);
    else
        transform->set_position(value);
}

void SimpleRotationTween::Capture()
{
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    // Angles are eased as plain numbers: from 350 to 10 the turn goes back through 180, while a
    // target of 370 goes the short way.
    from = useLocal ? transform->get_localEulerAngles() : transform->get_eulerAngles();
}

void SimpleRotationTween::Apply(const KolviEngine::Vector3& value)
{
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    if (useLocal)
        transform->set_localEulerAngles(value);
    else
        transform->set_eulerAngles(value);
}
} // namespace AnimalWheel
