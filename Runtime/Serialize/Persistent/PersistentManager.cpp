/*
 * Reads objects from serialized files by instance identifier and makes them live. A registry index
 * names each file and selects its stream entry and its two reference tables. Loading has two
 * stages: under the main lock an object is produced, recorded in m_Integration and read; later its
 * record is taken out, its identifier is registered and the object is awakened. m_ActiveReadIndex
 * names the file being read, which resolves its references and refuses nested loads. A thread that
 * needs both locks takes the main lock before the integration lock, and may take again a lock it
 * already holds.
 */
#include "Runtime/Serialize/Persistent/PersistentManager.h"

#include <algorithm>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FileOperations.h"

namespace
{
// Null until CreatePersistentManager and again after CleanupPersistentManager; the hook functions
// below then answer null or do nothing.
PersistentManager* g_PersistentManager = nullptr;

constexpr int32_t kStartUpInstanceIDs = 10000;
// Only the first allocation of the list in LoadRemainingPreallocatedObjects, not a limit: 250
// waiting objects make the list grow and are still handled in one pass.
constexpr size_t kPreallocatedBatch = 100;

// The built-in resource files are read with their objects hidden and kept.
bool IsBuiltinResourcesPath(const std::string& path)
{
    return StrICmp(path.c_str(), "library/kolvi default resources") == 0 ||
           StrICmp(path.c_str(), "library/kolvi editor resources") == 0;
}

Object* LoadPersistentObject(int32_t instanceID)
{
    return g_PersistentManager ? g_PersistentManager->LoadAndIntegrate(instanceID) : nullptr;
}

Object* PreallocatePersistentObject(int32_t instanceID)
{
    return g_PersistentManager ? g_PersistentManager->PreallocateObject(instanceID) : nullptr;
}

Object* FindObjectReadByTheLoadingThread(int32_t instanceID)
{
    return g_PersistentManager ? g_PersistentManager->FindLoadedObject(instanceID) : nullptr;
}

void ForgetDestroyedObject(int32_t instanceID, MakeObjectUnpersistentMode mode)
{
    if (g_PersistentManager)
        g_PersistentManager->MakeObjectUnpersistent(instanceID, mode);
}
} // namespace

void LoadProgress::Step()
{
    // Clamped so that steps beyond the announced total cannot push the value past scale. A total
    // of 0 would divide by zero, so it reports 1 instead.
    done = std::min(done + 1.0f, total);
    if (target)
        target->store(total == 0.0f ? 1.0f : done * scale / total, std::memory_order_release);
}

void LoadProgress::ObjectRead(Object& object) const
{
    // Callbacks run on the reading thread while LoadObjects or LoadFileCompletely holds the main
    // lock, so they must not wait for another thread that needs it.
    for (const Callback& callback : callbacks)
        callback.function(object, callback.userData);
}

void FileIdentifierMap::Set(int32_t key, int32_t value)
{
    // The pairs stay sorted by key, with no key twice. Inserting at the lower bound keeps that
    // order: key 5 goes between 2 and 7, while setting 7 again only replaces its value.
    const auto found = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                                        [](const std::pair<int32_t, int32_t>& pair, int32_t k) { return pair.first < k; });
    if (found != m_Pairs.end() && found->first == key)
        found->second = value;
    else
        m_Pairs.insert(found, {key, value});
}

int32_t FileIdentifierMap::Find(int32_t key) const
{
    const auto found = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                                        [](const std::pair<int32_t, int32_t>& pair, int32_t k) { return pair.first < k; });
    // Absence is -1 because 0 is a real value: it stands for the file itself in both tables.
    return found != m_Pairs.end() && found->first == key ? found->second : -1;
}

bool StreamNameSpace::IsRemoved(int64_t localIdentifier) const
{
    return std::find(removedObjects.begin(), removedObjects.end(), localIdentifier) != removedObjects.end();
}

PersistentManager::PersistentManager() : m_Integration(kMemSerialization) {}

PersistentManager::~PersistentManager()
{
    MutexLock lock(m_MainLock);
    m_Streams.clear();
    // Objects read but never integrated are owned by nobody else.
    MutexLock integrationLock(m_IntegrationLock);
    for (const auto& bucket : m_Integration)
        Object::DestroySingle(bucket.value.object);
}

void PersistentManager::RaiseInstanceIDCounters()
{
    {
        // The inner block lets the main lock go before the instance ID lock is taken, so the two
        // are not held together here.
        MutexLock lock(m_MainLock);
        m_Remapper.RaiseHighestInstanceID(kStartUpInstanceIDs);
    }
    MutexLock lock(GetInstanceIDLock());
    ReserveRuntimeInstanceIDs();
}

// Grows the three tables together, so that one file index fits them all: index 4 with two entries
// grows them to five. A negative or unregistered index gives null, so callers can pass on the
// result of a path lookup unchecked. Needs the main lock.
StreamNameSpace* PersistentManager::EntryOf(int32_t fileIndex)
{
    if (fileIndex < 0 || fileIndex >= m_Registry.GetPathCount())
        return nullptr;
    if (size_t(fileIndex) >= m_Streams.size())
    {
        m_Streams.resize(size_t(fileIndex) + 1);
        m_GlobalToLocal.resize(size_t(fileIndex) + 1);
        m_LocalToGlobal.resize(size_t(fileIndex) + 1);
    }
    return &m_Streams[size_t(fileIndex)];
}

// Null means a bad index. An entry whose file could not be opened is returned too, with an empty
// stream, so callers must test both. A failed open is tried again on the next call, because only
// an existing stream ends the work early.
StreamNameSpace* PersistentManager::OpenStream(int32_t fileIndex)
{
    StreamNameSpace* entry = EntryOf(fileIndex);
    if (!entry || entry->stream)
        return entry;
    const std::string& path = m_Registry.IndexToPathName(fileIndex);
    if (path.empty())
        return entry;
    const std::string resolved = m_Remaps.RemapPath(path);
    if (!FileExists(resolved.c_str()))
    {
        // A missing file is a failure to report, not the success the initial value would say.
        entry->loadError = SerializedFile::kInitializeFailed;
        return entry;
    }
    SerializedFilePtr stream(new SerializedFile());
    // The test uses the registry path, since the resolved path may have another name after
    // remapping.
    const uint32_t options = IsBuiltinResourcesPath(path) ? uint32_t(kTransferBuiltinResources) : 0u;
    ResourceImageGroup images;
    images.LoadBeside(resolved);
    entry->loadError = stream->InitializeRead(resolved.c_str(), std::move(images), kSerializedFileBlockSize, options);
    // The stream is stored only after this check, so a non-null stream means that InitializeRead
    // succeeded.
    if (entry->loadError != SerializedFile::kInitializeRead)
        return entry;
    stream->SetLocalIdentifierMapper(this);
    entry->stream = std::move(stream);
    MapFileIdentifiers(fileIndex);
    return entry;
}

// Builds both directions of the file's reference numbering, where 0 is the file itself and
// external j is j + 1. If file 3 lists files 5 and 9, the pairs are 1 and 5, 2 and 9, 0 and 3.
// Needs the stream to be stored in its entry already.
void PersistentManager::MapFileIdentifiers(int32_t fileIndex)
{
    StreamNameSpace& entry = m_Streams[size_t(fileIndex)];
    entry.highestID = std::max(entry.highestID, entry.stream->GetHighestID());
    const std::vector<FileIdentifier>& externals = entry.stream->GetExternalRefs();
    for (size_t j = 0; j < externals.size(); ++j)
    {
        const int32_t globalIndex = m_Registry.InsertFileIdentifier(externals[j], true);
        // Makes room for the referenced file in the tables without opening it; it is opened when
        // one of its objects is asked for.
        EntryOf(globalIndex);
        m_GlobalToLocal[size_t(fileIndex)].Set(globalIndex, int32_t(j + 1));
        m_LocalToGlobal[size_t(fileIndex)].Set(int32_t(j + 1), globalIndex);
    }
    // Set after the externals, so a file that lists itself still has its own objects written with
    // file number 0.
    m_GlobalToLocal[size_t(fileIndex)].Set(fileIndex, 0);
    m_LocalToGlobal[size_t(fileIndex)].Set(0, fileIndex);
}

// Opens filePath under the name registryPath and passes the reader a start and an end, not a
// length: base 4096 with size 1000 ends at 5096. False when the path already has a stream, the
// file is missing or its reading fails.
bool PersistentManager::LoadExternalStream(const std::string& registryPath, const std::string& filePath,
                                           uint32_t options, uint64_t base, uint64_t size)
{
    MutexLock lock(m_MainLock);
    const int32_t fileIndex = m_Registry.InsertPathName(registryPath, true);
    StreamNameSpace* entry = EntryOf(fileIndex);
    if (!entry)
        return false;
    if (entry->stream)
    {
        KV_LOG_ERROR("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!FileExists(filePath.c_str()))
        return false;
    SerializedFilePtr stream(new SerializedFile());
    entry->loadError = stream->InitializeRead(filePath.c_str(), {}, kSerializedFileBlockSize, options, base,
                                              int64_t(base + size));
    if (entry->loadError != SerializedFile::kInitializeRead)
        return false;
    stream->SetLocalIdentifierMapper(this);
    entry->stream = std::move(stream);
    // OpenStream could not bring this stream back, since it would look up the registry path
    // without the file path, range and options given here. UnloadNonDirtyStreams therefore has to
    // leave it open.
    entry->keepLoaded = true;
    MapFileIdentifiers(fileIndex);
    // The path set has a lock of its own, so IsExternalStreamPath does not wait while a long load
    // holds the main lock.
    MutexLock pathLock(m_ExternalPathLock);
    m_ExternalStreamPaths.insert(registryPath);
    return true;
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    MutexLock lock(m_MainLock);
    const StreamNameSpace* entry = EntryOf(m_Registry.InsertPathName(path, false));
    return entry && entry->stream;
}

// Opens the file if needed. The pointer belongs to the stream entry and ends with CloseStream. The
// main lock is released on return, so the caller must see to it that the stream is not unloaded
// during use.
SerializedFile* PersistentManager::GetSerializedFile(const std::string& path)
{
    MutexLock lock(m_MainLock);
    StreamNameSpace* entry = OpenStream(m_Registry.InsertPathName(path, true));
    return entry ? entry->stream.get() : nullptr;
}

// The reference tables go with the stream, as MapFileIdentifiers builds them anew on the next
// open. The removed list and the remapper's entries stay, so known instance identifiers still lead
// to their objects when the file opens again.
void PersistentManager::CloseStream(int32_t fileIndex)
{
    StreamNameSpace& entry = m_Streams[size_t(fileIndex)];
    entry.stream.reset();
    m_GlobalToLocal[size_t(fileIndex)].Clear();
    m_LocalToGlobal[size_t(fileIndex)].Clear();
}

// Keeping the removed list leaves those objects unavailable after the file is opened again;
// freeRemovedList makes them loadable once more. A path without an open stream is left as it is,
// removed list included.
void PersistentManager::UnloadStream(const std::string& path, bool freeRemovedList)
{
    MutexLock lock(m_MainLock);
    const int32_t fileIndex = m_Registry.InsertPathName(path, false);
    StreamNameSpace* entry = EntryOf(fileIndex);
    if (!entry || !entry->stream)
        return;
    if (freeRemovedList)
        entry->removedObjects.clear();
    CloseStream(fileIndex);
    MutexLock pathLock(m_ExternalPathLock);
    m_ExternalStreamPaths.erase(path);
}

// Closes the streams that OpenStream can open again on demand. Those marked keepLoaded or with
// removed objects stay open, and an entry without a stream counts as neither closed nor kept.
void PersistentManager::UnloadNonDirtyStreams()
{
    MutexLock lock(m_MainLock);
    int32_t closed = 0;
    int32_t kept = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        StreamNameSpace& entry = m_Streams[i];
        if (!entry.stream)
            continue;
        if (entry.keepLoaded || !entry.removedObjects.empty())
        {
            ++kept;
            continue;
        }
        CloseStream(int32_t(i));
        ++closed;
    }
    ConsolePrint("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", closed, kept);
}

bool PersistentManager::IsExternalStreamPath(const std::string& path)
{
    MutexLock lock(m_ExternalPathLock);
    return m_ExternalStreamPaths.count(path) != 0;
}

// Tries to open the file when it has no stream, so the message tells of the present attempt and
// not of an old failure. Empty text means no error is stored.
std::string PersistentManager::GetLoadErrorMessage(const std::string& path)
{
    MutexLock lock(m_MainLock);
    const StreamNameSpace* entry = OpenStream(m_Registry.InsertPathName(path, true));
    const int32_t error = entry ? entry->loadError : SerializedFile::kInitializeFailed;
    if (error == SerializedFile::kInitializeRead)
        return "";
    if (error == SerializedFile::kInitializeVersionTooNew)
        return FormatString("Failed to load '%s' because its serialized file version is higher than what this version "
                            "of Kolvi supports.",
                            path.c_str());
    return FormatString("Unknown error occurred while loading '%s'.", path.c_str());
}

SerializedObjectIdentifier PersistentManager::InstanceIDToSerializedObjectIdentifier(int32_t instanceID)
{
    MutexLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
    return identifier;
}

// Neither opens the file nor checks that it holds the object. It only hands out an identifier, so
// a later load may still find nothing behind it.
int32_t PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, int64_t localIdentifier)
{
    MutexLock lock(m_MainLock);
    const int32_t fileIndex = m_Registry.InsertPathName(path, true);
    EntryOf(fileIndex);
    return m_Remapper.GetOrCreateInstanceID({fileIndex, localIdentifier});
}

// The common test before reading: the file opens, lists the object, and the object is not on the
// removed list. Opening may happen here, so even a plain class query can touch the disk. Needs the
// main lock.
StreamNameSpace* PersistentManager::AvailableStream(const SerializedObjectIdentifier& identifier)
{
    StreamNameSpace* entry = OpenStream(identifier.serializedFileIndex);
    if (!entry || !entry->stream || !entry->stream->IsAvailable(identifier.localIdentifierInFile) ||
        entry->IsRemoved(identifier.localIdentifierInFile))
        return nullptr;
    return entry;
}

// Asks the stream and produces no object. The value -1 covers an unmapped identifier, a file that
// does not open, and an object that is absent or removed.
int32_t PersistentManager::GetClassIDFromInstanceID(int32_t instanceID)
{
    MutexLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return -1;
    const StreamNameSpace* entry = AvailableStream(identifier);
    return entry ? entry->stream->GetClassID(identifier.localIdentifierInFile) : -1;
}

int32_t PersistentManager::GetClassIDFromPathAndFileID(const std::string& path, int64_t localIdentifier)
{
    MutexLock lock(m_MainLock);
    const StreamNameSpace* entry = AvailableStream({m_Registry.InsertPathName(path, true), localIdentifier});
    return entry ? entry->stream->GetClassID(localIdentifier) : -1;
}

// True means the object could also be produced, not just that its file lists it: an abstract
// class, or one without a factory, gives false.
bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    const int32_t classID = GetClassIDFromInstanceID(instanceID);
    const ClassRecord* record = classID >= 0 ? FindClassRecord(classID) : nullptr;
    return record && record->factory && !record->isAbstract;
}

// A live object that is no longer persistent is left alone. With kDestroyObjectFromFile the local
// identifier also goes on the removed list, which AvailableStream consults; without that the
// object could be read from its file again. Any other mode forgets only the mapping.
void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, MakeObjectUnpersistentMode mode)
{
    Object* live = LookUpLiveObjectLocked(instanceID);
    if (live && !live->IsPersistent())
        return;
    MutexLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    if (m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier) && mode == kDestroyObjectFromFile)
    {
        StreamNameSpace* entry = EntryOf(identifier.serializedFileIndex);
        if (entry && !entry->IsRemoved(identifier.localIdentifierInFile))
            entry->removedObjects.push_back(identifier.localIdentifierInFile);
    }
    // Comes after the removed list is filled, because the lookup above needs the mapping that this
    // erases.
    m_Remapper.RemoveInstanceID(instanceID);
    if (live)
        live->SetPersistent(false);
}

// Forgets the identifiers of a file's objects but neither closes its stream nor touches live
// objects. False when the path has no index.
bool PersistentManager::ForgetStreamObjects(const std::string& path)
{
    MutexLock lock(m_MainLock);
    const int32_t fileIndex = m_Registry.InsertPathName(path, false);
    if (fileIndex < 0)
        return false;
    m_Remapper.RemoveFile(fileIndex);
    return true;
}

// Adds to the set without clearing it. Only live objects count: one that was read but still waits
// in m_Integration is left out. FindInstanceID is used because a mere query should not create
// identifiers.
void PersistentManager::GetLoadedInstanceIDsAtPath(const std::string& path, std::set<int32_t>& instanceIDs)
{
    std::vector<int64_t> localIdentifiers;
    GetAllFileIDs(path, localIdentifiers);
    MutexLock lock(m_MainLock);
    const int32_t fileIndex = m_Registry.InsertPathName(path, false);
    for (int64_t localIdentifier : localIdentifiers)
    {
        const int32_t instanceID = m_Remapper.FindInstanceID({fileIndex, localIdentifier});
        if (instanceID != 0 && LookUpLiveObjectLocked(instanceID))
            instanceIDs.insert(instanceID);
    }
}

void PersistentManager::GetAllFileIDs(const std::string& path, std::vector<int64_t>& localIdentifiers)
{
    std::vector<int32_t> classIDs;
    GetLocalIDsAndClassIDsAtPath(path, localIdentifiers, classIDs);
}

// Appends to both lists in step, so if they start equally long one index serves both. Removed
// objects are left out, and a file that does not open adds nothing.
void PersistentManager::GetLocalIDsAndClassIDsAtPath(const std::string& path, std::vector<int64_t>& localIdentifiers,
                                                     std::vector<int32_t>& classIDs)
{
    MutexLock lock(m_MainLock);
    const StreamNameSpace* entry = OpenStream(m_Registry.InsertPathName(path, true));
    if (!entry || !entry->stream)
        return;
    std::vector<int64_t> all;
    entry->stream->GetAllFileIDs(all);
    for (int64_t localIdentifier : all)
    {
        if (entry->IsRemoved(localIdentifier))
            continue;
        localIdentifiers.push_back(localIdentifier);
        classIDs.push_back(entry->stream->GetClassID(localIdentifier));
    }
}

// Resolves against the file being read at the moment. Outside a read the index is -1 and the
// result is 0, so references converted later need a FileMapper, which remembers its file.
int32_t PersistentManager::LocalIdentifierToInstanceID(int32_t fileID, int64_t pathID)
{
    return LocalIdentifierToInstanceIDInFile(m_ActiveReadIndex, fileID, pathID);
}

void PersistentManager::InstanceIDToLocalIdentifier(int32_t instanceID, int32_t& fileID, int64_t& pathID)
{
    InstanceIDToLocalIdentifierInFile(m_ActiveReadIndex, instanceID, fileID, pathID);
}

// The references of one file, converted under the main lock whenever they are read. A file
// loaded as a block keeps no map entries and its range is cleared when the load ends, so the
// mapper keeps the range its file was read in: its own references still name the objects made
// then, not fresh identifiers that would read those objects from the file a second time.
class PersistentManager::FileMapper final : public LocalIdentifierMapper
{
public:
    // A range that belongs to another file is replaced by an empty one; otherwise HoldsInstanceID
    // would claim that file's objects as this file's own.
    FileMapper(PersistentManager& manager, int32_t fileIndex, const ReservedInstanceIDRange& range)
        : m_Manager(manager), m_FileIndex(fileIndex), m_Range(range.file == fileIndex ? range : ReservedInstanceIDRange{})
    {
    }
    int32_t LocalIdentifierToInstanceID(int32_t fileID, int64_t pathID) override
    {
        // The copied range never changes, so it is read without the main lock and still answers
        // after ClearRange. Only file number 0, the file itself, can lie in it.
        if (fileID == 0 && pathID != 0 && m_Range.Holds(m_FileIndex, pathID))
            return m_Range.InstanceIDOf(pathID);
        MutexLock lock(m_Manager.m_MainLock);
        return m_Manager.LocalIdentifierToInstanceIDInFile(m_FileIndex, fileID, pathID);
    }
    void InstanceIDToLocalIdentifier(int32_t instanceID, int32_t& fileID, int64_t& pathID) override
    {
        if (m_Range.HoldsInstanceID(instanceID))
        {
            fileID = 0;
            pathID = m_Range.LocalIdentifierOf(instanceID);
            return;
        }
        MutexLock lock(m_Manager.m_MainLock);
        m_Manager.InstanceIDToLocalIdentifierInFile(m_FileIndex, instanceID, fileID, pathID);
    }

private:
    PersistentManager& m_Manager;
    const int32_t m_FileIndex;
    const ReservedInstanceIDRange m_Range;
};

// Null when no file is being read. The range is copied here because LoadFileCompletely clears it
// at its end. The mapper keeps a reference to the manager, which must outlive it.
std::unique_ptr<LocalIdentifierMapper> PersistentManager::MapperForActiveFile()
{
    return m_ActiveReadIndex < 0 ? nullptr
                                 : std::make_unique<FileMapper>(*this, m_ActiveReadIndex, m_Remapper.GetReservedRange());
}

// The result 0 is the null reference: for path 0, without a valid file, or for a file number the
// file does not list. Otherwise an identifier is created if there is none yet, so a reference to
// an unloaded object can be kept and loaded later.
int32_t PersistentManager::LocalIdentifierToInstanceIDInFile(int32_t readIndex, int32_t fileID, int64_t pathID)
{
    if (pathID == 0 || readIndex < 0 || size_t(readIndex) >= m_LocalToGlobal.size())
        return 0;
    const int32_t fileIndex = fileID == 0 ? readIndex : m_LocalToGlobal[size_t(readIndex)].Find(fileID);
    if (fileIndex < 0)
        return 0;
    return m_Remapper.GetOrCreateInstanceID({fileIndex, pathID});
}

void PersistentManager::InstanceIDToLocalIdentifierInFile(int32_t readIndex, int32_t instanceID, int32_t& fileID,
                                                          int64_t& pathID)
{
    // Zeroed first, so an object without a mapping, or in a file that this one does not list,
    // comes out as a null reference.
    fileID = 0;
    pathID = 0;
    SerializedObjectIdentifier identifier;
    if (readIndex < 0 || size_t(readIndex) >= m_GlobalToLocal.size() ||
        !m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    const int32_t localFile = m_GlobalToLocal[size_t(readIndex)].Find(identifier.serializedFileIndex);
    if (localFile < 0)
        return;
    fileID = localFile;
    pathID = identifier.localIdentifierInFile;
}

// Keeps one record for each instance identifier. The object is recorded before it is read, so when
// A refers to B and B back to A, the second reference finds the same A. The request flag is only
// ever raised: preallocating an object that is already wanted does not undo the wish.
Object* PersistentManager::ProduceOrMarkRecord(int32_t instanceID, const SerializedObjectIdentifier& identifier,
                                               SerializedFile& stream, bool dataRequested)
{
    MutexLock lock(m_IntegrationLock);
    if (ThreadedAwakeData* record = m_Integration.Find(instanceID))
    {
        record->dataRequested |= dataRequested;
        return record->object;
    }
    int32_t classID = 0;
    LocalSerializedObjectIdentifier script;
    MemoryLabel label = kMemBaseObject;
    if (!stream.GetProduceData(identifier.localIdentifierInFile, classID, script, label))
        return nullptr;
    // The creation mode is the same on whichever thread this runs, since the object is registered
    // only when its record is integrated.
    Object* object = ProduceObject(classID, instanceID, label, kCreateObjectFromNonMainThread);
    if (!object)
    {
        KV_LOG_ERROR(FormatString("Could not produce class with ID %d.\nThis could be caused by a class being stripped "
                                  "from the build even though it is needed. Try disabling 'Strip Engine Code' in Player "
                                  "Settings.",
                                  classID));
        return nullptr;
    }
    m_Integration.Insert(instanceID, {object, false, dataRequested});
    return object;
}

void PersistentManager::ReadRecordObject(Object& object, const SerializedObjectIdentifier& identifier,
                                         SerializedFile& stream, bool persistent)
{
    // The file stays active through AwakeAfterRead, so dereferences from there are refused too.
    const int32_t previousReadIndex = m_ActiveReadIndex;
    m_ActiveReadIndex = identifier.serializedFileIndex;
    stream.ReadObject(identifier.localIdentifierInFile, kReadObjectForLoadingThread, persistent, nullptr, nullptr, object);
    {
        // One hold of the lock covers AwakeAfterRead and readCompleted, so the main thread cannot
        // integrate the object before that step is over. The record is looked up afresh because
        // reading may have added others to the map.
        MutexLock lock(m_IntegrationLock);
        object.AwakeAfterRead();
        if (ThreadedAwakeData* record = m_Integration.Find(object.GetInstanceID()))
            record->readCompleted = true;
    }
    // Puts the former index back rather than -1, so a read inside another leaves the outer file
    // active.
    m_ActiveReadIndex = previousReadIndex;
}

// Reads one object without making it live. A record that already asks for data is returned as it
// is, because its reading has begun or is done. Null when the identifier is unmapped, the object
// unavailable or its class cannot be produced.
Object* PersistentManager::LoadObject(int32_t instanceID)
{
    MutexLock lock(m_MainLock);
    {
        MutexLock integrationLock(m_IntegrationLock);
        if (const ThreadedAwakeData* record = m_Integration.Find(instanceID); record && record->dataRequested)
            return record->object;
    }
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return nullptr;
    StreamNameSpace* entry = AvailableStream(identifier);
    if (!entry)
        return nullptr;
    Object* object = ProduceOrMarkRecord(instanceID, identifier, *entry->stream, true);
    if (object)
        ReadRecordObject(*object, identifier, *entry->stream, true);
    return object;
}

// Gives a reference something to point to before its data is read: the live object, the recorded
// one, or a new one recorded without a request for data. LoadRemainingPreallocatedObjects reads
// that last kind at the end of a load.
Object* PersistentManager::PreallocateObject(int32_t instanceID)
{
    if (Object* live = LookUpLiveObjectLocked(instanceID))
        return live;
    {
        MutexLock integrationLock(m_IntegrationLock);
        if (const ThreadedAwakeData* record = m_Integration.Find(instanceID))
            return record->object;
    }
    MutexLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return nullptr;
    StreamNameSpace* entry = AvailableStream(identifier);
    return entry ? ProduceOrMarkRecord(instanceID, identifier, *entry->stream, false) : nullptr;
}

Object* PersistentManager::LoadAndIntegrate(int32_t instanceID)
{
    m_IntegrationLock.Lock();
    // An object that is already read needs only the integration lock. The main lock would make
    // this wait for the loading thread, which holds it for a whole list of objects. The call also
    // releases the lock.
    if (const ThreadedAwakeData* record = m_Integration.Find(instanceID); record && record->readCompleted)
        return IntegrateRecordAndUnlock(instanceID);
    // Released before waiting for the main lock: a loading thread holds that one while it takes
    // this one for each object, so keeping it here could leave both waiting forever.
    m_IntegrationLock.Unlock();

    MutexLock lock(m_MainLock);
    // Reads run under the main lock, so once it is held a set index can only come from this same
    // thread: a load from inside a read.
    if (m_ActiveReadIndex != -1)
    {
        KV_LOG_ERROR("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                     "(Constructors of script classes may not load objects either; such work belongs in OnEnable. "
                     "The stack trace shows where it was attempted.)");
        return nullptr;
    }
    Object* object = LoadObject(instanceID);
    // Reading one object may have recorded others that it refers to, so the whole list is
    // integrated and not just this object.
    if (object)
        IntegrateObjectsNow();
    return object;
}

// Holds the main lock for the whole list, so other loads wait until it is done. It works on a copy
// because FilterLoadedIDs overwrites entries. The objects read are left in m_Integration for the
// main thread.
void PersistentManager::LoadObjects(const int32_t* instanceIDs, int32_t count, LoadProgress* progress)
{
    if (count <= 0)
        return;
    MutexLock lock(m_MainLock);
    std::vector<int32_t> pending(instanceIDs, instanceIDs + count);
    FilterLoadedIDs(pending.data(), count);
    for (int32_t instanceID : pending)
    {
        // Counted before the skips below, so objects that are loaded already or unavailable still
        // bring the progress to its total.
        if (progress)
            progress->Step();
        SerializedObjectIdentifier identifier;
        if (instanceID == 0 || !m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
            continue;
        StreamNameSpace* entry = AvailableStream(identifier);
        Object* object = entry ? ProduceOrMarkRecord(instanceID, identifier, *entry->stream, true) : nullptr;
        if (!object)
            continue;
        ReadRecordObject(*object, identifier, *entry->stream, true);
        if (progress)
            progress->ObjectRead(*object);
    }
    // Reads what the listed objects refer to. These go through LoadObject, so they reach neither
    // Step nor ObjectRead.
    LoadRemainingPreallocatedObjects();
}

// Returns 1 when the file does not open and 0 otherwise, even if single objects were skipped. The
// two lists run in step, and an instance identifier of 0 marks an object that was loaded before.
// With allObjects the incoming local identifiers are replaced by all that were not removed.
// Nothing is integrated here.
int32_t PersistentManager::LoadFileCompletely(const std::string& path, std::vector<int64_t>& localIdentifiers,
                                              std::vector<int32_t>& instanceIDs, bool allObjects, bool contiguous,
                                              LoadProgress* progress)
{
    MutexLock lock(m_MainLock);
    const int32_t fileIndex = m_Registry.InsertPathName(path, true);
    StreamNameSpace* entry = OpenStream(fileIndex);
    if (!entry || !entry->stream)
        return 1;
    SerializedFile& stream = *entry->stream;
    if (allObjects)
    {
        localIdentifiers.clear();
        for (const ObjectInfo& info : stream.GetObjects())
            if (!entry->IsRemoved(info.localIdentifier))
                localIdentifiers.push_back(info.localIdentifier);
        // Added rather than assigned, so one progress can span several files: 30 and then 50
        // objects give 80. Without allObjects the caller has to supply the total.
        if (progress)
            progress->total += float(localIdentifiers.size());
    }
    instanceIDs.assign(localIdentifiers.size(), 0);

    // A range that does not fit the identifier type falls back to mapped identifiers.
    const int64_t highestLocal =
        localIdentifiers.empty() ? 0 : *std::max_element(localIdentifiers.begin(), localIdentifiers.end());
    const bool reserved = contiguous && !localIdentifiers.empty() && m_Remapper.ReserveRange(fileIndex, highestLocal);
    for (size_t i = 0; i < localIdentifiers.size(); ++i)
        instanceIDs[i] = m_Remapper.GetOrCreateInstanceID({fileIndex, localIdentifiers[i]});
    if (!reserved)
        FilterLoadedIDs(instanceIDs.data(), int32_t(instanceIDs.size()));

    for (size_t i = 0; i < localIdentifiers.size(); ++i)
    {
        if (progress)
            progress->Step();
        const SerializedObjectIdentifier identifier{fileIndex, localIdentifiers[i]};
        if (instanceIDs[i] == 0 || !stream.IsAvailable(identifier.localIdentifierInFile))
            continue;
        Object* object = ProduceOrMarkRecord(instanceIDs[i], identifier, stream, true);
        if (!object)
            continue;
        // Objects from a reserved range are read as not persistent, since no mapping to the file
        // remains once the range is cleared.
        ReadRecordObject(*object, identifier, stream, !reserved);
        if (progress)
            progress->ObjectRead(*object);
    }
    // Has to come before ClearRange: LoadObject finds the waiting objects by instance identifier,
    // and those of this file resolve through the range.
    LoadRemainingPreallocatedObjects();
    if (reserved)
        m_Remapper.ClearRange();
    return 0;
}

// Loads and integrates in one call, under one hold of the main lock. Integration takes every
// waiting record, not only those of this file, and runs even when the file did not open.
int32_t PersistentManager::LoadFileCompletely(const std::string& path)
{
    MutexLock lock(m_MainLock);
    std::vector<int64_t> localIdentifiers;
    std::vector<int32_t> instanceIDs;
    const int32_t result = LoadFileCompletely(path, localIdentifiers, instanceIDs, true, false, nullptr);
    IntegrateAllThreadedObjects();
    return result;
}

// Repeats because reading an object may record more. If A refers to B and B to C, the first pass
// reads B, the second reads C and the third finds nothing waiting.
void PersistentManager::LoadRemainingPreallocatedObjects()
{
    std::vector<int32_t> waiting;
    waiting.reserve(kPreallocatedBatch);
    for (;;)
    {
        waiting.clear();
        {
            // The keys are copied first because LoadObject may insert into the very map that is
            // walked here.
            MutexLock lock(m_IntegrationLock);
            for (const auto& bucket : m_Integration)
                if (!bucket.value.dataRequested)
                    waiting.push_back(bucket.key);
        }
        bool anyRead = false;
        for (int32_t instanceID : waiting)
            anyRead |= LoadObject(instanceID) != nullptr;
        // An object whose file went away stays unread rather than being asked for forever.
        if (!anyRead)
            return;
    }
}

// Gives out only objects whose reading is complete; FindIntegrationObject also returns those still
// unread.
Object* PersistentManager::FindLoadedObject(int32_t instanceID)
{
    MutexLock lock(m_IntegrationLock);
    const ThreadedAwakeData* record = m_Integration.Find(instanceID);
    return record && record->readCompleted ? record->object : nullptr;
}

Object* PersistentManager::FindIntegrationObject(int32_t instanceID)
{
    MutexLock lock(m_IntegrationLock);
    const ThreadedAwakeData* record = m_Integration.Find(instanceID);
    return record ? record->object : nullptr;
}

// Entered with the integration lock held and left without it on both paths. An unfinished record
// stays in the map for a later call.
Object* PersistentManager::IntegrateRecordAndUnlock(int32_t instanceID)
{
    const ThreadedAwakeData* record = m_Integration.Find(instanceID);
    if (!record || !record->readCompleted)
    {
        m_IntegrationLock.Unlock();
        return nullptr;
    }
    Object* object = record->object;
    // The object leaves the map and is registered under one hold of the lock, so a thread holding
    // that lock finds it in one place or the other. The record must not be used after this line.
    m_Integration.Erase(instanceID);
    {
        MutexLock lock(GetInstanceIDLock());
        object->RegisterLoadedObject();
    }
    m_IntegrationLock.Unlock();
    // Runs without the lock, so a slow awakening does not stop the loading thread, which needs the
    // lock for each object it reads.
    object->AwakeFromLoad(kDidLoadFromDiskAwakeFromLoad);
    return object;
}

Object* PersistentManager::IntegrateLoadedObject(int32_t instanceID)
{
    m_IntegrationLock.Lock();
    return IntegrateRecordAndUnlock(instanceID);
}

// Does not wait, so a time slice is not spent on a busy lock. False means just that the lock was
// taken; true also covers an identifier without a finished record, so the caller may drop it from
// its queue.
bool PersistentManager::TryIntegrateLoadedObject(int32_t instanceID)
{
    if (!m_IntegrationLock.TryLock())
        return false;
    IntegrateRecordAndUnlock(instanceID);
    return true;
}

// Takes every record whether its reading is complete or not, so LoadRemainingPreallocatedObjects
// should run before it. Keys are gathered first and erased afterwards, so the map does not change
// while it is walked.
void PersistentManager::IntegrateAllThreadedObjects()
{
    AwakeFromLoadQueue queue;
    {
        MutexLock lock(m_IntegrationLock);
        std::vector<int32_t> keys;
        keys.reserve(m_Integration.Size());
        for (const auto& bucket : m_Integration)
        {
            queue.Add(*bucket.value.object);
            keys.push_back(bucket.key);
        }
        for (int32_t key : keys)
            m_Integration.Erase(key);
    }
    // All identifiers are registered before the first object awakens, so an object can find the
    // others of its batch from its own awakening.
    queue.RegisterObjectInstanceIDs();
    queue.PersistentManagerAwakeFromLoad(kDidLoadFromDiskAwakeFromLoad);
}

// Loops because awakening objects may record new ones. LoadAndIntegrate and ReloadFromDisk hold
// the main lock when they call this. That must stay so, since LoadObject takes the main lock
// beneath the integration lock held here.
void PersistentManager::IntegrateObjectsNow()
{
    MutexLock lock(m_IntegrationLock);
    while (!m_Integration.Empty())
    {
        LoadRemainingPreallocatedObjects();
        IntegrateAllThreadedObjects();
    }
}

// Moves the named objects from the manager to the caller's queue; identifiers without a record are
// skipped. With their records gone this class no longer integrates them, so registering and
// awakening them falls to the caller.
void PersistentManager::ExtractIntegrationObjects(const int32_t* instanceIDs, int32_t count, AwakeFromLoadQueue& queue)
{
    MutexLock lock(m_IntegrationLock);
    for (int32_t i = 0; i < count; ++i)
    {
        if (const ThreadedAwakeData* record = m_Integration.Find(instanceIDs[i]))
        {
            queue.Add(*record->object);
            m_Integration.Erase(instanceIDs[i]);
        }
    }
}

// Appends a snapshot of the waiting identifiers, in no promised order; LoadOperation sorts its own
// held-back list to compare against it.
void PersistentManager::CopyIntegrationIDs(std::vector<int32_t>& instanceIDs)
{
    MutexLock lock(m_IntegrationLock);
    for (const auto& bucket : m_Integration)
        instanceIDs.push_back(bucket.key);
}

// Loaded entries become 0 in place, so lists that run in step stay aligned. Records are checked
// before live objects: one integrated between the two checks has left the map but is found as
// live. The other order could miss it and load it twice.
void PersistentManager::FilterLoadedIDs(int32_t* instanceIDs, int32_t count)
{
    {
        MutexLock lock(m_IntegrationLock);
        for (int32_t i = 0; i < count; ++i)
            if (m_Integration.Find(instanceIDs[i]))
                instanceIDs[i] = 0;
    }
    MutexLock lock(GetInstanceIDLock());
    ClearLoadedInstanceIDs(instanceIDs, count);
}

// Reads the stored data into the existing object, so pointers to it stay valid. The object gets no
// record and is not registered again. False when it has no mapping or its file no longer offers
// it.
bool PersistentManager::ReloadFromDisk(Object& object)
{
    MutexLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(object.GetInstanceID(), identifier))
    {
        KV_LOG_ERROR_OBJECT("Trying to reload asset from disk that is not stored on disk", object.GetInstanceID());
        return false;
    }
    StreamNameSpace* entry = AvailableStream(identifier);
    if (!entry)
    {
        KV_LOG_ERROR_OBJECT("Trying to reload asset but can't find object on disk", object.GetInstanceID());
        return false;
    }
    m_ActiveReadIndex = identifier.serializedFileIndex;
    entry->stream->ReadObject(identifier.localIdentifierInFile, kReadObjectForLoadingThread, true, nullptr, nullptr, object);
    object.AwakeAfterRead();
    // Cleared before AwakeFromLoad, because LoadAndIntegrate refuses to load anything while a file
    // is marked as being read.
    m_ActiveReadIndex = -1;
    object.AwakeFromLoad(kDidLoadFromDiskAwakeFromLoad);
    // The fresh data may refer to objects that were only preallocated during the read; this reads
    // them and makes them live.
    IntegrateObjectsNow();
    return true;
}

PersistentManager* GetPersistentManager()
{
    return g_PersistentManager;
}

// A second call changes nothing. The hooks are set after the manager exists, and they are how the
// object code reaches it without naming this class.
void CreatePersistentManager()
{
    if (g_PersistentManager)
        return;
    g_PersistentManager = KV_NEW(PersistentManager, kMemSerialization);
    SetPersistentObjectLoader(&LoadPersistentObject);
    SetPersistentObjectPreallocator(&PreallocatePersistentObject);
    SetLoadedObjectFinder(&FindObjectReadByTheLoadingThread);
    SetPersistentObjectForgetter(&ForgetDestroyedObject);
}

void CleanupPersistentManager()
{
    // The hooks go first, because the destructor destroys objects that were never integrated, and
    // nothing should call back into a manager that is being taken down.
    SetPersistentObjectLoader(nullptr);
    SetPersistentObjectPreallocator(nullptr);
    SetLoadedObjectFinder(nullptr);
    SetPersistentObjectForgetter(nullptr);
    KV_DELETE(g_PersistentManager, kMemSerialization);
    g_PersistentManager = nullptr;
    // The read service outlives every file reader, so it ends last.
    DestroyAsyncReadManager();
}

Object* PPtrToObject(int32_t instanceID)
{
    return DereferenceInstanceID(instanceID);
}
