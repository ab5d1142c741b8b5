// The hall connection keeper with a fake hall client and web service, over a private bus.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Core/Data/HallConnectionKeeper.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Hall/Services/AppRoot.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GameCore
{
namespace
{
// Counts the calls instead of connecting. Connect leaves `connected` as the test set it, so a
// second Start on the same client would connect again.
class FakeHallClient final : public GameHall::HallConnection
{
    KV_CLASS(FakeHallClient, GameHall::HallConnection)
public:
    bool connected = false;
    bool hasServer = false;
    int connects = 0;
    int entryConnects = 0;
    bool get_IsConnected() override { return connected; }
    bool get_HasServer() override { return hasServer; }
    void Connect() override { ++connects; }
    void ConnectEntry() override { ++entryConnects; }
};
KV_REFLECT(FakeHallClient, "Kolvi.Game.Tests", "FakeHallClient", "KolviGameTests.dll") {}

// Records each request in place of sending it; the entries of `requests` and `targets` at the same
// index belong to one call.
class FakeWebService final : public GameHall::HallWebService
{
    KV_CLASS(FakeWebService, GameHall::HallWebService)
public:
    std::vector<char> requests; // 'A' or 'B', in order
    std::vector<sr::Object*> targets;

protected:
    void StartRequestA(sr::Object* target) override
    {
        requests.push_back('A');
        targets.push_back(target);
    }
    void StartRequestB(sr::Object* target) override
    {
        requests.push_back('B');
        targets.push_back(target);
    }
};
KV_REFLECT(FakeWebService, "Kolvi.Game.Tests", "FakeWebService", "KolviGameTests.dll") {}

// Puts the bus and both fakes behind the process-wide instances the keeper looks up. The
// destructor takes them out again, so that no later test meets the objects of this one.
class HallConnectionKeeperTest : public ::testing::Test
{
protected:
    // The members below have initializers, so they are already built when this body runs and
    // installs them.
    HallConnectionKeeperTest()
    {
        GamePlatform::BehaviourSingleton<EventDispatcher>::Install(bus);
        GameHall::HallConnection::SetInstance(client);
        GameHall::HallWebService::SetInstance(web);
    }
    ~HallConnectionKeeperTest() override
    {
        GamePlatform::BehaviourSingleton<EventDispatcher>::Install(nullptr);
        GameHall::HallConnection::SetInstance(nullptr);
        GameHall::HallWebService::SetInstance(nullptr);
    }
    // Posts to the fixture's own `bus` member, not to the installed singleton, so events still
    // arrive after a test has uninstalled the dispatcher.
    template<class E>
    void Deliver(bool success, GameHall::ClientKind kind)
    {
        sr::Ref<E> event = sr::New<E>();
        event->Success = success;
        event->Kind = kind;
        bus->Post(event);
        // The tests expect the handlers to have run when Deliver returns, which is why the queue
        // is pumped here.
        bus->Update();
    }

    GamePlatform::LogRecorder log;
    sr::Ref<EventDispatcher> bus = sr::New<EventDispatcher>();
    sr::Ref<FakeHallClient> client = sr::New<FakeHallClient>();
    sr::Ref<FakeWebService> web = sr::New<FakeWebService>();
    sr::Ref<HallConnectionKeeper> keeper = sr::New<HallConnectionKeeper>();
};

TEST_F(HallConnectionKeeperTest, StartReconnectsADroppedHallConnectionWithATip)
{
    // One row holds the client's state and what Start must then do; a null `tip` means that no tip
    // may appear.
    struct Case
    {
        bool connected, hasServer;
        int connects, entryConnects, tips;
        const char* tip;
    };
    // Connected gives no call and no tip, a known server gives one Connect, and no server gives
    // one ConnectEntry. The two tips differ, so the text also shows which branch ran.
    for (const Case& c : {Case{true, true, 0, 0, 0, nullptr}, Case{false, true, 1, 0, 1, HallConnectionKeeper::kReconnectTip},
                          Case{false, false, 0, 1, 1, HallConnectionKeeper::kEntryTip}})
    {
        client->connected = c.connected;
        client->hasServer = c.hasServer;
        client->connects = client->entryConnects = 0;
        // The shown count is shared and keeps growing, so each case compares the difference and
        // not the total.
        const int tipsBefore = GameHall::TipPanel::ShownCount();
        const sr::Ref<HallConnectionKeeper> fresh = sr::New<HallConnectionKeeper>();
        fresh->Start();
        EXPECT_EQ(client->connects, c.connects);
        EXPECT_EQ(client->entryConnects, c.entryConnects);
        EXPECT_EQ(GameHall::TipPanel::ShownCount() - tipsBefore, c.tips);
        if (c.tip)
        {
            EXPECT_EQ(GameHall::TipPanel::Current().text, c.tip);
            EXPECT_EQ(GameHall::TipPanel::Current().seconds, 3.0f);
        }
        // Each case starts a new keeper on the same bus; its listeners must go before the next one
        // starts.
        fresh->OnDestroy();
    }
}

TEST_F(HallConnectionKeeperTest, AClosedHallConnectionWithItsFlagSetAsksTheWebServiceOnce)
{
    // Already connected, so Start only subscribes and makes no connect call.
    client->connected = true;
    keeper->Start();
    Deliver<ConnectionClosedEvent>(true, GameHall::ClientKind::Hall);
    Deliver<ConnectionClosedEvent>(false, GameHall::ClientKind::Hall);
    Deliver<ConnectionClosedEvent>(true, GameHall::ClientKind::Entry);
    // Of the three events only the first is both successful and from the hall client, hence a
    // single 'B' with the keeper as its target.
    EXPECT_EQ(web->requests, std::vector<char>{'B'});
    EXPECT_EQ(web->targets, std::vector<sr::Object*>{keeper.Get()});
}

TEST_F(HallConnectionKeeperTest, AHallConnectionResultRunsThePendingActionAndOtherClientsDoNothing)
{
    client->connected = true;
    keeper->Start();
    int runs = 0;
    keeper->SetPendingAction([&runs] { ++runs; });
    Deliver<ConnectionResultEvent>(true, GameHall::ClientKind::Entry);
    Deliver<ConnectionResultEvent>(false, GameHall::ClientKind::Hall);
    // One event fails on the client kind and the other on the flag, so each half of the condition
    // is tested alone.
    EXPECT_EQ(runs, 0);
    Deliver<ConnectionResultEvent>(true, GameHall::ClientKind::Hall);
    EXPECT_EQ(runs, 1);
    // The overload with a false argument must not run the action, although one is still stored.
    keeper->RunPendingAction(false);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(web->requests.empty());
}

TEST_F(HallConnectionKeeperTest, OnDestroyDropsThePendingActionAndRemovesItsListeners)
{
    client->connected = true;
    keeper->Start();
    int runs = 0;
    keeper->SetPendingAction([&runs] { ++runs; });
    keeper->OnDestroy();
    // Request A belongs to OnDestroy itself and is made before any event follows.
    EXPECT_EQ(web->requests, std::vector<char>{'A'});
    Deliver<ConnectionResultEvent>(true, GameHall::ClientKind::Hall);
    Deliver<ConnectionClosedEvent>(true, GameHall::ClientKind::Hall);
    EXPECT_EQ(runs, 0);
    // Both events would have had an effect before OnDestroy: one more run and a 'B'. Neither
    // shows, so both listeners are gone.
    EXPECT_EQ(web->requests, std::vector<char>{'A'});
}

TEST_F(HallConnectionKeeperTest, OnDestroyAfterTheDispatcherIsGoneRemovesNothing)
{
    client->connected = true;
    keeper->Start();
    // The singleton is emptied while the fixture still holds the bus and the keeper's listeners on
    // it.
    GamePlatform::BehaviourSingleton<EventDispatcher>::Install(nullptr);
    GameHall::AppRoot::SetQuitting(true);
    keeper->OnDestroy();
    GameHall::AppRoot::SetQuitting(false);
    // Request A does not depend on the bus, so it is made even when OnDestroy returns early.
    EXPECT_EQ(web->requests, std::vector<char>{'A'});
    Deliver<ConnectionClosedEvent>(true, GameHall::ClientKind::Hall);
    EXPECT_EQ(web->requests, (std::vector<char>{'A', 'B'})) << "its listeners stayed on the bus it could not reach";
}

TEST_F(HallConnectionKeeperTest, AnEventOfAnotherClassUnderAConnectionKeyIsAnError)
{
    // The handler is called directly, without Start or the bus, to show that it checks the event's
    // class before it reads any field.
    EXPECT_THROW(keeper->OnConnectionClosed(sr::New<ConnectionResultEvent>()), sr::ManagedException);
}
} // namespace
} // namespace GameCore
