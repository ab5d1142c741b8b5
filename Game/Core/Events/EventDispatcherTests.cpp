// The event bus: each frame the events queued before it within the frame's budget, the two
// listener tables, removal during delivery, clearing, and keys of different enumerations.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GameCore
{
namespace
{
// A game's own key enumeration: its first value equals the user-sat `EventId` in number.
enum class ProbeKey : uint32_t
{
    // Its equality with `EventId::UserSat` is asserted in the test that posts both, so renumbering
    // either enumeration fails there instead of quietly making that test prove nothing.
    SameAsUserSat = 0x8000001E,
    Other = 7,
};
KV_ENUM_DECL(ProbeKey);

// Counts its `Dispose` calls rather than releasing anything, so a test can tell an event that was
// dropped (0) from one delivered once (1) or disposed again by a drain (2).
template<ProbeKey Key>
class CountedEvent : public KeyedEvent<ProbeKey, Key>
{
public:
    int32_t Index = 0;
    int32_t Disposals = 0;
    std::string Tail; // appended to the log text
    void Dispose() override { ++Disposals; }

protected:
    // `Tail` follows the number without a space of its own: index 3 with the tail " tail" gives "3
    // tail", which `Describe` turns into "Other 3 tail".
    std::string DescribeFields() override { return std::to_string(Index) + Tail; }
};
class ProbeEvent final : public CountedEvent<ProbeKey::Other>
{
    // The reflected base is `GameEvent`, as the class templates in between have no `KV_CLASS` of
    // their own.
    KV_CLASS(ProbeEvent, GameEvent)
};
class SameNumberEvent final : public CountedEvent<ProbeKey::SameAsUserSat>
{
    KV_CLASS(SameNumberEvent, GameEvent)
};

// What one listener heard: the label of the listener, the event and the frame it was in.
struct Heard
{
    std::string listener;
    // Compared by address, so a test that checks it keeps its own reference to the posted event;
    // otherwise the bus could free the event and a later one could take the same address.
    GameEvent* event;
    int32_t frame;
    // Lets `EXPECT_EQ` compare whole vectors, which checks the order and the number of calls as
    // well as who heard what.
    bool operator==(const Heard&) const = default;
};

// A listener that notes each event it hears and can also remove a callback from inside the
// delivery, to test changes to a table while it is being walked.
class BusProbe final : public sr::Object
{
    KV_CLASS(BusProbe, sr::Object)
public:
    std::string label;
    std::vector<Heard>* record = nullptr; // borrowed from the test, which outlives the probe
    // Read at the moment of hearing, through a pointer to the fixture's counter; null records
    // frame 0.
    const int32_t* frame = nullptr;
    // Removed from `dispatcher` under `removeKey` when this probe hears an event.
    sr::Ref<EventCallback> removeOnHear;
    sr::Ref<sr::Object> removeKey;
    // The bus the fixture had when the probe was made. A test that replaces `bus` has to make its
    // probes afterwards.
    sr::Ref<EventDispatcher> dispatcher;

    void OnEvent(sr::Ref<GameEvent> event);
    // The tests call this anew for adding and for removing, so they rely on the dispatcher
    // matching callbacks by equality of target and method, not on one kept object.
    sr::Ref<EventCallback> Callback() { return EventCallback::Bind<&BusProbe::OnEvent>(this); }
};

KV_ENUM(ProbeKey, "Kolvi.Game.Tests", "ProbeKey", "KolviGameTests.dll")
{
    e.Member("SameAsUserSat", ProbeKey::SameAsUserSat);
    e.Member("Other", ProbeKey::Other);
}
KV_REFLECT(ProbeEvent, "Kolvi.Game.Tests", "ProbeEvent", "KolviGameTests.dll") {}
KV_REFLECT(SameNumberEvent, "Kolvi.Game.Tests", "SameNumberEvent", "KolviGameTests.dll") {}
KV_REFLECT(BusProbe, "Kolvi.Game.Tests", "BusProbe", "KolviGameTests.dll")
{
    // The three members that hold runtime references are listed here; `record` and `frame` are
    // plain borrowed pointers and stay out.
    KV_F(removeOnHear);
    KV_F(removeKey);
    KV_F(dispatcher);
    KV_M(OnEvent);
}

void BusProbe::OnEvent(sr::Ref<GameEvent> event)
{
    // Recorded before the removal, so the hearing counts even when the probe takes out its own
    // callback.
    record->push_back({label, event.Get(), frame ? *frame : 0});
    // Runs again for each further event heard; by then the callback is gone, and removing it again
    // merely returns false, which is ignored here.
    if (removeOnHear)
        dispatcher->RemoveListener(removeKey.Get(), removeOnHear.Get());
}

// GoogleTest builds a new fixture for each test, so bus, record and frame count start fresh.
// `MakeProbe` only wires a probe to these; registering it is left to the test, which chooses the
// table and the order.
class EventBusTest : public ::testing::Test
{
protected:
    sr::Ref<BusProbe> MakeProbe(const char* label)
    {
        sr::Ref<BusProbe> probe = sr::New<BusProbe>();
        probe->label = label;
        probe->record = &heard;
        probe->frame = &frame;
        probe->dispatcher = bus;
        return probe;
    }
    template<class E>
    sr::Ref<E> Posted(int32_t index)
    {
        sr::Ref<E> event = sr::New<E>();
        // Set before the post, because the log line written for a post already carries the index.
        event->Index = index;
        bus->Post(event);
        // Handed back so that the test keeps the event alive and can read its disposals after the
        // bus has let go of it.
        return event;
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // Stepped before the update, so the first frame is 1 and a recorded 0 means the event
            // was heard outside `Update`.
            ++frame;
            bus->Update();
        }
    }

    // Declared before the bus: members are destroyed in reverse order, so the recorder outlives
    // the dispatcher that logs.
    GamePlatform::LogRecorder log;
    sr::Ref<EventDispatcher> bus = sr::New<EventDispatcher>();
    std::vector<Heard> heard;
    int32_t frame = 0;
    const sr::Ref<sr::Object> probeKey = EventKey(ProbeKey::Other);
};

TEST_F(EventBusTest, PostsOfOneFrameAllReachTheirListenersInTheNextFrameInPostingOrder)
{
    const sr::Ref<BusProbe> probe = MakeProbe("a");
    EXPECT_TRUE(bus->AddListener(probeKey.Get(), probe->Callback().Get()));
    const sr::Ref<ProbeEvent> first = Posted<ProbeEvent>(1), second = Posted<ProbeEvent>(2), third = Posted<ProbeEvent>(3);
    EXPECT_TRUE(heard.empty()) << "posting never calls a listener";

    // All three are due in frame 1; the second frame shows that none is delivered again.
    RunFrames(2);
    const std::vector<Heard> expected = {{"a", first.Get(), 1}, {"a", second.Get(), 1}, {"a", third.Get(), 1}};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(first->Disposals, 1);
    EXPECT_EQ(bus->QueuedCount(), 0);
}

TEST_F(EventBusTest, EventsPostedDuringAFramesDeliveryWaitForTheNextFrame)
{
    sr::Ref<ProbeEvent> posted;
    const sr::Ref<EventCallback> poster = EventCallback::FromLambda([this, &posted](sr::Ref<GameEvent> event) {
        heard.push_back({"poster", event.Get(), frame});
        // Only the first hearing posts. Without this test each delivery would queue another event
        // and the queue would never run empty.
        if (!posted)
            posted = Posted<ProbeEvent>(2);
    });
    bus->AddListener(probeKey.Get(), poster.Get());
    const sr::Ref<ProbeEvent> first = Posted<ProbeEvent>(1);
    RunFrames(1);
    // The new event is queued while frame 1 is still delivering, yet `Update` returns without
    // taking it.
    EXPECT_EQ(bus->QueuedCount(), 1);
    RunFrames(1);
    const std::vector<Heard> expected = {{"poster", first.Get(), 1}, {"poster", posted.Get(), 2}};
    EXPECT_EQ(heard, expected);
}

TEST_F(EventBusTest, AListenerThatTakesLongerThanTheBudgetLeavesTheRestForTheNextFrameOldestFirst)
{
    const sr::Ref<EventCallback> slow = EventCallback::FromLambda([this](sr::Ref<GameEvent> event) {
        heard.push_back({"slow", event.Get(), frame});
        // Slow in frame 1 only, so that frame 2 has the time to deliver both leftovers.
        // `sleep_for` blocks for at least the given time, so a loaded machine cannot make the
        // first frame fit its budget.
        if (frame == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    bus->AddListener(probeKey.Get(), slow.Get());
    const sr::Ref<ProbeEvent> first = Posted<ProbeEvent>(1), second = Posted<ProbeEvent>(2), third = Posted<ProbeEvent>(3);
    RunFrames(1);
    // The event being delivered is not cut short; the budget only stops the next one from
    // starting. Of three events one is heard and two stay queued.
    EXPECT_EQ(heard.size(), 1u) << "the first listener spent the frame's budget";
    EXPECT_EQ(bus->QueuedCount(), 2);
    RunFrames(1);
    const std::vector<Heard> expected = {{"slow", first.Get(), 1}, {"slow", second.Get(), 2}, {"slow", third.Get(), 2}};
    EXPECT_EQ(heard, expected);
}

// A recorded round's frames step the engine's clock by a fixed step and switch the budget off:
// which frame hears an event must not hang on how long a listener took on a loaded machine.
TEST_F(EventBusTest, WithoutTheBudgetASlowListenerLeavesNothingForTheNextFrame)
{
    const sr::Ref<EventCallback> slow = EventCallback::FromLambda([this](sr::Ref<GameEvent> event) {
        heard.push_back({"slow", event.Get(), frame});
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    bus->AddListener(probeKey.Get(), slow.Get());
    const sr::Ref<ProbeEvent> first = Posted<ProbeEvent>(1), second = Posted<ProbeEvent>(2);
    // A static switch, not a setting of this bus, so it would carry over into the tests that run
    // later in the same process.
    EventDispatcher::SetFrameDeliveryBudgeted(false);
    RunFrames(1);
    // Restored before the first check, so no failing check can leave the budget off.
    EventDispatcher::SetFrameDeliveryBudgeted(true);
    const std::vector<Heard> expected = {{"slow", first.Get(), 1}, {"slow", second.Get(), 1}};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(bus->QueuedCount(), 0);

    // With the budget on again it holds.
    const sr::Ref<ProbeEvent> third = Posted<ProbeEvent>(3), fourth = Posted<ProbeEvent>(4);
    RunFrames(1);
    // Two events from the unbudgeted frame and one from this one; the listener's sleep again
    // leaves the fourth queued.
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_EQ(bus->QueuedCount(), 1);
}

TEST_F(EventBusTest, AListenerThatClearsTheQueueEndsTheFramesDeliveryAndLaterPostsWaitForTheNextFrame)
{
    sr::Ref<ProbeEvent> afterClear;
    const sr::Ref<EventCallback> clearer = EventCallback::FromLambda([this, &afterClear](sr::Ref<GameEvent> event) {
        heard.push_back({"clearer", event.Get(), frame});
        // Clears and posts on the first hearing only; otherwise hearing event 9 would clear and
        // post once more.
        if (!afterClear)
        {
            // The queue holds `dropped` at this point, while `first` is being delivered. The clear
            // removes it, and event 9, posted right after, must not slip into the same frame.
            bus->ClearQueue();
            afterClear = Posted<ProbeEvent>(9);
        }
    });
    bus->AddListener(probeKey.Get(), clearer.Get());
    const sr::Ref<ProbeEvent> first = Posted<ProbeEvent>(1), dropped = Posted<ProbeEvent>(2);
    RunFrames(2);
    const std::vector<Heard> expected = {{"clearer", first.Get(), 1}, {"clearer", afterClear.Get(), 2}};
    EXPECT_EQ(heard, expected);
    // Clearing the queue lets events go without running their `Dispose`.
    EXPECT_EQ(dropped->Disposals, 0);
}

// A fishing table's forty events a second on a device drawing thirty frames: each event is
// delivered in the first frame that begins after its post, so the lag stays under two frames.
TEST_F(EventBusTest, FortyEventsASecondAtThirtyFramesASecondLagLessThanTwoFramesOverAMinute)
{
    constexpr double kFrameSeconds = 1.0 / 30.0, kPostSeconds = 1.0 / 40.0, kRunSeconds = 60.0;
    std::vector<double> postTimes;
    double worstLag = 0.0;
    size_t deliveredCount = 0;
    const sr::Ref<EventCallback> table = EventCallback::FromLambda([&](sr::Ref<GameEvent> event) {
        // `Index` doubles as the position in `postTimes`, so each event finds its own post time.
        const double posted = postTimes[size_t(sr::Cast<ProbeEvent>(event)->Index)];
        worstLag = std::max(worstLag, frame * kFrameSeconds - posted);
        ++deliveredCount;
    });
    bus->AddListener(probeKey.Get(), table.Get());
    // The fixture's counter is the loop variable, so the loop calls `Update` itself; `RunFrames`
    // would step the counter a second time. Frame 1, at 33.3 ms, takes the posts made at 0 and 25
    // ms, and frame 2, at 66.7 ms, the one at 50 ms.
    for (frame = 1; frame * kFrameSeconds <= kRunSeconds; ++frame)
    {
        // The posts that came in since the last frame began.
        while (double(postTimes.size()) * kPostSeconds < frame * kFrameSeconds)
        {
            // Posted before its time is stored, so the index is the slot about to be filled. The
            // listener cannot read that slot too early, as it runs only inside `Update`.
            Posted<ProbeEvent>(int32_t(postTimes.size()));
            postTimes.push_back(double(postTimes.size()) * kPostSeconds);
        }
        bus->Update();
    }
    EXPECT_EQ(deliveredCount, postTimes.size());
    // Posts at 0, 0.025 and so on up to 59.975 seconds make 60 x 40 = 2400; this guards against a
    // loop that ends early and passes with little delivered.
    EXPECT_GE(postTimes.size(), 2400u);
    // The bound is 66.7 ms. The post at 0 is heard in frame 1 and so lags by 33.3 ms.
    EXPECT_LT(worstLag, 2 * kFrameSeconds);
}

TEST_F(EventBusTest, AnEventWithoutListenersIsTakenOutReportedOnceAndDisposedOnce)
{
    const sr::Ref<BusProbe> probe = MakeProbe("a");
    bus->AddListener(probeKey.Get(), probe->Callback().Get());
    const sr::Ref<SameNumberEvent> unheard = Posted<SameNumberEvent>(1);
    // Queued behind the unheard event, to show that an event without listeners neither blocks the
    // queue nor uses up the frame.
    const sr::Ref<ProbeEvent> next = Posted<ProbeEvent>(2);

    RunFrames(1);
    EXPECT_EQ(unheard->Disposals, 1);
    EXPECT_EQ(log.CountContaining("No listener for: SameAsUserSat 1"), 1u);
    // An assertion that ends the test, because the next check reads the first element.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].event, next.Get());
    EXPECT_EQ(bus->QueuedCount(), 0);
}

TEST_F(EventBusTest, ASecondAddOfTheSameCallbackIsRefusedAndTheCallbackRunsOnce)
{
    const sr::Ref<BusProbe> probe = MakeProbe("a");
    EXPECT_TRUE(bus->AddListener(probeKey.Get(), probe->Callback().Get()));
    EXPECT_FALSE(bus->AddListener(EventKey(ProbeKey::Other).Get(), probe->Callback().Get()))
        << "a separately made key of the same value and an equal callback";
    Posted<ProbeEvent>(1);
    RunFrames(1);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(EventBusTest, ACallbackInBothTablesIsCalledTwicePersistentFirst)
{
    const sr::Ref<BusProbe> scene = MakeProbe("scene"), both = MakeProbe("both");
    bus->AddListener(probeKey.Get(), scene->Callback().Get());
    // Second in the scene table but alone in the persistent one, so the expected order both,
    // scene, both shows the persistent table going first and each table keeping its order of
    // adding.
    bus->AddListener(probeKey.Get(), both->Callback().Get());
    bus->AddPersistentListener(probeKey.Get(), both->Callback().Get());
    const sr::Ref<ProbeEvent> event = Posted<ProbeEvent>(1);
    RunFrames(1);
    const std::vector<Heard> expected = {{"both", event.Get(), 1}, {"scene", event.Get(), 1}, {"both", event.Get(), 1}};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(log.CountContaining("No listener"), 0u);
}

TEST_F(EventBusTest, RemovingALaterListenerDuringDeliveryStopsItFromTheNextEventOn)
{
    const sr::Ref<BusProbe> remover = MakeProbe("remover"), later = MakeProbe("later");
    bus->AddListener(probeKey.Get(), remover->Callback().Get());
    bus->AddListener(probeKey.Get(), later->Callback().Get());
    remover->removeKey = probeKey;
    remover->removeOnHear = later->Callback();
    const sr::Ref<ProbeEvent> first = Posted<ProbeEvent>(1), second = Posted<ProbeEvent>(2);
    RunFrames(2);
    // The walk under way still calls `later` for the first event. The second event, though
    // delivered in the same frame, starts a new walk without it.
    const std::vector<Heard> expected = {{"remover", first.Get(), 1}, {"later", first.Get(), 1}, {"remover", second.Get(), 1}};
    EXPECT_EQ(heard, expected);
}

TEST_F(EventBusTest, AListenerThatEmptiesItsTableDuringDeliveryLetsTheWalkFinishAndTheNextEventFindsNoList)
{
    for (const bool persistent : {true, false})
    {
        SCOPED_TRACE(persistent ? "persistent" : "scene");
        // Replaced before the probes are made, since `MakeProbe` copies the current bus into them.
        bus = sr::New<EventDispatcher>();
        heard.clear();
        frame = 0;
        const sr::Ref<BusProbe> later = MakeProbe("later"), other = MakeProbe("other");
        const sr::Ref<EventCallback> clearer = EventCallback::FromLambda([this, persistent](sr::Ref<GameEvent> event) {
            heard.push_back({"clearer", event.Get(), frame});
            if (persistent)
                bus->ClearPersistentListeners();
            else
                bus->ClearListeners();
        });
        bus->AddListener(probeKey.Get(), clearer.Get(), persistent);
        bus->AddListener(probeKey.Get(), later->Callback().Get(), persistent);
        bus->AddListener(probeKey.Get(), other->Callback().Get(), !persistent);

        const sr::Ref<ProbeEvent> first = Posted<ProbeEvent>(1);
        RunFrames(1);
        // Posted only after the first frame has ended: `ClearListeners` also empties the queue, so
        // an event already waiting would be lost with the scene listeners.
        const sr::Ref<ProbeEvent> second = Posted<ProbeEvent>(2);
        RunFrames(1);
        // The other table's listener hears the first event before or after the walk that clears.
        std::vector<Heard> expected = {{"clearer", first.Get(), 1}, {"later", first.Get(), 1}};
        // Persistent listeners go first, so `other` comes last when the persistent table holds the
        // clearer and first when the scene table does.
        expected.insert(persistent ? expected.end() : expected.begin(), {"other", first.Get(), 1});
        expected.push_back({"other", second.Get(), 2});
        EXPECT_EQ(heard, expected);
        EXPECT_EQ(first->Disposals, 1);
        EXPECT_EQ(second->Disposals, 1);
    }
}

// The first event is delivered while one table has no list for the key. Were that finding reused
// for the next event of the same key, the listener added since would be missed.
TEST_F(EventBusTest, AFirstListForTheKeyDeliveredLastIsFoundByTheNextDelivery)
{
    struct Case
    {
        const char* name;
        bool addedPersistent;
        bool addedByTheFirstListenerWhileItHears;
    };
    const Case cases[] = {
        {"a scene list between two events", false, false},
        {"a persistent list between two events", true, false},
        {"a scene list added by a persistent listener while it hears", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bus = sr::New<EventDispatcher>();
        heard.clear();
        frame = 0;
        const sr::Ref<BusProbe> added = MakeProbe("added");
        const sr::Ref<EventCallback> first = EventCallback::FromLambda([this, &c, &added](sr::Ref<GameEvent> event) {
            heard.push_back({"first", event.Get(), frame});
            // Limited to frame 1, so the second event does not try to add the same callback again.
            if (c.addedByTheFirstListenerWhileItHears && frame == 1)
                bus->AddListener(probeKey.Get(), added->Callback().Get(), c.addedPersistent);
        });
        // The key's one list is in the table the added listener is not in.
        bus->AddListener(probeKey.Get(), first.Get(), !c.addedPersistent);

        const sr::Ref<ProbeEvent> one = Posted<ProbeEvent>(1);
        RunFrames(1);
        if (!c.addedByTheFirstListenerWhileItHears)
            bus->AddListener(probeKey.Get(), added->Callback().Get(), c.addedPersistent);
        const sr::Ref<ProbeEvent> two = Posted<ProbeEvent>(2);
        RunFrames(1);

        std::vector<Heard> expected = {{"first", one.Get(), 1}};
        if (c.addedByTheFirstListenerWhileItHears)
            expected.push_back({"added", one.Get(), 1});
        // Persistent listeners hear an event first.
        if (c.addedPersistent)
            expected.insert(expected.end(), {{"added", two.Get(), 2}, {"first", two.Get(), 2}});
        else
            expected.insert(expected.end(), {{"first", two.Get(), 2}, {"added", two.Get(), 2}});
        EXPECT_EQ(heard, expected);
    }
}

TEST_F(EventBusTest, AKeyWhoseCallbacksWereAllRemovedStaysQuietUntilTheSceneListenersAreCleared)
{
    const sr::Ref<BusProbe> probe = MakeProbe("a");
    bus->AddListener(probeKey.Get(), probe->Callback().Get());
    EXPECT_TRUE(bus->RemoveListener(probeKey.Get(), probe->Callback().Get()));
    EXPECT_FALSE(bus->RemoveListener(probeKey.Get(), probe->Callback().Get()));
    // The callback was only ever in the scene table, and each remove call looks in its own table.
    EXPECT_FALSE(bus->RemovePersistentListener(probeKey.Get(), probe->Callback().Get()));
    Posted<ProbeEvent>(1);
    RunFrames(1);
    EXPECT_EQ(log.CountContaining("No listener"), 0u) << "the key stays in its table";
    // Drops the key along with its emptied list, so the next event of that key is reported as
    // unheard.
    bus->ClearListeners();
    Posted<ProbeEvent>(2);
    RunFrames(1);
    EXPECT_EQ(log.CountContaining("No listener for: Other 2"), 1u);
    EXPECT_TRUE(heard.empty());
}

TEST_F(EventBusTest, ClearListenersKeepsPersistentListenersAndDropsQueuedEventsUndisposed)
{
    const sr::Ref<BusProbe> scene = MakeProbe("scene"), persistent = MakeProbe("persistent");
    bus->AddListener(probeKey.Get(), scene->Callback().Get());
    bus->AddPersistentListener(probeKey.Get(), persistent->Callback().Get());
    const sr::Ref<ProbeEvent> dropped = Posted<ProbeEvent>(1);
    bus->ClearListeners();
    EXPECT_EQ(bus->QueuedCount(), 0);
    EXPECT_EQ(dropped->Disposals, 0);

    const sr::Ref<ProbeEvent> later = Posted<ProbeEvent>(2);
    RunFrames(1);
    const std::vector<Heard> expected = {{"persistent", later.Get(), 1}};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(log.CountContaining("No listener for: Other 2"), 1u) << "only persistent listeners heard it";
}

TEST_F(EventBusTest, DestroyClearsBothTablesAndTheQueue)
{
    const sr::Ref<BusProbe> scene = MakeProbe("scene"), persistent = MakeProbe("persistent");
    bus->AddListener(probeKey.Get(), scene->Callback().Get());
    bus->AddPersistentListener(probeKey.Get(), persistent->Callback().Get());
    const sr::Ref<ProbeEvent> dropped = Posted<ProbeEvent>(1);
    // Called directly while the test still holds the bus, which goes on taking posts, updates and
    // new listeners afterwards.
    bus->OnDestroy();
    EXPECT_EQ(bus->QueuedCount(), 0);
    EXPECT_EQ(dropped->Disposals, 0);

    Posted<ProbeEvent>(2);
    RunFrames(1);
    EXPECT_TRUE(heard.empty()) << "neither table keeps a listener";
    EXPECT_EQ(log.CountContaining("No listener for: Other 2"), 1u);
    EXPECT_TRUE(bus->AddListener(probeKey.Get(), persistent->Callback().Get(), /*persistent=*/true))
        << "the cleared callback can be added again";
}

TEST_F(EventBusTest, AGameKeyEqualInNumberToAnEventIdNeverReachesThatEventsListeners)
{
    const sr::Ref<BusProbe> core = MakeProbe("core"), game = MakeProbe("game");
    bus->AddListener(EventKey(EventId::UserSat).Get(), core->Callback().Get());
    bus->AddListener(EventKey(ProbeKey::SameAsUserSat).Get(), game->Callback().Get());
    // The premise of the test: with different numbers, keeping the two apart would prove nothing
    // about the enumeration type being part of the key.
    ASSERT_EQ(static_cast<uint32_t>(ProbeKey::SameAsUserSat), static_cast<uint32_t>(EventId::UserSat));
    const sr::Ref<SameNumberEvent> gameEvent = Posted<SameNumberEvent>(1);
    const sr::Ref<UserSatEvent> coreEvent = sr::New<UserSatEvent>();
    bus->Post(coreEvent);
    RunFrames(1);
    const std::vector<Heard> expected = {{"game", gameEvent.Get(), 1}, {"core", coreEvent.Get(), 1}};
    EXPECT_EQ(heard, expected);
}

TEST_F(EventBusTest, DispatchAllDeliversOnlyEventsWithPersistentListenersAndEmptiesTheQueue)
{
    const sr::Ref<BusProbe> scene = MakeProbe("scene"), persistent = MakeProbe("persistent");
    bus->AddListener(probeKey.Get(), scene->Callback().Get());
    bus->AddPersistentListener(probeKey.Get(), persistent->Callback().Get());
    // Gives the second event a scene listener, so it is left undelivered for want of a persistent
    // one, not for want of any.
    bus->AddListener(EventKey(ProbeKey::SameAsUserSat).Get(), scene->Callback().Get());
    const sr::Ref<ProbeEvent> kept = Posted<ProbeEvent>(1);
    const sr::Ref<SameNumberEvent> dropped = Posted<SameNumberEvent>(2);
    bus->DispatchAll();
    // An event with a persistent listener goes to its scene listeners too. The frame is 0 because
    // `DispatchAll` runs without an `Update`.
    const std::vector<Heard> expected = {{"persistent", kept.Get(), 0}, {"scene", kept.Get(), 0}};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(kept->Disposals, 2) << "dispatched, then disposed again by the drain";
    EXPECT_EQ(dropped->Disposals, 1);
    EXPECT_EQ(bus->QueuedCount(), 0);
}

TEST_F(EventBusTest, NullEventsAndKeysFailAsTheTablesDo)
{
    EXPECT_THROW(bus->Post(nullptr), sr::ManagedException);
    // The null is refused before it is queued, so no later frame meets it.
    EXPECT_EQ(bus->QueuedCount(), 0);
    const sr::Ref<BusProbe> probe = MakeProbe("a");
    EXPECT_THROW(bus->AddListener(nullptr, probe->Callback().Get()), sr::ManagedException);
    EXPECT_THROW(bus->RemoveListener(nullptr, probe->Callback().Get()), sr::ManagedException);
    // Unlike a post, dispatching null does not throw; it only logs.
    bus->Dispatch(nullptr);
    EXPECT_EQ(log.CountContaining("null event"), 1u);
}

TEST_F(EventBusTest, PostAndDeliveryLogTheWholeTextOfShortAndLongEvents)
{
    const sr::Ref<BusProbe> probe = MakeProbe("a");
    bus->AddListener(probeKey.Get(), probe->Callback().Get());
    // Long enough to show that neither log line cuts the text.
    const std::string longTail(400, 'x');
    for (const std::string& tail : {std::string(), std::string(" tail"), longTail})
    {
        SCOPED_TRACE(tail.size());
        const sr::Ref<ProbeEvent> event = sr::New<ProbeEvent>();
        event->Index = 3;
        event->Tail = tail;
        // The recorder keeps the lines of the earlier passes, so each pass counts from here.
        const size_t before = log.Lines().size();
        bus->Post(event);
        RunFrames(1);
        const std::vector<GamePlatform::LogRecorder::Line> lines = log.Lines();
        // Ends the test on a mismatch, since the checks below index both lines.
        ASSERT_EQ(lines.size(), before + 2);
        EXPECT_EQ(lines[before].text, "Posted: Other 3" + tail);
        EXPECT_EQ(lines[before + 1].text, "Dispatched: Other 3" + tail);
        EXPECT_EQ(lines[before + 1].tag, EventDispatcher::kLogTag);
    }
}

TEST_F(EventBusTest, EventsDescribeThemselvesAndReleaseTheirReferencesOnce)
{
    const sr::Ref<ServerAddressEvent> result = sr::New<ServerAddressEvent>();
    EXPECT_EQ(result->Describe(), "ServerAddressChanged False \"\"") << "an unset message is empty, not null";
    result->Dispose();
    // A second release must do no harm, as `DispatchAll` disposes a delivered event twice.
    result->Dispose();
    EXPECT_EQ(result->Message, nullptr);
    const sr::Ref<ConnectionClosedEvent> closed = sr::New<ConnectionClosedEvent>();
    closed->Success = true;
    closed->Kind = GameHall::ClientKind::Hall;
    EXPECT_EQ(closed->Describe(), "ConnectionClosed True Hall");
    // An event without fields gives its bare name, with no space after it.
    EXPECT_EQ(sr::New<GameEndedEvent>()->Describe(), "GameEnded");
}
} // namespace
} // namespace GameCore
