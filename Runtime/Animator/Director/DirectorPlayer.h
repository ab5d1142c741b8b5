#pragma once
// DirectorPlayer (class 320, abstract): a behaviour that plays one graph of playables. It never
// joins the behaviour update lists; the director drives it. Least form: the graph and its frame
// passes come with the director's player loop phases, so a player holds no graph yet.
#include "Runtime/Core/Behaviours/Behaviour.h"

class ClassRegistry;

class DirectorPlayer : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(DirectorPlayer, Behaviour)
public:
    DirectorPlayer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Lets go of the graph; nothing when none plays.
    virtual void Stop() {}

protected:
    ~DirectorPlayer() override = default;
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

void RegisterAnimatorClasses(ClassRegistry& registry);
