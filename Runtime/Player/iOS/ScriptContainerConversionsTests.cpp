// Platform values to script containers and back: the kind table, dropped values, dates against
// the reference tick count, byte lists, and the "Invalid key/value type." failures.
#include "Runtime/Player/iOS/ScriptContainerConversions.h"

#include <gtest/gtest.h>

#include <functional>

#include "Host/ScriptRuntime/ClassLib/Collections.h"
#include "Host/ScriptRuntime/ClassLib/DateTime.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "Host/Services/PlatformValues.h"
#include "Runtime/Player/iOS/ScriptServicesTestSupport.h"

namespace
{
class ScriptContainerConversionsTest : public ::testing::Test
{
protected:
    static sr::Hashtable& AsTable(const sr::Ref<sr::Object>& object)
    {
        auto* table = dynamic_cast<sr::Hashtable*>(object.Get());
        EXPECT_NE(table, nullptr);
        return *table;
    }
    static sr::Ref<sr::Object> Key(const char* text) { return sr::String::FromUtf8(text); }

    ScriptServicesTestEnvironment m_Environment;
    sr::PoolScope m_Pool;
};

TEST_F(ScriptContainerConversionsTest, EveryPlatformKindBecomesItsScriptValue)
{
    const uikit::UserInfo info{
        {"text", std::string("hello")},
        {"flag", services::Number::Bool(true)},
        {"int", services::Number::Int32(-7)},
        {"long", services::Number::Int64(int64_t(1) << 40)},
        {"float", services::Number::Float(1.5f)},
        {"double", services::Number::Double(2.25)},
        {"short", services::Number::UInt16(9)},
        {"bytes", services::Data{{1, 2, 255}}},
        {"list", services::Array{std::string("a"), services::Number::Int32(3)}},
        {"nested", uikit::UserInfo{{"inner", std::string("x")}}},
        {"date", services::Date{0.0}},
    };
    const sr::Ref<sr::Object> converted = PlatformDictionaryToHashtable(&info);
    sr::Hashtable& table = AsTable(converted);
    EXPECT_EQ(table.get_Count(), 10) << "the number of type code \"S\" is dropped";
    EXPECT_FALSE(table.Contains(Key("short")));
    EXPECT_EQ(dynamic_cast<sr::String*>(table.get_Item(Key("text")).Get())->ToUtf8(), "hello");
    EXPECT_TRUE(sr::Unbox<bool>(table.get_Item(Key("flag")).Get()));
    EXPECT_EQ(sr::Unbox<int32_t>(table.get_Item(Key("int")).Get()), -7);
    EXPECT_EQ(sr::Unbox<int64_t>(table.get_Item(Key("long")).Get()), int64_t(1) << 40);
    EXPECT_EQ(sr::Unbox<float>(table.get_Item(Key("float")).Get()), 1.5f);
    EXPECT_EQ(sr::Unbox<double>(table.get_Item(Key("double")).Get()), 2.25);

    auto* bytes = dynamic_cast<sr::ArrayList*>(table.get_Item(Key("bytes")).Get());
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(bytes->get_Count(), 3);
    EXPECT_EQ(sr::Unbox<uint8_t>(bytes->get_Item(2).Get()), 255);
    auto* list = dynamic_cast<sr::ArrayList*>(table.get_Item(Key("list")).Get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->get_Count(), 2);
    const sr::Ref<sr::Object> nestedObject = table.get_Item(Key("nested"));
    sr::Hashtable& nested = AsTable(nestedObject);
    EXPECT_EQ(dynamic_cast<sr::String*>(nested.get_Item(Key("inner")).Get())->ToUtf8(), "x");
    EXPECT_EQ(sr::Unbox<sr::DateTime>(table.get_Item(Key("date")).Get()).get_Ticks(), kReferenceDateTicks);

    const sr::Ref<sr::Object> empty = PlatformDictionaryToHashtable(nullptr);
    EXPECT_EQ(AsTable(empty).get_Count(), 0);
}

TEST_F(ScriptContainerConversionsTest, TheReferenceDateConvertsBothWays)
{
    const sr::Ref<sr::Object> date = PlatformValueToScriptObject(services::Date{0.0});
    EXPECT_EQ(sr::Unbox<sr::DateTime>(date.Get()).get_Ticks(), 631139040000000000);
    const std::any back = ScriptObjectToPlatformValue(date.Get());
    ASSERT_NE(std::any_cast<services::Date>(&back), nullptr);
    EXPECT_EQ(std::any_cast<services::Date>(back).secondsSinceReferenceDate, 0.0);

    const std::any later = ScriptObjectToPlatformValue(
        sr::BoxValue(sr::DateTime::FromTicks(kReferenceDateTicks + 15 * 10000000LL, sr::DateTimeKind::Utc)).Get());
    EXPECT_EQ(std::any_cast<services::Date>(later).secondsSinceReferenceDate, 15.0);
}

TEST_F(ScriptContainerConversionsTest, ScriptValuesBecomePlatformValuesRecursively)
{
    sr::Ref<sr::ArrayList> bytes = sr::New<sr::ArrayList>();
    bytes->Add(sr::BoxValue(uint8_t(4)));
    bytes->Add(sr::BoxValue(uint8_t(5)));
    sr::Ref<sr::ArrayList> mixed = sr::New<sr::ArrayList>();
    mixed->Add(sr::BoxValue(int32_t(1)));
    mixed->Add(sr::String::FromUtf8("two"));
    sr::Ref<sr::Hashtable> inner = sr::New<sr::Hashtable>();
    inner->Add(Key("deep"), sr::BoxValue(true));
    sr::Ref<sr::Hashtable> table = sr::New<sr::Hashtable>();
    table->Add(Key("bytes"), bytes);
    table->Add(Key("empty"), sr::New<sr::ArrayList>());
    table->Add(Key("mixed"), mixed);
    table->Add(Key("inner"), inner);
    table->Add(Key("long"), sr::BoxValue(int64_t(-3)));
    table->Add(Key("single"), sr::BoxValue(0.5f));
    table->Add(Key("double"), sr::BoxValue(0.25));

    const uikit::UserInfo info = ScriptDictionaryToPlatformDictionary(table.Get());
    ASSERT_EQ(info.size(), 7u);
    EXPECT_EQ(std::any_cast<services::Data>(info.at("bytes")).bytes, (std::vector<uint8_t>{4, 5}));
    EXPECT_TRUE(std::any_cast<services::Array>(info.at("empty")).empty()) << "an empty list is an array, not data";
    const auto mixedArray = std::any_cast<services::Array>(info.at("mixed"));
    ASSERT_EQ(mixedArray.size(), 2u);
    EXPECT_EQ(std::any_cast<services::Number>(mixedArray[0]).typeCode, "i");
    EXPECT_EQ(std::any_cast<std::string>(mixedArray[1]), "two");
    const auto innerInfo = std::any_cast<uikit::UserInfo>(info.at("inner"));
    EXPECT_EQ(std::any_cast<services::Number>(innerInfo.at("deep")).typeCode, "c");
    EXPECT_EQ(std::any_cast<services::Number>(info.at("long")).typeCode, "q");
    EXPECT_EQ(std::any_cast<services::Number>(info.at("single")).typeCode, "f");
    EXPECT_EQ(std::any_cast<services::Number>(info.at("double")).real, 0.25);
}

TEST_F(ScriptContainerConversionsTest, WrongKindsRaiseInvalidKeyValueType)
{
    sr::Ref<sr::Hashtable> numberKey = sr::New<sr::Hashtable>();
    numberKey->Add(sr::BoxValue(int32_t(1)), sr::String::FromUtf8("one"));
    sr::Ref<sr::ArrayList> byteThenText = sr::New<sr::ArrayList>();
    byteThenText->Add(sr::BoxValue(uint8_t(1)));
    byteThenText->Add(sr::String::FromUtf8("x"));
    sr::Ref<sr::ArrayList> withChar = sr::New<sr::ArrayList>();
    withChar->Add(sr::BoxValue(char16_t(u'c')));

    struct FailureCase
    {
        const char* name;
        std::function<void()> call;
    };
    const FailureCase cases[] = {
        {"a platform number key",
         [] {
             services::KeyedDictionary keyed;
             keyed.entries.emplace_back(services::Number::Int32(1), std::string("one"));
             PlatformValueToScriptObject(keyed);
         }},
        {"a platform value of no known kind", [] { PlatformValueToScriptObject(std::any(3.5)); }},
        {"a script integer key", [&] { ScriptDictionaryToPlatformDictionary(numberKey.Get()); }},
        {"a byte list with a text", [&] { ScriptObjectToPlatformValue(byteThenText.Get()); }},
        {"a script value of no known kind", [&] { ScriptObjectToPlatformValue(withChar.Get()); }},
    };
    for (const FailureCase& failure : cases)
    {
        SCOPED_TRACE(failure.name);
        std::string message;
        EXPECT_EQ(sr::RaisedClassName(failure.call, &message), "KolviEngine.KolviException");
        EXPECT_EQ(message, "Invalid key/value type.");
    }
}
} // namespace
