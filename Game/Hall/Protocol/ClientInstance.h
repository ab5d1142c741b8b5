#pragma once
// The one process-wide instance of a hall client class: held by a static root, disposed and
// forgotten on request so that the next getter makes a new one. Main thread only.
#include "Host/ScriptRuntime/Core/Object.h"

namespace GameHall
{
template<class T>
sr::StaticRef<T>& ClientInstance()
{
    static sr::StaticRef<T> instance;
    return instance;
}

// Forgets the instance first (a handler that asks for it meanwhile finds none), then disposes it.
template<class T>
void DisposeClientInstance()
{
    if (!ClientInstance<T>())
        return;
    const sr::Ref<T> client = ClientInstance<T>();
    ClientInstance<T>() = nullptr;
    client->Dispose();
}
} // namespace GameHall
