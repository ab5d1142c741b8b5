// HashSet, ArrayList and Hashtable: value equality of keys, order, errors, interface dispatch by
// name and tracing of what they hold.
#include <gtest/gtest.h>

#include <string>

#include "Host/ScriptRuntime/ClassLib/Collections.h"
#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "Host/ScriptRuntime/ClassLib/HashSet.h"
#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"

namespace CollectionsTestTypes {

using namespace sr;

// South has the number 1, so that a boxed int32_t of 1 can serve as a key with the same number but
// another type.
enum class Seat : int32_t
{
    East = 0,
    South = 1,
};
KV_ENUM_DECL(Seat);
KV_ENUM(Seat, "Tests", "Seat", "CollectionsTests.dll")
{
    e.Member("East", Seat::East);
    e.Member("South", Seat::South);
}

// Refers to one collection of each kind, so that a test can put the holder into its own
// collections and close a cycle through each.
class Holder : public Object
{
    KV_CLASS(Holder, Object)
public:
    Ref<ArrayList> list;
    Ref<Hashtable> table;
    Ref<HashSet<Ref<Object>>> set;
};
KV_REFLECT(Holder, "Tests", "Holder", "CollectionsTests.dll")
{
    // The fields have to be registered for the collector to get from a holder to its collections;
    // the cycle test depends on it.
    KV_F(list);
    KV_F(table);
    KV_F(set);
}

} // namespace CollectionsTestTypes

namespace {

using namespace sr;
using namespace CollectionsTestTypes;

TEST(Collections, HashSetKeepsOneOfEachValueInInsertionOrder)
{
    Ref<HashSet<Ref<String>>> names = New<HashSet<Ref<String>>>();
    EXPECT_TRUE(names->Add(String::FromUtf8("b")));
    EXPECT_TRUE(names->Add(String::FromUtf8("a")));
    EXPECT_FALSE(names->Add(String::FromUtf8("b"))); // equal by value
    EXPECT_EQ(names->Count(), 2);
    EXPECT_TRUE(names->Contains(String::FromUtf8("a")));
    EXPECT_TRUE(names->Remove(String::FromUtf8("b")));
    EXPECT_FALSE(names->Remove(String::FromUtf8("b")));
    // A value added again after its removal goes to the end, which is why the walk gives "ab" and
    // not the "ba" of the first additions.
    names->Add(String::FromUtf8("b"));
    std::string order;
    names->ForEach([&](Ref<String>& name) { order += name->ToUtf8(); });
    EXPECT_EQ(order, "ab");
    // The suffix is the runtime's mark for a generic class with one type parameter.
    EXPECT_STREQ(names->GetClass()->name, "HashSet`1");
}

TEST(Collections, BoxedEnumerationsAreKeysByTypeAndValue)
{
    Ref<Hashtable> handlers = New<Hashtable>();
    // Each BoxValue call below is a separate box, so the entry is found only if keys are compared
    // by type and content instead of by object identity.
    handlers->set_Item(BoxValue(Seat::South), String::FromUtf8("south"));
    EXPECT_EQ(static_cast<String*>(handlers->get_Item(BoxValue(Seat::South)).Get())->ToUtf8(), "south");
    EXPECT_EQ(handlers->get_Item(BoxValue(int32_t(1))).Get(), nullptr); // the same number of another type
    EXPECT_EQ(handlers->get_Item(BoxValue(Seat::East)).Get(), nullptr);
    Ref<HashSet<Ref<Object>>> seen = New<HashSet<Ref<Object>>>();
    EXPECT_TRUE(seen->Add(BoxValue(Seat::East)));
    EXPECT_FALSE(seen->Add(BoxValue(Seat::East)));
}

TEST(Collections, ModifyingWhileEnumeratingRaises)
{
    Ref<Dictionary<int32_t, int32_t>> counts = New<Dictionary<int32_t, int32_t>>();
    for (int32_t i = 0; i < 3; ++i)
        counts->Add(i, i);
    int visits = 0;
    // The callback removes the entry it is visiting. The walk has to raise before it reaches a
    // second entry, so exactly one visit is counted.
    EXPECT_EQ(RaisedClassName([&] { counts->ForEach([&](int32_t& key, int32_t&) { ++visits, counts->Remove(key); }); }),
              "System.InvalidOperationException");
    EXPECT_EQ(visits, 1);
    // The value arrives by reference, so the entry for 2 becomes 20 in the dictionary itself.
    counts->ForEach([](int32_t&, int32_t& value) { value *= 10; }); // changing values is allowed
    EXPECT_EQ(counts->Get(2), 20);
}

TEST(Collections, ManyRemovalsKeepTheOrderAndTheLookups)
{
    Ref<Dictionary<int32_t, int32_t>> squares = New<Dictionary<int32_t, int32_t>>();
    for (int32_t i = 0; i < 100; ++i)
        squares->Add(i, i * i);
    // Removes 0, 3, 6 and so on up to 99: 34 keys go and 66 stay, with gaps spread over the whole
    // table.
    for (int32_t i = 0; i < 100; i += 3)
        squares->Remove(i);
    int32_t previous = -1;
    int32_t seen = 0;
    squares->ForEach([&](int32_t& key, int32_t& value) {
        // Keys were added in rising order, so a rising walk means that insertion order survived
        // the removals.
        EXPECT_GT(key, previous);
        EXPECT_EQ(value, key * key);
        previous = key;
        ++seen;
    });
    // Were a removed entry still visited, or a remaining one skipped, the number of visits would
    // differ from the count.
    EXPECT_EQ(seen, squares->Count());
    // 98 is the last key left, since 99 is a multiple of 3 and was removed.
    EXPECT_EQ(squares->Get(98), 98 * 98);
    EXPECT_FALSE(squares->ContainsKey(99));
}

TEST(Collections, ArrayListIndexesChecksAndComparesByEquals)
{
    Ref<ArrayList> list = New<ArrayList>();
    EXPECT_EQ(list->Add(String::FromUtf8("x")), 0);
    EXPECT_EQ(list->Add(BoxValue(int32_t(7))), 1);
    // Inserting at the front shifts the others: the list is now null, "x", 7, so the 7 added at
    // index 1 is found at 2.
    list->Insert(0, nullptr);
    EXPECT_EQ(list->get_Count(), 3);
    EXPECT_EQ(list->IndexOf(BoxValue(int32_t(7))), 2);
    // Null is searched for like a value and found at index 0; it does not count as "not found".
    EXPECT_EQ(list->IndexOf(nullptr), 0);
    EXPECT_TRUE(list->Contains(String::FromUtf8("x")));
    list->Remove(String::FromUtf8("x"));
    EXPECT_EQ(list->get_Count(), 2);
    Ref<Array<Ref<Object>>> array = list->ToArray();
    ASSERT_EQ(array->Length(), 2u);
    // With "x" gone the list is null, 7, and the array keeps that order.
    EXPECT_EQ(Unbox<int32_t>((*array)[1].Get()), 7);
    // The list holds two items here. Index 2 is therefore the first one refused for reading and
    // removing, while inserting still accepts 2 and refuses 3.
    const struct
    {
        const char* what;
        std::function<void()> call;
    } misuse[] = {
        {"read past the end", [&] { list->get_Item(2); }},
        {"write before the start", [&] { list->set_Item(-1, nullptr); }},
        {"insert past the end", [&] { list->Insert(3, nullptr); }},
        {"remove past the end", [&] { list->RemoveAt(2); }},
    };
    for (const auto& m : misuse)
        EXPECT_EQ(RaisedClassName(m.call), "System.ArgumentOutOfRangeException") << m.what;
    list->Clear();
    EXPECT_EQ(list->get_Count(), 0);
}

TEST(Collections, HashtableReadsMissingKeysAsNullAndRefusesNullAndDuplicateKeys)
{
    Ref<Hashtable> table = New<Hashtable>();
    table->Add(String::FromUtf8("k"), BoxValue(int32_t(1)));
    EXPECT_EQ(table->get_Item(String::FromUtf8("missing")).Get(), nullptr);
    EXPECT_EQ(RaisedClassName([&] { table->Add(String::FromUtf8("k"), nullptr); }), "System.ArgumentException");
    EXPECT_EQ(RaisedClassName([&] { table->get_Item(nullptr); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedClassName([&] { table->set_Item(nullptr, nullptr); }), "System.ArgumentNullException");
    // Unlike Add, set_Item accepts a key that is present: the value changes from 1 to 2 and the
    // count stays at 1.
    table->set_Item(String::FromUtf8("k"), BoxValue(int32_t(2)));
    EXPECT_EQ(Unbox<int32_t>(table->get_Item(String::FromUtf8("k")).Get()), 2);
    EXPECT_EQ(table->get_Count(), 1);
    table->Remove(String::FromUtf8("k"));
    EXPECT_FALSE(table->ContainsKey(String::FromUtf8("k")));
}

// Room asked for before, between or beyond what a table holds, after removals left holes in its
// index: every key stays found and the order of insertion stays.
TEST(Collections, ReservingRoomKeepsTheKeysTheirOrderAndTheLookups)
{
    // After the removals the table holds 20 keys and ends with 50. The sizes ask for no room, for
    // less than it holds, for an amount it later outgrows, and for more than it ever needs.
    for (const size_t room : {size_t(0), size_t(5), size_t(40), size_t(500)})
    {
        Ref<Hashtable> table = New<Hashtable>();
        Ref<ArrayList> list = New<ArrayList>();
        for (int32_t i = 0; i < 30; ++i)
            table->set_Item(BoxValue(i), BoxValue(i * i));
        // Takes out the ten multiples of 3 below 30, leaving 20 keys.
        for (int32_t i = 0; i < 30; i += 3)
            table->Remove(BoxValue(i));
        list->Add(String::FromUtf8("first"));
        table->Reserve(room);
        list->Reserve(room);
        for (int32_t i = 30; i < 60; ++i)
        {
            table->set_Item(BoxValue(i), BoxValue(i * i));
            list->Add(BoxValue(i));
        }
        table->set_Item(BoxValue(int32_t(31)), BoxValue(int32_t(-1))); // replaced in place
        // 20 keys were left and 30 were added; setting 31 again adds none.
        EXPECT_EQ(table->get_Count(), 50) << room;
        int32_t previous = -1;
        // Key 31 was set last but must still come between 30 and 32. Had the replacement moved it
        // to the end, the check for rising keys would fail.
        table->ForEach([&](const Ref<Object>& key, const Ref<Object>& value) {
            const int32_t k = Unbox<int32_t>(key.Get());
            EXPECT_GT(k, previous) << room;
            EXPECT_NE(k % 3 == 0 && k < 30, true) << room;
            EXPECT_EQ(Unbox<int32_t>(value.Get()), k == 31 ? -1 : k * k) << room;
            previous = k;
        });
        // Looks up the removed keys as well, so that a lookup finding a stale entry is noticed as
        // much as one losing a key.
        for (int32_t i = 0; i < 60; ++i)
            EXPECT_EQ(table->ContainsKey(BoxValue(i)), i >= 30 || i % 3 != 0) << room << " " << i;
        // The text "first" and the 30 numbers make 31 items, so the last index is 30 and holds 59.
        ASSERT_EQ(list->get_Count(), 31) << room;
        EXPECT_EQ(static_cast<String*>(list->get_Item(0).Get())->ToUtf8(), "first");
        EXPECT_EQ(Unbox<int32_t>(list->get_Item(30).Get()), 59);
    }
}

TEST(Collections, TheNonGenericInterfacesAreFoundByNameAndDispatchToTheCollections)
{
    // Must come before the lookups by name below, which find only registered classes.
    RegisterAllClasses();
    const ClassInfo* ilist = FindClass(GetCoreImage(), "System.Collections", "IList");
    const ClassInfo* idictionary = FindClass(GetCoreImage(), "System.Collections", "IDictionary");
    ASSERT_TRUE(ilist && idictionary);
    EXPECT_EQ(FindClass(GetCoreImage(), "System.Collections", "ArrayList"), &ArrayList::Class());
    EXPECT_EQ(FindClass(GetCoreImage(), "System.Collections", "Hashtable"), &Hashtable::Class());
    EXPECT_TRUE(IsSubclassOf(&ArrayList::Class(), ilist));
    EXPECT_TRUE(IsSubclassOf(&Hashtable::Class(), idictionary));
    EXPECT_FALSE(IsSubclassOf(&Hashtable::Class(), ilist));

    Ref<ArrayList> list = New<ArrayList>();
    // Starts from the interface's method and resolves it for the list's actual class, the way a
    // caller that knows only IList would reach ArrayList::Add.
    const MethodInfo* add = GetVirtualMethod(list->GetClass(), FindMethod(ilist, "Add", 1, 0));
    ASSERT_NE(add, nullptr);
    Ref<String> item = String::FromUtf8("via IList");
    // A reference argument is passed as the object pointer itself, with no further indirection.
    // The int32_t result comes back boxed, hence the Unbox below.
    void* args[] = {item.Get()};
    Object* exception = nullptr;
    PoolScope pool;
    EXPECT_EQ(Unbox<int32_t>(add->invoke(add, list.Get(), args, &exception)), 0);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(list->get_Item(0).Get(), item.Get());
}

TEST(Collections, WhatTheCollectionsHoldIsTracedSoCyclesThroughThemAreCollected)
{
    // Garbage left by earlier tests has to go before counting. Otherwise the later collection
    // would free it too, and the count would end below the starting value.
    CollectGarbage();
    size_t before = LiveObjectCount();
    {
        Ref<Holder> holder = New<Holder>();
        holder->list = New<ArrayList>();
        holder->table = New<Hashtable>();
        holder->set = New<HashSet<Ref<Object>>>();
        // From here each collection refers back to the holder that refers to it, so the objects
        // keep each other referenced after the local reference is gone.
        holder->list->Add(holder);
        holder->table->set_Item(String::FromUtf8("self"), holder);
        holder->set->Add(holder);
    }
    // Proves that the cycles outlive the scope; without this check the test would also pass if
    // nothing were left to collect.
    EXPECT_GT(LiveObjectCount(), before);
    CollectGarbage();
    // The count returns to its start only if all three collections show the collector what they
    // hold, as one that did not would keep its cycle alive.
    EXPECT_EQ(LiveObjectCount(), before);
}

} // namespace
