// The dictionary: key equality by value, insertion order, errors, tracing of keys and values.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"

namespace DictionaryTestTypes {

using namespace sr;

// An enum key exercises look-up by value for a type that is neither a reference nor a plain
// integer.
enum class EventId : int32_t
{
    ShowTip = 3,
    HideTip = 9,
};
KV_ENUM_DECL(EventId);
KV_ENUM(EventId, "Tests", "EventId", "DictionaryTests.dll")
{
    e.Member("ShowTip", EventId::ShowTip);
    e.Member("HideTip", EventId::HideTip);
}

// Nodes refer to each other only through dictionary values, which the collection test needs for
// its cycle.
class DictionaryNode : public Object
{
    KV_CLASS(DictionaryNode, Object)
public:
    Ref<Dictionary<Ref<String>, Ref<DictionaryNode>>> links;
};
KV_REFLECT(DictionaryNode, "Tests", "Node", "DictionaryTests.dll")
{
    KV_F(links);
}

// Every key of one hash: each look-up walks the whole chain of its slot.
class CollidingKey : public Object
{
    KV_CLASS(CollidingKey, Object)
public:
    // Only the hash is overridden. Equality stays the inherited one, under which separately
    // created keys count as different.
    int32_t GetHashCode() override { return 7; }
};
KV_REFLECT(CollidingKey, "Tests", "CollidingKey", "DictionaryTests.dll") {}

} // namespace DictionaryTestTypes

namespace {

using namespace sr;
using namespace DictionaryTestTypes;

TEST(Dictionary, StringKeysCompareByValueAndEnumerationKeepsInsertionOrder)
{
    Ref<Dictionary<Ref<String>, int32_t>> scores = New<Dictionary<Ref<String>, int32_t>>();
    scores->Add(String::FromUtf8("zoe"), 3);
    scores->Add(String::FromUtf8("adam"), 1);
    scores->Set(String::FromUtf8("mia"), 2);
    // This is a new string object with equal text, so the entry is found by value; zoe keeps the
    // first place with its new number.
    scores->Set(String::FromUtf8("zoe"), 4); // replaces in place
    EXPECT_EQ(scores->Count(), 3);
    EXPECT_EQ(scores->Get(String::FromUtf8("zoe")), 4);
    std::string order;
    scores->ForEach([&](Ref<String>& key, int32_t& value) { order += key->ToUtf8() + std::to_string(value) + " "; });
    EXPECT_EQ(order, "zoe4 adam1 mia2 ");

    EXPECT_TRUE(scores->Remove(String::FromUtf8("adam")));
    EXPECT_FALSE(scores->Remove(String::FromUtf8("adam")));
    int32_t value = -1;
    EXPECT_FALSE(scores->TryGetValue(String::FromUtf8("adam"), value));
    // A miss overwrites the output with a default value, so the -1 does not survive.
    EXPECT_EQ(value, 0);
    scores->Add(String::FromUtf8("adam"), 5); // re-added keys go to the end
    order.clear();
    scores->ForEach([&](Ref<String>& key, int32_t&) { order += key->ToUtf8() + " "; });
    EXPECT_EQ(order, "zoe mia adam ");
}

TEST(Dictionary, MissingAndDuplicateKeysRaise)
{
    Ref<Dictionary<EventId, int32_t>> counts = New<Dictionary<EventId, int32_t>>();
    counts->Add(EventId::ShowTip, 1);
    EXPECT_EQ(RaisedClassName([&] { counts->Add(EventId::ShowTip, 2); }), "System.ArgumentException");
    // Get raises for a missing key and adds nothing, unlike the subscript of a standard map.
    EXPECT_EQ(RaisedClassName([&] { counts->Get(EventId::HideTip); }), "System.Collections.Generic.KeyNotFoundException");
    EXPECT_TRUE(counts->ContainsKey(EventId::ShowTip));
    EXPECT_STREQ(counts->GetClass()->name, "Dictionary`2");
    EXPECT_EQ(counts->GetClass()->genericArgs.at(0), &ClassOf<EventId>());
}

// Keys added and removed in a scattered order over many rounds, so removed slots pile up, the
// table grows and the holes are compacted: every key present is found with its value, none
// removed is, and enumeration keeps insertion order.
TEST(Dictionary, ChurnOfAddsAndRemovesKeepsEveryLookUpRight)
{
    struct Case
    {
        const char* name;
        int32_t (*key)(int32_t);
    };
    // The key shapes vary which bits carry information, so a slot choice that relied on only some
    // of them would pile keys up. The largest shifted key, 399 << 22, still fits in 32 bits.
    const Case cases[] = {
        {"sequential", [](int32_t i) { return i; }},
        {"high bits only", [](int32_t i) { return i << 22; }},
        {"low bits zero", [](int32_t i) { return i * 4096; }},
    };
    for (const Case& c : cases)
    {
        Ref<Dictionary<int32_t, int32_t>> map = New<Dictionary<int32_t, int32_t>>();
        // The standard map gives the expected contents and the vector the expected order; both are
        // updated beside each operation.
        std::map<int32_t, int32_t> expected;
        std::vector<int32_t> order;
        for (int32_t round = 0; round < 6; ++round)
        {
            for (int32_t i = 0; i < 200; ++i)
            {
                // Even rounds use key numbers 0 to 199 and odd rounds 200 to 399, so each range is
                // revisited after the other has changed the table.
                const int32_t key = c.key(i + 200 * (round % 2));
                // Add raises on a present key, so keys that survived an earlier round are skipped
                // and keep their old value and place.
                if (!expected.count(key))
                {
                    map->Add(key, i + round);
                    expected[key] = i + round;
                    order.push_back(key);
                }
            }
            // Removes about a third of the range from a start that shifts by round. As 7 and 200
            // share no factor, i * 7 % 200 never repeats a key within a round: round 0 takes 0,
            // 21, 42 and so on.
            for (int32_t i = round % 3; i < 200; i += 3)
            {
                const int32_t key = c.key(i * 7 % 200 + 200 * (round % 2));
                EXPECT_EQ(map->Remove(key), expected.erase(key) == 1) << c.name;
                order.erase(std::remove(order.begin(), order.end(), key), order.end());
            }
            ASSERT_EQ(map->Count(), int32_t(expected.size())) << c.name;
            // Covers both ranges, so removed keys and the range left alone in this round are
            // checked too.
            for (int32_t i = 0; i < 400; ++i)
            {
                const int32_t key = c.key(i);
                int32_t value = -1;
                const bool found = map->TryGetValue(key, value);
                ASSERT_EQ(found, expected.count(key) == 1) << c.name << " key " << key;
                // Indexing the expected map with an absent key would insert it and spoil later
                // rounds.
                if (found)
                {
                    EXPECT_EQ(value, expected[key]) << c.name;
                }
            }
            std::vector<int32_t> enumerated;
            map->ForEach([&](int32_t& key, int32_t&) { enumerated.push_back(key); });
            EXPECT_EQ(enumerated, order) << c.name;
        }
        map->Clear();
        EXPECT_EQ(map->Count(), 0);
        EXPECT_FALSE(map->ContainsKey(c.key(1)));
        map->Add(c.key(1), 11); // a cleared map fills again
        EXPECT_EQ(map->Get(c.key(1)), 11);
    }
}

// Maps of a few keys are searched without an index until they outgrow it: at sizes around that
// limit, with holes from removals, re-added keys and growth past it, every look-up and the order
// stay right, for value keys and for keys compared by Equals.
TEST(Dictionary, SmallMapsKeepTheirLookUpsAndOrderWhileGrowingPastTheirFirstEntries)
{
    for (const int32_t size : {1, 2, 7, 8, 9, 16})
    {
        Ref<Dictionary<int32_t, int32_t>> numbers = New<Dictionary<int32_t, int32_t>>();
        Ref<Dictionary<Ref<String>, int32_t>> names = New<Dictionary<Ref<String>, int32_t>>();
        std::vector<int32_t> order;
        // Builds a new string on every call, so a name can be found only by its text, never by
        // being the same object.
        const auto name = [](int32_t key) { return String::FromUtf8("key " + std::to_string(key)); };
        // Keeps both dictionaries and the expected order in step; the value is ten times the key,
        // which lets check work the key out again.
        const auto add = [&](int32_t key) {
            numbers->Add(key, key * 10);
            names->Add(name(key), key * 10);
            order.push_back(key);
        };
        // A failed ASSERT leaves only this lambda, so the test goes on to its next step.
        const auto check = [&](const char* step) {
            ASSERT_EQ(numbers->Count(), int32_t(order.size())) << size << " " << step;
            ASSERT_EQ(names->Count(), int32_t(order.size())) << size << " " << step;
            // The range reaches past both ends: the highest key ever added is size + 11, so -1 and
            // size + 12 must be missing.
            for (int32_t key = -1; key <= size + 12; ++key)
            {
                const bool present = std::find(order.begin(), order.end(), key) != order.end();
                int32_t value = -1;
                EXPECT_EQ(numbers->TryGetValue(key, value), present) << size << " " << step << " " << key;
                // Key 0 also stores 0, which is why presence is compared separately from the
                // value.
                EXPECT_EQ(value, present ? key * 10 : 0) << size << " " << step << " " << key;
                EXPECT_EQ(names->ContainsKey(name(key)), present) << size << " " << step << " " << key;
            }
            std::vector<int32_t> numberOrder;
            numbers->ForEach([&](int32_t& key, int32_t&) { numberOrder.push_back(key); });
            std::vector<int32_t> nameOrder;
            names->ForEach([&](Ref<String>&, int32_t& value) { nameOrder.push_back(value / 10); });
            EXPECT_EQ(numberOrder, order) << size << " " << step;
            EXPECT_EQ(nameOrder, order) << size << " " << step;
        };
        for (int32_t key = 0; key < size; ++key)
            add(key);
        check("filled");
        // The key is an equal but different string; the check after the removals also shows that
        // the failed Add left no entry.
        EXPECT_EQ(RaisedClassName([&] { names->Add(name(0), 0); }), "System.ArgumentException") << size;
        // Removing the even keys leaves a hole at the very first entry for each size, and empties
        // the map of size 1.
        for (int32_t key = 0; key < size; key += 2)
        {
            EXPECT_TRUE(numbers->Remove(key)) << size;
            EXPECT_TRUE(names->Remove(name(key))) << size;
            order.erase(std::find(order.begin(), order.end(), key));
        }
        EXPECT_FALSE(numbers->Remove(0)) << size;
        check("holes");
        // With size 8 the order is now 1, 3, 5, 7, 0.
        add(0); // a re-added key goes to the end
        const int32_t first = order.front();
        // The value written equals the old one, so a failure afterwards points to a changed place
        // or count.
        numbers->Set(first, first * 10); // replaced in place: its place and the count stay
        names->Set(name(first), first * 10);
        check("re-added");
        // Twelve more keys take even the smallest map beyond 8 entries while it still has a
        // history of removals.
        for (int32_t key = size; key < size + 12; ++key)
            add(key);
        check("grown");
        numbers->Clear();
        names->Clear();
        order.clear();
        // Key 3 was present in the larger maps before, so a leftover entry would show up as a
        // duplicate or a wrong order.
        add(3);
        check("cleared and refilled");
    }
}

TEST(Dictionary, KeysOfOneHashAreToldApartByEquality)
{
    Ref<Dictionary<Ref<CollidingKey>, int32_t>> map = New<Dictionary<Ref<CollidingKey>, int32_t>>();
    // Keeps hold of the key objects, because no equal key could be created again for the look-ups.
    Vector<Ref<CollidingKey>> keys;
    for (int32_t i = 0; i < 40; ++i)
    {
        keys.push_back(New<CollidingKey>());
        map->Add(keys.back(), i);
    }
    // Takes out every second key, so a search for a remaining one has to get past removed
    // neighbours with the same hash.
    for (int32_t i = 0; i < 40; i += 2)
        EXPECT_TRUE(map->Remove(keys[size_t(i)]));
    for (int32_t i = 0; i < 40; ++i)
        EXPECT_EQ(map->ContainsKey(keys[size_t(i)]), i % 2 == 1) << i;
    EXPECT_EQ(map->Get(keys[39]), 39);
    // An odd key is still present, so the duplicate is recognised by equality even after the
    // removals.
    EXPECT_EQ(RaisedClassName([&] { map->Add(keys[1], 0); }), "System.ArgumentException");
}

TEST(Dictionary, KeysAndValuesAreTracedSoCyclesThroughThemAreCollected)
{
    // Collecting first gives a baseline without the leftovers of earlier tests.
    CollectGarbage();
    size_t before = LiveObjectCount();
    {
        Ref<DictionaryNode> a = New<DictionaryNode>();
        Ref<DictionaryNode> b = New<DictionaryNode>();
        a->links = New<Dictionary<Ref<String>, Ref<DictionaryNode>>>();
        b->links = New<Dictionary<Ref<String>, Ref<DictionaryNode>>>();
        // Together with the next Add this closes the cycle: a, its dictionary, b, its dictionary,
        // a.
        a->links->Add(String::FromUtf8("b"), b);
        b->links->Add(String::FromUtf8("a"), a);
    }
    // Only growth is checked, not an exact number, as the key strings are objects too.
    EXPECT_GT(LiveObjectCount(), before);
    CollectGarbage();
    // Back at the baseline, so nodes, dictionaries and key strings have all gone.
    EXPECT_EQ(LiveObjectCount(), before);
}

} // namespace
