#pragma once
// Runs a coroutine routine for code that has no behaviour of its own: a throw-away scene object
// hosts the routine, calls the callback when it has ended and destroys itself 3 seconds later.
// When the object goes earlier (a scene change), neither the rest of the routine nor the
// callback runs. Main thread.
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GamePlatform
{
class RoutineRunner : public KolviEngine::UserBehaviour
{
    KV_CLASS(RoutineRunner, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kObjectName = "GamePlatform.RoutineRunner";
    static constexpr float kDestroyDelay = 3.0f;

    // Makes the host object and starts the routine on it; `done` may be empty.
    static void Run(sr::Enumerator routine, ThreadAction done);

    // Starts RunAndFinish on this runner again.
    void StartRoutine();
    // Calls Done when set, then destroys the host object after kDestroyDelay.
    void Finish();
    // Runs Routine as a coroutine of this runner, waits for its end, then finishes.
    sr::Enumerator RunAndFinish();

    sr::Ref<sr::Object> Routine;
    ThreadAction Done;
};
} // namespace GamePlatform
