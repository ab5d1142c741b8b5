#include "Runtime/Animator/Director/DirectorManager.h"

#include <algorithm>

#include "Runtime/Core/Memory/MemoryManager.h"

Playable* DirectorManager::CreatePlayable(ScriptingObjectPtr scriptObject)
{
    Playable* playable = KV_NEW(Playable, kMemDirector, scriptObject);
    m_Playables.push_back(playable);
    return playable;
}

void DirectorManager::ReleasePlayable(Playable* playable)
{
    if (!playable)
        return;
    std::erase(m_Playables, playable);
    for (Playable* other : m_Playables)
        other->ForgetNode(playable);
    KV_DELETE(playable, kMemDirector);
}

DirectorManager& GetDirectorManager()
{
    static DirectorManager manager;
    return manager;
}
