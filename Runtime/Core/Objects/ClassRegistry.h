#pragma once
// The class registry: one record per registered class (identifier, base, name, instance size,
// factory, abstract flag), a bit matrix that answers derivation in constant time, name lookup
// both ways, production of objects by identifier and the per-class start-up and shutdown
// callbacks.
//
// Engine start calls RegisterClassCallbacks for every class whose code exists (the core list
// is RegisterCoreClasses, each module adds its own), then InitializeClasses; afterwards the
// records and the matrix do not change and may be read from any thread.
#include <cstdint>
#include <map>
#include <string_view>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/BaseObject.h"

class InstanceIDMap;

using ObjectFactory = Object* (*)(MemoryLabel label, ObjectCreationMode mode);
using ClassRegistrationCallback = void (*)(ClassRegistry& registry);
using ClassCallback = void (*)();

struct ClassRecord
{
    const ClassRecord* base;
    ObjectFactory factory;
    int32_t classID;
    const char* name;
    int32_t instanceSize;
    bool isAbstract;
};

class ClassRegistry
{
public:
    ClassRegistry();
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    // A position that already holds a callback logs "ClassID: %d is already registered.
    // ClassID's have to be unique"; the new callbacks are stored anyway.
    void RegisterClassCallbacks(int32_t classID, ClassRegistrationCallback registration, ClassCallback initialize,
                                ClassCallback postInitialize, ClassCallback cleanup);
    // A second registration of an identifier is ignored. The base's record must exist for the
    // base link to be set (RegisterClassWithBase sees to that). The name is not copied.
    void RegisterClass(int32_t classID, int32_t baseClassID, const char* name, int32_t instanceSize,
                       ObjectFactory factory, bool isAbstract);

    // Runs every registration callback in ascending identifier order, then builds the matrix.
    void InitializeClasses();
    void CallClassInitializers();
    void CallClassPostInitializers();
    // Runs the clean-up callbacks, then frees the registration entries.
    void CleanupClasses();

    const ClassRecord* FindClassRecord(int32_t classID) const;
    // Constant time; false for identifiers outside 0-326.
    bool IsDerivedFrom(int32_t derivedClassID, int32_t baseClassID) const
    {
        if (uint32_t(derivedClassID) >= uint32_t(kClassIDCount) || uint32_t(baseClassID) >= uint32_t(kClassIDCount))
            return false;
        const uint32_t bit = uint32_t(derivedClassID) * uint32_t(kClassIDCount) + uint32_t(baseClassID);
        return (m_DerivesFrom[bit >> 5] >> (bit & 31)) & 1;
    }
    // The base's identifier (0 for Object itself); -1 for an unregistered identifier.
    int32_t GetSuperClassID(int32_t classID) const;
    // "" when not registered.
    const char* ClassIDToName(int32_t classID) const;
    // -1 when not registered.
    int32_t NameToClassID(std::string_view name) const;

    // Appends in ascending identifier order every registered class derived from the base (the
    // base included), without the abstract ones when asked.
    void FindDerivedClasses(int32_t baseClassID, dynamic_array<int32_t>& result, bool skipAbstract) const;
    // Every live object of the map whose class derives from the class, in map order or sorted
    // by instance identifier.
    void FindObjectsOfClass(const InstanceIDMap& map, int32_t classID, dynamic_array<Object*>& result,
                            bool sortByInstanceID) const;
    void FindInstanceIDsOfClass(const InstanceIDMap& map, int32_t classID, dynamic_array<int32_t>& result,
                                bool sortByInstanceID) const;

    // Null for unknown classes, classes without a factory and abstract classes; no identifier
    // is used up then.
    Object* ProduceObject(int32_t classID, int32_t instanceID, MemoryLabel label, ObjectCreationMode mode) const;

private:
    struct RegistrationEntry
    {
        ClassRegistrationCallback registration;
        ClassCallback initialize;
        ClassCallback postInitialize;
        ClassCallback cleanup;
    };
    struct NameLess
    {
        bool operator()(std::string_view a, std::string_view b) const { return a < b; }
    };
    template <class Select>
    void CallEach(Select select) const;
    void BuildDerivesFromMatrix();

    ClassRecord m_Records[kClassIDCount] = {};
    std::map<std::string_view, int32_t, NameLess> m_NameToClassID;
    dynamic_array<uint32_t> m_DerivesFrom = dynamic_array<uint32_t>(kMemBaseObject);
    dynamic_array<RegistrationEntry> m_Registrations{kMemBaseObject};
};

template <class T>
void RegisterClassWithBase(ClassRegistry& registry)
{
    if constexpr (T::kClassID != kClassID_Object)
    {
        using Base = typename T::Super;
        if (!registry.FindClassRecord(Base::kClassID))
            RegisterClassWithBase<Base>(registry);
        registry.RegisterClass(T::kClassID, Base::kClassID, T::kClassName, int32_t(sizeof(T)),
                               &ProduceObjectOfClass<T>, T::kIsAbstract);
    }
    else
    {
        registry.RegisterClass(kClassID_Object, kNoClassID, Object::kClassName, int32_t(sizeof(Object)), nullptr, true);
    }
}

// The registration callback of class T with its optional callbacks, for a registration list.
template <class T>
void RegisterClassCallbacksOf(ClassRegistry& registry, ClassCallback initialize = nullptr,
                              ClassCallback postInitialize = nullptr, ClassCallback cleanup = nullptr)
{
    registry.RegisterClassCallbacks(T::kClassID, &RegisterClassWithBase<T>, initialize, postInitialize, cleanup);
}

// Enters every class of the table that is not registered yet as a record without factory
// (bases first), so that tools and tests can ask about the whole hierarchy.
void RegisterListedClassRecords(ClassRegistry& registry);

// The classes of this module. Engine start calls it first, then the lists of the other modules,
// then InitializeClasses.
void RegisterCoreClasses(ClassRegistry& registry);

// The process-wide class system: the registry and the instance-identifier map, created by the
// start-up callback (order 0 of the start-up list) and freed by the clean-up callback. Both
// can also be run directly, once each, in that order.
void InitializeClassSystem();
void CleanupClassSystem();
ClassRegistry* GetClassRegistry();

// The same operations on the process-wide registry and map; each answers its failure value
// (false, -1, "", null, nothing appended) while the class system is not running.
bool IsDerivedFrom(int32_t derivedClassID, int32_t baseClassID);
const ClassRecord* FindClassRecord(int32_t classID);
int32_t GetSuperClassID(int32_t classID);
const char* ClassIDToName(int32_t classID);
int32_t NameToClassID(std::string_view name);
void FindDerivedClasses(int32_t baseClassID, dynamic_array<int32_t>& result, bool skipAbstract);
void FindObjectsOfClass(int32_t classID, dynamic_array<Object*>& result, bool sortByInstanceID);
void FindInstanceIDsOfClass(int32_t classID, dynamic_array<int32_t>& result, bool sortByInstanceID);
Object* ProduceObject(int32_t classID, int32_t instanceID, MemoryLabel label, ObjectCreationMode mode);
