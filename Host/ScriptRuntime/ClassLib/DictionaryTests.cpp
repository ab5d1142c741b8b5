// The dictionary: key equality by value, insertion order, errors, tracing of keys and values.
#include <gtest/gtest.h>

#include <string>

#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"

namespace DictionaryTestTypes {

using namespace sr;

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
    EXPECT_EQ(RaisedClassName([&] { counts->Get(EventId::HideTip); }), "System.Collections.Generic.KeyNotFoundException");
    EXPECT_TRUE(counts->ContainsKey(EventId::ShowTip));
    EXPECT_STREQ(counts->GetClass()->name, "Dictionary`2");
    EXPECT_EQ(counts->GetClass()->genericArgs.at(0), &ClassOf<EventId>());
}

TEST(Dictionary, KeysAndValuesAreTracedSoCyclesThroughThemAreCollected)
{
    CollectGarbage();
    size_t before = LiveObjectCount();
    {
        Ref<DictionaryNode> a = New<DictionaryNode>();
        Ref<DictionaryNode> b = New<DictionaryNode>();
        a->links = New<Dictionary<Ref<String>, Ref<DictionaryNode>>>();
        b->links = New<Dictionary<Ref<String>, Ref<DictionaryNode>>>();
        a->links->Add(String::FromUtf8("b"), b);
        b->links->Add(String::FromUtf8("a"), a);
    }
    EXPECT_GT(LiveObjectCount(), before);
    CollectGarbage();
    EXPECT_EQ(LiveObjectCount(), before);
}

} // namespace
