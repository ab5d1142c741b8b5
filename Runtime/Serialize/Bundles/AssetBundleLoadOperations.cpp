/*
 * Carries a bundle load from the first bytes to a registered bundle. Fed pieces go to a converter,
 * which calls back to choose an output folder and to accept the directory; the finished file is
 * then opened in place and LoadArchive publishes it. Steps report failure through one shared
 * result that keeps the first code, so a later, more general failure cannot hide the cause. The
 * operation owns the archive reader and the backing folder until CreateAssetBundle hands both to
 * the bundle; whatever it still owns at destruction it releases.
 */
#include "Runtime/Serialize/Bundles/AssetBundleLoadOperations.h"

#include <algorithm>

#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Bundles/AssetBundleFileSystem.h"
#include "Runtime/Files/Bundles/BackgroundWorkers.h"
#include "Runtime/Files/Bundles/CachingManager.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Bundles/AssetBundleChecks.h"
#include "Runtime/Serialize/Bundles/AssetBundleManager.h"
#include "Runtime/Serialize/Bundles/AssetBundleUnloading.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"

namespace
{
// Archives are read for the CRC in pieces of this size, so memory use does not grow with the
// archive: 70000 bytes are read as 32768, 32768 and 4464.
constexpr uint64_t kCRCBufferSize = 32768;
constexpr int kMemoryFolderAttempts = 100;
constexpr const char* kArchiveDataFileName = "__data";
constexpr const char* kArchiveLockFileName = "__lock";
// The backing folder is excluded from backups (flag 1) and marked as the engine's (flag 2).
constexpr uint32_t kBackingFolderFlags = 3;

// Holds the persistent manager's main lock until the scope ends or Unlock is called.
class PersistentManagerLock
{
public:
    explicit PersistentManagerLock(PersistentManager& manager) : m_Manager(&manager) { manager.Lock(); }
    ~PersistentManagerLock() { Unlock(); }
    // Clearing the pointer makes a second call do nothing, so a failure path can unlock early and
    // the destructor will not unlock again.
    void Unlock()
    {
        if (m_Manager)
            m_Manager->Unlock();
        m_Manager = nullptr;
    }

private:
    PersistentManager* m_Manager;
};

// Forgets files that were opened for a load that then failed.
void UnloadSerializedFiles(PersistentManager& manager, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
    {
        manager.ForgetStreamObjects(path);
        manager.UnloadStream(path, true);
    }
}

std::string FormatCRCMismatch(uint32_t expected, uint32_t computed, const std::string& sourceName)
{
    return FormatString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", expected,
                        computed, sourceName.c_str());
}
} // namespace

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(std::string sourceName)
    : m_SourceName(std::move(sourceName))
{
    // One reference for the creator, one for the pending work.
    Retain();
}

// After a successful hand-over both the reader pointer and the path are empty, so nothing the
// bundle now owns is touched. Otherwise the reader goes first, before the folder its file lies in
// is deleted or unmarked.
AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    DropArchive();
    if (m_BackingPath.empty())
        return;
    if (m_BackingPathIsCacheEntry)
        GetCachingManager().MarkUnused(m_BackingPath);
    else
        DeleteRecursive(m_BackingPath.c_str());
}

void AssetBundleLoadFromAsyncOperation::IntegrateMainThread()
{
    // False can also mean that there was nothing to load; LogResult stays silent then, as the
    // result is still none.
    if (!LoadArchive())
        LogResult();
}

void AssetBundleLoadFromAsyncOperation::SetResult(int32_t code, const std::string* message)
{
    if (code == kAssetBundleLoadNone)
        return;
    // Code and message change together, so two steps failing at once cannot mix them.
    MutexLock hold(m_ResultMutex);
    int32_t none = kAssetBundleLoadNone;
    // The exchange succeeds only while no failure is recorded. When VerifyCRC has stored the
    // mismatch (2), the decompress failure (9) that FinishStream reports afterwards is dropped
    // together with its text.
    if (!m_Result.compare_exchange_strong(none, code))
        return;
    // GetResultText takes no lock itself, so it can be called while the mutex is held.
    m_ResultMessage = message ? *message : GetResultText(code);
}

std::string AssetBundleLoadFromAsyncOperation::GetResultText(int32_t code) const
{
    const char* format;
    switch (code)
    {
    case kAssetBundleLoadNone:
        return std::string();
    case kAssetBundleLoadCancelled:
        format = "Cancelled loading AssetBundle '%s'.";
        break;
    case kAssetBundleLoadCRCMismatch:
        format = "AssetBundle '%s' has invalid crc!";
        break;
    case kAssetBundleLoadCacheFailed:
        format = "Failed to initialize cache for the AssetBundle '%s'.";
        break;
    case kAssetBundleLoadNotAnAssetBundle:
        format = "The '%s' file is not a valid AssetBundle.";
        break;
    case kAssetBundleLoadNoSerializedData:
        format = "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.";
        break;
    case kAssetBundleLoadIncompatible:
        format = "The AssetBundle '%s' can't be loaded because it was not built with the right version or build target.";
        break;
    case kAssetBundleLoadFilesAlreadyLoaded:
        format = "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already "
                 "loaded.";
        break;
    case kAssetBundleLoadReadFailed:
        format = "Failed to read data for the AssetBundle '%s'.";
        break;
    case kAssetBundleLoadDecompressFailed:
        format = "Failed to decompress data for the AssetBundle '%s'.";
        break;
    default:
        format = "The AssetBundle '%s' can't be loaded because of internal error.";
        break;
    }
    return FormatString(format, m_SourceName.c_str());
}

std::string AssetBundleLoadFromAsyncOperation::GetResultMessage()
{
    // The code is stored before its message but under this mutex, so a caller that has already
    // seen a nonzero result waits here until the text is complete.
    MutexLock hold(m_ResultMutex);
    return m_ResultMessage;
}

void AssetBundleLoadFromAsyncOperation::LogResult()
{
    const int32_t result = GetResult();
    if (result == kAssetBundleLoadNone || result == kAssetBundleLoadCancelled)
        return;
    MutexLock hold(m_ResultMutex);
    KV_LOG_ERROR(m_ResultMessage);
}

void AssetBundleLoadFromAsyncOperation::SetBackingPath(const std::string& path, bool isCacheEntry)
{
    m_BackingPath = path;
    m_BackingPathIsCacheEntry = isCacheEntry;
}

// Can be called repeatedly, and before anything was opened, because the pointer is cleared after
// the release.
void AssetBundleLoadFromAsyncOperation::DropArchive()
{
    if (m_ArchiveStorage)
        m_ArchiveStorage->Release();
    m_ArchiveStorage = nullptr;
}

// The three answers let a caller tell an unusable file from one that is readable but has to be
// converted first. Of the failures only a CRC mismatch records a result here; for the others that
// is left to the caller. On anything but kAssetBundleOpenInPlace no reader is kept.
int AssetBundleLoadFromAsyncOperation::OpenArchive(const std::string& path, uint64_t offset)
{
    DropArchive();
    m_ArchiveStorage = KV_NEW(ArchiveStorageReader, kMemFile);
    if (m_ArchiveStorage->Open(path.c_str(), offset) != kArchiveResultOk)
    {
        DropArchive();
        return kAssetBundleOpenFailed;
    }
    if (!m_ArchiveStorage->IsDirectoryKnown() || m_ArchiveStorage->HasStreamedCompressedBlocks())
    {
        DropArchive();
        return kAssetBundleOpenNotInPlace;
    }
    if (!VerifyCRC())
    {
        DropArchive();
        return kAssetBundleOpenFailed;
    }
    m_ArchiveStorage->ReleaseFile();
    return kAssetBundleOpenInPlace;
}

bool AssetBundleLoadFromAsyncOperation::VerifyCRC()
{
    if (!m_ArchiveStorage)
        return false;
    // Zero means that no CRC is expected. FinishConversion also sets it to zero once the
    // converter's CRC has matched, which saves reading the archive a second time.
    if (m_ExpectedCRC == 0)
        return true;
    const uint64_t total = m_ArchiveStorage->GetDataLength();
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize(kCRCBufferSize);
    uint32_t crc = InitCRC32();
    for (uint64_t position = 0; position < total;)
    {
        uint64_t got = 0;
        // A read may deliver less than asked, so the position advances by what arrived. A failed
        // or empty read ends the loop, and the CRC of the part read so far is compared.
        if (!m_ArchiveStorage->Read(position, std::min(kCRCBufferSize, total - position), buffer.data(), &got) || got == 0)
            break;
        crc = UpdateCRC32(crc, buffer.data(), size_t(got));
        position += got;
    }
    crc = FinishCRC32(crc);
    if (crc == m_ExpectedCRC)
        return true;
    const std::string message = FormatCRCMismatch(m_ExpectedCRC, crc, m_SourceName);
    SetResult(kAssetBundleLoadCRCMismatch, &message);
    return false;
}

bool AssetBundleLoadFromAsyncOperation::LoadArchive()
{
    // An earlier failure or a cancellation ends the load here, before anything is published.
    if (GetResult() != kAssetBundleLoadNone)
    {
        DropArchive();
        return false;
    }
    if (!m_ArchiveStorage)
        return false;
    const ArchiveNodes& nodes = m_ArchiveStorage->GetNodes();
    // The prefix is taken from the first node and set before the paths are gathered from the
    // archive.
    if (!nodes.empty())
        m_ArchiveStorage->SetPrefix(GetArchiveFolderName(nodes.front().path));
    const std::vector<std::string> paths = GetSerializedFilePaths(*m_ArchiveStorage);
    if (paths.empty())
    {
        SetResult(kAssetBundleLoadNoSerializedData);
        return false;
    }

    PersistentManager& manager = *GetPersistentManager();
    // The lock covers the test for loaded files as well as the opening. Without it another load
    // could open the same path between the two steps.
    PersistentManagerLock hold(manager);
    if (std::any_of(paths.begin(), paths.end(), [&](const std::string& path) { return manager.IsStreamLoaded(path); }))
    {
        hold.Unlock();
        SetResult(kAssetBundleLoadFilesAlreadyLoaded);
        return false;
    }
    AssetBundleFileSystem& redirect = GetAssetBundleFileSystem();
    // The archive must be published before its files are opened, since the paths lead through this
    // file system.
    redirect.AddArchive(m_ArchiveStorage);
    size_t pathIndex = 0;
    bool opened = true;
    for (const ArchiveNode& node : nodes)
    {
        if (!(node.flags & kArchiveNodeSerializedFile))
            continue;
        // The path list has entries for serialized files only, in node order, so the index moves
        // only past such nodes. With a serialized file, a resource and another serialized file,
        // the third node takes paths[1].
        const std::string& path = paths[pathIndex++];
        if (!manager.LoadExternalStream(path, path, 0, 0, node.size))
        {
            opened = false;
            break;
        }
    }
    std::string message;
    if (opened && m_CompatibilityChecksEnabled)
    {
        for (const std::string& path : paths)
        {
            // A message ends the loop, so the first incompatible file is the one reported.
            if (!CheckTypeCompatibility(path, m_SourceName, message))
                break;
        }
    }
    if (!opened || !message.empty())
    {
        hold.Unlock();
        // A file that failed to open leaves the message empty, and the result then gets its
        // standard text.
        SetResult(kAssetBundleLoadIncompatible, message.empty() ? nullptr : &message);
        // The files are closed before the archive is withdrawn, because they are read through it.
        UnloadSerializedFiles(manager, paths);
        redirect.RemoveArchive(m_ArchiveStorage);
        return false;
    }
    hold.Unlock();
    return CreateAssetBundle(paths.front());
}

// Expects the files to be open and the persistent manager's lock to be released. From the
// hand-over on, cleaning up after a failure is the bundle's matter and goes through
// UnloadAssetBundle.
bool AssetBundleLoadFromAsyncOperation::CreateAssetBundle(const std::string& firstPath)
{
    PersistentManager& manager = *GetPersistentManager();
    AssetBundle* bundle = nullptr;
    // Identifier 1 is tried before 2, and the first that holds an AssetBundle is used. If 1 holds
    // a text asset and 2 the bundle, the loop skips 1 and loads 2.
    for (int64_t localIdentifier : {1, 2})
    {
        if (manager.GetClassIDFromPathAndFileID(firstPath, localIdentifier) != AssetBundle::kClassID)
            continue;
        bundle = dynamic_cast<AssetBundle*>(PPtrToObject(manager.GetInstanceIDFromPathAndFileID(firstPath, localIdentifier)));
        break;
    }
    if (!bundle)
    {
        bundle = CreateObject<AssetBundle>(kMemBaseObject);
        bundle->Reset();
        bundle->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // Zero fails the layout check below, so an archive without a bundle object loads only when
        // the checks are disabled.
        bundle->m_RuntimeCompatibility = 0;
    }
    // The operation's reference moves to the bundle without a new one being taken; clearing the
    // pointer keeps DropArchive from releasing it.
    bundle->m_ArchiveStorage = m_ArchiveStorage;
    m_ArchiveStorage = nullptr;
    bundle->m_BackingPath = m_BackingPath;
    bundle->m_BackingPathIsCacheEntry = m_BackingPathIsCacheEntry;
    // With the path cleared, the destructor leaves the folder to the bundle. This comes before the
    // check, so that unloading a refused bundle finds the archive and folder in its hands.
    m_BackingPath.clear();

    std::string message;
    if (m_CompatibilityChecksEnabled && !CheckRuntimeCompatibility(*bundle, m_SourceName, message))
    {
        SetResult(kAssetBundleLoadIncompatible, &message);
        UnloadAssetBundle(*bundle, true);
        return false;
    }
    GetAssetBundleManager().RegisterAssetBundle(*bundle);
    // Stored last, so whoever reads a nonzero identifier from another thread finds the bundle
    // already registered.
    m_AssetBundleInstanceID.store(bundle->GetInstanceID());
    return true;
}

void AssetBundleLoadFromAsyncOperation::QueueForIntegration()
{
    GetPreloadManager().AddToQueue(*this);
    // The operation may be destroyed here if its creator has let go, so nothing may use it
    // afterwards.
    Release();
}

void AssetBundleLoadFromAsyncOperation::CompleteNow()
{
    if (!LoadArchive())
        LogResult();
    Release();
}

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(std::string sourceName)
    : AssetBundleLoadFromAsyncOperation(std::move(sourceName))
{
}

// Runs before the base destructor, so the converter is gone and the lock file closed by the time
// the folder is deleted or unmarked.
AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    DestroyConverter();
    m_LockFile.Close();
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress() const
{
    MutexLock hold(m_ConverterLock);
    return m_Converter ? m_Converter->GetProgress() : 0.0f;
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int32_t priority)
{
    // The base call comes first and does not depend on a converter; FeedStream passes GetPriority
    // to the converter when it makes one.
    AssetBundleLoadFromAsyncOperation::SetPriority(priority);
    MutexLock hold(m_ConverterLock);
    if (m_Converter)
        m_Converter->SetThreadPriority(priority);
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetArchiveFileSize() const
{
    MutexLock hold(m_ConverterLock);
    return m_Converter ? m_Converter->GetArchiveFileSize() : 0;
}

// The pointer is taken out under the lock and the object deleted outside it. Progress readers
// therefore never see a dying converter and do not wait for its destruction.
void AssetBundleLoadFromStreamAsyncOperation::DestroyConverter()
{
    ArchiveStorageConverter* converter;
    {
        MutexLock hold(m_ConverterLock);
        converter = m_Converter;
        m_Converter = nullptr;
    }
    KV_DELETE(converter, kMemFile);
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedStream(const void* bytes, uint64_t size)
{
    // An archive that is already open means the stream was finished, so further pieces are
    // refused.
    if (GetResult() != kAssetBundleLoadNone || m_ArchiveStorage)
        return false;
    if (!m_Converter)
    {
        ArchiveStorageConverter* converter = KV_NEW(ArchiveStorageConverter, kMemFile, this, m_ThreadedConversion);
        converter->SetThreadPriority(GetPriority());
        MutexLock hold(m_ConverterLock);
        // The converter becomes visible to other threads only once it is built and has its
        // priority.
        m_Converter = converter;
    }
    // An empty piece still creates the converter and counts as success. After a negative answer
    // the code below is kept only if a callback has not already recorded a more exact one.
    if (bytes && size != 0 && m_Converter->Feed(bytes, size) < 0)
    {
        SetResult(kAssetBundleLoadDecompressFailed);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareCacheTarget(ArchiveStorageConverter&)
{
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::CommitToCache()
{
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareMemoryTarget(ArchiveStorageConverter& converter)
{
    // Also reached when a cache target was declined; the name is cleared because an empty one
    // stands for a conversion into memory.
    m_CacheEntryName.clear();
    GetFileSystem().AcquireMemoryFileSystem();
    const ArchiveNodes* nodes = converter.GetNodes();
    // The directory may not be known yet when the header is parsed, hence the fixed name to fall
    // back on.
    const std::string name = nodes && !nodes->empty() ? nodes->front().path : std::string("KolviAssetBundle");
    m_BackingPath = CreateUniqueTemporaryFolder(JoinPath("mem:/", name), kMemoryFolderAttempts);
    m_BackingPathIsCacheEntry = false;
    return !m_BackingPath.empty();
}

bool AssetBundleLoadFromStreamAsyncOperation::OnArchiveHeaderParsed(ArchiveStorageConverter& converter,
                                                                     ArchiveStorageReader&)
{
    // Memory is tried only when the cache target answers false. Either way the folder is recorded
    // in m_BackingPath at once, so the destructor cleans it up if a later step fails.
    if (!PrepareCacheTarget(converter) && !PrepareMemoryTarget(converter))
    {
        SetResult(kAssetBundleLoadCacheFailed);
        return false;
    }
    SetFileFlags(m_BackingPath.c_str(), kBackingFolderFlags, kBackingFolderFlags);
    if (!m_LockFile.Open(JoinPath(m_BackingPath, kArchiveLockFileName).c_str(), kFileWriteMode))
    {
        SetResult(kAssetBundleLoadCacheFailed);
        return false;
    }
    // The file object is a member, so the lock lasts beyond this call, until the destructor closes
    // the file.
    m_LockFile.Lock(kFileLockExclusive);
    const uint32_t compression = GetCachingManager().IsCompressionEnabled() ? kCompressionLz4 : kCompressionNone;
    if (converter.BeginOutput(JoinPath(m_BackingPath, kArchiveDataFileName).c_str(), compression, kOutputBlockSize))
        return true;
    SetResult(kAssetBundleLoadDecompressFailed);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnArchiveDirectoryParsed(ArchiveStorageConverter&,
                                                                        ArchiveStorageReader& reader)
{
    const ArchiveNodes& nodes = reader.GetNodes();
    // An archive with resources only is refused as soon as its directory is known.
    if (std::any_of(nodes.begin(), nodes.end(),
                    [](const ArchiveNode& node) { return (node.flags & kArchiveNodeSerializedFile) != 0; }))
        return true;
    SetResult(kAssetBundleLoadNotAnAssetBundle);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishStream()
{
    if (GetResult() != kAssetBundleLoadNone || m_ArchiveStorage)
        return false;
    if (FinishConversion())
        return true;
    // Has an effect only when the conversion failed without a recorded reason; a CRC mismatch, for
    // one, stays as it is.
    SetResult(kAssetBundleLoadDecompressFailed);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishConversion()
{
    if (!m_Converter)
        return false;
    uint32_t crc = 0;
    const bool finished = m_Converter->Finish(&crc);
    // The converter is destroyed before the file it wrote is moved or opened, and also when
    // finishing failed.
    DestroyConverter();
    if (!finished)
        return false;
    // A re-written archive comes with its CRC; a copied one is checked when it is opened.
    if (m_ExpectedCRC != 0 && crc != 0)
    {
        if (crc != m_ExpectedCRC)
        {
            const std::string message = FormatCRCMismatch(m_ExpectedCRC, crc, m_SourceName);
            SetResult(kAssetBundleLoadCRCMismatch, &message);
            return false;
        }
        // The data is verified, so VerifyCRC has nothing left to do when the archive is opened
        // below.
        m_ExpectedCRC = 0;
    }
    // Committing may move the folder, so the data path is put together only afterwards.
    if (!CommitToCache())
        return false;
    // Being readable is not enough here: a written archive that still cannot be used in place
    // counts as a failure.
    return OpenArchive(JoinPath(m_BackingPath, kArchiveDataFileName), 0) == kAssetBundleOpenInPlace;
}

AssetBundleLoadFromMemoryAsyncOperation::AssetBundleLoadFromMemoryAsyncOperation()
    : AssetBundleLoadFromStreamAsyncOperation("Memory")
{
    // Must be set before the first piece arrives, because the converter receives the flag when it
    // is constructed.
    m_ThreadedConversion = true;
}

// A failed feed is queued as well: the integration then logs the failure, and queueing drops the
// work reference.
void AssetBundleLoadFromMemoryAsyncOperation::BeginLoadFromMemory(const void* bytes, uint64_t size)
{
    if (FeedStream(bytes, size))
        GetBackgroundWorkers().ScheduleJob(&FinishInBackground, this);
    else
        QueueForIntegration();
}

void AssetBundleLoadFromMemoryAsyncOperation::FinishInBackground(void* data)
{
    auto* operation = static_cast<AssetBundleLoadFromMemoryAsyncOperation*>(data);
    // A cancelled load skips the conversion but is still queued, since that is what releases the
    // reference held for this work.
    if (operation->GetResult() != kAssetBundleLoadCancelled)
        operation->FinishStream();
    operation->QueueForIntegration();
}

AssetBundleLoadFromMemoryAsyncOperation* LoadAssetBundleFromMemoryAsync(const void* bytes, uint64_t size, uint32_t crc)
{
    auto* operation = new AssetBundleLoadFromMemoryAsyncOperation();
    // Set before the load starts, because the worker may already be finishing the archive when
    // BeginLoadFromMemory returns.
    operation->SetExpectedCRC(crc);
    operation->BeginLoadFromMemory(bytes, size);
    return operation;
}
