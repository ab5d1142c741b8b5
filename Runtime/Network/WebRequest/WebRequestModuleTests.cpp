// The web request module's start, per-frame pass and shutdown on the process-wide state, and the
// upload handler's reference count.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Files/Downloads/WebConnection.h"
#include "Runtime/Files/Downloads/UploadHandlerRaw.h"
#include "Runtime/Network/WebRequest/WebRequest.h"
#include "Runtime/Network/WebRequest/WebRequestModule.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Modules/RuntimeModuleCallbacks.h"
#include "Testing/PollUntil.h"

namespace
{
using Networking::WebRequest;

// Threads of this process whose kernel name is the given one.
int CountThreadsNamed(const std::string& name)
{
    // Counts by reading the comm entry of each thread under /proc/self/task. The kernel keeps at
    // most 15 characters of a name, so a longer one would never match; "Worker Thread" has 13.
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    while (const dirent* entry = readdir(tasks))
    {
        // Skips "." and "..", which are not threads.
        if (entry->d_name[0] == '.')
            continue;
        // A thread may exit between the listing and this open; the name then stays empty and does
        // not match.
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string threadName;
        std::getline(comm, threadName);
        count += threadName == name;
    }
    closedir(tasks);
    return count;
}

// A worker names itself once it runs: waits until the count of that name is reached.
bool ThreadsNamedReach(const std::string& name, int count)
{
    // Checks again every millisecond for up to 20 seconds, and requires the exact count, so extra
    // threads do not pass either.
    return PollUntil([&] { return CountThreadsNamed(name) == count; },
                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }, std::chrono::seconds(20));
}

// Counts how often one function occurs in the list, so that a double registration shows as 2 and
// entries of other modules do not matter.
uint32_t CountRegistrations(const CallbackArray<void()>& list, void (*function)())
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        count += list[i] == function;
    return count;
}

// Returns the module's process-wide state to its starting point after each test, since the lists,
// the queue and the player loop slot outlive the test object.
class WebRequestModuleTest : public ::testing::Test
{
protected:
    ~WebRequestModuleTest() override
    {
        // By now the test body's local requests are gone. Cleanup walks the active list while the
        // module is initialised, so a test that fills that list must clean up itself before its
        // requests are destroyed.
        CleanupWebRequestModule();
        // Frees the nodes without touching the requests they point to.
        GetActiveWebRequests().clear();
        GetWebRequestCompletionList().clear();
        // Cleanup leaves the player loop slot set, so it is reset here; other tests expect it to
        // start as null.
        GetPlayerLoopHooks() = PlayerLoopHooks{};
    }
    const CallbackArray<void()>& AfterGraphics() const { return GlobalCallbacks::Get().afterGraphicsInitialized; }
};

TEST_F(WebRequestModuleTest, RegistrationAddsTheStartAndTheEndToTheModuleLists)
{
    RuntimeModuleCallbacks callbacks;
    // Works on a local pair of lists, so the start and end functions are recorded without being
    // run.
    RegisterWebRequestModule(callbacks);
    ASSERT_EQ(callbacks.initialize.GetCount(), 1u);
    ASSERT_EQ(callbacks.cleanup.GetCount(), 1u);
    EXPECT_EQ(callbacks.initialize[0], &InitializeWebRequestModule);
    EXPECT_EQ(callbacks.cleanup[0], &CleanupWebRequestModule);
}

TEST_F(WebRequestModuleTest, CleanupWithoutAnInitialisationDoesNothingTwice)
{
    // Compared with the earlier count rather than 0, as the list is shared by the whole process.
    const uint32_t registered = AfterGraphics().GetCount();
    CleanupWebRequestModule();
    CleanupWebRequestModule();
    EXPECT_FALSE(IsWebRequestModuleInitialized());
    EXPECT_EQ(AfterGraphics().GetCount(), registered);
    EXPECT_EQ(GetPlayerLoopHooks().WebRequestUpdate, nullptr);
    EXPECT_EQ(GetWebRequestJobQueue(), nullptr);
}

TEST_F(WebRequestModuleTest, TwoInitialisationsRegisterTheQueueCreatorOnceAndSetTheSlot)
{
    InitializeWebRequestModule();
    // Emptied between the two calls to show that the second one sets the slot again, although it
    // skips the registration.
    GetPlayerLoopHooks().WebRequestUpdate = nullptr;
    InitializeWebRequestModule();
    EXPECT_TRUE(IsWebRequestModuleInitialized());
    EXPECT_EQ(CountRegistrations(AfterGraphics(), &CreateWebRequestJobQueue), 1u);
    EXPECT_EQ(GetPlayerLoopHooks().WebRequestUpdate, &UpdateWebRequests) << "every initialisation sets the slot";

    CleanupWebRequestModule();
    EXPECT_EQ(CountRegistrations(AfterGraphics(), &CreateWebRequestJobQueue), 0u);
    EXPECT_EQ(GetPlayerLoopHooks().WebRequestUpdate, &UpdateWebRequests) << "cleanup leaves the slot";
    // Cleanup cleared the initialised flag, so this call takes the first-time path again.
    InitializeWebRequestModule();
    EXPECT_EQ(CountRegistrations(AfterGraphics(), &CreateWebRequestJobQueue), 1u) << "registered again after a cleanup";
}

TEST_F(WebRequestModuleTest, TheEndOfInitialisationStartsSixteenIdleWorkersThatCleanupJoins)
{
    // A baseline, so threads of the same name from elsewhere do not disturb the later counts.
    const int before = CountThreadsNamed("Worker Thread");
    InitializeWebRequestModule();
    // Fires the end-of-initialisation callbacks by hand; initialising alone creates no queue.
    AfterGraphics().Invoke();
    JobQueue* queue = GetWebRequestJobQueue();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->GetWorkerCount(), 16u);
    EXPECT_STREQ(queue->GetName(), "KolviWebRequestJobs");
    EXPECT_TRUE(ThreadsNamedReach("Worker Thread", before + 16));

    CreateWebRequestJobQueue();
    EXPECT_EQ(GetWebRequestJobQueue(), queue) << "a second creation keeps the queue";
    EXPECT_EQ(CountThreadsNamed("Worker Thread"), before + 16) << "and starts no threads";

    CleanupWebRequestModule();
    EXPECT_EQ(GetWebRequestJobQueue(), nullptr);
    EXPECT_EQ(CountThreadsNamed("Worker Thread"), before) << "the workers are joined";
}

// Puts a finished request between two running ones, so that a pass which skipped or reordered
// neighbours while unlinking would show.
TEST_F(WebRequestModuleTest, ThePassDropsOnlyTheFinishedRequestsAndKeepsTheOrder)
{
    WebRequest first, second, third;
    second.MarkFinished();
    int polledWork = 0;
    // Posting work does not finish a request: first runs its step and stays in the list.
    first.PostMainThreadWork([&] { ++polledWork; });
    WebRequestList& completion = GetWebRequestCompletionList();
    completion = {&first, &second, &third};

    UpdateWebRequests();
    EXPECT_EQ(completion, (WebRequestList{&first, &third}));
    EXPECT_EQ(completion.size(), 2u);
    EXPECT_EQ(polledWork, 1) << "the poll runs the main-thread work first";

    // Poll reads the finished flag after running the steps, so a request that marks itself
    // finished in its own work is dropped in that same pass.
    third.PostMainThreadWork([&] { third.MarkFinished(); });
    UpdateWebRequests();
    EXPECT_EQ(completion, (WebRequestList{&first})) << "finished by its own main-thread work";
    EXPECT_EQ(polledWork, 1) << "work runs once";
}

// Counts cancellations in an int owned by the test, because the connection itself is handed over
// to the request connection.
class RecordingConnection final : public WebConnection
{
public:
    explicit RecordingConnection(int& cancels) : m_Cancels(cancels) {}
    void Cancel() override { ++m_Cancels; }

private:
    int& m_Cancels;
};

class RecordingHandler final : public Networking::WebRequestHandler
{
public:
    void OnAborted() override { ++aborts; }
    int aborts = 0;
};

// Gives every state its own request, connection and handler, so an abort that reaches the wrong
// one shows in that request's counters.
TEST_F(WebRequestModuleTest, CleanupAbortsOnlyTheRequestsInProgress)
{
    struct Case
    {
        int32_t state;
        bool aborted;
    };
    const Case cases[] = {{WebRequest::kStateWaiting, false},
                          {WebRequest::kStateSending, false},
                          {WebRequest::kStateInProgress, true},
                          {WebRequest::kStateDone, false}};
    // These vectors are built at full size and not grown: the objects below keep pointers and
    // references to elements, and connections and requests cannot be copied.
    std::vector<int> cancels(std::size(cases), 0);
    std::vector<RecordingHandler> handlers(std::size(cases));
    std::vector<Networking::WebRequestConnection> connections(std::size(cases));
    std::vector<WebRequest> requests(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        connections[i].SetPlatformConnection(std::make_unique<RecordingConnection>(cancels[i]));
        connections[i].SetHandler(&handlers[i]);
        requests[i].SetConnection(&connections[i]);
        requests[i].SetState(cases[i].state);
        GetActiveWebRequests().push_back(&requests[i]);
    }
    // In progress but with no connection, as null is allowed there; cleanup has to pass over it
    // without a call.
    WebRequest unsent;
    unsent.SetState(WebRequest::kStateInProgress);
    GetActiveWebRequests().push_back(&unsent);

    // Needed because cleanup returns at once when the module is not initialised.
    InitializeWebRequestModule();
    CleanupWebRequestModule();
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].state);
        EXPECT_EQ(connections[i].IsAborted(), cases[i].aborted);
        // The error code stays at its initial 0 for connections that were not aborted.
        EXPECT_EQ(connections[i].GetErrorCode(), cases[i].aborted ? Networking::kWebErrorAborted : 0);
        EXPECT_EQ(cancels[i], cases[i].aborted ? 1 : 0);
        EXPECT_EQ(handlers[i].aborts, cases[i].aborted ? 1 : 0);
    }
    // Four cases and the unsent request make 5 nodes.
    EXPECT_EQ(GetActiveWebRequests().size(), std::size(cases) + 1) << "the nodes stay";
}

// Reports its destruction through a plain int, which is enough since one thread does all the
// releasing.
class CountedUploadHandler final : public Networking::UploadHandlerRaw
{
public:
    explicit CountedUploadHandler(int& destroyed) : UploadHandlerRaw(nullptr, 0), m_Destroyed(destroyed) {}
    ~CountedUploadHandler() override { ++m_Destroyed; }

private:
    int& m_Destroyed;
};

// Follows the count from 1 at creation to 2 and back. The first Release must leave the handler
// alive, and the second destroys it, after which only the counter may be read.
TEST(UploadHandler, TheLastReleaseDestroysTheHandler)
{
    int destroyed = 0;
    auto* handler = Networking::NewUploadHandler<CountedUploadHandler>(destroyed);
    EXPECT_EQ(handler->GetRefCount(), 1);
    handler->Retain();
    EXPECT_EQ(handler->GetRefCount(), 2);
    handler->Release();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(handler->GetRefCount(), 1);
    handler->Release();
    EXPECT_EQ(destroyed, 1);
}
} // namespace
