/*
 * Finds loaded objects that nothing uses and deletes them with a mark-and-sweep pass.
 * UnloadUnusedAssets takes a snapshot of the live objects as records, drops those outside the
 * pass, marks the roots and lets GenericSlowGarbageCollector follow references from the roots, the
 * managers and the registered callbacks. Candidates still unmarked at the end go to
 * BatchDeleteObjects. The records are addressed by index through the mapping, so their array must
 * not change once the mapping is built. UnloadUnusedAssetsOperation wraps the pass for the preload
 * queue.
 */
#include "Runtime/Serialize/Unloading/UnloadUnusedAssets.h"

#include <array>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Objects/ScriptingTwin.h"
#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "Runtime/Core/BatchDelete/BatchDeleteObjects.h"

namespace
{
// Hide-flag value of assets that the pass keeps even when nothing uses them.
constexpr uint32_t kDontUnloadUnusedAssetHideFlag = 32;

// A null entry means that the class is followed through its transferred references instead.
ReachabilityRoutine g_Routines[kClassIDCount] = {};

// Classes whose references are not followed: their objects are marked but not pushed on the stack.
constexpr int32_t kLeafClasses[] = {
    kClassID_Texture,       kClassID_Texture2D,       kClassID_Mesh,           kClassID_TagManager,
    kClassID_RenderTexture, kClassID_Cubemap,         kClassID_UserScript,     kClassID_Texture3D,
    kClassID_AssetBundle,   kClassID_ResourceManager, kClassID_NetworkManager, kClassID_PreloadData,
    kClassID_WebCamTexture, kClassID_SparseTexture,
};

double MillisecondsBetween(uint64_t start, uint64_t end)
{
    return double(TicksToNanoseconds(end - start)) / 1000000.0;
}

// kRemove takes an object out of the pass, so it is neither followed nor deleted; it does not mean
// deletion. A root is kept and followed, and a candidate is kept if something reaches it.
enum class RecordRole
{
    kRemove,
    kRoot,
    kCandidate,
};

RecordRole ClassifyRecord(const GarbageObjectRecord& record, bool countScriptReferences)
{
    const int32_t classID = record.GetClassID();
    if (classID == kClassID_AssetBundle)
        return RecordRole::kRemove;
    if (!record.IsPersistent())
    {
        // Game objects and transforms that are not persistent are left alone by the pass. Their
        // components become roots below and stand for what they use.
        if (classID == kClassID_GameObject || classID == kClassID_Transform)
            return RecordRole::kRemove;
        if (classID == kClassID_UserBehaviour)
        {
            // A behaviour without a game object is no root by itself. It falls through to the
            // tests below and can end up as a candidate.
            if (static_cast<Kolvi::Component*>(record.object)->GetGameObjectPtr())
                return RecordRole::kRoot;
        }
        else if (IsDerivedFrom(classID, kClassID_Component))
        {
            return RecordRole::kRoot;
        }
    }
    if (record.flags & GarbageObjectRecord::kDontUnload)
        return RecordRole::kRoot;
    if (countScriptReferences && IsScriptingObjectHeldByScripts(record.object->GetScriptingObject()))
        return RecordRole::kRoot;
    return RecordRole::kCandidate;
}
} // namespace

bool IsGarbageCollectionLeafClass(int32_t classID)
{
    // Built once, on the first call. The unsigned comparison below turns a negative class number
    // into a large one, so a single test covers both ends of the table.
    static const auto kIsLeaf = [] {
        std::array<bool, kClassIDCount> table = {};
        for (const int32_t leaf : kLeafClasses)
            table[size_t(leaf)] = true;
        return table;
    }();
    return uint32_t(classID) < uint32_t(kClassIDCount) && kIsLeaf[size_t(classID)];
}

void SetReachabilityRoutine(int32_t classID, ReachabilityRoutine routine)
{
    if (uint32_t(classID) < uint32_t(kClassIDCount))
        g_Routines[classID] = routine;
}

// Passes itself to the remapper as the source of identifiers, so each reference an object
// transfers through m_Remap arrives in GenerateInstanceID.
GenericSlowGarbageCollector::GenericSlowGarbageCollector(dynamic_array<GarbageObjectRecord>& records,
                                                         const HashTable<int32_t, int32_t>& mapping)
    : m_Records(records), m_Mapping(mapping), m_Stack(kMemTempAlloc), m_Remap(0, this, false)
{
}

int32_t GenericSlowGarbageCollector::GenerateInstanceID(int32_t instanceID, uint32_t)
{
    Mark(instanceID);
    // Returned unchanged, so that walking an object's references does not rewrite them.
    return instanceID;
}

void GenericSlowGarbageCollector::Mark(int32_t instanceID)
{
    if (instanceID == 0)
        return;
    // Roots and removed objects are not in the mapping, so references to them end here, as do
    // those to objects that are not loaded.
    const int32_t* index = m_Mapping.Find(instanceID);
    if (!index)
        return;
    GarbageObjectRecord& record = m_Records[size_t(*index)];
    if (record.IsMarked())
        return;
    // Marked before it is pushed, so an object enters the stack once at most and cycles end: if A
    // and B refer to each other, the way back to A finds it marked.
    record.flags |= GarbageObjectRecord::kMarked;
    if (!IsGarbageCollectionLeafClass(record.GetClassID()))
        m_Stack.push_back(*index);
}

// Takes a record index because a root is already marked and missing from the mapping; Mark would
// do nothing for it.
void GenericSlowGarbageCollector::FollowFrom(int32_t recordIndex)
{
    FollowReferences(recordIndex);
    FollowStack();
}

void GenericSlowGarbageCollector::FollowStack()
{
    // An explicit stack instead of recursion, so that long chains of references do not use up the
    // call stack.
    while (!m_Stack.empty())
    {
        const int32_t next = m_Stack.back();
        m_Stack.pop_back();
        FollowReferences(next);
    }
}

void GenericSlowGarbageCollector::FollowReferences(int32_t recordIndex)
{
    const GarbageObjectRecord record = m_Records[size_t(recordIndex)];
    const int32_t classID = record.GetClassID();
    Object& object = *record.object;
    if (classID == kClassID_GameObject)
    {
        if (!record.IsPersistent())
            return;
        const Kolvi::GameObject& gameObject = static_cast<Kolvi::GameObject&>(object);
        // The components include the transform, which leads on to the parent and the children.
        // Reaching one part of a persistent hierarchy therefore keeps the whole of it.
        for (int32_t index = 0; index < gameObject.GetComponentCount(); ++index)
            Mark(gameObject.GetComponentAtIndex(index).GetInstanceID());
        return;
    }
    if (classID == kClassID_Transform)
    {
        const Transform& transform = static_cast<Transform&>(object);
        if (record.IsPersistent())
            Mark(transform.GetGameObject().GetInstanceID());
        for (int32_t index = 0; index < transform.GetChildCount(); ++index)
            Mark(transform.GetChild(index).GetInstanceID());
        // Upward as well as downward, so that a reference to a child also keeps its ancestors.
        if (const Transform* parent = transform.GetParent())
            Mark(parent->GetInstanceID());
        return;
    }
    if (const ReachabilityRoutine routine = g_Routines[classID])
    {
        // The link from a component to its game object is marked here, so a class's routine need
        // not report it.
        if (record.IsPersistent() && IsDerivedFrom(classID, kClassID_Component))
            if (const Kolvi::GameObject* gameObject = static_cast<Kolvi::Component&>(object).GetGameObjectPtr())
                Mark(gameObject->GetInstanceID());
        routine(object, *this);
        return;
    }
    // The fallback for classes without a routine: the object transfers its references, and each
    // one comes back through GenerateInstanceID.
    object.TransferRemapVirtual(m_Remap);
}

void MarkReachableInstanceID(int32_t instanceID, GenericSlowGarbageCollector& marker)
{
    marker.Mark(instanceID);
}

// Script behaviours are followed through their stored references in both modes; mode 1 also
// keeps every object whose twin a script holds.
UnloadUnusedAssetsReport UnloadUnusedAssets(int32_t mode)
{
    const bool countScriptReferences = mode == 1;
    UnloadUnusedAssetsReport report;
    InstanceIDMap* map = GetInstanceIDMap();
    // Without a map there are no objects to look at, and the report keeps its initial values.
    if (!map)
        return report;
    MachineClock& clock = GetMachineClock();
    const uint64_t start = clock.GetAbsoluteTicks();

    // Find the live objects and sort them into removed, roots and candidates.
    dynamic_array<GarbageObjectRecord> records(kMemTempAlloc);
    // Held just while the records are gathered; the classification and the marking work on the
    // snapshot.
    LockInstanceIDMap();
    const uint32_t liveBefore = map->Size();
    records.reserve(liveBefore);
    for (const auto& bucket : *map)
    {
        Object& object = *bucket.value;
        // The class cached in the packed word, read with the flags: no virtual call per object.
        uint32_t flags = uint32_t(object.GetCachedClassID()) & GarbageObjectRecord::kClassIDMask;
        if (object.IsPersistent())
            flags |= GarbageObjectRecord::kPersistent;
        if (object.GetHideFlags() & kDontUnloadUnusedAssetHideFlag)
            flags |= GarbageObjectRecord::kDontUnload;
        records.push_back({&object, flags});
    }
    UnlockInstanceIDMap();
    dynamic_array<int32_t> roots(kMemDynamicArray);
    // Removal moves the last record into the gap and keeps the index, so the moved record is
    // classified next. With five records, removing number 1 puts number 4 in its place. Records
    // before the index no longer move, which keeps the numbers stored in roots valid.
    for (size_t index = 0; index < records.size();)
    {
        GarbageObjectRecord& record = records[index];
        const RecordRole role = ClassifyRecord(record, countScriptReferences);
        if (role == RecordRole::kRemove)
        {
            record = records.back();
            records.pop_back();
            continue;
        }
        if (role == RecordRole::kRoot)
        {
            // Leaf roots are marked as kept, but there is nothing to follow from them.
            record.flags |= GarbageObjectRecord::kMarked;
            if (!IsGarbageCollectionLeafClass(record.GetClassID()))
                roots.push_back(int32_t(index));
        }
        ++index;
    }
    const uint64_t foundLive = clock.GetAbsoluteTicks();

    // Maps identifiers to record indices, for the candidates alone. The table is given room for
    // twice the number of records.
    HashTable<int32_t, int32_t> mapping(kMemTempAlloc, uint32_t(records.size()) * 2);
    for (size_t index = 0; index < records.size(); ++index)
        if (!records[index].IsMarked())
            mapping.Insert(records[index].object->GetInstanceID(), int32_t(index));
    const uint64_t mapped = clock.GetAbsoluteTicks();

    GenericSlowGarbageCollector marker(records, mapping);
    // Managers are marked by identifier like other references, so one that is already a root or
    // outside the pass is passed over.
    for (int32_t slot = 0; slot < kGlobalManagerCount; ++slot)
        if (Object* manager = GetManagerAt(slot))
            marker.Mark(manager->GetInstanceID());
    GlobalCallbacks::Get().markGarbageCollectorRoots.Invoke(marker);
    for (size_t remaining = roots.size(); remaining > 0; --remaining)
        marker.FollowFrom(roots[remaining - 1]);
    // Managers and the listeners' roots may have pushed work with no root left to follow it.
    marker.FollowStack();
    const uint64_t marked = clock.GetAbsoluteTicks();

    // Following references must not load objects: a new one would have no record and the counts
    // below would be off.
    if (map->Size() != liveBefore)
        KV_LOG_ERROR("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
                     "crashes.");

    // Identifiers are collected first because the records' pointers must not be used once the
    // deletion has begun.
    dynamic_array<int32_t> unused(kMemTempAlloc);
    for (const GarbageObjectRecord& record : records)
        if (!record.IsMarked())
            unused.push_back(record.object->GetInstanceID());
    BatchDeleteObjects(unused.data(), int32_t(unused.size()));
    const uint64_t deleted = clock.GetAbsoluteTicks();

    // Objects leave the map on this thread before BatchDeleteObjects returns, so the size is right
    // even while the thread is still freeing memory. With 1000 objects before and 940 now, the
    // report says 60 deleted.
    report.loadedCount = int32_t(map->Size());
    report.deletedCount = int32_t(liveBefore) - report.loadedCount;
    ConsolePrint("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                 report.deletedCount, report.loadedCount);
    ConsolePrint("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: "
                 "%f ms)\n\n",
                 MillisecondsBetween(start, deleted), MillisecondsBetween(start, foundLive),
                 MillisecondsBetween(foundLive, mapped), MillisecondsBetween(mapped, marked),
                 MillisecondsBetween(marked, deleted));
    return report;
}

// Touches the persistent manager's streams alone; marking and deleting are left to
// IntegrateMainThread.
void UnloadUnusedAssetsOperation::Perform()
{
    if (PersistentManager* manager = GetPersistentManager())
        manager->UnloadNonDirtyStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    UnloadUnusedAssets(m_Mode);
    // Set after the pass has returned, so a progress of 1 means that the unused objects are gone
    // from the map.
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(int32_t mode)
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation(mode);
    GetPreloadManager().AddToQueue(*operation);
    return operation;
}
