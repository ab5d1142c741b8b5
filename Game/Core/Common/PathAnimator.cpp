/*
 * Moves a target along an animation path by advancing a 0 to 1 progress each frame and posing the
 * target from it. Step drives a frame in a fixed order: advance and remap progress, pose the
 * target, then check whether a new point was reached. The pose and the point check read
 * pathPosition, which ProgressStep derives from progress, so it must run first. Events are raised
 * in the middle of a step, so handlers may change playing or progress before the step ends.
 */
#include "Game/Core/Common/PathAnimator.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Math/Mathf.h"

namespace GameCore
{
using KolviEngine::Mathf;
using KolviEngine::Quaternion;
using KolviEngine::Vector3;

namespace
{
bool AnimatorAlive(const KolviEngine::Object* object)
{
    return KolviEngine::Object::IsTruthy(object);
}

// The local reference keeps the handlers alive while they run, even if one of them clears or
// replaces the event field.
void RaiseEvent(const sr::Ref<SimpleCallback>& handlers)
{
    if (const sr::Ref<SimpleCallback> copy = handlers)
        copy->Invoke();
}

void RaisePointIndex(const sr::Ref<PointIndexCallback>& handlers, int32_t index)
{
    if (const sr::Ref<PointIndexCallback> copy = handlers)
        copy->Invoke(index);
}

sr::Ref<sr::String> AnimatorText(const char* text)
{
    return sr::String::FromUtf8(text);
}
} // namespace

KV_REFLECT(PathAnimator, kCoreNamespace, "PathAnimator", kGameAssembly)
{
    KV_F(path);
    KV_F(playOnStart);
    KV_F(target);
    KV_F(cameraTarget);
    KV_F(playing);
    KV_F(playbackMode);
    KV_F(swingDirection);
    KV_F(normalised);
    KV_F(duration);
    KV_F(progress);
    KV_F(pathPosition);
    KV_F(lastPointIndex);
    KV_F(lookSensitivity);
    KV_F(minimumPitch);
    KV_F(maximumPitch);
    KV_F(yaw);
    KV_F(pitch);
    KV_F(nextAnimator);
    KV_F(PathStarted);
    KV_F(PathPaused);
    KV_F(PathStopped);
    KV_F(PathFinished);
    KV_F(PathLooped);
    KV_F(PathTurned);
    KV_F(PointPassed);
    KV_F(PointPassedIndex);
    KV_M(Awake);
    KV_M(Start);
    KV_M(Update);
    KV_M(LateUpdate);
    KV_M(Play);
    KV_M(Pause);
    KV_M(Stop);
}

// Looks the path up on this object when none is set or the set one was destroyed, and keeps the
// result. Callers never get a null path, because a failed lookup throws.
sr::Ref<AnimationPath> PathAnimator::get_Path()
{
    if (!AnimatorAlive(path.Get()))
        path = GetComponent<AnimationPath>();
    if (!AnimatorAlive(path.Get()))
        sr::Throw<sr::NullReferenceException>(kNoPathText);
    return path;
}

// A negative swing direction counts as reversed whatever the mode is.
bool PathAnimator::get_IsReversed() const
{
    return playbackMode == int32_t(PlaybackMode::OnceBackward) || playbackMode == int32_t(PlaybackMode::LoopBackward) ||
           swingDirection < 0;
}

// Five points give 4; an empty or missing list gives -1, the same "none" that lastPointIndex uses.
int32_t PathAnimator::LastIndexOrNone()
{
    const sr::Ref<AnimationPath> route = get_Path();
    return route->points ? route->get_PointCount() - 1 : -1;
}

void PathAnimator::Awake()
{
    if (KolviEngine::Camera::get_allCamerasCount() == 0)
    {
        KolviEngine::Debug::LogWarning(AnimatorText(kNoCameraText).Get());
        // Clearing the flag moves stepping from LateUpdate to Update and stops PoseStep from
        // looking for a camera to set its field of view.
        cameraTarget = false;
    }
    else if (cameraTarget && (!AnimatorAlive(target.Get()) || !AnimatorAlive(target->GetComponent<KolviEngine::Camera>().Get())))
    {
        // Without a target its camera cannot be looked up either.
        KolviEngine::Debug::LogWarning(AnimatorText(kTargetNotCameraText).Get());
        cameraTarget = false;
    }
    Rewind();
    // Pointer look adds to these angles, so it starts from the path's opening rotation instead of
    // from zero.
    const Vector3 angles = get_Path()->GetRotation(0).get_eulerAngles();
    yaw = angles.y;
    pitch = angles.x;
}

void PathAnimator::Start()
{
    if (playOnStart)
        Play();
}

// Exactly one of Update and LateUpdate steps, so progress advances once per frame. A camera waits
// for LateUpdate, after other objects have moved in Update.
void PathAnimator::Update()
{
    if (!cameraTarget)
        Step();
}

void PathAnimator::LateUpdate()
{
    if (cameraTarget)
        Step();
}

// Resuming at 0.4, say, raises no start event; only a start from the end the direction begins at
// does.
void PathAnimator::Play()
{
    playing = true;
    if (progress == (get_IsReversed() ? 1.0f : 0.0f))
        RaiseEvent(PathStarted);
}

// SetProgress puts the target at the start at once, without waiting for the next frame.
void PathAnimator::PlayFromStart()
{
    Rewind();
    SetProgress(progress);
    Play();
}

// Going forward nothing has been passed yet, so point 0 counts as new. Going backward PointCheck
// handles the point being left, so the last index is already in place.
void PathAnimator::Rewind()
{
    const bool reversed = get_IsReversed();
    progress = reversed ? 1.0f : 0.0f;
    lastPointIndex = reversed ? LastIndexOrNone() : -1;
}

// Cancelling the delayed Play keeps a timed wait at a point from restarting an animator paused in
// the meantime.
void PathAnimator::Pause()
{
    playing = false;
    CancelInvoke(AnimatorText(kPlayMethod).Get());
    RaiseEvent(PathPaused);
}

void PathAnimator::Stop()
{
    playing = false;
    CancelInvoke(AnimatorText(kPlayMethod).Get());
    progress = 0;
    RaiseEvent(PathStopped);
}

void PathAnimator::SetProgress(float value)
{
    progress = Mathf::Clamp01(value);
    // False clamps and remaps progress without advancing it or raising end events.
    ProgressStep(false);
    const bool wasPlaying = playing;
    // PoseStep moves the target only while playing, so the flag is raised for this one pose and
    // then put back.
    playing = true;
    PoseStep();
    playing = wasPlaying;
}

// Progress is kept, so the target turns back from where it is.
void PathAnimator::Reverse()
{
    switch (PlaybackMode(playbackMode))
    {
    case PlaybackMode::OnceForward: playbackMode = int32_t(PlaybackMode::OnceBackward); break;
    case PlaybackMode::OnceBackward: playbackMode = int32_t(PlaybackMode::OnceForward); break;
    case PlaybackMode::LoopForward: playbackMode = int32_t(PlaybackMode::LoopBackward); break;
    case PlaybackMode::LoopBackward: playbackMode = int32_t(PlaybackMode::LoopForward); break;
    case PlaybackMode::PingPongLoop: swingDirection = swingDirection == -1.0f ? 1.0f : -1.0f; break;
    }
}

// Path length per second: a length of 20 over 5 seconds is 4. The setter inverts this, so setting
// 4 gives 5 seconds again.
float PathAnimator::get_Speed()
{
    return get_Path()->get_TotalLength() / duration;
}

void PathAnimator::set_Speed(float speed)
{
    duration = get_Path()->get_TotalLength() / Mathf::Max(speed, kMinimumSpeed);
}

void PathAnimator::Step()
{
    if (playing)
    {
        ProgressStep(true);
        if (PoseStep())
            PointCheck();
        return;
    }
    if (AnimatorAlive(nextAnimator.Get()) && progress >= 1)
    {
        // The field is cleared before Play, so the next animator is started once and not in each
        // idle frame. The local reference keeps it alive for the call.
        const sr::Ref<PathAnimator> next = nextAnimator;
        nextAnimator = nullptr;
        next->Play();
    }
}

void PathAnimator::RaiseEnd(int32_t index, const sr::Ref<SimpleCallback>& endEvent)
{
    RaiseEvent(PointPassed);
    RaisePointIndex(PointPassedIndex, index);
    RaiseEvent(endEvent);
}

void PathAnimator::ProgressStep(bool advance)
{
    if (advance)
    {
        // The share of the path for this frame: 0.02 s of a 4 s duration is 0.005.
        const float step = KolviEngine::Time::get_deltaTime() / duration;
        switch (PlaybackMode(playbackMode))
        {
        case PlaybackMode::OnceForward:
            // The end is tested before advancing. From 0.998 a step of 0.005 is clamped to 1 and
            // posed there; the next frame raises the finish.
            if (progress >= 1)
            {
                // Cleared before the events, so a handler that calls PlayFromStart is not undone.
                playing = false;
                RaiseEnd(LastIndexOrNone(), PathFinished);
            }
            else
                progress += step;
            break;
        case PlaybackMode::LoopForward:
            if (progress >= 1)
            {
                progress = 0;
                RaiseEnd(LastIndexOrNone(), PathLooped);
            }
            progress += step;
            break;
        case PlaybackMode::OnceBackward:
            if (progress <= 0)
            {
                playing = false;
                RaiseEnd(0, PathFinished);
            }
            else
                progress -= step;
            break;
        case PlaybackMode::LoopBackward:
            if (progress <= 0)
            {
                progress = 1;
                RaiseEnd(0, PathLooped);
            }
            progress -= step;
            break;
        case PlaybackMode::PingPongLoop:
            progress += swingDirection * step;
            // Tested after advancing, so the turn happens in the same frame: 0.998 plus 0.005
            // becomes 0.99, and the next step gives 0.985.
            if (progress >= 1)
            {
                progress = 0.99f;
                swingDirection = -1;
                RaiseEnd(LastIndexOrNone(), PathTurned);
            }
            if (progress <= 0)
            {
                progress = 0.01f;
                swingDirection = 1;
                RaiseEnd(0, PathTurned);
            }
            break;
        }
    }
    progress = Mathf::Clamp01(progress);
    pathPosition = normalised ? Remap(progress) : progress;
}

float PathAnimator::Remap(float value)
{
    const sr::Ref<AnimationPath> route = get_Path();
    // One point has no segment to ease over.
    if (route->get_PointCount() < 2)
        return value;
    const float t = route->DistanceToProgress(value);
    const float segments = float(route->get_SegmentCount());
    // Segments get equal shares of the range. With four and t at 0.6, index is 2 and u is 4 * (0.6
    // - 0.5) = 0.4. The result is 0.5 plus a quarter of the curve's value at 0.4.
    const int32_t index = Mathf::FloorToInt(t / (1 / segments));
    const float u = Mathf::Clamp01(segments * (t - float(index) / segments));
    const sr::Ref<KolviEngine::AnimationCurve> curve = route->points->At(index)->easeCurve;
    if (!curve)
        return value;
    return float(index) / segments + curve->Evaluate(u) / segments;
}

// False means only that the target is gone and Stop has run. When ProgressStep has just ended the
// path, it returns true without moving the target, and Step still checks the points.
bool PathAnimator::PoseStep()
{
    if (!AnimatorAlive(target.Get()))
    {
        KolviEngine::Debug::LogError(AnimatorText(kNoTargetText).Get());
        Stop();
        return false;
    }
    if (!playing)
        return true;
    const sr::Ref<AnimationPath> route = get_Path();
    // Position comes first, because the look-at modes below aim from the target's new position.
    target->set_position(route->GetPosition(pathPosition));
    if (cameraTarget)
        target->GetComponent<KolviEngine::Camera>()->set_fieldOfView(route->GetFieldOfView(pathPosition));
    const OrientationMode mode = OrientationMode(route->orientationMode);
    switch (mode)
    {
    case OrientationMode::PathRotation: target->set_rotation(route->GetRotation(pathPosition)); break;
    case OrientationMode::LookAtTarget:
        if (AnimatorAlive(route->lookTarget.Get()))
            target->LookAt(route->lookTarget->get_transform()->get_position());
        break;
    case OrientationMode::PointerLook: target->set_rotation(PointerLook()); break;
    case OrientationMode::FollowPath:
    case OrientationMode::FollowPathReversed:
    {
        // The direction is the chord between 0.05 behind and 0.05 ahead. At 0.02 a loop wraps the
        // rear sample to 0.97, while an open path clamps it to 0.
        float a = pathPosition - 0.05f, b = pathPosition + 0.05f;
        if (route->loop)
        {
            if (a < 0)
                a += 1;
            if (b > 1)
                b -= 1;
        }
        else
        {
            a = Mathf::Clamp01(a);
            b = Mathf::Clamp01(b);
        }
        const Vector3 along = route->GetPosition(b) - route->GetPosition(a);
        if (mode == OrientationMode::FollowPathReversed)
        {
            target->LookAt(target->get_position() - along);
            break;
        }
        target->LookAt(target->get_position() + along);
        target->set_eulerAngles(target->get_eulerAngles() + get_transform()->get_forward() * -route->GetTilt(pathPosition));
        break;
    }
    default: break;
    }
    return true;
}

Quaternion PathAnimator::PointerLook()
{
    if (!AnimatorAlive(target.Get()))
        return Quaternion::get_identity();
    yaw += KolviEngine::Input::GetAxis(AnimatorText("Mouse X").Get()) * lookSensitivity;
    pitch -= KolviEngine::Input::GetAxis(AnimatorText("Mouse Y").Get()) * lookSensitivity;
    // Clamping the stored pitch means movement past a limit is not saved up; yaw is free to keep
    // turning.
    pitch = Mathf::Clamp(pitch, minimumPitch, maximumPitch);
    return Quaternion::Euler(pitch, yaw, 0);
}

void PathAnimator::PointCheck()
{
    const sr::Ref<AnimationPath> route = get_Path();
    const int32_t index = route->GetPointIndexAt(pathPosition);
    if (index == lastPointIndex)
        return;
    const bool reversed = get_IsReversed();
    // Going forward from index 2 to 3 handles point 3; going backward from 3 to 2 also handles
    // point 3, the one just left.
    const int32_t passedIndex = reversed ? lastPointIndex : index;
    RaiseEvent(PointPassed);
    if (!reversed)
        RaisePointIndex(PointPassedIndex, index);
    // Reversed before any point was passed, the last index is none: no point, so no delay.
    if (passedIndex >= 0 && passedIndex < route->get_PointCount())
    {
        const sr::Ref<PathPoint> passed = (*route->points)[uintptr_t(passedIndex)];
        if (passed->delayMode == int32_t(DelayMode::TimedDelay))
        {
            // Pause cancels any scheduled Play, so the new one must be scheduled after it.
            Pause();
            Invoke(AnimatorText(kPlayMethod).Get(), passed->delayTime);
        }
        else if (passed->delayMode == int32_t(DelayMode::HoldAtPoint))
            Pause();
    }
    // Stored even when the point paused the animator, so resuming there does not trigger its delay
    // again.
    lastPointIndex = index;
}
} // namespace GameCore
