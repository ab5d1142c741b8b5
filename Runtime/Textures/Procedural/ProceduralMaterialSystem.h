#pragma once
// The procedural-material system: the one process-wide object that runs procedural materials. It
// owns the kit's engine context and the generation thread "KolviProceduralThread", on which every
// link and every generation runs, and carries all traffic between that thread and the main thread
// as commands in three lists: the main list (appended on the main thread, handed over whole), the
// thread list (carried out by the generation thread) and the result list (appended by the
// generation thread under a try-lock the main thread never waits for). On the main thread it
// uploads the generated images, at most 40 materials a step, serves the thread's requests for
// texture-input pixels, drives the animated materials and logs the thread's errors. When the
// system refuses the thread, each main-thread step carries out the thread list itself. Made by
// the procedural material's class start-up and destroyed by its clean-up.
//
// The system, made by the material class's start-up and destroyed by its clean-up (which also
// installs and clears the loading hooks of Serialize/Persistent/ProceduralWorkHooks.h). Every link
// and generation runs on the thread "KolviProceduralThread" from snapshots of the materials (or,
// when the system refuses the thread, in each main-thread step); the two threads meet only in three
// command lists, the result list under a try-lock the main thread never waits for. The main
// thread's Update hands requests over, integrates results, serves texture inputs, drives animated
// materials and uploads at most 40 materials a step, each request's CPU fence riding with the next
// hand-over. The header says why the thread watches before it sleeps, why uploaded image blocks go
// back to the thread with the fence, and how the members keep the two threads off each other's
// cache lines. Errors of the thread are logged on the main thread as "%s Material(%s) Error Code
// (%u)" ("INVALID" for a gone material); a linked data's memory budget rises 64 MiB, 128 MiB, 256
// MiB, 0 while the kit exceeds it. Benchmarks (Benchmarks/ProceduralMaterialSystemBenchmarks.cpp):
// one 512 x 512 output through the system beside the kit's start and one direct UploadTexture2D
// (goal 1.3x); 200 materials finishing together (5 steps); an idle step beside an empty call (goal
// 50x).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Host/ProceduralMaterialKit/ProceduralMaterialKit.h"
#include "Runtime/Core/Memory/STLAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include "Runtime/Textures/Procedural/ProceduralMaterial.h"

class ProceduralMaterialLinkedData;
class PixelImage;

enum ProceduralCommandKind : int32_t
{
    kProceduralCommandAddTextureInputUser = 0,
    kProceduralCommandReleaseIdleBudget = 1,
    kProceduralCommandReportError = 2,
    kProceduralCommandLinkBatch = 3,
    kProceduralCommandGenerate = 6,
    kProceduralCommandQueueReleasingBudget = 7,
    kProceduralCommandQueueForLink = 8,
    kProceduralCommandTakeStateAndGenerate = 9,
    kProceduralCommandReleaseHandle = 10,
    kProceduralCommandTakeState = 11,
    kProceduralCommandImage = 12,
    kProceduralCommandWaitForFence = 13,
    kProceduralCommandGenerationDone = 14,
};

struct ProceduralCommand
{
    int32_t kind = 0;
    ProceduralMaterialData* snapshot = nullptr;
    ProceduralMaterialKit::Handle* handle = nullptr;
    int32_t materialInstanceID = 0;
    int32_t textureInstanceID = 0;
    // The error code or the fence value.
    uint32_t value = 0;
    // A fixed message text.
    const char* text = nullptr;
    ProceduralMaterialKit::ImageData image{};
};

class ProceduralMaterialSystem
{
public:
    // The outputs a request pushed, one for each linked UID: cleared for every request, never
    // freed, so a request allocates nothing for it once it has grown.
    using OutputTable = std::vector<ProceduralOutputInfo, stl_allocator<ProceduralOutputInfo>>;
    struct ReadyImage
    {
        int32_t materialInstanceID = 0;
        int32_t textureInstanceID = 0;
        ProceduralMaterialKit::ImageData image{};
    };
    // Ordered by material, each material's images in the order they came: one flat list, so a
    // finished request allocates nothing for its images once the list has grown.
    using ReadyImageList = std::vector<ReadyImage, stl_allocator<ReadyImage>>;

    static constexpr int32_t kMaxUploadsPerUpdate = 40;
    static constexpr size_t kKeptListCapacity = 32;
    // How long a wait of the thread watches before it sleeps, with a processor to spare and the
    // main thread last seen on another one: the work semaphore, and the result-list lock while the
    // main thread holds it. Longer than the main thread's turn-around between two back-to-back
    // steps, also when it loses its processor for a moment, and shorter than what a sleep and a
    // wake cost under a hypervisor (the waker's system call and the sleeper's late start).
    static constexpr int64_t kWatchNanoseconds = 50000;
    static constexpr const char* kThreadName = "KolviProceduralThread";

    ProceduralMaterialSystem();
    ~ProceduralMaterialSystem();
    ProceduralMaterialSystem(const ProceduralMaterialSystem&) = delete;
    ProceduralMaterialSystem& operator=(const ProceduralMaterialSystem&) = delete;

    // ---- Main thread.
    // The per-frame step: the link batch of the step's link requests, the results, the hand-over
    // of the main list, a texture-input request, the animated materials and the uploads.
    void Update(bool skipAnimated);
    // Queues a generation (or, with releaseBudget, a release of the handle's working budget); a
    // material not linked yet is queued for linking first.
    void QueueProceduralMaterial(ProceduralMaterial& material, bool releaseBudget);
    // True when a link request of the material was already waiting in the main list.
    bool QueueForLink(ProceduralMaterial& material);
    void SetInputValue(ProceduralMaterial& material, const char* name, const float value[4], int32_t textureInstanceID);
    // Takes only animated materials.
    void AddAnimated(ProceduralMaterial& material);
    void RemoveAnimated(int32_t materialInstanceID);
    bool IsAnimated(int32_t materialInstanceID) const;
    void UnregisterTextureInputUser(ProceduralMaterialKit::Handle* handle, int32_t materialInstanceID);
    void ReleaseTextureInputImages(ProceduralMaterialKit::Handle* handle);
    // Runs the main-thread step (on the main thread) until nothing is in flight.
    void WaitForAll();

    // ---- Any thread.
    bool IsBusy() const;
    // On the main thread while the generation thread carries out a list the release waits in the
    // main list; otherwise the handle is released at once.
    void ReleaseHandle(ProceduralMaterialKit::Handle* handle);
    // Forgets the texture-input users of the linked data's handle and stops treating it as the
    // budget holder (the generation thread may drop the last reference).
    void ForgetHandle(ProceduralMaterialLinkedData* linkedData);
    // Counts the load operations started while the system lives; a material records the count
    // when it is constructed.
    void NoteLoadStarted() { m_LoadCounter.fetch_add(1); }
    uint32_t GetLoadCounter() const { return m_LoadCounter.load(); }

    // ---- Generation thread.
    void ReportError(const char* text, int32_t materialInstanceID, uint32_t code);
    void RegisterTextureInputUser(ProceduralMaterialKit::Handle* handle, int32_t materialInstanceID);
    // Has the main thread copy the texture's pixels into the image; waits for it (or for quit).
    void RequestTextureInput(int32_t materialInstanceID, int32_t textureInstanceID, PixelImage* image);
    void SetActiveLinkedData(ProceduralMaterialLinkedData* linkedData);
    void UpdateMemoryBudget(ProceduralMaterialLinkedData& linkedData, bool useStep, bool raiseStep);
    // Replaces the current images by a copy of the map (nothing for the map itself).
    void SetCurrentImages(const ProceduralImageMap& images);
    ProceduralImageMap& GetCurrentImages() { return m_CurrentImages; }
    OutputTable& GetOutputTable() { return m_OutputTable; }
    // The output table's entry of the linked UID; null when it has none.
    ProceduralOutputInfo* FindTableOutput(uint32_t linkedUID);

    // Null when the kit refused the context.
    ProceduralMaterialKit::Context* GetEngineContext() const { return m_EngineContext; }
    ProceduralMaterialLinkedData* GetBudgetHolder() const { return m_BudgetHolder.load(); }
    void SetBudgetHolder(ProceduralMaterialLinkedData* linkedData) { m_BudgetHolder.store(linkedData); }

    // The engine's allocation callbacks: blocks of the procedural label, null (logged) when short.
    static void* OnMalloc(size_t bytes, size_t alignment);
    static void OnFree(void* block);
    // The bytes an uploaded image's block is known to hold when it can be given back to the thread
    // for a later image (RGBA8 with a known chain); 0 when it cannot.
    static size_t ReusableImageBytes(const ProceduralMaterialKit::ImageData& image);

    // What tests look at.
    const Thread& GetThread() const { return m_Thread; }
    size_t GetMainListCapacity() const { return m_MainList.capacity(); }
    size_t GetThreadListCapacity() const { return m_ThreadList.capacity(); }
    size_t GetResultListCapacity() const { return m_ResultList.capacity(); }
    int32_t GetReadyImageCount() const { return m_ReadyImageCount.load(); }
    int32_t GetPendingCommands() const { return m_PendingCommands.load(); }
    bool IsThreadBusy() const { return m_ThreadBusy.load() != 0; }
    size_t CountMainListCommands(int32_t kind) const;

private:
    static void* ThreadMain(void* system);
    void WaitForWork();
    // Whether a wait of the thread watches before it sleeps: with a processor to spare and the
    // main thread last seen on another one.
    bool WatchesMainThread() const;
    // Main thread: whether a step has something to do now (posted results, a request or a waiting
    // post of the thread, images left to upload, a list the idle thread can take).
    bool HasStepWork() const;
    void ProcessCommands(std::vector<ProceduralCommand>& list);
    void Execute(ProceduralCommand& command);
    void AppendToMainList(const ProceduralCommand& command);
    // Appends to the result list; with takeLock between taking and releasing the result-list lock
    // (on quit, when the lock cannot be had, the command is dropped).
    void PostToMainThread(const ProceduralCommand& command, bool takeLock);
    // False only when the system is being destroyed.
    bool LockResultList();
    void UnlockResultList() { m_ResultListLock.store(0); }
    void ProcessLinkBatch();
    void RunGeneration(ProceduralMaterialData* snapshot);
    void ReleaseIdleBudget(ProceduralMaterialData* snapshot);
    ProceduralMaterial* IntegrateSnapshot(ProceduralMaterialData* snapshot);
    void ServeTextureInputRequest();
    // Main thread: copies the texture's pixels into the image, or red when it has none to give.
    void FillTextureInput(int32_t materialInstanceID, int32_t textureInstanceID, PixelImage* image);
    void UpdateAnimatedMaterials();
    void UploadReadyImages();
    ProceduralMaterialData* MakeSnapshot(ProceduralMaterial& material);
    static void DestroySnapshot(ProceduralMaterialData* snapshot);
    // What a dropped command owns: its snapshot, its image or its handle.
    static void DropCommand(const ProceduralCommand& command);
    static void DropCommands(std::vector<ProceduralCommand>& list);

    // Generation thread: keeps an uploaded image's block, handed back with the fence after its
    // upload, for the next image that fits (the one kept before is freed).
    void KeepSpareImage(const ProceduralMaterialKit::ImageData& image);
    void ReleaseSpareImage();

    // The kit's callbacks, on the generation thread inside a start.
    // The kit's image allocations: the spare block when it is large enough, else OnMalloc.
    static void* OnImageMalloc(size_t bytes, size_t alignment);
    static void OnOutputComputed(ProceduralMaterialKit::Handle* handle, uint32_t outputIndex, size_t, void* system);
    static void OnBudgetExceeded(ProceduralMaterialKit::Handle* handle, ProceduralMaterialKit::MemoryBudget* budget);
    static void OnInputImage(ProceduralMaterialKit::Handle* handle, void* system, uint32_t inputIndex,
                             const ProceduralMaterialKit::ImageData** image, size_t);
    static const ProceduralMaterialKit::ImageData* OnInputImageLock(const ProceduralMaterialKit::ImageData* image);

    // The members come in groups by who writes them, each group on cache lines of its own: the
    // main thread's step reads its own words and the signal words every frame, so what the
    // generation thread writes while it runs a request never takes a line the step keeps reading,
    // and the thread never waits for a line the step holds.
    static constexpr size_t kCacheLine = 64;

    // Set up once, then only read.
    ProceduralMaterialKit::Context* m_EngineContext = nullptr;
    Semaphore m_WorkSemaphore;
    Semaphore m_HandshakeSemaphore;
    Thread m_Thread;
    // False when the system refused the thread.
    bool m_Threaded = false;
    bool m_SpinForWork = false;

    // The signal words, read by every step; the generation thread writes them only to post its
    // results, ask for a texture input or wait for the lock.
    alignas(kCacheLine) std::atomic<int32_t> m_ResultListLock{0};
    // Set with each post, cleared by the main thread when it takes the list (both under the lock).
    std::atomic<int32_t> m_ResultsPosted{0};
    std::atomic<int32_t> m_LockWaiter{0};
    std::atomic<int32_t> m_RequestFlag{0};
    int32_t m_RequestMaterialID = 0;
    int32_t m_RequestTextureID = 0;
    PixelImage* m_RequestImage = nullptr;
    std::vector<ProceduralCommand> m_ResultList;

    // The counts both threads change a few times a request, which no step polls.
    alignas(kCacheLine) std::atomic<int32_t> m_PendingCommands{0};
    std::atomic<int32_t> m_ThreadBusy{0};
    std::atomic<int32_t> m_FenceCount{0};
    // The processor the main thread last handed a list over on.
    std::atomic<int32_t> m_MainProcessor{-1};
    std::atomic<uint32_t> m_LoadCounter{0};

    // Main thread.
    alignas(kCacheLine) std::vector<ProceduralCommand> m_MainList;
    ReadyImageList m_ReadyImages{ReadyImageList::allocator_type(kMemProceduralMaterialKit)};
    std::atomic<int32_t> m_ReadyImageCount{0};
    std::atomic<int32_t> m_LinkRequests{0};
    bool m_Waiting = false;
    // The last integrated snapshot, without references, for the next MakeSnapshot.
    ProceduralMaterialData* m_SpareSnapshot = nullptr;
    std::vector<int32_t> m_Animated;

    // Generation thread.
    alignas(kCacheLine) std::vector<ProceduralCommand> m_ThreadList;
    ProceduralMaterialData* m_CurrentSnapshot = nullptr;
    std::vector<ProceduralMaterialData*> m_LinkBatch;
    // The block of the last uploaded image, kept while requests follow each other, so a
    // regenerating material's image reuses it instead of a new block a request (freed before the
    // thread sleeps).
    void* m_SpareImage = nullptr;
    size_t m_SpareImageBytes = 0;
    std::atomic<ProceduralMaterialLinkedData*> m_BudgetHolder{nullptr};
    ProceduralImageMap m_CurrentImages{ProceduralImageMap::allocator_type(kMemProceduralMaterialKit)};
    OutputTable m_OutputTable{OutputTable::allocator_type(kMemProceduralMaterialKit)};
    // The decisions of the request it runs, kept for the next one.
    ProceduralMaterialData::Request m_Request;

    // The generation thread may forget a handle while the main thread reads or fills the users.
    alignas(kCacheLine) mutable Mutex m_TextureInputUsersLock;
    std::map<ProceduralMaterialKit::Handle*, std::set<int32_t>> m_TextureInputUsers;
};

// Null before the class start-up and after its clean-up.
ProceduralMaterialSystem* GetProceduralMaterialSystemPtr();
void CreateProceduralMaterialSystem();
void DestroyProceduralMaterialSystem();
