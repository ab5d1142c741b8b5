#pragma once
// Moves a target (typically a camera) along the path on its own object: progress advances with
// frame time by a playback mode, optionally re-mapped to uniform distance with per-point easing;
// the target is placed and turned every frame, a camera's field of view follows the path, points
// may pause the run, and eight events report the run's steps.
#include <cstdint>

#include "Game/Core/Common/AnimationPath.h"
#include "Game/Core/Common/ComponentUtil.h"

namespace GameCore
{
enum class PlaybackMode : int32_t
{
    OnceForward = 0,
    LoopForward = 1,
    OnceBackward = 2,
    LoopBackward = 3,
    PingPongLoop = 4,
};

using PointIndexCallback = sr::Func<void(int32_t)>;

class PathAnimator final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PathAnimator, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kNoTargetText = "PathAnimator has no target; stopped";
    static constexpr const char* kNoCameraText = "PathAnimator: the scene has no camera; the field of view stays";
    static constexpr const char* kTargetNotCameraText = "PathAnimator: the target has no Camera; the field of view stays";
    static constexpr const char* kNoPathText = "PathAnimator needs an AnimationPath on its object";
    static constexpr const char* kPlayMethod = "Play";
    static constexpr float kMinimumSpeed = 9.99999997e-07f;

    void Awake();
    void Start();
    void Update();
    void LateUpdate();

    // Raises PathStarted only from the run's start (progress 0, or 1 when reversed).
    void Play();
    // Places the target at the start of its direction's run, whatever a stop or an earlier run
    // left (a stop rewinds to 0, a backward run's end), and plays from there.
    void PlayFromStart();
    // Both cancel a point's scheduled Play.
    void Pause();
    void Stop();
    // Places the target at the clamped progress; no events, the playing state kept.
    void SetProgress(float value);
    void Reverse();

    bool get_IsPlaying() const { return playing; }
    float get_Progress() const { return progress; }
    bool get_IsReversed() const;
    bool get_IsForwardSwing() const { return swingDirection == 1.0f; }
    // The path on this object; without one it raises NullReferenceException.
    sr::Ref<AnimationPath> get_Path();
    float get_Speed();
    void set_Speed(float speed);

    void add_PathStarted(const sr::Ref<SimpleCallback>& h) { PathStarted = SimpleCallback::Combine(PathStarted, h); }
    void remove_PathStarted(const sr::Ref<SimpleCallback>& h) { PathStarted = SimpleCallback::Remove(PathStarted, h); }
    void add_PathPaused(const sr::Ref<SimpleCallback>& h) { PathPaused = SimpleCallback::Combine(PathPaused, h); }
    void remove_PathPaused(const sr::Ref<SimpleCallback>& h) { PathPaused = SimpleCallback::Remove(PathPaused, h); }
    void add_PathStopped(const sr::Ref<SimpleCallback>& h) { PathStopped = SimpleCallback::Combine(PathStopped, h); }
    void remove_PathStopped(const sr::Ref<SimpleCallback>& h) { PathStopped = SimpleCallback::Remove(PathStopped, h); }
    void add_PathFinished(const sr::Ref<SimpleCallback>& h) { PathFinished = SimpleCallback::Combine(PathFinished, h); }
    void remove_PathFinished(const sr::Ref<SimpleCallback>& h) { PathFinished = SimpleCallback::Remove(PathFinished, h); }
    void add_PathLooped(const sr::Ref<SimpleCallback>& h) { PathLooped = SimpleCallback::Combine(PathLooped, h); }
    void remove_PathLooped(const sr::Ref<SimpleCallback>& h) { PathLooped = SimpleCallback::Remove(PathLooped, h); }
    void add_PathTurned(const sr::Ref<SimpleCallback>& h) { PathTurned = SimpleCallback::Combine(PathTurned, h); }
    void remove_PathTurned(const sr::Ref<SimpleCallback>& h) { PathTurned = SimpleCallback::Remove(PathTurned, h); }
    void add_PointPassed(const sr::Ref<SimpleCallback>& h) { PointPassed = SimpleCallback::Combine(PointPassed, h); }
    void remove_PointPassed(const sr::Ref<SimpleCallback>& h) { PointPassed = SimpleCallback::Remove(PointPassed, h); }
    void add_PointPassedIndex(const sr::Ref<PointIndexCallback>& h)
    {
        PointPassedIndex = PointIndexCallback::Combine(PointPassedIndex, h);
    }
    void remove_PointPassedIndex(const sr::Ref<PointIndexCallback>& h)
    {
        PointPassedIndex = PointIndexCallback::Remove(PointPassedIndex, h);
    }

    sr::Ref<AnimationPath> path;
    bool playOnStart = true;
    sr::Ref<KolviEngine::Transform> target;
    bool cameraTarget = true;
    bool playing = false;
    int32_t playbackMode = int32_t(PlaybackMode::OnceForward);
    float swingDirection = 1;
    bool normalised = true;
    float duration = 10;
    float progress = 0;
    float pathPosition = 0;
    int32_t lastPointIndex = 0;
    float lookSensitivity = 5;
    float minimumPitch = -90;
    float maximumPitch = 90;
    float yaw = 0;
    float pitch = 0;
    sr::Ref<PathAnimator> nextAnimator;
    sr::Ref<SimpleCallback> PathStarted, PathPaused, PathStopped, PathFinished, PathLooped, PathTurned, PointPassed;
    sr::Ref<PointIndexCallback> PointPassedIndex;

private:
    // Progress and the last point passed as at the start of its direction's run.
    void Rewind();
    void Step();
    void ProgressStep(bool advance);
    float Remap(float value);
    // False when the target is missing (the run is then stopped).
    bool PoseStep();
    void PointCheck();
    // The end of a run at one end of the path: index is the point reported.
    void RaiseEnd(int32_t index, const sr::Ref<SimpleCallback>& endEvent);
    int32_t LastIndexOrNone();
    KolviEngine::Quaternion PointerLook();
};
} // namespace GameCore
