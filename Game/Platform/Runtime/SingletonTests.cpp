/*
 * Checks both singleton templates and the two-way map. The thread tests let eight threads ask for
 * a new class at the same moment and compare addresses, construction counts and the printed
 * creation line. The script tests also ask the runtime's heap and static roots about the instance.
 * Instances are static and outlive a test, so each probe class belongs to one test, except the
 * script probe, whose creation test needs to run while no instance exists.
 */
#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "Game/Platform/Runtime/Singleton.h"
#include "Game/Platform/Runtime/TwoWayMap.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace GamePlatform {

// A script manager: the runtime must make it (an object made with new aborts).
class ScriptManagerProbe final : public sr::Object
{
    KV_CLASS(ScriptManagerProbe, sr::Object)
};
KV_REFLECT(ScriptManagerProbe, "GamePlatform", "ScriptManagerProbe", kPlatformAssembly) {}

namespace {

class CountedManager : public Singleton<CountedManager>
{
public:
    static inline std::atomic<int> constructions{0};

private:
    friend class Singleton<CountedManager>;
    CountedManager() { ++constructions; }
};

TEST(SingletonTest, ThreadsAskingAtOnceShareOneInstanceAndOneCreationLine)
{
    constexpr int kThreads = 8;
    std::vector<CountedManager*> seen(kThreads);
    // Holds the threads until all eight have arrived, so that their first calls can overlap
    // instead of running one after another.
    std::barrier start(kThreads);
    testing::internal::CaptureStdout();
    {
        // Leaving this block joins the threads, so every element of seen is written and the output
        // complete before either is read.
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                seen[i] = &CountedManager::get_Instance();
            });
    }
    const std::string output = testing::internal::GetCapturedStdout();
    for (CountedManager* instance : seen)
        EXPECT_EQ(instance, seen[0]);
    EXPECT_EQ(CountedManager::constructions, 1);
    // Equality with the whole output also proves that the line was printed once; the text is the
    // demangled type name.
    EXPECT_EQ(output, "Singleton created: GamePlatform::(anonymous namespace)::CountedManager\n");
    EXPECT_EQ(&CountedManager::get_Instance(), seen[0]);
}

class SimpleCounted : public SimpleSingleton<SimpleCounted>
{
public:
    SimpleCounted() { ++constructions; }
    // Leaves the counter alone, so constructions counts just the instances get_Instance makes.
    explicit SimpleCounted(int tag) : tag(tag) {}
    static inline std::atomic<int> constructions{0};
    int tag = 0;
};

// The plain singleton's reads take no lock: threads asking at once while it is made still share
// one instance, and a stored instance is what every later read returns.
TEST(SimpleSingletonTest, ThreadsAskingAtOnceShareOneInstanceAndAStoredOneReplacesIt)
{
    constexpr int kThreads = 8;
    std::vector<SimpleCounted*> seen(kThreads);
    std::barrier start(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                seen[i] = &SimpleCounted::get_Instance();
            });
    }
    for (SimpleCounted* instance : seen)
        EXPECT_EQ(instance, seen[0]);
    EXPECT_EQ(SimpleCounted::constructions, 1);

    // The store destroys the instance the threads got, so the pointers in seen dangle from here on
    // and must not be read through.
    SimpleCounted::StoreInstance(std::make_unique<SimpleCounted>(7));
    EXPECT_EQ(SimpleCounted::get_Instance().tag, 7);
    SimpleCounted::StoreInstance(nullptr);
    EXPECT_EQ(SimpleCounted::get_Instance().tag, 7) << "storing nothing keeps the instance";
    // Still 1: the tagged constructor does not count, and no read after the store made a default
    // instance.
    EXPECT_EQ(SimpleCounted::constructions, 1);
}

TEST(SingletonTest, AScriptClassIsMadeByTheRuntimeAndHeldByAStaticRoot)
{
    testing::internal::CaptureStdout();
    ScriptManagerProbe& instance = Singleton<ScriptManagerProbe>::get_Instance();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(&Singleton<ScriptManagerProbe>::get_Instance(), &instance);
    EXPECT_EQ(output, "Singleton created: GamePlatform.ScriptManagerProbe\n") << "the instance's text";
    EXPECT_EQ(instance.GetClass(), &ScriptManagerProbe::Class());
    size_t live = 0;
    sr::ForEachLiveObject([&](sr::Object* object) { live += object == &instance; });
    EXPECT_EQ(live, 1u) << "a live object of the runtime's heap";
    size_t roots = 0;
    sr::ForEachStaticRoot([&](sr::Object* object) { roots += object == &instance; });
    EXPECT_EQ(roots, 1u) << "the collector and the liveness walk reach it";
}

// The destructor is private too, so the friend line also serves the delete in ReleaseInstance.
class ReleasedManager : public Singleton<ReleasedManager>
{
public:
    int value = 20;
    static inline std::atomic<int> destructions{0};

private:
    friend class Singleton<ReleasedManager>;
    ReleasedManager() = default;
    ~ReleasedManager() { ++destructions; }
};

TEST(SingletonTest, ReleasingTheInstanceDestroysItAndTheNextAccessMakesAFreshOneWithItsDefaults)
{
    testing::internal::CaptureStdout();
    ReleasedManager::get_Instance().value = 7;
    ReleasedManager::ReleaseInstance();
    EXPECT_EQ(ReleasedManager::destructions, 1);
    // Compares the value, not the address, since the allocator may hand out the same memory again:
    // 7 would mean the old object, 20 a new one.
    EXPECT_EQ(ReleasedManager::get_Instance().value, 20) << "a fresh object";
    ReleasedManager::ReleaseInstance();
    ReleasedManager::ReleaseInstance(); // nothing left to release
    const std::string output = testing::internal::GetCapturedStdout();
    // Two instances were made and destroyed; the third release found null and returned.
    EXPECT_EQ(ReleasedManager::destructions, 2);
    EXPECT_EQ(output, "Singleton created: GamePlatform::(anonymous namespace)::ReleasedManager\n"
                      "Singleton created: GamePlatform::(anonymous namespace)::ReleasedManager\n");
}

TEST(SingletonTest, ReleasingAScriptInstanceDropsItsStaticRoot)
{
    testing::internal::CaptureStdout();
    // Kept for its address only: once released, the object may be collected.
    sr::Object* first = &Singleton<ScriptManagerProbe>::get_Instance();
    Singleton<ScriptManagerProbe>::ReleaseInstance();
    size_t roots = 0;
    sr::ForEachStaticRoot([&](sr::Object* object) { roots += object == first; });
    EXPECT_EQ(roots, 0u);
    EXPECT_NE(&Singleton<ScriptManagerProbe>::get_Instance(), nullptr);
    // Ends the capture, whose text is not needed; GoogleTest allows one stdout capture at a time.
    testing::internal::GetCapturedStdout();
}

TEST(TwoWayMapTest, EitherSideFindsItsCounterpart)
{
    TwoWayMap<int, std::string> map;
    map.Add(1, "one");
    map.Add(2, "two");
    EXPECT_EQ(map.get_Count(), 2);
    EXPECT_EQ(map.GetValue(2), "two");
    EXPECT_EQ(map.GetKey("one"), 1);
    EXPECT_TRUE(map.ContainsKey(1));
    EXPECT_TRUE(map.ContainsValue("two"));
    EXPECT_FALSE(map.ContainsValue("three"));
    EXPECT_THROW(map.GetValue(3), std::out_of_range);
    EXPECT_THROW(map.GetKey("three"), std::out_of_range);

    // The copy adds every pair to its own tables, so clearing the source leaves it at 2.
    const TwoWayMap<int, std::string> copy(map);
    map.Clear();
    EXPECT_EQ(map.get_Count(), 0);
    EXPECT_EQ(copy.get_Count(), 2);
    EXPECT_EQ(copy.GetKey("two"), 2);
}

TEST(TwoWayMapTest, ADuplicateKeyOrValueFailsAndChangesNothing)
{
    TwoWayMap<int, std::string> map;
    map.Add(1, "one");
    try
    {
        // Key 2 is free, so the value check is the one that throws, before either table is
        // written.
        map.Add(2, "one");
        ADD_FAILURE() << "a present value was added again";
    }
    catch (const std::invalid_argument& error)
    {
        EXPECT_EQ(std::string(error.what()), "An item with the same value has already been added: one");
    }
    EXPECT_THROW(map.Add(1, "uno"), std::invalid_argument);
    EXPECT_EQ(map.get_Count(), 1);
    EXPECT_FALSE(map.ContainsKey(2));
    EXPECT_FALSE(map.ContainsValue("uno"));
}

TEST(TwoWayMapTest, ContainsAsksForThePairNotForEachSide)
{
    TwoWayMap<int, std::string> map;
    map.Add(1, "one");
    map.Add(2, "two");
    EXPECT_TRUE(map.Contains(1, "one"));
    // Key 1 holds "one", so the final comparison of "one" with "two" decides.
    EXPECT_FALSE(map.Contains(1, "two")) << "two is present, but for another key";
    EXPECT_FALSE(map.Contains(3, "one"));
}

} // namespace
} // namespace GamePlatform
