#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Threads/ExtendedAtomicOps.h"
#include "Runtime/Core/Threads/IdleSpin.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Serialize/Persistent/ProceduralWorkHooks.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialLinker.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

namespace kit = ProceduralMaterialKit;

namespace
{
// Read by the generation thread too, while the system is being destroyed.
std::atomic<ProceduralMaterialSystem*> gProceduralMaterialSystem{nullptr};

template <class T>
T* LookUpLive(int32_t instanceID)
{
    return dynamic_cast<T*>(LookUpLiveObject(instanceID));
}

// The memory budget record: one processor-use byte per processor (9 for the first, the use
// mode for the others), then the byte budget.
kit::MemoryBudget MakeBudgetRecord(uint64_t bytes)
{
    kit::MemoryBudget record{};
    record.processorUse[0] = 9;
    for (int i = 1; i < 32; ++i)
        record.processorUse[i] = 1;
    record.bytes = bytes;
    return record;
}

// Watches for ProceduralMaterialSystem::kWatchNanoseconds (a spin measured in time), or until the
// watcher is preempted, when the thread that took its processor may be the one it waits for, so it
// sleeps instead; true as soon as ready() does.
template <class Ready>
bool WatchBeforeSleep(Ready ready)
{
    IdleSpin watch(ProceduralMaterialSystem::kWatchNanoseconds);
    while (!ready())
    {
        SpinPause();
        if (!watch.GoesOn())
            return false;
    }
    return true;
}
} // namespace

ProceduralMaterialSystem::ProceduralMaterialSystem()
{
    if (kit::ContextInit(&m_EngineContext, this, kit::kEngineApiVersion) != kit::kOk)
    {
        KV_LOG_ERROR("Could not initialize the procedural material engine");
        m_EngineContext = nullptr;
    }
    else
    {
        kit::ContextSetCallback(m_EngineContext, kit::kCallbackMalloc, reinterpret_cast<void*>(&OnImageMalloc));
        kit::ContextSetCallback(m_EngineContext, kit::kCallbackFree, reinterpret_cast<void*>(&OnFree));
        kit::ContextSetCallback(m_EngineContext, kit::kCallbackInputImage, reinterpret_cast<void*>(&OnInputImage));
        kit::ContextSetCallback(m_EngineContext, kit::kCallbackInputImageLock,
                                reinterpret_cast<void*>(&OnInputImageLock));
        kit::ContextSetCallback(m_EngineContext, kit::kCallbackMemoryBudgetExceeded,
                                reinterpret_cast<void*>(&OnBudgetExceeded));
        kit::ContextSetCallback(m_EngineContext, kit::kCallbackOutputComputed,
                                reinterpret_cast<void*>(&OnOutputComputed));
    }
    m_SpinForWork = GetUsableProcessorCount() > 1;
    m_Thread.SetName(kThreadName);
    // A thread the system refuses is logged by Run; each step then carries out the thread's list
    // itself.
    m_Threaded = m_Thread.Run(&ThreadMain, this);
    m_Thread.SetPriority(kLowPriority);
}

ProceduralMaterialSystem::~ProceduralMaterialSystem()
{
    // Every wait of the thread returns on quit: the work wait, the result-list lock and a
    // texture-input request. The handshake gets one signal and an earlier wait may have taken
    // it, so each handshake wait looks at the quit flag before it sleeps.
    m_Thread.SignalQuit();
    m_WorkSemaphore.Signal();
    m_HandshakeSemaphore.Signal();
    m_Thread.WaitForExit();
    m_ThreadBusy.store(0);
    // Commands still waiting are dropped without being carried out.
    DropCommands(m_MainList);
    DropCommands(m_ThreadList);
    DropCommands(m_ResultList);
    for (ProceduralMaterialData* snapshot : m_LinkBatch)
        DestroySnapshot(snapshot);
    DestroySnapshot(m_SpareSnapshot);
    ReleaseSpareImage();
    for (const ReadyImage& ready : m_ReadyImages)
        OnFree(ready.image.pixels);
    {
        MutexLock lock(m_TextureInputUsersLock);
        m_TextureInputUsers.clear();
    }
    if (m_EngineContext)
        kit::ContextRelease(m_EngineContext);
}

void* ProceduralMaterialSystem::ThreadMain(void* userData)
{
    auto& system = *static_cast<ProceduralMaterialSystem*>(userData);
    while (!system.m_Thread.IsQuitSignaled())
    {
        system.WaitForWork();
        if (system.m_Thread.IsQuitSignaled())
            break;
        system.ProcessCommands(system.m_ThreadList);
        system.m_ThreadBusy.store(0);
    }
    return nullptr;
}

void ProceduralMaterialSystem::WaitForWork()
{
    // Back-to-back steps (loading) hand the next list over a few microseconds after the results,
    // longer when the main thread was preempted meanwhile, and still less than a sleep and a wake
    // cost: with a processor to spare the thread watches the semaphore that long. It never yields,
    // since on a processor shared with other processes a yield hands the whole slice away; alone
    // on one processor, or on the one the main thread was last seen on (other processes took the
    // spare one), watching would only keep the main thread out, so it sleeps at once.
    if (WatchesMainThread() && WatchBeforeSleep([this] { return m_WorkSemaphore.TryWait(); }))
        return;
    // An idle thread holds no image block.
    ReleaseSpareImage();
    m_WorkSemaphore.WaitForSignal();
}

bool ProceduralMaterialSystem::WatchesMainThread() const
{
    return m_SpinForWork && sched_getcpu() != m_MainProcessor.load(std::memory_order_relaxed);
}

void ProceduralMaterialSystem::ProcessCommands(std::vector<ProceduralCommand>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        Execute(list[i]);
        m_PendingCommands.fetch_sub(1);
    }
    list.clear();
    if (list.capacity() > kKeptListCapacity)
        std::vector<ProceduralCommand>().swap(list);
}

void ProceduralMaterialSystem::Execute(ProceduralCommand& command)
{
    switch (command.kind)
    {
        case kProceduralCommandAddTextureInputUser:
        {
            MutexLock lock(m_TextureInputUsersLock);
            m_TextureInputUsers[command.handle].insert(command.materialInstanceID);
            break;
        }
        case kProceduralCommandReleaseIdleBudget: ReleaseIdleBudget(command.snapshot); break;
        case kProceduralCommandReportError:
        {
            const auto* material = LookUpLive<ProceduralMaterial>(command.materialInstanceID);
            LogMessage(FormatString("%s Material(%s) Error Code (%u)", command.text,
                                    material ? material->GetName() : "INVALID", command.value),
                       0, __FILE__, __LINE__, kLogModeError, material ? command.materialInstanceID : 0);
            break;
        }
        case kProceduralCommandLinkBatch: ProcessLinkBatch(); break;
        case kProceduralCommandGenerate: RunGeneration(command.snapshot); break;
        case kProceduralCommandQueueReleasingBudget:
            if (auto* material = dynamic_cast<ProceduralMaterial*>(DereferenceInstanceID(command.materialInstanceID)))
                QueueProceduralMaterial(*material, true);
            break;
        case kProceduralCommandQueueForLink: m_LinkBatch.push_back(command.snapshot); break;
        case kProceduralCommandTakeStateAndGenerate:
            if (ProceduralMaterial* material = IntegrateSnapshot(command.snapshot))
                QueueProceduralMaterial(*material, false);
            break;
        case kProceduralCommandReleaseHandle: kit::HandleRelease(command.handle); break;
        case kProceduralCommandTakeState: IntegrateSnapshot(command.snapshot); break;
        case kProceduralCommandImage:
        {
            const auto after = std::upper_bound(
                m_ReadyImages.begin(), m_ReadyImages.end(), command.materialInstanceID,
                [](int32_t materialInstanceID, const ReadyImage& ready) { return materialInstanceID < ready.materialInstanceID; });
            m_ReadyImages.insert(after, ReadyImage{command.materialInstanceID, command.textureInstanceID, command.image});
            m_ReadyImageCount.fetch_add(1);
        }
            break;
        case kProceduralCommandWaitForFence:
            if (IsGfxDevice())
                GetGfxDevice().WaitOnCPUFence(command.value);
            KeepSpareImage(command.image);
            m_FenceCount.fetch_sub(1);
            break;
        case kProceduralCommandGenerationDone:
            if (auto* material = LookUpLive<ProceduralMaterial>(command.materialInstanceID))
                --material->m_PendingCount;
            break;
        default: break;
    }
}

void ProceduralMaterialSystem::AppendToMainList(const ProceduralCommand& command)
{
    m_PendingCommands.fetch_add(1);
    m_MainList.push_back(command);
}

bool ProceduralMaterialSystem::LockResultList()
{
    // The main thread holds the lock only while it carries out posted results: running on
    // another processor it usually lets go within the watch, so the thread seldom sleeps; a step
    // carrying out a large link batch can hold it longer.
    int32_t expected = 0;
    bool watch = true;
    while (!m_ResultListLock.compare_exchange_strong(expected, 1))
    {
        if (m_Thread.IsQuitSignaled())
            return false;
        expected = 0;
        if (watch && WatchesMainThread())
        {
            WatchBeforeSleep([this] { return m_ResultListLock.load(std::memory_order_relaxed) == 0; });
            watch = false;
            continue;
        }
        // The flag goes up before the lock is tried once more: a holder that let go before it
        // could see the flag has left the lock free for this try, and one that lets go after
        // sees the flag and wakes the thread in the same step.
        m_LockWaiter.store(1);
        if (m_ResultListLock.compare_exchange_strong(expected, 1))
        {
            // A step that took the flag meanwhile signals: that signal is this wait's.
            int32_t waiting = 1;
            if (!m_LockWaiter.compare_exchange_strong(waiting, 0))
                m_HandshakeSemaphore.WaitForSignal();
            return true;
        }
        m_HandshakeSemaphore.WaitForSignal();
    }
    return true;
}

void ProceduralMaterialSystem::PostToMainThread(const ProceduralCommand& command, bool takeLock)
{
    if (takeLock && !LockResultList())
    {
        DropCommand(command);
        return;
    }
    m_PendingCommands.fetch_add(1);
    m_ResultList.push_back(command);
    m_ResultsPosted.store(1, std::memory_order_release);
    if (takeLock)
        UnlockResultList();
}

void ProceduralMaterialSystem::Update(bool skipAnimated)
{
    // The shared words are read before they are written: an idle step writes nothing, so the
    // signal words' line stays where the generation thread last wrote it.
    if (m_LinkRequests.load(std::memory_order_relaxed) > 0 && m_LinkRequests.exchange(0) > 0)
    {
        ProceduralCommand command;
        command.kind = kProceduralCommandLinkBatch;
        AppendToMainList(command);
    }

    // The lock is taken only for posted results, so a step with nothing to take never holds the
    // thread's post back.
    int32_t unlocked = 0;
    if (m_ResultsPosted.load(std::memory_order_acquire) != 0 && m_ResultListLock.compare_exchange_strong(unlocked, 1))
    {
        m_ResultsPosted.store(0, std::memory_order_relaxed);
        // Commands carried out here queue more work on the main list only.
        ProcessCommands(m_ResultList);
        UnlockResultList();
    }
    // A thread that found the lock taken is woken by the step that lets go: the flag is read in
    // order after the release, against the thread's raising the flag before it tries again.
    int32_t waiting = 1;
    if (m_LockWaiter.load() != 0 && m_LockWaiter.compare_exchange_strong(waiting, 0))
        m_HandshakeSemaphore.Signal();

    int32_t idle = 0;
    if (!m_MainList.empty() && m_ThreadBusy.compare_exchange_strong(idle, 1))
    {
        m_MainList.swap(m_ThreadList);
        if (!m_Threaded)
        {
            // Its results are posted as the thread's are, and taken by the next step.
            ProcessCommands(m_ThreadList);
            m_ThreadBusy.store(0);
        }
        else
        {
            if (m_SpinForWork)
                m_MainProcessor.store(sched_getcpu(), std::memory_order_relaxed);
            m_WorkSemaphore.Signal();
        }
    }

    ServeTextureInputRequest();
    if (!m_Waiting && !skipAnimated)
        UpdateAnimatedMaterials();
    UploadReadyImages();
}

void ProceduralMaterialSystem::UpdateAnimatedMaterials()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float now = time ? float(time->GetCurTime()) : 0.0f;
    for (size_t i = 0; i < m_Animated.size();)
    {
        auto* material = dynamic_cast<ProceduralMaterial*>(DereferenceInstanceID(m_Animated[i]));
        if (!material)
        {
            m_Animated.erase(m_Animated.begin() + std::ptrdiff_t(i));
            continue;
        }
        material->UpdateAnimatedTime(now);
        ++i;
    }
}

void ProceduralMaterialSystem::UploadReadyImages()
{
    if (m_ReadyImages.empty())
        return;
    // One uploaded image's block goes back to the thread with the step's fence, once the device
    // has taken it, for the thread's next image.
    kit::ImageData handedBack{};
    // The lowest materials first, all images of a material in the same step.
    int32_t materials = 0;
    size_t taken = 0;
    while (taken < m_ReadyImages.size() && materials < kMaxUploadsPerUpdate)
    {
        const int32_t materialInstanceID = m_ReadyImages[taken].materialInstanceID;
        size_t end = taken;
        while (end < m_ReadyImages.size() && m_ReadyImages[end].materialInstanceID == materialInstanceID)
            ++end;
        if (auto* material = LookUpLive<ProceduralMaterial>(materialInstanceID))
        {
            // A gone texture's image is dropped; every image's pixels are freed after the counts.
            for (size_t i = taken; i < end; ++i)
            {
                kit::ImageData& image = m_ReadyImages[i].image;
                if (auto* texture = LookUpLive<ProceduralTexture>(m_ReadyImages[i].textureInstanceID))
                {
                    texture->UploadGeneratedImage(image);
                    if (!handedBack.pixels && ReusableImageBytes(image) > 0)
                        handedBack = std::exchange(image, kit::ImageData{});
                }
                m_ReadyImageCount.fetch_sub(1);
            }
            if (material->m_Data.m_Flags & kProceduralLinkedByLastPass)
            {
                material->m_Data.m_Flags &= ~uint32_t(kProceduralLinkedByLastPass);
                if (material->m_Data.linkedData)
                    static_cast<ProceduralMaterialLinkedData*>(material->m_Data.linkedData)->pendingCount.fetch_sub(1);
            }
            --material->m_PendingCount;
        }
        else
            m_ReadyImageCount.fetch_sub(int32_t(end - taken));
        for (size_t i = taken; i < end; ++i)
            OnFree(m_ReadyImages[i].image.pixels);
        taken = end;
        ++materials;
    }
    m_ReadyImages.erase(m_ReadyImages.begin(), m_ReadyImages.begin() + std::ptrdiff_t(taken));
    if (m_ReadyImages.empty() && m_ReadyImages.capacity() > kKeptListCapacity)
        ReadyImageList(m_ReadyImages.get_allocator()).swap(m_ReadyImages);
    if (materials > 0 && m_ReadyImageCount.load() == 0)
    {
        // The thread waits until the device has taken the last upload.
        m_FenceCount.fetch_add(1);
        ProceduralCommand command;
        command.kind = kProceduralCommandWaitForFence;
        command.value = IsGfxDevice() ? GetGfxDevice().InsertCPUFence() : 0;
        command.image = std::exchange(handedBack, kit::ImageData{});
        AppendToMainList(command);
    }
    OnFree(handedBack.pixels);
}

ProceduralMaterialData* ProceduralMaterialSystem::MakeSnapshot(ProceduralMaterial& material)
{
    // The last integrated snapshot's blocks take the copy: a regenerating material allocates
    // nothing for its next request.
    ProceduralMaterialData* snapshot = std::exchange(m_SpareSnapshot, nullptr);
    if (!snapshot)
        snapshot = KV_NEW(ProceduralMaterialData, kMemProceduralMaterialKit);
    snapshot->CopyFromMaterial(material);
    return snapshot;
}

void ProceduralMaterialSystem::DestroySnapshot(ProceduralMaterialData* snapshot)
{
    if (snapshot)
        KV_DELETE(snapshot, kMemProceduralMaterialKit);
}

void ProceduralMaterialSystem::DropCommand(const ProceduralCommand& command)
{
    DestroySnapshot(command.snapshot);
    if (command.kind == kProceduralCommandImage || command.kind == kProceduralCommandWaitForFence)
        OnFree(command.image.pixels);
    else if (command.kind == kProceduralCommandReleaseHandle)
        kit::HandleRelease(command.handle);
}

void ProceduralMaterialSystem::DropCommands(std::vector<ProceduralCommand>& list)
{
    for (const ProceduralCommand& command : list)
        DropCommand(command);
    list.clear();
}

void ProceduralMaterialSystem::QueueProceduralMaterial(ProceduralMaterial& material, bool releaseBudget)
{
    if (material.IsBroken())
        return;
    const std::string refusal = material.CheckNotFrozen("QueueProceduralMaterial");
    if (!refusal.empty())
    {
        // Logged, not raised: only the engine's own load, update and result steps queue here; no
        // script call leads to them, so nothing would catch the exception but the frame's end.
        KV_LOG_ERROR_OBJECT(refusal, material.GetInstanceID());
        return;
    }
    if (kit::Handle* handle = material.GetProceduralHandle())
    {
        ProceduralCommand command;
        if (releaseBudget)
        {
            ReleaseTextureInputImages(handle);
            const ThreadSharedObject* linked = material.m_Data.linkedData;
            if (std::any_of(m_MainList.begin(), m_MainList.end(), [&](const ProceduralCommand& queued) {
                    return queued.kind == kProceduralCommandReleaseIdleBudget && queued.snapshot->linkedData == linked;
                }))
                return;
            command.kind = kProceduralCommandReleaseIdleBudget;
        }
        else
        {
            const int32_t id = material.GetInstanceID();
            if (std::any_of(m_MainList.begin(), m_MainList.end(), [&](const ProceduralCommand& queued) {
                    return queued.kind == kProceduralCommandGenerate && queued.snapshot->materialInstanceID == id;
                }))
            {
                --material.m_PendingCount;
                return;
            }
            command.kind = kProceduralCommandGenerate;
        }
        command.snapshot = MakeSnapshot(material);
        AppendToMainList(command);
        return;
    }
    // Not linked yet; the player always plays, so a material that generates nothing at load is
    // marked as such.
    const int32_t mode = material.GetLoadingMode();
    if (mode == kProceduralLoadNothing || mode == kProceduralLoadNothingAndCache)
        material.m_Data.m_Flags |= kProceduralNotGeneratedAtLoad;
    if (QueueForLink(material) && mode != kProceduralLoadBakeAndDiscard)
        --material.m_PendingCount;
}

bool ProceduralMaterialSystem::QueueForLink(ProceduralMaterial& material)
{
    if (material.IsBroken() || material.GetProceduralHandle())
        return false;
    const int32_t id = material.GetInstanceID();
    if (std::any_of(m_MainList.begin(), m_MainList.end(), [&](const ProceduralCommand& queued) {
            return queued.kind == kProceduralCommandQueueForLink && queued.snapshot->materialInstanceID == id;
        }))
        return true;
    ProceduralCommand command;
    command.kind = kProceduralCommandQueueForLink;
    command.snapshot = MakeSnapshot(material);
    AppendToMainList(command);
    m_LinkRequests.fetch_add(1);
    return false;
}

void ProceduralMaterialSystem::ProcessLinkBatch()
{
    if (m_LinkBatch.empty())
        return;
    // One link carries at most the kit's output limit: a larger batch is linked in parts.
    std::vector<ProceduralMaterialData*> part;
    size_t partOutputs = 0;
    for (ProceduralMaterialData* snapshot : m_LinkBatch)
    {
        const size_t outputs = snapshot->outputs.size();
        if (!part.empty() && partOutputs + outputs > kit::kMaxSelectedOutputs)
        {
            PackProceduralMaterials(part);
            part.clear();
            partOutputs = 0;
        }
        part.push_back(snapshot);
        partOutputs += outputs;
    }
    PackProceduralMaterials(part);
    // Read before posting: once posted, a snapshot is the main thread's, which may take it and
    // reuse or destroy it at once (a post refused on quit destroys it).
    const int32_t lastMaterialID = m_LinkBatch.back()->materialInstanceID;
    bool releaseBudget = false;
    for (ProceduralMaterialData* snapshot : m_LinkBatch)
    {
        const int32_t mode = snapshot->m_LoadingBehavior;
        const bool noGeneration = mode == kProceduralLoadNothing || mode == kProceduralLoadNothingAndCache;
        ProceduralCommand command;
        command.snapshot = snapshot;
        if ((snapshot->m_Flags & kProceduralBroken) ||
            ((snapshot->m_Flags & kProceduralNotGeneratedAtLoad) == 0 && noGeneration))
            command.kind = kProceduralCommandTakeState;
        else
        {
            command.kind = kProceduralCommandTakeStateAndGenerate;
            releaseBudget = releaseBudget || !noGeneration;
        }
        PostToMainThread(command, true);
    }
    if (releaseBudget)
    {
        ProceduralCommand command;
        command.kind = kProceduralCommandQueueReleasingBudget;
        command.materialInstanceID = lastMaterialID;
        PostToMainThread(command, true);
    }
    m_LinkBatch.clear();
}

void ProceduralMaterialSystem::RunGeneration(ProceduralMaterialData* snapshot)
{
    m_CurrentSnapshot = snapshot;
    m_CurrentImages.clear();
    const bool generated = snapshot->Generate(m_CurrentImages, m_Request);
    if (!LockResultList())
    {
        for (auto& entry : m_CurrentImages)
            OnFree(entry.second.pixels);
        m_CurrentImages.clear();
        DestroySnapshot(snapshot);
        m_CurrentSnapshot = nullptr;
        return;
    }
    ProceduralCommand taken;
    taken.kind = kProceduralCommandTakeState;
    taken.snapshot = snapshot;
    PostToMainThread(taken, false);
    if (generated)
        for (const auto& [textureInstanceID, image] : m_CurrentImages)
        {
            ProceduralCommand command;
            command.kind = kProceduralCommandImage;
            command.materialInstanceID = snapshot->materialInstanceID;
            command.textureInstanceID = textureInstanceID;
            command.image = image;
            PostToMainThread(command, false);
        }
    else
    {
        ProceduralCommand command;
        command.kind = kProceduralCommandGenerationDone;
        command.materialInstanceID = snapshot->materialInstanceID;
        PostToMainThread(command, false);
        for (auto& entry : m_CurrentImages)
            OnFree(entry.second.pixels);
    }
    m_CurrentImages.clear();
    UnlockResultList();
    m_CurrentSnapshot = nullptr;
}

void ProceduralMaterialSystem::ReleaseIdleBudget(ProceduralMaterialData* snapshot)
{
    if (snapshot->linkedData)
        UpdateMemoryBudget(*static_cast<ProceduralMaterialLinkedData*>(snapshot->linkedData), false, false);
    DestroySnapshot(snapshot);
}

ProceduralMaterial* ProceduralMaterialSystem::IntegrateSnapshot(ProceduralMaterialData* snapshot)
{
    auto* material = dynamic_cast<ProceduralMaterial*>(DereferenceInstanceID(snapshot->materialInstanceID));
    if (material)
        material->TakeGeneratedState(*snapshot);
    // The state it took back goes as with a destroyed snapshot; its blocks are kept for the next.
    snapshot->ReleaseReferences();
    snapshot->textureInputs.clear();
    if (m_SpareSnapshot)
        DestroySnapshot(snapshot);
    else
        m_SpareSnapshot = snapshot;
    return material;
}

void ProceduralMaterialSystem::SetInputValue(ProceduralMaterial& material, const char* name, const float value[4],
                                             int32_t textureInstanceID)
{
    if (material.IsBroken())
        return;
    if (ProceduralMaterialInput* input = material.FindInput(name))
        material.ApplyInputValue(*input, value, textureInstanceID);
}

void ProceduralMaterialSystem::AddAnimated(ProceduralMaterial& material)
{
    if ((material.m_Data.m_Flags & kProceduralAnimated) && !IsAnimated(material.GetInstanceID()))
        m_Animated.push_back(material.GetInstanceID());
}

void ProceduralMaterialSystem::RemoveAnimated(int32_t materialInstanceID)
{
    const auto found = std::find(m_Animated.begin(), m_Animated.end(), materialInstanceID);
    if (found != m_Animated.end())
        m_Animated.erase(found);
}

bool ProceduralMaterialSystem::IsAnimated(int32_t materialInstanceID) const
{
    return std::find(m_Animated.begin(), m_Animated.end(), materialInstanceID) != m_Animated.end();
}

void ProceduralMaterialSystem::RegisterTextureInputUser(kit::Handle* handle, int32_t materialInstanceID)
{
    ProceduralCommand command;
    command.kind = kProceduralCommandAddTextureInputUser;
    command.handle = handle;
    command.materialInstanceID = materialInstanceID;
    PostToMainThread(command, true);
}

void ProceduralMaterialSystem::UnregisterTextureInputUser(kit::Handle* handle, int32_t materialInstanceID)
{
    MutexLock lock(m_TextureInputUsersLock);
    m_TextureInputUsers[handle].erase(materialInstanceID);
}

void ProceduralMaterialSystem::ReleaseTextureInputImages(kit::Handle* handle)
{
    std::set<int32_t> users;
    {
        MutexLock lock(m_TextureInputUsersLock);
        if (auto found = m_TextureInputUsers.find(handle); found != m_TextureInputUsers.end())
            users = found->second;
    }
    for (int32_t id : users)
        if (auto* material = dynamic_cast<ProceduralMaterial*>(DereferenceInstanceID(id)))
            material->m_Data.ReleaseTextureInputImages();
}

void ProceduralMaterialSystem::ReportError(const char* text, int32_t materialInstanceID, uint32_t code)
{
    ProceduralCommand command;
    command.kind = kProceduralCommandReportError;
    command.materialInstanceID = materialInstanceID;
    command.value = code;
    command.text = text;
    PostToMainThread(command, true);
}

void ProceduralMaterialSystem::RequestTextureInput(int32_t materialInstanceID, int32_t textureInstanceID,
                                                   PixelImage* image)
{
    if (!m_Threaded)
    {
        FillTextureInput(materialInstanceID, textureInstanceID, image);
        return;
    }
    // After quit nobody answers: the image stays as it is. A quit signalled after this look
    // wakes the wait; the request is then given up.
    if (m_Thread.IsQuitSignaled())
        return;
    m_RequestMaterialID = materialInstanceID;
    m_RequestTextureID = textureInstanceID;
    m_RequestImage = image;
    m_RequestFlag.store(1);
    m_HandshakeSemaphore.WaitForSignal();
    m_RequestFlag.store(0);
}

void ProceduralMaterialSystem::ServeTextureInputRequest()
{
    int32_t requested = 1;
    if (m_RequestFlag.load(std::memory_order_relaxed) == 0 || !m_RequestFlag.compare_exchange_strong(requested, 0))
        return;
    FillTextureInput(m_RequestMaterialID, m_RequestTextureID, m_RequestImage);
    m_HandshakeSemaphore.Signal();
}

void ProceduralMaterialSystem::FillTextureInput(int32_t materialInstanceID, int32_t textureInstanceID,
                                                PixelImage* requested)
{
    PixelImage& image = *requested;
    auto* texture = dynamic_cast<Texture2D*>(DereferenceInstanceID(textureInstanceID));
    bool filled = false;
    if (texture)
    {
        if (!texture->GetTextureData() || texture->GetTextureData()->GetData().empty())
        {
            const auto* material = LookUpLive<ProceduralMaterial>(materialInstanceID);
            KV_LOG_ERROR_OBJECT(FormatString("ProceduralMaterial(%s): Unexpected error (Texture input is not in RAM), "
                                             "try a reimport",
                                             material ? material->GetName() : ""),
                                texture->GetInstanceID());
        }
        else if (texture->ExtractImage(image, 2, true, 0))
        {
            if (texture->GetUsageMode() == 3)
                UnpackNormalMap(image);
            FlipImageY(image);
            filled = true;
        }
        else
        {
            const auto* material = LookUpLive<ProceduralMaterial>(materialInstanceID);
            KV_LOG_ERROR_OBJECT(FormatString("ProceduralMaterial(%s): Texture input is compressed in undecompressable "
                                             "format, you should switch it to RAW, then reimport the material",
                                             material ? material->GetName() : ""),
                                texture->GetInstanceID());
        }
    }
    if (!filled)
        ClearImage(image, ColorRGBA32(255, 0, 0, 255), 3);
}

void ProceduralMaterialSystem::WaitForAll()
{
    m_Waiting = true;
    const bool onMainThread = CurrentThreadIsMainThread();
    while (IsBusy())
    {
        if (onMainThread)
            Update(false);
        // What the thread owes next (its results, a texture-input request, the end of a fence
        // wait) usually comes within microseconds: with a processor to spare the waiter watches
        // for it and sleeps a millisecond only after the watch, as the thread does.
        if (m_SpinForWork &&
            WatchBeforeSleep([this, onMainThread] { return !IsBusy() || (onMainThread && HasStepWork()); }))
            continue;
        Thread::Sleep(0.001);
    }
    m_Waiting = false;
}

bool ProceduralMaterialSystem::HasStepWork() const
{
    return m_ResultsPosted.load(std::memory_order_relaxed) != 0 || m_RequestFlag.load(std::memory_order_relaxed) != 0 ||
           m_LockWaiter.load(std::memory_order_relaxed) != 0 || !m_ReadyImages.empty() ||
           (!m_MainList.empty() && m_ThreadBusy.load(std::memory_order_relaxed) == 0);
}

bool ProceduralMaterialSystem::IsBusy() const
{
    return m_PendingCommands.load() > 0 || m_ReadyImageCount.load() > 0 || m_FenceCount.load() > 0;
}

void ProceduralMaterialSystem::ReleaseHandle(kit::Handle* handle)
{
    if (!handle)
        return;
    if (CurrentThreadIsMainThread() && m_ThreadBusy.load() > 0)
    {
        ProceduralCommand command;
        command.kind = kProceduralCommandReleaseHandle;
        command.handle = handle;
        AppendToMainList(command);
        return;
    }
    kit::HandleRelease(handle);
}

void ProceduralMaterialSystem::ForgetHandle(ProceduralMaterialLinkedData* linkedData)
{
    {
        MutexLock lock(m_TextureInputUsersLock);
        m_TextureInputUsers.erase(linkedData->handle);
    }
    ProceduralMaterialLinkedData* expected = linkedData;
    m_BudgetHolder.compare_exchange_strong(expected, nullptr);
}

void ProceduralMaterialSystem::SetCurrentImages(const ProceduralImageMap& images)
{
    // Assigned element by element: the current images keep their own label.
    if (&images == &m_CurrentImages)
        return;
    m_CurrentImages.clear();
    m_CurrentImages.insert(images.begin(), images.end());
}

void ProceduralMaterialSystem::UpdateMemoryBudget(ProceduralMaterialLinkedData& linkedData, bool useStep,
                                                  bool raiseStep)
{
    if (raiseStep)
        ++linkedData.budgetStep;
    uint64_t bytes = GetProceduralMemoryBudget(useStep ? linkedData.budgetStep : linkedData.idleBudgetSetting);
    if (useStep && bytes == 1)
        bytes = 0x4000000;
    const kit::MemoryBudget record = MakeBudgetRecord(bytes);
    if (kit::HandleSetMemoryBudget(linkedData.handle, &record) != kit::kOk)
        KV_LOG_ERROR("Failed to set procedural material memory budget");
    if (!raiseStep && kit::HandleStart(linkedData.handle) != kit::kOk)
        KV_LOG_ERROR("Failed to update procedural material memory budget");
}

void ProceduralMaterialSystem::SetActiveLinkedData(ProceduralMaterialLinkedData* linkedData)
{
    ProceduralMaterialLinkedData* previous = m_BudgetHolder.exchange(nullptr);
    if (!linkedData)
        return;
    if (previous && previous->handle != linkedData->handle)
        UpdateMemoryBudget(*previous, false, false);
    UpdateMemoryBudget(*linkedData, true, false);
    m_BudgetHolder.store(linkedData);
}

ProceduralOutputInfo* ProceduralMaterialSystem::FindTableOutput(uint32_t linkedUID)
{
    const auto found =
        std::find_if(m_OutputTable.begin(), m_OutputTable.end(), [linkedUID](const ProceduralOutputInfo& output) {
            return uint32_t(output.m_ProceduralTextureUID) == linkedUID;
        });
    return found == m_OutputTable.end() ? nullptr : &*found;
}

size_t ProceduralMaterialSystem::CountMainListCommands(int32_t kind) const
{
    return size_t(std::count_if(m_MainList.begin(), m_MainList.end(),
                                [kind](const ProceduralCommand& command) { return command.kind == kind; }));
}

void ProceduralMaterialSystem::OnOutputComputed(kit::Handle* handle, uint32_t outputIndex, size_t, void* userData)
{
    auto& system = *static_cast<ProceduralMaterialSystem*>(userData);
    kit::OutputDescription description{};
    if (kit::HandleGetOutputDescription(handle, outputIndex, &description) != kit::kOk)
        return;
    const ProceduralOutputInfo* output = system.FindTableOutput(description.uid);
    if (!output || !system.m_CurrentSnapshot)
        return;
    kit::ImageData& image = system.m_CurrentImages[output->textureInstanceID];
    if (image.pixels)
        OnFree(image.pixels);
    image = kit::ImageData{};
    auto* linked = static_cast<ProceduralMaterialLinkedData*>(system.m_CurrentSnapshot->linkedData);
    if (!linked || kit::HandleGetOutputs(linked->handle, description.uid, &image) != kit::kOk)
    {
        image = kit::ImageData{};
        KV_LOG_ERROR_OBJECT("Failed to retrieve procedural material texture data",
                            system.m_CurrentSnapshot->materialInstanceID);
    }
}

void ProceduralMaterialSystem::OnBudgetExceeded(kit::Handle*, kit::MemoryBudget*)
{
    ProceduralMaterialSystem* system = gProceduralMaterialSystem.load();
    if (!system || !system->m_CurrentSnapshot || !system->m_CurrentSnapshot->linkedData)
        return;
    auto& linked = *static_cast<ProceduralMaterialLinkedData*>(system->m_CurrentSnapshot->linkedData);
    if (linked.budgetStep != 3)
        system->UpdateMemoryBudget(linked, true, true);
}

void ProceduralMaterialSystem::OnInputImage(kit::Handle*, void* userData, uint32_t inputIndex,
                                            const kit::ImageData** image, size_t)
{
    auto& system = *static_cast<ProceduralMaterialSystem*>(userData);
    *image = system.m_CurrentSnapshot ? ApplyTextureInput(*system.m_CurrentSnapshot, inputIndex) : nullptr;
}

const kit::ImageData* ProceduralMaterialSystem::OnInputImageLock(const kit::ImageData* image)
{
    return image;
}

void* ProceduralMaterialSystem::OnMalloc(size_t bytes, size_t alignment)
{
    void* block = KV_MALLOC_NULL(kMemProceduralMaterialKit, bytes, int32_t(alignment));
    if (!block)
        KV_LOG_ERROR(FormatString("Could not allocate %d bytes in OnMalloc (ProceduralMaterialSystem)", int32_t(bytes)));
    return block;
}

void ProceduralMaterialSystem::OnFree(void* block)
{
    if (block)
        KV_FREE(kMemProceduralMaterialKit, block);
}

size_t ProceduralMaterialSystem::ReusableImageBytes(const kit::ImageData& image)
{
    // The upload read this many bytes, so the block holds at least as many.
    if (!image.pixels || image.pixelFormat != kit::kFormatRGBA8 || image.levelCount == 0)
        return 0;
    return size_t(CalculateImageMipMapSize64(image.width, image.height, kTexFormatRGBA32, image.levelCount));
}

void* ProceduralMaterialSystem::OnImageMalloc(size_t bytes, size_t alignment)
{
    ProceduralMaterialSystem* system = gProceduralMaterialSystem.load(std::memory_order_relaxed);
    if (system && system->m_SpareImage && bytes <= system->m_SpareImageBytes && alignment != 0 &&
        reinterpret_cast<uintptr_t>(system->m_SpareImage) % alignment == 0)
        return std::exchange(system->m_SpareImage, nullptr);
    return OnMalloc(bytes, alignment);
}

void ProceduralMaterialSystem::KeepSpareImage(const kit::ImageData& image)
{
    const size_t bytes = ReusableImageBytes(image);
    if (bytes == 0)
    {
        OnFree(image.pixels);
        return;
    }
    ReleaseSpareImage();
    m_SpareImage = image.pixels;
    m_SpareImageBytes = bytes;
}

void ProceduralMaterialSystem::ReleaseSpareImage()
{
    OnFree(std::exchange(m_SpareImage, nullptr));
}

ProceduralMaterialSystem* GetProceduralMaterialSystemPtr()
{
    return gProceduralMaterialSystem.load();
}

namespace
{
const ProceduralWorkHooks kSystemHooks = {
    [] { gProceduralMaterialSystem.load()->NoteLoadStarted(); },
    [] { return gProceduralMaterialSystem.load()->IsBusy(); },
    [](bool skipAnimated) { gProceduralMaterialSystem.load()->Update(skipAnimated); },
    [] { gProceduralMaterialSystem.load()->WaitForAll(); },
};
} // namespace

void CreateProceduralMaterialSystem()
{
    if (gProceduralMaterialSystem.load())
        return;
    gProceduralMaterialSystem.store(KV_NEW(ProceduralMaterialSystem, kMemProceduralMaterialKit));
    SetProceduralWorkHooks(&kSystemHooks);
}

void DestroyProceduralMaterialSystem()
{
    // Cleared first: what the thread or the dropped commands still release goes straight to the kit.
    SetProceduralWorkHooks(nullptr);
    ProceduralMaterialSystem* system = gProceduralMaterialSystem.exchange(nullptr);
    if (system)
        KV_DELETE(system, kMemProceduralMaterialKit);
}
