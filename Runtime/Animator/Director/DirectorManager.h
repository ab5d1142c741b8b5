#pragma once
// The process's director manager: the unique identifiers of script playables and the release of
// nodes that script objects made.
#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Animator/Director/Playable.h"

class DirectorManager
{
public:
    // The counter plus one, atomically; the first value is 1.
    int32_t NextUniqueId() { return m_UniqueIdCounter.fetch_add(1, std::memory_order_seq_cst) + 1; }
    // A new node bound to the script object, under the director label.
    Playable* CreatePlayable(ScriptingObjectPtr scriptObject);
    // Frees the node after emptying every port of every live node that holds it (a connection
    // whose second step was refused leaves one side holding it alone); null does nothing.
    void ReleasePlayable(Playable* playable);

private:
    std::atomic<int32_t> m_UniqueIdCounter{0};
    std::vector<Playable*> m_Playables; // every live node this manager made
};

DirectorManager& GetDirectorManager();
