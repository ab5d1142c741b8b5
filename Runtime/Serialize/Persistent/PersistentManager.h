#pragma once
// The owner of everything that comes from serialized files. It gives every known file path a
// file index (its stream name space), opens files on demand, hands out the instance
// identifiers of stored objects and keeps the mapping both ways, translates the file
// identifiers inside one file to file indices, produces and reads objects on demand (the slow
// half of dereferencing a PPtr) and keeps objects read off the main thread in an integration
// map until the main thread makes them live.
//
// Locks, always taken in this order: the main lock (files, streams, identifiers; held for a
// whole bulk load), the integration lock (the integration map), the instance-identifier lock.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/HashTable.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Serialize/Files/PathNameRegistry.h"
#include "Runtime/Serialize/Files/SerializedFile.h"
#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/Persistent/InstanceIDRemapper.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"

// What a bulk load reports: progress into a float, and a call per object read.
struct LoadProgress
{
    using ObjectCallback = void (*)(Object& object, void* userData);
    struct Callback
    {
        ObjectCallback function;
        void* userData;
    };

    // Read by other threads while the load runs.
    std::atomic<float>* target = nullptr;
    float scale = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
    std::vector<Callback> callbacks;

    // done = min(done + 1, total); the target, when set, becomes done x scale / total (1 for
    // total 0).
    void Step();
    void ObjectRead(Object& object) const;
};

// A sorted table of (key, value) pairs searched by binary search: file identifiers of one file
// to file indices, and back.
class FileIdentifierMap
{
public:
    void Set(int32_t key, int32_t value);
    // -1 when absent.
    int32_t Find(int32_t key) const;
    void Clear() { m_Pairs.clear(); }

private:
    std::vector<std::pair<int32_t, int32_t>> m_Pairs;
};

// One known file.
struct StreamNameSpace
{
    SerializedFilePtr stream;
    // The largest local identifier seen in the file since the entry was made.
    int64_t highestID = 0;
    // Local identifiers of objects destroyed since the file was opened: absent from the file.
    std::vector<int64_t> removedObjects;
    // The last open result: 0 read, 1 version too new, -1 any other failure.
    int32_t loadError = 0;
    // Asset-bundle files stay open until their bundle unloads them.
    bool keepLoaded = false;

    bool IsRemoved(int64_t localIdentifier) const;
};

class PersistentManager : public LocalIdentifierMapper
{
public:
    PersistentManager();
    ~PersistentManager() override;
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    void Lock() { m_MainLock.Lock(); }
    void Unlock() { m_MainLock.Unlock(); }
    Mutex& GetIntegrationMutex() { return m_IntegrationLock; }

    // Persistent identifiers continue above 10000 and run-time ones below -10000, past those of
    // the start-up objects.
    void RaiseInstanceIDCounters();

    // Paths and files.
    PathNameRegistry& GetPathNameRegistry() { return m_Registry; }
    PathRemapTable& GetPathRemapTable() { return m_Remaps; }
    // The entry of the index, opened when it is closed and its file exists; null for an index
    // never handed out. The caller holds the main lock.
    StreamNameSpace* OpenStream(int32_t fileIndex);
    bool LoadExternalStream(const std::string& registryPath, const std::string& filePath, uint32_t options,
                            uint64_t base, uint64_t size);
    bool IsStreamLoaded(const std::string& path);
    // Registers the path and opens its file; null when it cannot be opened.
    SerializedFile* GetSerializedFile(const std::string& path);
    void UnloadStream(const std::string& path, bool freeRemovedList);
    void UnloadNonDirtyStreams();
    bool IsExternalStreamPath(const std::string& path);
    std::string GetLoadErrorMessage(const std::string& path);

    // Identifiers.
    SerializedObjectIdentifier InstanceIDToSerializedObjectIdentifier(int32_t instanceID);
    int32_t GetInstanceIDFromPathAndFileID(const std::string& path, int64_t localIdentifier);
    int32_t GetClassIDFromInstanceID(int32_t instanceID);
    int32_t GetClassIDFromPathAndFileID(const std::string& path, int64_t localIdentifier);
    bool IsObjectAvailable(int32_t instanceID);
    void MakeObjectUnpersistent(int32_t instanceID, MakeObjectUnpersistentMode mode);
    // Forgets the identifiers of the file's objects; live objects stay without a file link.
    bool ForgetStreamObjects(const std::string& path);
    void GetLoadedInstanceIDsAtPath(const std::string& path, std::set<int32_t>& instanceIDs);
    void GetAllFileIDs(const std::string& path, std::vector<int64_t>& localIdentifiers);
    void GetLocalIDsAndClassIDsAtPath(const std::string& path, std::vector<int64_t>& localIdentifiers,
                                      std::vector<int32_t>& classIDs);

    // File references read while the active file is read (the reading kinds' mapper).
    int32_t LocalIdentifierToInstanceID(int32_t fileID, int64_t pathID) override;
    // The file identifier of the object relative to the file being read; (0, 0) when the object
    // belongs to no file or that file has no reference to the object's file.
    void InstanceIDToLocalIdentifier(int32_t instanceID, int32_t& fileID, int64_t& pathID) override;
    // While a file is read: a mapper that converts that file's references after the read has
    // ended (stored data kept for later, read on the main thread); each conversion takes the main
    // lock.
    std::unique_ptr<LocalIdentifierMapper> MapperForActiveFile();

    // Loading and integration.
    // Main thread: the object read and made live, with everything its read preallocated.
    Object* LoadAndIntegrate(int32_t instanceID);
    // Any thread: the object read into the integration map (not yet live).
    Object* LoadObject(int32_t instanceID);
    // While reading: the live object, else a waiting one, else one produced now and read later.
    Object* PreallocateObject(int32_t instanceID);
    void LoadObjects(const int32_t* instanceIDs, int32_t count, LoadProgress* progress);
    // Reads the listed objects of the file (every object when allObjects is set: the list is
    // filled). Contiguous loads give the file a reserved identifier range and read the objects
    // as not persistent. 0 when done, 1 when the file cannot be opened.
    int32_t LoadFileCompletely(const std::string& path, std::vector<int64_t>& localIdentifiers,
                               std::vector<int32_t>& instanceIDs, bool allObjects, bool contiguous,
                               LoadProgress* progress);
    // Every object of the file, read and made live.
    int32_t LoadFileCompletely(const std::string& path);
    void LoadRemainingPreallocatedObjects();
    Object* FindLoadedObject(int32_t instanceID);
    Object* FindIntegrationObject(int32_t instanceID);
    // A read object leaves the integration map, enters the instance-identifier map and wakes.
    // Null when it is not there or not read yet.
    Object* IntegrateLoadedObject(int32_t instanceID);
    // As IntegrateLoadedObject, but false without doing anything when another thread holds the
    // integration lock (the main thread never waits on the loading thread).
    bool TryIntegrateLoadedObject(int32_t instanceID);
    void IntegrateAllThreadedObjects();
    void IntegrateObjectsNow();
    void ExtractIntegrationObjects(const int32_t* instanceIDs, int32_t count, AwakeFromLoadQueue& queue);
    // Appends the identifier of every object waiting for integration.
    void CopyIntegrationIDs(std::vector<int32_t>& instanceIDs);
    // Zeroes the identifiers that wait for integration or are live.
    void FilterLoadedIDs(int32_t* instanceIDs, int32_t count);
    bool ReloadFromDisk(Object& object);

private:
    struct ThreadedAwakeData
    {
        Object* object = nullptr;
        bool readCompleted = false;
        bool dataRequested = false;
    };

    StreamNameSpace* EntryOf(int32_t fileIndex);
    // The open entry whose file holds the object, or null.
    StreamNameSpace* AvailableStream(const SerializedObjectIdentifier& identifier);
    void MapFileIdentifiers(int32_t fileIndex);
    void CloseStream(int32_t fileIndex);
    // Under the integration lock: the record's object, marked when data is asked for, or a new
    // record with a freshly produced object; null when the class cannot be produced.
    Object* ProduceOrMarkRecord(int32_t instanceID, const SerializedObjectIdentifier& identifier,
                                SerializedFile& stream, bool dataRequested);
    // Reads the object of a record with the file active, then completes the record.
    void ReadRecordObject(Object& object, const SerializedObjectIdentifier& identifier, SerializedFile& stream,
                          bool persistent);
    Object* IntegrateRecordAndUnlock(int32_t instanceID);
    int32_t LocalIdentifierToInstanceIDInFile(int32_t fileIndex, int32_t fileID, int64_t pathID);
    void InstanceIDToLocalIdentifierInFile(int32_t fileIndex, int32_t instanceID, int32_t& fileID, int64_t& pathID);
    class FileMapper;

    // A deque, so that entries stay where they are while reads open further files.
    std::deque<StreamNameSpace> m_Streams;
    std::vector<FileIdentifierMap> m_GlobalToLocal;
    std::vector<FileIdentifierMap> m_LocalToGlobal;
    InstanceIDRemapper m_Remapper;
    PathNameRegistry m_Registry;
    PathRemapTable m_Remaps;
    std::set<std::string> m_ExternalStreamPaths;
    int32_t m_ActiveReadIndex = -1;
    Mutex m_MainLock;
    Mutex m_IntegrationLock;
    Mutex m_ExternalPathLock;
    HashTable<int32_t, ThreadedAwakeData> m_Integration;
};

// The process-wide manager, made at engine start; null outside. Creating it also makes
// dereferences of unloaded objects load through it.
PersistentManager* GetPersistentManager();
void CreatePersistentManager();
void CleanupPersistentManager();

// The live object, else the one the process-wide manager loads for a positive identifier.
Object* PPtrToObject(int32_t instanceID);
