#pragma once
// Two small behaviours scenes attach around a path animator: one logs every event it raises, one
// plays, pauses and rewinds it with the mouse buttons.
#include "Game/Core/Common/PathAnimator.h"

namespace GameCore
{
// Subscribes one logging handler to each of the animator's eight events when it starts.
class PathEventLogDemo final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PathEventLogDemo, KolviEngine::UserBehaviour)
public:
    // The lines, in the order of the events subscribed; the point line is the two texts around
    // the point's index.
    static constexpr const char* kEventTexts[7] = {"Path started", "Path paused",  "Path stopped", "Path finished",
                                                   "Path looped",  "Path turned", "Point passed"};
    static constexpr const char* kPointIndexBefore = "Passed point ";
    static constexpr const char* kPointIndexAfter = " of the path";

    void Start();
    void PlayPath();

    sr::Ref<PathAnimator> animator;
};

// Left release: pause while playing, else play. Right release: rewind to 0 and play.
class PathClickControl final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PathClickControl, KolviEngine::UserBehaviour)
public:
    void Awake();
    void Update();

    sr::Ref<PathAnimator> animator;
};
} // namespace GameCore
