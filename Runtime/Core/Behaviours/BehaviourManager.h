#pragma once
// The update managers: each keeps, per execution order, the behaviours that get one kind of
// update call, and runs them once when the player loop asks. Lower orders run first; within an
// order behaviours run in the order they joined. The managers are plain objects (no engine
// objects, nothing serialized), made and freed by Behaviour's class callbacks.
#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/Core/Behaviours/UpdateList.h"
#include "Runtime/Core/Memory/STLAllocator.h"

// What a frame call reads at most from the start of its behaviour and of the behaviour's companion
// (the script object). A walk fetches just these bytes ahead: at 10^5 behaviours the walk is bound
// by the lines it brings in, so a line fetched and not read slows it down. A behaviour class
// aligned to the first reads one line a call.
constexpr size_t kFrameCallBehaviourBytes = 64;
constexpr size_t kFrameCallCompanionBytes = 32;

class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // Appends the node to the behaviours of that order added since the last run (it leaves any
    // list first). Such a behaviour is first called by the next run. The companion is the other
    // object its call reads, fetched ahead with it (see UpdateListEntry); the node has no shortcut
    // until its behaviour sets one, after which a run calls the shortcut in its place.
    void AddBehaviour(UpdateListNode& node, int32_t executionOrder, const void* companion = nullptr);
    // Takes the node out of whichever list holds it (active, pending or the running one);
    // nothing when it is in none. Needs no manager, so a behaviour destroyed after the managers
    // were freed at shutdown leaves safely.
    static void RemoveBehaviour(UpdateListNode& node) { node.Unlink(); }

    // One run: every order's newly added behaviours join its list, then each order, lowest
    // first, calls each of its behaviours once.
    virtual void Update() = 0;

protected:
    template <class Call>
    void RunUpdateLists(Call call);

private:
    struct Lists
    {
        UpdateList active;
        UpdateList pending;
    };
    using ListsByOrder = std::map<int32_t, Lists*, std::less<int32_t>, stl_allocator<std::pair<const int32_t, Lists*>>>;

    // One order's part of a run: a walk over its active list in place. A nested run of this
    // manager makes it move what it has not called yet into its own running list and walk on
    // there; its end appends that list back to the active one.
    struct OrderRun
    {
        OrderRun(BaseBehaviourManager& manager, Lists& lists);
        ~OrderRun();
        OrderRun(const OrderRun&) = delete;
        OrderRun& operator=(const OrderRun&) = delete;
        // The next entry to call, copied into call; false at the end.
        bool Next(UpdateListEntry& call);
        // Leaves the behaviours called so far on the active list, last there, and the others on
        // the running list: where a run that moves each one back before its call would have them.
        void ReturnCalled();

        BaseBehaviourManager& manager;
        Lists& lists;
        OrderRun* outer;
        UpdateList running;
        UpdateList* walked;
        size_t next = 0;
    };

    ListsByOrder m_Lists;
    // The order being run; a run started from one of its calls first returns what it called.
    OrderRun* m_Running = nullptr;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Run late in the frame, after the queued script messages; for components that need it.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Made in this order by Behaviour's class initialiser, freed in the same order by its clean-up.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();

// Valid between CreateBehaviourManagers and DestroyBehaviourManagers.
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
