/*
 * Keeps class records in a fixed array indexed by identifier and turns their base links into a bit
 * matrix, so a derivation test is one bit read. Start-up has two passes: callbacks are collected
 * per identifier, then InitializeClasses runs them to fill the records and builds the matrix from
 * the finished chains. Object searches walk the instance map and put each object's class to that
 * matrix. The free functions at the end forward to one process-wide registry.
 */
#include "Runtime/Core/Objects/ClassRegistry.h"

#include <algorithm>

#include "Runtime/Core/Behaviours/BehaviourClasses.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ObjectModelClasses.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
constexpr uint32_t kMatrixBits = uint32_t(kClassIDCount) * uint32_t(kClassIDCount);
// Rounded up to whole 32-bit words: 327 classes need 106929 bits, which take 3342 words.
constexpr uint32_t kMatrixWords = (kMatrixBits + 31) / 32;

bool IsValidClassID(int32_t classID)
{
    return classID >= 0 && classID < kClassIDCount;
}
} // namespace

ClassRegistry::ClassRegistry()
{
    m_DerivesFrom.resize(kMatrixWords, 0);
}

void ClassRegistry::RegisterClassCallbacks(int32_t classID, ClassRegistrationCallback registration,
                                           ClassCallback initialize, ClassCallback postInitialize,
                                           ClassCallback cleanup)
{
    if (!IsValidClassID(classID))
    {
        KV_LOG_ERROR(FormatString("ClassID: %d is out of range. ClassID's have to be below %d", classID, kClassIDCount));
        return;
    }
    // Resized only upwards, since a resize for a lower identifier would cut off higher entries: 10
    // first makes 11 positions, and 7 then fits. When the resize fails, the callbacks are dropped
    // without a message.
    if (m_Registrations.size() <= size_t(classID) && !m_Registrations.resize(size_t(classID) + 1))
        return;
    RegistrationEntry& entry = m_Registrations[size_t(classID)];
    if (entry.registration || entry.initialize || entry.postInitialize || entry.cleanup)
        KV_LOG_ERROR(FormatString("ClassID: %d is already registered. ClassID's have to be unique", classID));
    entry = RegistrationEntry{registration, initialize, postInitialize, cleanup};
}

void ClassRegistry::RegisterClass(int32_t classID, int32_t baseClassID, const char* name, int32_t instanceSize,
                                  ObjectFactory factory, bool isAbstract)
{
    if (!IsValidClassID(classID) || !name || FindClassRecord(classID))
        return;
    // A base that is not registered yet, or kNoClassID, gives a null link that is not filled in
    // later, so bases have to come first. The link points into m_Records itself, whose elements
    // stay in place.
    m_Records[classID] = ClassRecord{FindClassRecord(baseClassID), factory, classID, name, instanceSize, isAbstract};
    // The key is a view of the caller's characters, so the name has to outlive the registry.
    m_NameToClassID[name] = classID;
}

void ClassRegistry::InitializeClasses()
{
    // Callbacks may register their bases first, out of order.
    for (size_t classID = 0; classID < m_Registrations.size(); ++classID)
        if (ClassRegistrationCallback registration = m_Registrations[classID].registration)
            registration(*this);
    // Has to follow the registrations: a record added later has an empty row and derives from
    // nothing, not even itself, until the matrix is built again.
    BuildDerivesFromMatrix();
}

void ClassRegistry::BuildDerivesFromMatrix()
{
    std::fill(m_DerivesFrom.begin(), m_DerivesFrom.end(), 0u);
    for (const ClassRecord& derived : m_Records)
    {
        if (!derived.name)
            continue;
        // The walk starts at the class itself, so every registered class derives from itself, and
        // ends at the root's null base.
        for (const ClassRecord* base = &derived; base; base = base->base)
        {
            // One row per derived class, one column per base, laid out as IsDerivedFrom reads it.
            // Derived 10 with base 7 is bit 10 * 327 + 7 = 3277, which is word 102, bit 13.
            const uint32_t bit = uint32_t(derived.classID) * uint32_t(kClassIDCount) + uint32_t(base->classID);
            m_DerivesFrom[bit >> 5] |= 1u << (bit & 31);
        }
    }
}

template <class Select>
void ClassRegistry::CallEach(Select select) const
{
    for (const RegistrationEntry& entry : m_Registrations)
        if (ClassCallback callback = select(entry))
            callback();
}

void ClassRegistry::CallClassInitializers()
{
    CallEach([](const RegistrationEntry& entry) { return entry.initialize; });
}

void ClassRegistry::CallClassPostInitializers()
{
    CallEach([](const RegistrationEntry& entry) { return entry.postInitialize; });
}

void ClassRegistry::CleanupClasses()
{
    CallEach([](const RegistrationEntry& entry) { return entry.cleanup; });
    // An empty array replaces the entries, so a second call runs nothing. Records, names and
    // matrix stay, and lookups keep working.
    m_Registrations = dynamic_array<RegistrationEntry>(kMemBaseObject);
}

const ClassRecord* ClassRegistry::FindClassRecord(int32_t classID) const
{
    return IsValidClassID(classID) && m_Records[classID].name ? &m_Records[classID] : nullptr;
}

int32_t ClassRegistry::GetSuperClassID(int32_t classID) const
{
    const ClassRecord* record = FindClassRecord(classID);
    if (!record)
        return kNoClassID;
    // A record without a base answers Object's identifier, so kNoClassID is left to mean that the
    // class is unregistered.
    return record->base ? record->base->classID : kClassID_Object;
}

const char* ClassRegistry::ClassIDToName(int32_t classID) const
{
    const ClassRecord* record = FindClassRecord(classID);
    return record ? record->name : "";
}

int32_t ClassRegistry::NameToClassID(std::string_view name) const
{
    auto found = m_NameToClassID.find(name);
    return found != m_NameToClassID.end() ? found->second : kNoClassID;
}

void ClassRegistry::FindDerivedClasses(int32_t baseClassID, dynamic_array<int32_t>& result, bool skipAbstract) const
{
    for (const ClassRecord& record : m_Records)
        if (record.name && IsDerivedFrom(record.classID, baseClassID) && !(skipAbstract && record.isAbstract))
            result.push_back(record.classID);
}

namespace
{
// Two overloads let the one comparator in CollectObjectsOfClass sort object pointers and plain
// identifiers alike.
int32_t InstanceIDOf(const Object* object)
{
    return object->GetInstanceID();
}

int32_t InstanceIDOf(int32_t instanceID)
{
    return instanceID;
}

// Appends project(bucket) for every live object whose class derives from the class.
template <class Element, class Project>
void CollectObjectsOfClass(const ClassRegistry& registry, const InstanceIDMap& map, int32_t classID,
                           dynamic_array<Element>& result, bool sortByInstanceID, Project project)
{
    // Remembers where the new elements begin, so that sorting leaves the caller's earlier ones
    // alone.
    const size_t first = result.size();
    for (const auto& bucket : map)
        if (registry.IsDerivedFrom(bucket.value->GetCachedClassID(), classID))
            result.push_back(project(bucket));
    if (sortByInstanceID)
        std::sort(result.begin() + first, result.end(),
                  [](const Element& a, const Element& b) { return InstanceIDOf(a) < InstanceIDOf(b); });
}
} // namespace

void ClassRegistry::FindObjectsOfClass(const InstanceIDMap& map, int32_t classID, dynamic_array<Object*>& result,
                                       bool sortByInstanceID) const
{
    CollectObjectsOfClass(*this, map, classID, result, sortByInstanceID, [](const auto& bucket) { return bucket.value; });
}

void ClassRegistry::FindInstanceIDsOfClass(const InstanceIDMap& map, int32_t classID, dynamic_array<int32_t>& result,
                                           bool sortByInstanceID) const
{
    CollectObjectsOfClass(*this, map, classID, result, sortByInstanceID, [](const auto& bucket) { return bucket.key; });
}

Object* ClassRegistry::ProduceObject(int32_t classID, int32_t instanceID, MemoryLabel label,
                                     ObjectCreationMode mode) const
{
    const ClassRecord* record = FindClassRecord(classID);
    // The abstract flag is not looked at here. An abstract class registered through
    // RegisterClassWithBase has a factory too, and its result goes through RegisterProducedObject
    // like the others.
    if (!record || !record->factory)
        return nullptr;
    return RegisterProducedObject(record->factory(label, mode), instanceID, mode);
}

namespace
{
// Recurses into the base before registering the class itself, since RegisterClass links only to a
// record that exists.
void RegisterListedClassRecord(ClassRegistry& registry, const ClassTableEntry& entry)
{
    if (registry.FindClassRecord(entry.classID))
        return;
    // Each base named in the table needs an entry of its own, because the lookup result is
    // dereferenced directly.
    if (entry.baseClassID != kNoClassID)
        RegisterListedClassRecord(registry, *FindClassTableEntry(entry.baseClassID));
    registry.RegisterClass(entry.classID, entry.baseClassID, entry.name, 0, nullptr, entry.isAbstract);
}
} // namespace

// Records that exist already keep their factory and size; in the other order the entry made here
// would win, as RegisterClass ignores a second registration. The matrix is not rebuilt, so this
// belongs before that step, for instance as a registration callback.
void RegisterListedClassRecords(ClassRegistry& registry)
{
    for (const ClassTableEntry& entry : kClassTable)
        RegisterListedClassRecord(registry, entry);
}

void RegisterCoreClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Object>(registry);
    RegisterObjectModelClasses(registry);
    RegisterGameManagerClasses(registry);
    RegisterBehaviourClasses(registry);
}

namespace
{
ClassRegistry* g_ClassRegistry = nullptr;

void InitializeClassSystemCallback(void*)
{
    InitializeClassSystem();
}

void CleanupClassSystemCallback(void*)
{
    CleanupClassSystem();
}

[[maybe_unused]] const bool g_ClassSystemListed =
    (RegisterInitCleanupCallbacks(&InitializeClassSystemCallback, &CleanupClassSystemCallback, 0, nullptr),
     GetInstanceIDLock(), true);
} // namespace

void InitializeClassSystem()
{
    if (g_ClassRegistry)
        return;
    g_ClassRegistry = KV_NEW(ClassRegistry, kMemBaseObject);
    SetInstanceIDMap(KV_NEW(InstanceIDMap, kMemBaseObject, kInstanceIDMapInitialBuckets));
}

void CleanupClassSystem()
{
    // The class clean-up callbacks are not run from here; CleanupClasses has to be called while
    // the registry still exists. Resetting both pointers lets a later InitializeClassSystem start
    // afresh.
    KV_DELETE(GetInstanceIDMap(), kMemBaseObject);
    SetInstanceIDMap(nullptr);
    KV_DELETE(g_ClassRegistry, kMemBaseObject);
    g_ClassRegistry = nullptr;
}

ClassRegistry* GetClassRegistry()
{
    return g_ClassRegistry;
}

bool IsDerivedFrom(int32_t derivedClassID, int32_t baseClassID)
{
    return g_ClassRegistry && g_ClassRegistry->IsDerivedFrom(derivedClassID, baseClassID);
}

// The record belongs to the registry, so the pointer is valid until CleanupClassSystem.
const ClassRecord* FindClassRecord(int32_t classID)
{
    return g_ClassRegistry ? g_ClassRegistry->FindClassRecord(classID) : nullptr;
}

int32_t GetSuperClassID(int32_t classID)
{
    return g_ClassRegistry ? g_ClassRegistry->GetSuperClassID(classID) : kNoClassID;
}

const char* ClassIDToName(int32_t classID)
{
    return g_ClassRegistry ? g_ClassRegistry->ClassIDToName(classID) : "";
}

int32_t NameToClassID(std::string_view name)
{
    return g_ClassRegistry ? g_ClassRegistry->NameToClassID(name) : kNoClassID;
}

void FindDerivedClasses(int32_t baseClassID, dynamic_array<int32_t>& result, bool skipAbstract)
{
    if (g_ClassRegistry)
        g_ClassRegistry->FindDerivedClasses(baseClassID, result, skipAbstract);
}

void FindObjectsOfClass(int32_t classID, dynamic_array<Object*>& result, bool sortByInstanceID)
{
    // Both are checked because the map has its own pointer, set separately from the registry's.
    if (g_ClassRegistry && GetInstanceIDMap())
        g_ClassRegistry->FindObjectsOfClass(*GetInstanceIDMap(), classID, result, sortByInstanceID);
}

void FindInstanceIDsOfClass(int32_t classID, dynamic_array<int32_t>& result, bool sortByInstanceID)
{
    if (g_ClassRegistry && GetInstanceIDMap())
        g_ClassRegistry->FindInstanceIDsOfClass(*GetInstanceIDMap(), classID, result, sortByInstanceID);
}

Object* ProduceObject(int32_t classID, int32_t instanceID, MemoryLabel label, ObjectCreationMode mode)
{
    return g_ClassRegistry ? g_ClassRegistry->ProduceObject(classID, instanceID, label, mode) : nullptr;
}
