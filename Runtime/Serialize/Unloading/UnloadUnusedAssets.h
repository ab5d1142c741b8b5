#pragma once
// The unused-asset pass: a mark-and-sweep over every live engine object. Scene components,
// objects with hide-flag value 32 and the managers are the roots; what they reach through
// their references is kept, every other asset is deleted (a persistent one can be loaded again
// from its file). It runs on the main thread as the integration step of an operation on the
// loading queue, after every single scene load and when a script asks for it.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/HashTable.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Serialize/Persistent/AsyncOperation.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"

class Object;

// One live object during a pass: bits 0-28 class identifier, 29 marked, 30 persistent, 31
// hide-flag value 32.
struct GarbageObjectRecord
{
    static constexpr uint32_t kClassIDMask = 0x1FFFFFFF;
    static constexpr uint32_t kMarked = 1u << 29;
    static constexpr uint32_t kPersistent = 1u << 30;
    static constexpr uint32_t kDontUnload = 1u << 31;

    Object* object;
    uint32_t flags;

    int32_t GetClassID() const { return int32_t(flags & kClassIDMask); }
    bool IsMarked() const { return (flags & kMarked) != 0; }
    bool IsPersistent() const { return (flags & kPersistent) != 0; }
};

// The marker: marks identifiers and keeps the stack of marked records whose references are
// still to be followed. As the identifier callback of a remap transfer it marks every
// reference the transfer visits.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    GenericSlowGarbageCollector(dynamic_array<GarbageObjectRecord>& records, const HashTable<int32_t, int32_t>& mapping);

    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;
    // 0, unknown and already marked identifiers do nothing; a newly marked record of a class
    // whose references count is pushed on the stack.
    void Mark(int32_t instanceID);
    // Follows the references of the record and then of everything the stack holds.
    void FollowFrom(int32_t recordIndex);
    void FollowStack();

private:
    void FollowReferences(int32_t recordIndex);

    dynamic_array<GarbageObjectRecord>& m_Records;
    const HashTable<int32_t, int32_t>& m_Mapping;
    dynamic_array<int32_t> m_Stack;
    RemapTransfer m_Remap;
};

// Marks one object; what the markGarbageCollectorRoots listeners call.
void MarkReachableInstanceID(int32_t instanceID, GenericSlowGarbageCollector& marker);

// The own reachability routine of a class (exact identifier): reports the references of the
// object to the marker instead of its remap transfer. A component's game object is marked
// for it when the component is persistent. Null removes the routine.
using ReachabilityRoutine = void (*)(Object& object, GenericSlowGarbageCollector& marker);
void SetReachabilityRoutine(int32_t classID, ReachabilityRoutine routine);

// Classes whose marked objects are kept without opening them (textures, meshes, scripts, ...).
bool IsGarbageCollectionLeafClass(int32_t classID);

struct UnloadUnusedAssetsReport
{
    int32_t deletedCount = 0;
    int32_t loadedCount = 0;
};

// The pass; mode 1 also keeps the objects whose script twins scripts hold (the twin bridge's
// answer). Main thread only.
UnloadUnusedAssetsReport UnloadUnusedAssets(int32_t mode);

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    explicit UnloadUnusedAssetsOperation(int32_t mode) : m_Mode(mode) {}

    // Loading thread: closes the serialized files that need not stay open.
    void Perform() override;
    void IntegrateMainThread() override;
    // The loading thread waits while the main thread unloads.
    bool CanThreadContinue() const override { return false; }

private:
    int32_t m_Mode;
};

// Queues the pass on the loading queue; the caller holds the returned reference.
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(int32_t mode);
