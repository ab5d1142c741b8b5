#include "Runtime/Player/iOS/ScriptMessageQueue.h"

#include "Runtime/Core/Behaviours/BehaviourTestSupport.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptMessageBridgeDouble.h"
#include "Testing/ScriptingTwinDouble.h"

using Value = ScriptMessageBridgeDouble::Value;

class ScriptMessageQueueTest : public BehaviourTest
{
protected:
    // A script behaviour with a twin whose methods log "<name>.<method>(<text argument>)".
    UserBehaviour& AddReceiver(GameObject& gameObject, const std::string& name, std::vector<std::string> methods)
    {
        ScriptClass& script = MakeScript(name, 0, {});
        for (const std::string& method : methods)
            script.methods[method] = [this, name, method](UserBehaviour& self, ScriptingObjectPtr argument) {
                const Value* value = m_Bridge.FindValue(argument);
                m_Log.push_back(name + "." + method + "(" + (value ? value->text : "null") + ")");
                if (auto found = m_Actions.find(name + "." + method); found != m_Actions.end())
                {
                    const std::function<void(UserBehaviour&)> action = found->second;
                    action(self);
                }
            };
        UserBehaviour& behaviour = StandIn::AddScriptBehaviour(gameObject, script);
        behaviour.SetScriptingObject(m_Twins.CreateTwin(&behaviour, behaviour.GetInstanceID()));
        return behaviour;
    }

    std::vector<std::string> ConsoleTexts() const
    {
        std::vector<std::string> texts;
        for (const CapturedConsoleLine& line : m_Capture.GetConsoleLines())
            texts.push_back(line.text);
        return texts;
    }

    ScriptingTwinDouble m_Twins;
    ScriptMessageBridgeDouble m_Bridge{m_Twins};
    LogCapture m_Capture;
    ScriptMessageQueue m_Queue;
};

TEST_F(ScriptMessageQueueTest, MessagesForOneObjectArriveInQueuingOrderWithTheirTexts)
{
    GameObject& target = MakeGameObject("PayBridge");
    AddReceiver(target, "Pay", {"OnResult", "OnCancel"});
    m_Queue.Queue("PayBridge", "OnResult", "ok:42");
    m_Queue.Queue("PayBridge", "OnCancel", "");
    m_Queue.Queue("PayBridge", "OnResult", nullptr);
    m_Queue.DeliverAll();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Pay.OnResult(ok:42)", "Pay.OnCancel()", "Pay.OnResult()"}));
    EXPECT_EQ(m_Queue.GetQueuedCount(), 0u);
    EXPECT_TRUE(ConsoleTexts().empty());
    EXPECT_EQ(m_Bridge.GetLiveValueCount(), 0) << "every argument is given back after its delivery";
}

TEST_F(ScriptMessageQueueTest, AMessageForAMissingObjectPrintsTheNotFoundLineAndIsGone)
{
    m_Queue.Queue("Nobody", "OnResult", "x");
    m_Queue.DeliverAll();
    EXPECT_EQ(ConsoleTexts(), (std::vector<std::string>{"SendMessage: object Nobody not found!\n"}));
    m_Capture.Clear();
    m_Queue.DeliverAll();
    EXPECT_TRUE(ConsoleTexts().empty());
}

TEST_F(ScriptMessageQueueTest, AnInactiveObjectOrOneWithoutTheMethodPrintsTheNoReceiverLine)
{
    GameObject& sleeping = MakeGameObject("Sleeping");
    AddReceiver(sleeping, "S", {"OnResult"});
    sleeping.Deactivate(kNormalDeactivate);
    AddReceiver(MakeGameObject("Awake"), "A", {"OnOther"});
    m_Queue.Queue("Sleeping", "OnResult", "x");
    m_Queue.Queue("Awake", "OnResult", "x");
    m_Queue.DeliverAll();
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(ConsoleTexts(), (std::vector<std::string>{
                                  "SendMessage: object Sleeping does not have receiver for function OnResult!\n",
                                  "SendMessage: object Awake does not have receiver for function OnResult!\n"}));
}

TEST_F(ScriptMessageQueueTest, APathFindsAChild)
{
    GameObject& root = MakeGameObject("Hall");
    GameObject& child = CreateGameObject("Bridge", {"Transform"});
    child.QueryTransform()->SetParent(root.QueryTransform(), kLocalPositionStays);
    AddReceiver(child, "B", {"OnResult"});
    m_Queue.Queue("/Hall/Bridge", "OnResult", "via path");
    m_Queue.DeliverAll();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"B.OnResult(via path)"}));
}

TEST_F(ScriptMessageQueueTest, AMessageQueuedByACalledScriptIsDeliveredInTheSameStep)
{
    AddReceiver(MakeGameObject("Echo"), "E", {"First", "Second"});
    m_Actions["E.First"] = [this](UserBehaviour&) { m_Queue.Queue("Echo", "Second", "again"); };
    m_Queue.Queue("Echo", "First", "once");
    m_Queue.DeliverAll();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"E.First(once)", "E.Second(again)"}));
    EXPECT_EQ(m_Queue.GetQueuedCount(), 0u);
}

TEST_F(ScriptMessageQueueTest, ABehaviourThatDestroysItsObjectStopsDeliveryToTheOthers)
{
    GameObject& doomed = CreateGameObject("Doomed", {"Transform"});
    AddReceiver(doomed, "Destroyer", {"OnResult"});
    AddReceiver(doomed, "Later", {"OnResult"});
    m_Actions["Destroyer.OnResult"] = [](UserBehaviour& self) { DestroyGameObjectHierarchy(self.GetGameObject()); };
    m_Queue.Queue("Doomed", "OnResult", "x");
    m_Queue.DeliverAll();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Destroyer.OnResult(x)"}));
    EXPECT_TRUE(ConsoleTexts().empty());
}

TEST_F(ScriptMessageQueueTest, TheProcessWideQueueTakesMessagesFromAnyCaller)
{
    AddReceiver(MakeGameObject("Global"), "G", {"OnResult"});
    QueueScriptMessage("Global", "OnResult", "shared");
    GetScriptMessageQueue().DeliverAll();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"G.OnResult(shared)"}));
}

namespace
{
ScriptMessageValue Typed(int32_t type)
{
    ScriptMessageValue value;
    value.type = type;
    return value;
}

ScriptMessageValue Int(int32_t integer)
{
    ScriptMessageValue value = Typed(kScriptMessageInt);
    value.intValue = integer;
    return value;
}

ScriptMessageValue Float(float real)
{
    ScriptMessageValue value = Typed(kScriptMessageFloat);
    value.floatValue = real;
    return value;
}

ScriptMessageValue String(std::string text)
{
    ScriptMessageValue value;
    value.stringValue = std::move(text);
    return value;
}

ScriptMessageValue Nested(int32_t depth)
{
    ScriptMessageValue value = Typed(kScriptMessageArray);
    if (depth > 1)
        value.arrayValue.push_back(Nested(depth - 1));
    return value;
}
} // namespace

class ScriptMessageConversionTest : public ::testing::Test
{
protected:
    ScriptingTwinDouble m_Twins;
    ScriptMessageBridgeDouble m_Bridge{m_Twins};
};

TEST_F(ScriptMessageConversionTest, EachTypeBecomesItsScriptValue)
{
    struct Case
    {
        ScriptMessageValue value;
        Value::Kind kind;
        std::string text;
        int32_t integer;
        float real;
    };
    const Case cases[] = {
        {Int(-7), Value::kInt32, "", -7, 0},
        {Float(2.5f), Value::kFloat, "", 0, 2.5f},
        {String(std::string("a\0b", 3)), Value::kString, std::string("a\0b", 3), 0, 0},
    };
    for (const Case& c : cases)
    {
        ScriptingObjectReference converted = ConvertScriptMessageValue(c.value);
        const Value* value = m_Bridge.FindValue(converted.Get());
        ASSERT_NE(value, nullptr) << c.value.type;
        EXPECT_EQ(value->kind, c.kind);
        EXPECT_EQ(value->text, c.text);
        EXPECT_EQ(value->integer, c.integer);
        EXPECT_EQ(value->real, c.real);
    }
    EXPECT_EQ(ConvertScriptMessageValue(Typed(1)).Get(), nullptr);
    EXPECT_EQ(ConvertScriptMessageValue(Typed(6)).Get(), nullptr);
    EXPECT_EQ(m_Bridge.GetLiveValueCount(), 0);
}

TEST_F(ScriptMessageConversionTest, AnArrayHoldsItsConvertedElements)
{
    ScriptMessageValue array = Typed(kScriptMessageArray);
    array.arrayValue = {Int(3), Typed(0), String("s")};
    ScriptingObjectReference converted = ConvertScriptMessageValue(array);
    const Value* value = m_Bridge.FindValue(converted.Get());
    ASSERT_NE(value, nullptr);
    ASSERT_EQ(value->kind, Value::kObjectArray);
    ASSERT_EQ(value->elements.size(), 3u);
    EXPECT_EQ(m_Bridge.FindValue(value->elements[0])->integer, 3);
    EXPECT_EQ(value->elements[1], nullptr);
    EXPECT_EQ(m_Bridge.FindValue(value->elements[2])->text, "s");
    converted.Reset();
    EXPECT_EQ(m_Bridge.GetLiveValueCount(), 0) << "the array gives its elements back with itself";
}

TEST_F(ScriptMessageConversionTest, ArraysNestedBeyondTenLevelsDeliverNullAtTheEleventh)
{
    for (int32_t depth : {10, 11})
    {
        ScriptingObjectReference converted = ConvertScriptMessageValue(Nested(depth));
        const Value* level = m_Bridge.FindValue(converted.Get());
        for (int32_t i = 1; i < depth && level; ++i)
            level = level->elements.empty() ? nullptr : m_Bridge.FindValue(level->elements[0]);
        if (depth == 10)
            EXPECT_NE(level, nullptr) << "ten levels convert fully";
        else
            EXPECT_EQ(level, nullptr) << "the eleventh level is null";
    }
    // The counter unwinds: a shallow value converts again afterwards.
    EXPECT_NE(ConvertScriptMessageValue(Int(1)).Get(), nullptr);
}

TEST(ScriptMessageConversionWithoutBridgeTest, NothingIsMade)
{
    EXPECT_EQ(ConvertScriptMessageValue(String("x")).Get(), nullptr);
}
