// The cloud services' host: response parsing, a handler's request queue over scripted
// connections with its ETag comparison, the saved event blocks, the dispatcher's quiet time and
// the manager's step and flush.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Files/Downloads/DownloadTestSupport.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Network/CloudWebServices.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using namespace CloudService;

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the saved line ends, so the comparisons see the exact bytes. A file that
    // cannot be opened reads as an empty string, which is why a missing file has to be tested with
    // exists() instead.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

using CloudFilesTest = FileSystemTest;

TEST(CloudResponse, TheStatusComesFromTheStatusLineTheErrorTextOr200)
{
    struct Case
    {
        const char* headers;
        const char* error;
        uint32_t status;
    };
    // The error text outranks the header text: a 200 status line with "404 Not Found" gives 404,
    // and with "Could not connect", which has no leading number, gives 0 and not the 200 of the
    // headers.
    const Case cases[] = {
        {"HTTP/1.1 304 Not Modified\nETag: abc\n", "", 304},
        {"Content-Type: text/plain\n", "", 200},
        {"", "", 200},
        {"HTTP/1.1 200 OK\n", "404 Not Found", 404},
        {"HTTP/1.1 200 OK\n", "Could not connect", 0},
        // The shell's form: the status line is an entry of its own among the others.
        {"Content-Type: text/plain\r\nStatus: HTTP/1.1 201 created\r\n", "", 201},
        // A status line after a header line is not one.
        {"ETag: a\nHTTP/1.1 500 Oops\n", "", 200},
    };
    for (const Case& c : cases)
    {
        Request request;
        ParseResponse(c.headers, c.error, request);
        EXPECT_EQ(request.status, c.status) << c.headers << " / " << c.error;
        // The shell's "Status:" entry is used up for the number and must not stay behind as an
        // ordinary header.
        EXPECT_EQ(request.responseHeaders.count("status"), 0u) << c.headers;
    }
}

TEST(CloudResponse, NamesAreLowerCaseAndALaterLineWins)
{
    Request request;
    // Only the first colon splits a line, so "X-Mixed: a: b" keeps "a: b" as its value. "ETag" and
    // "etag" fold into one key, so three header lines leave two entries.
    ParseResponse("HTTP/1.1 200 OK\nETag: first\nX-Mixed: a: b\netag: second\n", "", request);
    EXPECT_EQ(request.responseHeaders["etag"], "second");
    EXPECT_EQ(request.responseHeaders["x-mixed"], "a: b");
    EXPECT_EQ(request.responseHeaders.size(), 2u);
}

// Serves as both a request's own listener and the handler's listener for all results. The two
// sides fill separate lists, so a test can compare what each was told, but not the order between
// them.
struct RecordingListener final : RequestListener, ResultListener
{
    // Replaces the earlier body, so the field holds the last delivery only.
    void ReceiveData(const uint8_t* bytes, size_t length) override { body.assign(reinterpret_cast<const char*>(bytes), length); }
    void Succeeded() override { outcomes.push_back("success"); }
    void Failed() override { outcomes.push_back("failure"); }
    void OnRequestResult(const std::string& key, const std::string& etag, bool changed, uint32_t status) override
    {
        // An empty ETag leaves two spaces in a row, as in "missing  changed 404".
        results.push_back(key + " " + etag + " " + (changed ? "changed" : "same") + " " + std::to_string(status));
    }
    std::string body;
    std::vector<std::string> outcomes;
    std::vector<std::string> results;
};

class ServiceHandlerTest : public ::testing::Test
{
protected:
    ServiceHandlerTest() { m_Handler->SetResultListener(&m_Listener); }
    // The handler starts with one reference, which the fixture owns. This body runs before the
    // members are destroyed, so the handler's last release still finds the listener and the
    // scripted connections alive.
    ~ServiceHandlerTest() override { m_Handler->Release(); }

    // The If-None-Match header and the ETag the request already holds are set apart, so a test can
    // give either without the other. An empty ifNoneMatch leaves the header out altogether.
    std::unique_ptr<Request> MakeRequest(const std::string& key, const std::string& ifNoneMatch = std::string(),
                                         const std::string& etag = std::string())
    {
        auto request = std::make_unique<Request>();
        request->url = "http://127.0.0.1:9/" + key;
        request->key = key;
        request->etag = etag;
        request->listener = &m_Listener;
        if (!ifNoneMatch.empty())
            request->requestHeaders["If-None-Match"] = ifNoneMatch;
        return request;
    }
    // The index counts connections in the order they were opened over the whole test. An answer
    // only ends the download; the listener hears of it in the handler's next step.
    void Answer(size_t index, const std::string& headers, int64_t status, const std::string& body,
                const std::string& error = std::string())
    {
        m_Connections.Respond(index, headers, int64_t(body.size()), status);
        if (!body.empty())
            m_Connections.Send(index, body.data(), body.size());
        m_Connections.Finish(index, error);
    }

    ScriptedWebConnections m_Connections;
    RecordingListener m_Listener;
    ServiceHandler* m_Handler = new ServiceHandler();
};

TEST_F(ServiceHandlerTest, RequestsRunOneAtATimeAndASuccessDeliversTheBody)
{
    m_Handler->QueueRequest(MakeRequest("first"));
    m_Handler->QueueRequest(MakeRequest("second"));
    ASSERT_EQ(m_Connections.Count(), 1u) << "the second waits for the first";
    EXPECT_TRUE(m_Handler->Step(0.0));
    EXPECT_TRUE(m_Listener.results.empty()) << "a running request is left alone";

    Answer(0, "Status: HTTP/1.1 200 no error\r\nETag: v1\r\n", 200, "payload");
    // A single step completes the front request and opens the next one's connection, hence two
    // connections below.
    EXPECT_TRUE(m_Handler->Step(0.0));
    EXPECT_EQ(m_Listener.body, "payload");
    EXPECT_EQ(m_Listener.outcomes, (std::vector<std::string>{"success"}));
    EXPECT_EQ(m_Listener.results, (std::vector<std::string>{"first v1 changed 200"}));
    ASSERT_EQ(m_Connections.Count(), 2u);
    EXPECT_EQ(m_Connections.Request(1).url, "http://127.0.0.1:9/second");
    // The running request counts as queued until it is completed, so "second" is still the one in
    // the queue.
    EXPECT_EQ(m_Handler->GetQueuedRequestCount(), 1u);
}

TEST_F(ServiceHandlerTest, A304IsAFailureAndItsETagIsStillCompared)
{
    // The quotes are part of the ETag and are compared with it. The answer repeats the
    // If-None-Match value, so it is "same", although 304 lies outside the 200-204 that count as
    // success.
    m_Handler->QueueRequest(MakeRequest("config", "\"v7\""));
    Answer(0, "Status: HTTP/1.1 304 not modified\r\nETag: \"v7\"\r\n", 304, "");
    m_Handler->Step(0.0);
    EXPECT_EQ(m_Listener.outcomes, (std::vector<std::string>{"failure"}));
    EXPECT_EQ(m_Listener.results, (std::vector<std::string>{"config \"v7\" same 304"}));
    EXPECT_TRUE(m_Listener.body.empty());
}

TEST_F(ServiceHandlerTest, WithoutEitherETagTheAnswerCountsAsChanged)
{
    // Asked without If-None-Match: changed whatever the ETag.
    m_Handler->QueueRequest(MakeRequest("plain"));
    Answer(0, "Status: HTTP/1.1 200 no error\r\nETag: same\r\n", 200, "x");
    m_Handler->Step(0.0);
    // Answered without an ETag: changed, the ETag the request held kept.
    m_Handler->QueueRequest(MakeRequest("untagged", "old", "old"));
    Answer(1, "Status: HTTP/1.1 200 no error\r\n", 200, "y");
    m_Handler->Step(0.0);
    EXPECT_EQ(m_Listener.results, (std::vector<std::string>{"plain same changed 200", "untagged old changed 200"}));
}

TEST_F(ServiceHandlerTest, AnErrorTextGivesItsLeadingNumberOrZero)
{
    m_Handler->QueueRequest(MakeRequest("missing"));
    m_Handler->QueueRequest(MakeRequest("refused"));
    Answer(0, "Status: HTTP/1.1 404 not found\r\n", 404, "gone", "404 not found");
    m_Handler->Step(0.0);
    // Connection 1 exists only because the step before completed "missing" and started "refused";
    // answering it any earlier would name a connection not yet opened.
    Answer(1, "", 0, "", "Could not connect to the server");
    m_Handler->Step(0.0);
    EXPECT_EQ(m_Listener.outcomes, (std::vector<std::string>{"failure", "failure"}));
    EXPECT_EQ(m_Listener.results, (std::vector<std::string>{"missing  changed 404", "refused  changed 0"}));
}

TEST_F(ServiceHandlerTest, ThePollerSendsWhenDueWithItsCountAndContinuation)
{
    auto poller = std::make_unique<ConfigPoller>(MakeRequest("config"), 1);
    // The handler takes ownership of the poller, so this pointer is good only while the handler
    // keeps it.
    ConfigPoller* polling = poller.get();
    m_Handler->SetPoller(std::move(poller));
    // Due at 10 + 5 = 15 seconds: the step at 14.9 sends nothing, the one at exactly 15.0 does.
    polling->ScheduleSend(5, 10.0);
    m_Handler->Step(14.9);
    EXPECT_EQ(m_Connections.Count(), 0u);
    m_Handler->Step(15.0);
    ASSERT_EQ(m_Connections.Count(), 1u);
    // The first send already carries 1, so the count is raised before the headers are written. The
    // other header is the continuation value given to the constructor.
    EXPECT_EQ(m_Connections.Request(0).headers.at("data_retry_count"), "1");
    EXPECT_EQ(m_Connections.Request(0).headers.at("continuous_request"), "1");
    m_Handler->Step(100.0);
    EXPECT_EQ(m_Connections.Count(), 1u) << "one send per schedule";

    Answer(0, "Status: HTTP/1.1 200 no error\r\nETag: c1\r\n", 200, "{}");
    // Zero seconds schedules no send, so the next step only takes in the finished answer and opens
    // no second connection.
    polling->ScheduleSend(0, 100.0);
    m_Handler->Step(100.0);
    EXPECT_EQ(polling->GetRequest().result, kRequestSucceeded);
    EXPECT_EQ(polling->GetRequest().etag, "c1");
    EXPECT_EQ(m_Listener.body, "{}");

    // Due at 101, long past by the steps at 200. Stopping the poller holds the send back without
    // dropping it: once the state is 1 again the same time sends it, and the count goes on to 2
    // because the stopped step was not counted.
    polling->ScheduleSend(1, 100.0);
    polling->SetState(2);
    m_Handler->Step(200.0);
    EXPECT_EQ(m_Connections.Count(), 1u) << "a stopped poller sends nothing";
    polling->SetState(1);
    m_Handler->Step(200.0);
    ASSERT_EQ(m_Connections.Count(), 2u);
    EXPECT_EQ(m_Connections.Request(1).headers.at("data_retry_count"), "2");
}

TEST_F(ServiceHandlerTest, AStoppedHandlerEndsItsSteps)
{
    // Having no request, dispatcher or poller does not end a handler; only the stop does.
    EXPECT_TRUE(m_Handler->Step(0.0));
    m_Handler->Stop();
    EXPECT_FALSE(m_Handler->Step(0.0));
}

TEST_F(CloudFilesTest, ABlockSavedTwiceKeepsItsFirstIdentifierAndName)
{
    EventBlock block;
    block.baseFolder = m_Root;
    block.entries = {{0, "start"}, {3, "spin"}};
    block.sessionText = "session-1";
    block.needsSaving = true;
    ASSERT_TRUE(SaveEventBlock(block, 1700000000));
    const std::string name = block.fileName;
    const uint64_t identifier = block.identifier;
    // The identifier is the second of the first save times 100000 plus a remainder below 100000,
    // so the integer division gives the second back.
    EXPECT_EQ(identifier / 100000u, 1700000000u);
    EXPECT_EQ(name.substr(0, name.find('.')), std::to_string(identifier));
    // The part after the dot is eight characters long: the whole size less the dot's position less
    // one.
    EXPECT_EQ(name.size() - name.find('.') - 1, 8u) << name;
    EXPECT_FALSE(block.needsSaving);

    // needsSaving stays false here, yet the save below still writes "stop": the flag does not hold
    // back a direct save.
    block.entries.push_back({0, "stop"});
    // The clock has moved on by 999 seconds, but the identifier and name must stay; a new name
    // would leave the same block in two folders.
    ASSERT_TRUE(SaveEventBlock(block, 1700000999));
    EXPECT_EQ(block.fileName, name);
    EXPECT_EQ(block.identifier, identifier);
    const std::filesystem::path saved = std::filesystem::path(m_Root) / name;
    // The second save rewrites the file, so "start" appears once. A repeat count of 0 prints the
    // bare text, while 3 puts "(3)" in front.
    EXPECT_EQ(ReadFile(saved / "e"), "start\n(3)spin\nstop\n");
    EXPECT_EQ(ReadFile(saved / "s"), "session-1");
    EXPECT_FALSE(std::filesystem::exists(saved / "g")) << "an empty third text writes no file";
}

TEST_F(CloudFilesTest, TheNameHashesTheSessionText)
{
    EventBlock a, b;
    a.baseFolder = b.baseFolder = m_Root;
    a.sessionText = "one";
    b.sessionText = "two";
    // An identifier already set is kept by the save. Sharing 42 leaves the part after the dot as
    // the only place where the names can differ.
    a.identifier = b.identifier = 42;
    ASSERT_TRUE(SaveEventBlock(a, 0));
    ASSERT_TRUE(SaveEventBlock(b, 0));
    EXPECT_EQ(a.fileName.substr(0, 3), "42.");
    EXPECT_NE(a.fileName, b.fileName);
}

// Upload runs on the dispatcher's job queue, hence the lock. The tests read the list without it,
// which holds only after WaitForJobs. The size is noted during the call because the dispatcher
// empties the block afterwards.
struct CountingUploader final : BlockUploader
{
    void Upload(const EventBlock& block) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        uploaded.push_back(block.entries.size());
    }
    std::mutex mutex;
    std::vector<size_t> uploaded;
};

TEST_F(CloudFilesTest, DataThatKeepsChangingPostponesTheDispatch)
{
    // Declared before the dispatcher so that it is destroyed after it; the dispatcher's jobs call
    // it through a plain pointer.
    CountingUploader uploader;
    EventDispatcher dispatcher(m_Root, 5, &uploader);
    for (int second = 0; second < 60; ++second)
    {
        // Each entry changes the data counter before the step of that second looks at it, so the
        // quiet time starts anew every time. The last start is at 59, which makes 63 four seconds
        // and 64 the full five.
        dispatcher.AddEntry("event " + std::to_string(second));
        dispatcher.Step(second);
    }
    dispatcher.WaitForJobs();
    EXPECT_EQ(dispatcher.GetDispatchCount(), 0u);

    dispatcher.Step(63.0);
    dispatcher.WaitForJobs();
    EXPECT_EQ(dispatcher.GetDispatchCount(), 0u) << "four quiet seconds are not five";
    dispatcher.Step(64.0);
    dispatcher.WaitForJobs();
    ASSERT_EQ(dispatcher.GetDispatchCount(), 1u);
    // All sixty texts differ, so none is folded into a repeat and the block holds sixty entries.
    EXPECT_EQ(uploader.uploaded, (std::vector<size_t>{60}));
    const EventBlock dispatched = dispatcher.GetBlock(0);
    EXPECT_TRUE(dispatched.entries.empty()) << "a block not kept is emptied";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Root), std::filesystem::directory_iterator()), 1)
        << "the block was saved before it went";

    dispatcher.Step(200.0);
    dispatcher.WaitForJobs();
    EXPECT_EQ(dispatcher.GetDispatchCount(), 1u) << "nothing pending, nothing sent";
}

class CloudWebServicesManagerTest : public FileSystemTest
{
protected:
    static void RegisterClasses(ClassRegistry& registry) { RegisterCloudWebServicesClasses(registry); }
    void SetUp() override
    {
        FileSystemTest::SetUp();
        // Cleared before the manager is made, so the update hook the loop test finds was installed
        // after this point and is not left from an earlier test.
        GetPlayerLoopHooks() = PlayerLoopHooks{};
        m_Manager = CreateObject<CloudWebServicesManager>(kMemBaseObject);
        SetManagerAt(kCloudWebServicesManagerSlot, m_Manager);
    }
    void TearDown() override
    {
        // The slot is emptied before the objects are destroyed, so it never points at a destroyed
        // manager.
        SetManagerAt(kCloudWebServicesManagerSlot, nullptr);
        DestroyAllLiveObjects();
        GetPlayerLoopHooks() = PlayerLoopHooks{};
        FileSystemTest::TearDown();
    }

    ObjectModelEnvironment m_Environment{&RegisterClasses};
    CloudWebServicesManager* m_Manager = nullptr;
};

TEST_F(CloudWebServicesManagerTest, TheLoopsStepVisitsTheHandlersAndDropsThoseThatEnded)
{
    ASSERT_NE(GetPlayerLoopHooks().CloudWebServicesUpdate, nullptr);
    GetPlayerLoopHooks().CloudWebServicesUpdate(); // no handler: nothing to do
    auto* running = new ServiceHandler();
    auto* stopping = new ServiceHandler();
    m_Manager->AddHandler(1, running);
    m_Manager->AddHandler(2, stopping);
    stopping->Stop();
    GetPlayerLoopHooks().CloudWebServicesUpdate();
    EXPECT_EQ(m_Manager->GetSteppedHandlerCount(), 1u);
    EXPECT_EQ(m_Manager->FindHandler(2), stopping) << "kept by identifier until the manager goes";
    // The manager holds references of its own, so these releases give up only the test's and both
    // handlers live on until the manager goes.
    running->Release();
    stopping->Release();
}

TEST_F(CloudWebServicesManagerTest, APauseFlushesTheRunningHandlersBlocks)
{
    auto* handler = new ServiceHandler();
    // No step runs in this test and there is no uploader, so a saved file can only come from the
    // flush.
    handler->SetDispatcher(std::make_unique<EventDispatcher>(m_Root, 30, nullptr));
    handler->GetDispatcher()->AddEntry("kept");
    m_Manager->AddHandler(7, handler);
    // From here the manager's reference alone keeps the handler alive.
    handler->Release();
    // Leaving a pause must not flush; only entering one does.
    GlobalCallbacks::Get().playerPauseChanged.Invoke(false);
    EXPECT_TRUE(std::filesystem::is_empty(m_Root));
    GlobalCallbacks::Get().playerPauseChanged.Invoke(true);
    ASSERT_FALSE(std::filesystem::is_empty(m_Root));
    const auto saved = std::filesystem::directory_iterator(m_Root)->path();
    EXPECT_EQ(ReadFile(saved / "e"), "kept\n");
}
} // namespace
