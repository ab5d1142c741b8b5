/*
 * Hosts a routine on a scene object made for it and ties a callback to its end. Run must set
 * Routine and Done before StartRoutine, because the coroutine begins at once and reads them.
 */
#include "Game/Platform/Runtime/RoutineRunner.h"

#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/Threads/PlatformLog.h"

namespace GamePlatform
{
KV_REFLECT(RoutineRunner, "GamePlatform", "RoutineRunner", kPlatformAssembly)
{
    b.Trace(&RoutineRunner::Routine);
}

void RoutineRunner::Run(sr::Enumerator routine, ThreadAction done)
{
    const sr::Ref<sr::String> name = sr::String::FromUtf8(kObjectName);
    const sr::Ref<KolviEngine::GameObject> host = KolviEngine::GameObject::Create(name.Get());
    const sr::Ref<RoutineRunner> runner = host->AddComponent<RoutineRunner>();
    runner->Routine = routine.object;
    runner->Done = std::move(done);
    runner->StartRoutine();
    // The routine has already run to its first yield here, so this line follows anything that step
    // logs.
    const std::string text = routine.object ? routine.object->ToString()->ToUtf8() : std::string("null");
    WriteLog(LogLevel::Info, kObjectName, "runs the routine " + text);
}

void RoutineRunner::StartRoutine()
{
    StartCoroutine(RunAndFinish());
}

sr::Enumerator RoutineRunner::RunAndFinish()
{
    co_yield StartCoroutine(sr::Enumerator(Routine));
    Finish();
}

void RoutineRunner::Finish()
{
    // Called before the destruction is scheduled, so the delay counts from the callback's return.
    if (Done)
        Done();
    KolviEngine::Object::DestroyObject(get_gameObject().Get(), kDestroyDelay);
}
} // namespace GamePlatform
