// Lifetime: counting, the finaliser queue, the cycle collector, GC handles, the coverage check
// and the liveness walk.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/GCHandle.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Testing/FakeClock.h"
#include "Testing/FakeMachineClock.h"

namespace LifetimeTestTypes {

using namespace sr;

constexpr const char* kTestImage = "LifetimeTests.dll";

struct FinalizerLog
{
    int runs = 0;
    bool allOnCallingThread = true;
    pthread_t expected = pthread_self();
};
FinalizerLog g_Finalized;

class Node : public Object
{
    KV_CLASS(Node, Object)
public:
    Ref<Node> next;
    Ref<Object> payload;
};

class FinalizableNode : public Node
{
    KV_CLASS(FinalizableNode, Node)
public:
    void Finalize() override
    {
        ++g_Finalized.runs;
        g_Finalized.allOnCallingThread &= pthread_equal(pthread_self(), g_Finalized.expected) != 0;
        if (resurrectInto)
            *resurrectInto = this;
    }
    Ref<Node>* resurrectInto = nullptr; // not counted: a test slot outside the heap
};

class Bag : public Object
{
    KV_CLASS(Bag, Object)
public:
    Vector<Ref<Object>> items; // a traced C++ container
};

// Forgets to register a Ref member: the coverage check must notice.
class Forgetful : public Object
{
    KV_CLASS(Forgetful, Object)
public:
    Ref<Object> registered;
    Ref<Object> forgotten;
};

// An engine object twin (the liveness filter class) and a behaviour that refers to twins.
class Twin : public Object
{
    KV_CLASS(Twin, Object)
public:
    int32_t id = 0;
};

class Behaviour : public Object
{
    KV_CLASS(Behaviour, Object)
public:
    Ref<Array<Ref<Twin>>> twins;
    Ref<Node> chain;
};

// Holds references only in containers of the runtime, traced members.
class Roster : public Object
{
    KV_CLASS(Roster, Object)
public:
    Vector<Ref<Object>> members;
    Map<int32_t, Ref<Twin>> byId;
};

// A container of references that is no traced member: the coverage check must notice.
class CarelessRoster : public Object
{
    KV_CLASS(CarelessRoster, Object)
public:
    int32_t size = 0;
    UnorderedMap<int32_t, Ref<Twin>> cache;
};

// A standard container of references with the standard allocator does not compile.
template <class T>
concept Complete = requires { sizeof(T); };
static_assert(!Complete<std::allocator<Ref<Twin>>>);
static_assert(!Complete<std::allocator<std::pair<const int32_t, Ref<Twin>>>>);
// Nor one whose elements hold references inside pairs, tuples, optionals, arrays or containers.
static_assert(!Complete<std::allocator<std::pair<int32_t, Ref<Twin>>>>);
static_assert(!Complete<std::allocator<std::tuple<int32_t, std::string, Ref<Twin>>>>);
static_assert(!Complete<std::allocator<std::optional<Ref<Twin>>>>);
static_assert(!Complete<std::allocator<std::array<Ref<Twin>, 2>>>);
static_assert(!Complete<std::allocator<Vector<std::pair<int32_t, Ref<Twin>>>>>);
static_assert(Complete<std::allocator<std::pair<int32_t, std::string>>>);
static_assert(Complete<RefAllocator<Ref<Twin>>>);

// Nor one of plain structs whose fields hold references, wherever the field sits: after plain
// fields, in an array, in a nested struct (first field plain), in a base, past twenty fields.
struct TaggedTwin
{
    int32_t tag = 0;
    Ref<Twin> twin;
};
struct Pose
{
    int32_t slot;
    float where[3];
    Ref<Twin> twins[2];
};
struct Wrapped
{
    TaggedTwin tagged;
};
struct Extended : TaggedTwin
{
    double weight;
};
struct MoveOnlyBeside
{
    std::unique_ptr<int> owned;
    Ref<Twin> twin;
};
struct Listed
{
    std::string name;
    Vector<Ref<Twin>> twins;
};
struct Wide
{
    int32_t f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19;
    std::string name;
    Ref<Twin> twin;
};
template <class T>
struct Slot
{
    int32_t index;
    Ref<T> held;
};
static_assert(!Complete<std::allocator<TaggedTwin>>);
static_assert(!Complete<std::allocator<Pose>>);
static_assert(!Complete<std::allocator<Wrapped>>);
static_assert(!Complete<std::allocator<Extended>>);
static_assert(!Complete<std::allocator<MoveOnlyBeside>>);
static_assert(!Complete<std::allocator<Listed>>);
static_assert(!Complete<std::allocator<Wide>>);
static_assert(!Complete<std::allocator<Slot<Twin>>>);
static_assert(!Complete<std::allocator<std::pair<int32_t, TaggedTwin>>>);
// Structs of plain values, strings, standard containers of them and optionals still may.
struct Plain
{
    int32_t id;
    float where[3];
    std::string name;
    std::vector<int32_t> scores;
    std::optional<int32_t> best;
    std::pair<int32_t, std::string> label;
};
struct Empty
{
};
// A wire record of long byte arrays has more slots than the check counts: it goes unchecked.
struct WireRecord
{
    int32_t id;
    int8_t name[61];
    int8_t address[256];
};
static_assert(Complete<std::allocator<Plain>>);
static_assert(Complete<std::allocator<WireRecord>>);
static_assert(Complete<std::allocator<Empty>>);

// Value types that hold references, for arrays of them: a link nested twice in a route, so the
// references sit at +8 and +24 of each 32-byte element.
struct Link
{
    KV_VALUE_TYPE(Link)
    int32_t weight = 0;
    Ref<Object> target;
};
struct Route
{
    KV_VALUE_TYPE(Route)
    Link first;
    Link second;
};
static_assert(sizeof(Route) == 32);

// A plain struct that declares its reference to the tracer beside it, and a class holding them.
struct Seat
{
    int32_t chair = 0;
    Ref<Object> occupant;

    friend void TraceMember(Seat& seat, Visitor& visitor) { sr::TraceMember(seat.occupant, visitor); }
};
class Table : public Object
{
    KV_CLASS(Table, Object)
public:
    Vector<Seat> seats;
};

// The two shapes of elements that hold references: pairs, and script value types.
class PairedLinks : public Object
{
    KV_CLASS(PairedLinks, Object)
public:
    Vector<std::pair<int32_t, Ref<Object>>> links;
};

class RoutedLinks : public Object
{
    KV_CLASS(RoutedLinks, Object)
public:
    Vector<Route> routes;
    Map<int32_t, Link> byWeight;
};

KV_STRUCT(Link, "Tests", "Link", kTestImage)
{
    KV_F(weight);
    KV_F(target);
}
KV_STRUCT(Route, "Tests", "Route", kTestImage)
{
    KV_F(first);
    KV_F(second);
}

KV_REFLECT(PairedLinks, "Tests", "PairedLinks", kTestImage)
{
    b.Trace(&PairedLinks::links);
}
KV_REFLECT(RoutedLinks, "Tests", "RoutedLinks", kTestImage)
{
    b.Trace(&RoutedLinks::routes);
    b.Trace(&RoutedLinks::byWeight);
}
KV_REFLECT(Table, "Tests", "Table", kTestImage)
{
    b.Trace(&Table::seats);
}
KV_REFLECT(Node, "Tests", "Node", kTestImage)
{
    KV_F(next);
    KV_F(payload);
}
KV_REFLECT(FinalizableNode, "Tests", "FinalizableNode", kTestImage) {}
KV_REFLECT(Bag, "Tests", "Bag", kTestImage)
{
    b.Trace(&Bag::items);
}
KV_REFLECT(Forgetful, "Tests", "Forgetful", kTestImage)
{
    KV_F(registered);
}
KV_REFLECT(Twin, "Tests", "Twin", kTestImage)
{
    KV_F(id);
}
KV_REFLECT(Behaviour, "Tests", "Behaviour", kTestImage)
{
    KV_F(twins);
    KV_F(chain);
}
KV_REFLECT(Roster, "Tests", "Roster", kTestImage)
{
    b.Trace(&Roster::members);
    b.Trace(&Roster::byId);
}
KV_REFLECT(CarelessRoster, "Tests", "CarelessRoster", kTestImage)
{
    KV_F(size);
}

} // namespace LifetimeTestTypes

namespace {

using namespace sr;
using namespace LifetimeTestTypes;

class Lifetime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Finalized = {};
        CollectGarbage();
        RunPendingFinalizers();
        baseline = LiveObjectCount();
    }
    size_t Added() const { return LiveObjectCount() - baseline; }
    size_t baseline = 0;
};

TEST_F(Lifetime, AcyclicGarbageIsFreedByCountingAlone)
{
    {
        Ref<Node> a = New<Node>();
        a->next = New<Node>();
        a->next->payload = String::FromUtf8("x");
        EXPECT_EQ(Added(), 3u);
    }
    EXPECT_EQ(Added(), 0u);
}

// Objects of up to 256 bytes come from the heap's pages: each is made zeroed at a place of its
// own, also in a slot an earlier object left; larger ones as before. The pages a burst took go
// back once its objects are gone (a size keeps one page with room until the clean-up).
TEST_F(Lifetime, ABurstOfObjectsOfEverySmallSizeIsMadeZeroedApartAndItsPagesGoBack)
{
    ReleaseEmptyObjectPages();
    const size_t pagesBefore = ObjectPageCount();
    constexpr int kObjects = 20000;
    constexpr uintptr_t kLengths = 58; // 64 to 292 bytes with the prefix: every page size and past them
    for (int round = 0; round < 2; ++round) // the second round takes the slots the first left
    {
        std::vector<Array<int32_t>*> arrays;
        for (int i = 0; i < kObjects; ++i)
        {
            Ref<Array<int32_t>> array = Array<int32_t>::New(uintptr_t(i) % kLengths);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(array.Get()) % 16, 0u);
            ASSERT_TRUE(std::all_of(array->begin(), array->end(), [](int32_t value) { return value == 0; }))
                << "round " << round << ", object " << i;
            std::fill(array->begin(), array->end(), i);
            arrays.push_back(array.Detach());
        }
        EXPECT_EQ(Added(), size_t(kObjects));
        EXPECT_GT(ObjectPageCount(), pagesBefore);
        for (int i = 0; i < kObjects; ++i)
            ASSERT_TRUE(std::all_of(arrays[i]->begin(), arrays[i]->end(), [i](int32_t value) { return value == i; }))
                << "object " << i << " shares memory with another";
        for (Array<int32_t>* array : arrays)
            Release(array);
        EXPECT_EQ(Added(), 0u);
        EXPECT_LE(ObjectPageCount(), pagesBefore + kPagedObjectSizeCount);
    }
    ReleaseEmptyObjectPages();
    EXPECT_LE(ObjectPageCount(), pagesBefore);
}

TEST_F(Lifetime, ALongChainIsDestroyedWithoutDeepRecursion)
{
    {
        Ref<Node> head = New<Node>();
        Node* tail = head.Get();
        for (int i = 0; i < 100000; ++i)
        {
            tail->next = New<Node>();
            tail = tail->next.Get();
        }
        EXPECT_EQ(Added(), 100001u);
    }
    EXPECT_EQ(Added(), 0u);
}

TEST_F(Lifetime, CyclesAreFreedByCollectionAndFinalizedOnceOnTheCollectingThread)
{
    {
        Ref<FinalizableNode> a = New<FinalizableNode>();
        Ref<FinalizableNode> b = New<FinalizableNode>();
        a->next = b;
        b->next = a;
        b->payload = String::FromUtf8("owned by the cycle");
    }
    EXPECT_EQ(Added(), 3u); // counting alone cannot free a cycle
    CollectionStats stats = CollectGarbage();
    EXPECT_TRUE(stats.ran);
    EXPECT_EQ(stats.garbage, 2u);
    EXPECT_EQ(stats.finalized, 2u);
    EXPECT_EQ(Added(), 0u);
    EXPECT_EQ(g_Finalized.runs, 2);
    EXPECT_TRUE(g_Finalized.allOnCallingThread);
    CollectGarbage();
    RunPendingFinalizers();
    EXPECT_EQ(g_Finalized.runs, 2);
}

TEST_F(Lifetime, ExternallyHeldCyclesAndWhatTheyReachSurvive)
{
    Ref<Node> a = New<Node>();
    a->next = New<Node>();
    a->next->next = a;
    Ref<Bag> bag = New<Bag>();
    bag->items.push_back(New<Node>());
    static_cast<Node*>(bag->items[0].Get())->next = New<Node>();
    static_cast<Node*>(bag->items[0].Get())->next->payload = bag; // a cycle through the container
    CollectGarbage();
    EXPECT_EQ(Added(), 5u);
    EXPECT_EQ(a->next->next.Get(), a.Get());
    a->next->next = nullptr;
    a = nullptr;
    bag = nullptr;
    EXPECT_EQ(Added(), 3u); // the bag's cycle remains until a collection
    CollectGarbage();
    EXPECT_EQ(Added(), 0u);
}

TEST_F(Lifetime, AnArrayOfStructsReleasesTheReferencesItsElementsHoldWhenItDies)
{
    Ref<Node> kept = New<Node>();
    {
        Ref<Array<Route>> routes = Array<Route>::New(3);
        (*routes)[0].first.target = New<FinalizableNode>();
        (*routes)[2].second.target = kept;
        (*routes)[2].first.target = String::FromUtf8("only in the array");
        EXPECT_EQ(GetReferenceCount(kept.Get()), 2);
        (*routes)[1] = (*routes)[0]; // element assignment counts as the struct's own copy does
        (*routes)[0] = Route{};
        EXPECT_EQ(Added(), 4u); // kept, the array, the finalisable node, the string
    }
    EXPECT_EQ(GetReferenceCount(kept.Get()), 1);
    EXPECT_EQ(RunPendingFinalizers(), 1);
    EXPECT_EQ(g_Finalized.runs, 1);
    EXPECT_EQ(Added(), 1u);
}

TEST_F(Lifetime, CyclesThroughArraysOfStructsAreCollectedUnlessHeld)
{
    Ref<Array<Route>> routes = Array<Route>::New(2);
    {
        Ref<FinalizableNode> owner = New<FinalizableNode>();
        owner->payload = routes;
        owner->next = New<Node>(); // reachable only through the cycle
        (*routes)[1].second.target = owner;
    }
    CollectGarbage();
    EXPECT_EQ(Added(), 3u); // the array is held, and so is what its elements reach
    ASSERT_NE((*routes)[1].second.target.Get(), nullptr);
    EXPECT_NE(static_cast<Node*>((*routes)[1].second.target.Get())->next.Get(), nullptr);
    EXPECT_EQ(g_Finalized.runs, 0);

    routes = nullptr;
    EXPECT_EQ(Added(), 3u); // object -> array -> element -> object: counting alone cannot free it
    CollectionStats stats = CollectGarbage();
    EXPECT_EQ(stats.garbage, 3u); // the owner, the array and the node only the cycle reaches
    EXPECT_EQ(stats.finalized, 1u);
    EXPECT_EQ(Added(), 0u);
}

// The collection timer, driven by a fake machine clock.
class CollectionTimer : public Lifetime
{
protected:
    void SetUp() override
    {
        saved = GetCollectionSchedule();
        SetCollectionSchedule({size_t(1) << 40, 60.0, 5});
        Lifetime::SetUp(); // its collection starts the interval at time 0
    }
    void TearDown() override { SetCollectionSchedule(saved); }
    void MakeCycle()
    {
        Ref<Node> a = New<Node>();
        a->next = New<Node>();
        a->next->next = a;
    }
    CollectionSchedule saved;
    FakeClock clock;
    FakeMachineClock machine{clock}; // installed for the fixture's lifetime
};

TEST_F(CollectionTimer, TheIntervalSinceTheLastCollectionMakesARunDue)
{
    MakeCycle();
    clock.Set(59.9);
    EXPECT_FALSE(CollectGarbageIfDue().ran);
    EXPECT_EQ(Added(), 2u);
    clock.Set(60.0);
    EXPECT_TRUE(CollectGarbageIfDue().ran);
    EXPECT_EQ(Added(), 0u);
    clock.Set(119.0); // the interval restarts at the run
    EXPECT_FALSE(CollectGarbageIfDue().ran);
}

TEST_F(CollectionTimer, TrackedAllocationAndRequestsMakeARunDueBeforeTheInterval)
{
    SetCollectionSchedule({2 * sizeof(Node), 60.0, 5});
    EXPECT_FALSE(CollectGarbageIfDue().ran);
    MakeCycle(); // two tracked nodes reach the threshold
    clock.Set(1.0);
    EXPECT_TRUE(CollectGarbageIfDue().ran);
    EXPECT_EQ(Added(), 0u);
    EXPECT_FALSE(CollectGarbageIfDue().ran); // the run reset the allocation count
    RequestGarbageCollection();
    EXPECT_TRUE(CollectGarbageIfDue().ran);
    EXPECT_FALSE(CollectGarbageIfDue().ran);
}

TEST_F(Lifetime, FinalizableObjectsWaitForTheMainThreadQueue)
{
    Ref<Node> survivor;
    {
        Ref<FinalizableNode> once = New<FinalizableNode>();
        Ref<FinalizableNode> resurrecting = New<FinalizableNode>();
        resurrecting->resurrectInto = &survivor;
    }
    EXPECT_EQ(PendingFinalizerCount(), 2u);
    EXPECT_EQ(Added(), 2u);
    EXPECT_EQ(RunPendingFinalizers(), 2);
    EXPECT_EQ(g_Finalized.runs, 2);
    ASSERT_NE(survivor.Get(), nullptr);
    EXPECT_EQ(Added(), 1u);
    survivor = nullptr; // already finalised: destroyed at once this time
    EXPECT_EQ(PendingFinalizerCount(), 0u);
    EXPECT_EQ(Added(), 0u);
    EXPECT_EQ(g_Finalized.runs, 2);
}

TEST_F(Lifetime, GCHandlesKeepOrFollowTheirTargets)
{
    struct Case
    {
        GCHandleKind kind;
        bool cyclic;
        bool survives;
    };
    const Case cases[] = {
        {GCHandleKind::Strong, false, true},
        {GCHandleKind::Strong, true, true},
        {GCHandleKind::Weak, false, false},
        {GCHandleKind::Weak, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.kind) * 10 + c.cyclic);
        GCHandle handle;
        {
            Ref<Node> target = New<Node>();
            if (c.cyclic)
                target->next = target;
            handle = NewGCHandle(target.Get(), c.kind);
        }
        CollectGarbage();
        Ref<Object> read = GetGCHandleTarget(handle);
        EXPECT_EQ(read.Get() != nullptr, c.survives);
        read = nullptr;
        FreeGCHandle(handle);
        FreeGCHandle(handle); // a second free does nothing
        EXPECT_EQ(GetGCHandleTarget(handle).Get(), nullptr);
        static_cast<void>(CollectGarbage());
        EXPECT_EQ(Added(), 0u);
    }
}

TEST_F(Lifetime, AStaleHandleDoesNotReadItsSlotsNewTarget)
{
    Ref<Node> first = New<Node>();
    GCHandle old = NewGCHandle(first.Get());
    FreeGCHandle(old);
    Ref<Node> second = New<Node>();
    GCHandle reused = NewGCHandle(second.Get());
    EXPECT_NE(old, reused);
    EXPECT_EQ(GetGCHandleTarget(old).Get(), nullptr);
    EXPECT_EQ(GetGCHandleTarget(reused).Get(), second.Get());
    FreeGCHandle(old); // freeing the stale number must not free the new handle
    EXPECT_EQ(GetGCHandleTarget(reused).Get(), second.Get());
    FreeGCHandle(reused);
    EXPECT_EQ(GetGCHandleTarget(kInvalidGCHandle).Get(), nullptr);
}

std::vector<std::string> g_CheckFailures;

TEST_F(Lifetime, AnUnregisteredRefMemberFailsTheCoverageCheckAtFirstInstantiation)
{
    g_CheckFailures.clear();
    SetCheckFailureHandler([](const char* check, const std::string& message) {
        g_CheckFailures.push_back(std::string(check) + ": " + message);
    });
    Ref<Forgetful> first = New<Forgetful>();
    Ref<Forgetful> second = New<Forgetful>(); // checked once per class
    Ref<Node> registered = New<Node>();
    Ref<Bag> traced = New<Bag>();
    Ref<Roster> tracedContainers = New<Roster>();
    Ref<CarelessRoster> untracedContainer = New<CarelessRoster>();
    SetCheckFailureHandler(nullptr);
    ASSERT_EQ(g_CheckFailures.size(), 2u);
    EXPECT_NE(g_CheckFailures[0].find("Tests.Forgetful holds a Ref or a container of Refs at offset 24"),
              std::string::npos)
        << g_CheckFailures[0];
    EXPECT_NE(g_CheckFailures[1].find("Tests.CarelessRoster holds a Ref or a container of Refs at offset 24"),
              std::string::npos)
        << g_CheckFailures[1];
}

// --- Liveness walk --------------------------------------------------------------------

struct Found
{
    std::vector<Object*> objects;
    int batches = 0;
};
int g_BeginHooks = 0;
int g_EndHooks = 0;

void Collect(Object** objects, int32_t count, void* user)
{
    auto* found = static_cast<Found*>(user);
    found->objects.insert(found->objects.end(), objects, objects + count);
    ++found->batches;
}

bool Contains(const Found& found, const Ref<Twin>& twin)
{
    return std::find(found.objects.begin(), found.objects.end(), twin.Get()) != found.objects.end();
}

StaticRef<Twin> s_StaticTwin;

TEST_F(Lifetime, LivenessReportsTwinsReachableFromRootsAndStaticsOnly)
{
    Ref<Behaviour> root = New<Behaviour>();
    Ref<Twin> inArray = New<Twin>();
    Ref<Twin> deep = New<Twin>();
    Ref<Twin> unreferenced = New<Twin>();
    root->twins = Array<Ref<Twin>>::New(2);
    (*root->twins)[1] = inArray;
    root->chain = New<Node>();
    root->chain->next = New<Node>();
    root->chain->next->payload = deep;
    root->chain->next->next = root->chain; // cycles are walked once
    s_StaticTwin = New<Twin>();

    Found found;
    g_BeginHooks = g_EndHooks = 0;
    LivenessState* state = LivenessCalculationBegin(&Twin::Class(), 2, &Collect, &found, [] { ++g_BeginHooks; },
                                                    [] { ++g_EndHooks; });
    EXPECT_EQ(g_BeginHooks, 1);
    LivenessCalculationFromRoot(root.Get(), state);
    LivenessCalculationFromStatics(state);
    LivenessCalculationEnd(state);
    EXPECT_EQ(g_EndHooks, 1);

    EXPECT_EQ(found.objects.size(), 3u);
    EXPECT_TRUE(Contains(found, inArray));
    EXPECT_TRUE(Contains(found, deep));
    EXPECT_TRUE(Contains(found, s_StaticTwin));
    EXPECT_FALSE(Contains(found, unreferenced));
    EXPECT_GE(found.batches, 2); // a buffer of two flushes more than once
    root->chain->next->next = nullptr;
    s_StaticTwin = nullptr;
}

TEST_F(Lifetime, LivenessReachesObjectsHeldOnlyInsideArraysOfStructs)
{
    Ref<Node> root = New<Node>();
    Ref<Array<Route>> routes = Array<Route>::New(2);
    root->payload = routes;
    Ref<Twin> inElement = New<Twin>();
    Ref<Twin> unreferenced = New<Twin>();
    (*routes)[1].second.target = New<Node>();
    static_cast<Node*>((*routes)[1].second.target.Get())->payload = inElement;
    routes = nullptr;

    Found found;
    LivenessState* state = LivenessCalculationBegin(&Twin::Class(), 16, &Collect, &found, nullptr, nullptr);
    LivenessCalculationFromRoot(root.Get(), state);
    LivenessCalculationEnd(state);
    EXPECT_TRUE(Contains(found, inElement));
    EXPECT_FALSE(Contains(found, unreferenced));
    EXPECT_EQ(found.objects.size(), 1u);
}

TEST_F(Lifetime, LivenessReachesTwinsHeldOnlyInContainerMembers)
{
    Ref<Roster> root = New<Roster>();
    Ref<Twin> listed = New<Twin>();
    Ref<Twin> mapped = New<Twin>();
    Ref<Twin> unreferenced = New<Twin>();
    root->members.push_back(listed);
    root->byId[7] = mapped;

    Found found;
    LivenessState* state = LivenessCalculationBegin(&Twin::Class(), 16, &Collect, &found, nullptr, nullptr);
    LivenessCalculationFromRoot(root.Get(), state);
    LivenessCalculationEnd(state);
    EXPECT_TRUE(Contains(found, listed));
    EXPECT_TRUE(Contains(found, mapped));
    EXPECT_FALSE(Contains(found, unreferenced));
    EXPECT_EQ(found.objects.size(), 2u);
}

TEST_F(Lifetime, CyclesThroughContainerMembersAreCollected)
{
    CollectGarbage();
    size_t baseline = LiveObjectCount();
    {
        Ref<Roster> roster = New<Roster>();
        Ref<Node> member = New<Node>();
        member->payload = roster;
        roster->members.push_back(member);
        Ref<Twin> twin = New<Twin>();
        roster->byId[1] = twin;
    }
    EXPECT_EQ(LiveObjectCount(), baseline + 3);
    EXPECT_EQ(CollectGarbage().garbage, 2u); // the roster and its member; the twin then goes by counting
    EXPECT_EQ(LiveObjectCount(), baseline);
}

// A cycle through container elements that hold references in pairs or in value types (nested
// too) is garbage like any other.
TEST_F(Lifetime, CyclesThroughPairsAndValueTypesInContainersAreCollected)
{
    {
        Ref<PairedLinks> a = New<PairedLinks>();
        Ref<PairedLinks> b = New<PairedLinks>();
        a->links.emplace_back(1, b);
        b->links.emplace_back(2, a);
    }
    {
        Ref<RoutedLinks> a = New<RoutedLinks>();
        Ref<RoutedLinks> b = New<RoutedLinks>();
        Ref<RoutedLinks> c = New<RoutedLinks>();
        Route route;
        route.second.target = b;
        a->routes.push_back(route);
        Link link;
        link.target = c;
        b->byWeight[3] = link;
        route.second.target = a;
        c->routes.push_back(route);
    }
    EXPECT_EQ(Added(), 5u);
    EXPECT_EQ(CollectGarbage().garbage, 5u);
    EXPECT_EQ(Added(), 0u);
}

// A cycle through plain structs in a container member, each struct declaring its reference, is
// garbage like any other; what only the cycle reaches goes with it.
TEST_F(Lifetime, CyclesThroughPlainStructsInContainersAreCollected)
{
    {
        Ref<Table> a = New<Table>();
        Ref<Table> b = New<Table>();
        a->seats.push_back({1, b});
        a->seats.push_back({2, New<Twin>()});
        b->seats.push_back({3, a});
    }
    EXPECT_EQ(Added(), 3u);
    CollectionStats stats = CollectGarbage();
    EXPECT_EQ(stats.garbage, 2u); // the two tables; the twin then goes by counting
    EXPECT_EQ(Added(), 0u);
}

TEST_F(Lifetime, PlainStructsInContainersHeldFromOutsideSurviveACollection)
{
    Ref<Table> held = New<Table>();
    {
        Ref<Table> other = New<Table>();
        held->seats.push_back({1, other});
        other->seats.push_back({2, held});
    }
    CollectGarbage();
    EXPECT_EQ(Added(), 2u);
    ASSERT_EQ(held->seats.size(), 1u);
    EXPECT_NE(held->seats[0].occupant.Get(), nullptr);
}

} // namespace
