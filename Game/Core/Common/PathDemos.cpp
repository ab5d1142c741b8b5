/*
 * Connects a path animator to the log and to the mouse. The log demo only listens once its Start
 * has subscribed, and starts a run through PlayPath; the click control polls the buttons each
 * frame and calls the animator directly.
 */
#include "Game/Core/Common/PathDemos.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/Services.h"

namespace GameCore
{
namespace
{
void LogLine(const std::string& text)
{
    KolviEngine::Debug::Log(sr::Autorelease(sr::String::FromUtf8(text)));
}

// Captures the pointer, not a copy, so the text must live as long as the subscription; the class's
// constant texts do.
sr::Ref<SimpleCallback> Logging(const char* text)
{
    return SimpleCallback::FromLambda([text] { LogLine(text); });
}
} // namespace

KV_REFLECT(PathEventLogDemo, kCoreNamespace, "PathEventLogDemo", kGameAssembly)
{
    KV_F(animator);
    KV_M(Start);
    KV_M(PlayPath);
}

void PathEventLogDemo::Start()
{
    if (!animator)
        sr::ThrowNullReference();
    // Each index must match the order of kEventTexts, as nothing else ties a text to its event.
    animator->add_PathStarted(Logging(kEventTexts[0]));
    animator->add_PathPaused(Logging(kEventTexts[1]));
    animator->add_PathStopped(Logging(kEventTexts[2]));
    animator->add_PathFinished(Logging(kEventTexts[3]));
    animator->add_PathLooped(Logging(kEventTexts[4]));
    animator->add_PathTurned(Logging(kEventTexts[5]));
    animator->add_PointPassed(Logging(kEventTexts[6]));
    animator->add_PointPassedIndex(PointIndexCallback::FromLambda(
        [](int32_t index) { LogLine(kPointIndexBefore + std::to_string(index) + kPointIndexAfter); }));
}

void PathEventLogDemo::PlayPath()
{
    animator->Play();
}

KV_REFLECT(PathClickControl, kCoreNamespace, "PathClickControl", kGameAssembly)
{
    KV_F(animator);
    KV_M(Awake);
    KV_M(Update);
}

void PathClickControl::Awake()
{
    animator = GetComponent<PathAnimator>();
}

void PathClickControl::Update()
{
    if (!animator)
        return;
    if (KolviEngine::Input::GetMouseButtonUp(0))
    {
        if (animator->get_IsPlaying())
            animator->Pause();
        else
            animator->Play();
    }
    if (KolviEngine::Input::GetMouseButtonUp(1))
    {
        // Leaves the playing state alone: a running animator goes on from 0 without a new start
        // event, and only an idle one needs Play.
        animator->SetProgress(0);
        if (!animator->get_IsPlaying())
            animator->Play();
    }
}
} // namespace GameCore
