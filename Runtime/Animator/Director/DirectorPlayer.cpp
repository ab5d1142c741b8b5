/*
 * Gives a player one graph at a time and ties it to the director's phases and clocks. Play drops
 * the old graph, then makes a new one, sets its clock mode and phase, binds the root and starts
 * it, in that order. The graph pointer is the state all of this shares: null means that nothing
 * plays, and the time functions and Stop check it first.
 */
#include "Runtime/Animator/Director/DirectorPlayer.h"

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Controller/AnimatorController.h"

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animator/Animator.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"

void DirectorPlayer::GetPhaseCallbacks(dynamic_array<DirectorPhaseCallback>& callbacks)
{
    callbacks.push_back(DirectorPhaseCallback{&DirectorManager::ProcessPass, kDirectorPhaseUpdate});
}

void DirectorPlayer::SetTime(double time)
{
    if (!m_Graph)
        return;
    m_Graph->m_FrameData.m_Time = time;
    // The fraction of a tick is cut off: at a frame rate of 60, time 2.51 gives 150 ticks, not
    // 150.6.
    m_Graph->m_FrameData.m_Ticks = uint64_t(double(m_Graph->m_FrameData.m_FrameRate) * time);
}

double DirectorPlayer::GetTime() const
{
    return m_Graph ? m_Graph->m_FrameData.m_Time : 0.0;
}

void DirectorPlayer::Play(Playable* root, ScriptingObjectPtr playerData)
{
    Stop();
    m_Graph = KV_NEW(DirectorGraph, kMemDirector);
    m_Graph->m_TimeUpdateMode = GetTimeUpdateMode();
    // Must come before Start, since a started graph keeps its phase.
    ApplyUpdatePhase();
    m_Graph->Bind(root, this, -1, playerData);
    m_Graph->Start();
}

void DirectorPlayer::Stop()
{
    if (!m_Graph)
        return;
    m_Graph->Release();
    m_Graph = nullptr;
}

void DirectorPlayer::ApplyUpdatePhase()
{
    if (m_Graph && !m_Graph->m_Started)
        m_Graph->m_UpdatePhase = kDirectorPhaseUpdate;
}

void DirectorPlayer::Cleanup()
{
    // Comes before Stop, whose unregistering waits for the next phase; by then this player is gone
    // and its callbacks must not be reached.
    GetDirectorManager().ForgetPlayer(*this);
    Stop();
    Super::Cleanup();
}

void RegisterAnimatorClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<DirectorPlayer>(registry);
    RegisterClassCallbacksOf<Animator>(registry, &Animator::InitializeClass);
    RegisterAnimationClipClasses(registry);
    RegisterAnimatorControllerClasses(registry);
    RegisterAvatarClass(registry);
}
