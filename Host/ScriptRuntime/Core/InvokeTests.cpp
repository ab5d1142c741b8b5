// The uniform entry point: argument unpacking, results, exceptions into the out parameter,
// frames and stack traces.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Host/ScriptRuntime/Core/GCHandle.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace InvokeTestTypes {

using namespace sr;

constexpr const char* kTestImage = "InvokeTests.dll";

struct Vector2
{
    KV_VALUE_TYPE(Vector2)
    float x = 0, y = 0;
    float Dot(Vector2 other) { return x * other.x + y * other.y; }
    void Scale(float factor)
    {
        x *= factor;
        y *= factor;
    }
};

class IShape
{
    KV_INTERFACE_CLASS(IShape)
    virtual int32_t Sides() = 0;
};

class Calculator : public Object, public IShape
{
    KV_CLASS(Calculator, Object)
public:
    int32_t calls = 0;
    Ref<Calculator> keepSelf; // cleared by DropSelf so that the call holds the last reference

    int32_t Add(int32_t a, int32_t b) { return ++calls, a + b; }
    double Mix(bool flag, int64_t big, double fraction, Vector2 v)
    {
        return (flag ? 1.0 : 0.0) + double(big) + fraction + v.x + v.y;
    }
    void Fail(Ref<String> message) { Throw<ArgumentException>("bad argument: %s", message->ToUtf8().c_str()); }
    void FailNative() { throw std::runtime_error("native failure"); }
    void FailUnknown() { throw 42; }
    Ref<String> Echo(Ref<String> text) { return text; }
    bool TryGet(int32_t key, Ref<String>& value, int32_t* doubled)
    {
        value = String::FromUtf8(std::to_string(key));
        *doubled = key * 2;
        return true;
    }
    int32_t DropSelf()
    {
        keepSelf = nullptr; // the object must survive until the call returns
        return calls + 1;
    }
    int32_t DropSelfThenAdd();
    int32_t Sides() override { return 4; }
    int32_t Nested(int32_t depth);
    static Ref<String> Describe(int32_t value) { return String::FromUtf8("value " + std::to_string(value)); }
};

KV_STRUCT(Vector2, "Tests", "Vector2", kTestImage)
{
    KV_F(x);
    KV_F(y);
    KV_M(Dot);
    KV_M(Scale);
}
KV_INTERFACE(IShape, "Tests", "IShape", kTestImage)
{
    KV_M(Sides);
}
KV_REFLECT(Calculator, "Tests", "Calculator", kTestImage)
{
    KV_F(calls);
    KV_F(keepSelf).Private();
    KV_M(Add);
    KV_M(Mix);
    KV_M(Fail);
    KV_M(FailNative);
    KV_M(FailUnknown);
    KV_M(Echo);
    KV_M(TryGet);
    KV_M(DropSelf);
    KV_M(DropSelfThenAdd);
    KV_M(Nested);
    KV_M(Describe);
    b.Implements<IShape>();
}

int32_t Calculator::DropSelfThenAdd()
{
    const MethodInfo* drop = FindMethod(&Class(), "DropSelf", 0, 0);
    const MethodInfo* add = FindMethod(&Class(), "Add", 2, 0);
    Object* exception = nullptr;
    drop->invoke(drop, this, nullptr, &exception);
    int32_t a = 2, b = 3;
    void* args[] = {&a, &b};
    return Unbox<int32_t>(add->invoke(add, this, args, &exception));
}

int32_t Calculator::Nested(int32_t depth)
{
    if (depth == 0)
        Throw<InvalidOperationException>("deep");
    const MethodInfo* self = FindMethod(&Class(), "Nested", 1, 0);
    int32_t next = depth - 1;
    void* args[] = {&next};
    Object* exception = nullptr;
    self->invoke(self, this, args, &exception);
    if (exception)
        ThrowException(Ref<Exception>(static_cast<Exception*>(exception)));
    return 0;
}

// Script constructors: each records its turn in `order`, so the chain's order shows.
class Constructed : public Object
{
    KV_CLASS(Constructed, Object)
public:
    void Construct() { order = order * 10 + 1; }
    int32_t order = 0;
};

class ConstructedTwice : public Constructed
{
    KV_CLASS(ConstructedTwice, Constructed)
public:
    void Construct() { order = order * 10 + 2; }
    void ConstructWith(int32_t start) { order = start; }
};

class ConstructedWithoutOwn : public ConstructedTwice
{
    KV_CLASS(ConstructedWithoutOwn, ConstructedTwice)
};

class FailingConstruction : public Constructed
{
    KV_CLASS(FailingConstruction, Constructed)
public:
    void Construct() { Throw<InvalidOperationException>("not ready"); }
};

struct Tally
{
    KV_VALUE_TYPE(Tally)
    int32_t count = 0;
    void Construct() { count = 5; }
};

KV_REFLECT(Constructed, "Tests", "Constructed", kTestImage)
{
    KV_F(order);
    KV_CTOR(Construct);
}
KV_REFLECT(ConstructedTwice, "Tests", "ConstructedTwice", kTestImage)
{
    KV_CTOR(ConstructWith);
    KV_CTOR(Construct);
}
KV_REFLECT(ConstructedWithoutOwn, "Tests", "ConstructedWithoutOwn", kTestImage) {}
KV_REFLECT(FailingConstruction, "Tests", "FailingConstruction", kTestImage)
{
    KV_CTOR(Construct);
}
KV_STRUCT(Tally, "Tests", "Tally", kTestImage)
{
    KV_F(count);
    KV_CTOR(Construct);
}

} // namespace InvokeTestTypes

namespace {

using namespace sr;
using namespace InvokeTestTypes;

class Invoke : public ::testing::Test
{
protected:
    Object* Call(const char* name, void* const* args, Object* target = nullptr)
    {
        const MethodInfo* method = FindMethod(&Calculator::Class(), name, -1, 0);
        EXPECT_NE(method, nullptr) << name;
        return method->invoke(method, target ? target : calculator.Get(), args, &exception);
    }
    std::string ExceptionClass() const { return exception ? GetFullName(*exception->GetClass()) : ""; }
    std::string ExceptionMessage() const { return exception ? static_cast<Exception*>(exception)->MessageUtf8() : ""; }

    PoolScope pool;
    Ref<Calculator> calculator = New<Calculator>();
    Object* exception = nullptr;
};

TEST_F(Invoke, ValueResultsAreBoxedAndArgumentsReadFromTheirPointers)
{
    int32_t a = 2, b = 40;
    void* args[] = {&a, &b};
    Object* result = Call("Add", args);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(Unbox<int32_t>(result), 42);
    EXPECT_EQ(calculator->calls, 1);
}

TEST_F(Invoke, NullArgumentPointersReadAsZeros)
{
    void* args[4] = {};
    Object* result = Call("Mix", args);
    EXPECT_EQ(Unbox<double>(result), 0.0);
    EXPECT_EQ(Unbox<int32_t>(Call("Add", nullptr)), 0); // a NoArgs call hands no array at all
}

TEST_F(Invoke, MixedValueArgumentsIncludingStructs)
{
    bool flag = true;
    int64_t big = 1000;
    double fraction = 0.5;
    Vector2 v{2, 3};
    void* args[] = {&flag, &big, &fraction, &v};
    EXPECT_EQ(Unbox<double>(Call("Mix", args)), 1006.5);
}

TEST_F(Invoke, ReferenceArgumentsAndResultsPassThrough)
{
    Ref<String> text = String::FromUtf8("hello");
    void* args[] = {text.Get()};
    Object* result = Call("Echo", args);
    EXPECT_EQ(result, text.Get());
    EXPECT_EQ(Call("Echo", nullptr), nullptr);
}

TEST_F(Invoke, ByReferenceParametersWriteBackToTheCaller)
{
    int32_t key = 21;
    Object* value = nullptr;
    int32_t doubled = 0;
    void* args[] = {&key, &value, &doubled};
    EXPECT_TRUE(Unbox<bool>(Call("TryGet", args)));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(static_cast<String*>(value)->ToUtf8(), "21");
    EXPECT_EQ(doubled, 42);
    const MethodInfo* tryGet = FindMethod(&Calculator::Class(), "TryGet", 3, 0);
    EXPECT_TRUE(tryGet->params[1].byRef);
    EXPECT_EQ(tryGet->params[1].kind, TypeKind::String);
    EXPECT_TRUE(tryGet->params[2].byRef);
    EXPECT_EQ(tryGet->params[2].kind, TypeKind::I4);
}

TEST_F(Invoke, ScriptExceptionsComeBackInTheOutParameter)
{
    Ref<String> text = String::FromUtf8("x");
    void* args[] = {text.Get()};
    EXPECT_EQ(Call("Fail", args), nullptr);
    EXPECT_EQ(ExceptionClass(), "System.ArgumentException");
    EXPECT_EQ(ExceptionMessage(), "bad argument: x");
    std::string trace = static_cast<Exception*>(exception)->StackTrace();
    EXPECT_NE(trace.find("Tests.Calculator:Fail (System.String)"), std::string::npos) << trace;
}

TEST_F(Invoke, NativeExceptionsBecomeScriptExceptions)
{
    struct Case
    {
        const char* method;
        const char* cls;
        const char* message;
    };
    const Case cases[] = {
        {"FailNative", "System.Exception", "native failure"},
        {"FailUnknown", "System.ExecutionEngineException", "unknown native exception"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(Call(c.method, nullptr), nullptr);
        EXPECT_EQ(ExceptionClass(), c.cls);
        EXPECT_EQ(ExceptionMessage(), c.message);
    }
}

TEST_F(Invoke, WrongOrMissingTargetsRaiseInsteadOfCrashing)
{
    int32_t a = 1, b = 2;
    void* args[] = {&a, &b};
    const MethodInfo* add = FindMethod(&Calculator::Class(), "Add", 2, 0);
    EXPECT_EQ(add->invoke(add, nullptr, args, &exception), nullptr);
    EXPECT_EQ(ExceptionClass(), "System.NullReferenceException");
    Ref<String> notACalculator = String::FromUtf8("no");
    EXPECT_EQ(add->invoke(add, notACalculator.Get(), args, &exception), nullptr);
    EXPECT_EQ(ExceptionClass(), "System.InvalidCastException");
}

TEST_F(Invoke, TheCallKeepsItsTargetAliveWhenTheTargetDropsItself)
{
    Calculator* raw = calculator.Get();
    raw->keepSelf = calculator;
    GCHandle watch = NewGCHandle(raw, GCHandleKind::Weak);
    calculator = nullptr; // only the object's own field holds it now
    const MethodInfo* drop = FindMethod(&Calculator::Class(), "DropSelf", 0, 0);
    Object* result = drop->invoke(drop, raw, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(Unbox<int32_t>(result), 1);
    EXPECT_EQ(GetGCHandleTarget(watch).Get(), nullptr); // it died when the call returned
    EXPECT_TRUE(CurrentFrames().empty());
    FreeGCHandle(watch);
}

// A method that drops its own object and then calls another of its methods: the inner call's
// frame does not free it either, and the object dies with the outer call.
TEST_F(Invoke, NestedCallsOnADroppedTargetKeepItUntilTheOutermostReturns)
{
    Calculator* raw = calculator.Get();
    raw->keepSelf = calculator;
    GCHandle watch = NewGCHandle(raw, GCHandleKind::Weak);
    calculator = nullptr;
    const MethodInfo* dropThenAdd = FindMethod(&Calculator::Class(), "DropSelfThenAdd", 0, 0);
    Object* result = dropThenAdd->invoke(dropThenAdd, raw, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(Unbox<int32_t>(result), 5);
    EXPECT_EQ(GetGCHandleTarget(watch).Get(), nullptr);
    FreeGCHandle(watch);
}

TEST_F(Invoke, TheValueEntryPointStoresValueResultsWithoutABox)
{
    int32_t a = 2, b = 3;
    void* args[] = {&a, &b};
    const MethodInfo* add = FindMethod(&Calculator::Class(), "Add", 2, 0);
    ASSERT_NE(add->invokeValue, nullptr);
    const size_t pooledBefore = detail::tl_Pool.size;
    int32_t sum = -1;
    add->invokeValue(add, calculator.Get(), args, &sum, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(sum, 5);
    EXPECT_EQ(detail::tl_Pool.size, pooledBefore) << "nothing goes to the pool";

    Vector2 v{2, 3};
    void* dotArgs[] = {&v};
    const MethodInfo* dot = FindMethod(&Vector2::Class(), "Dot", 1, 0);
    float product = 0;
    dot->invokeValue(dot, reinterpret_cast<Object*>(&v), dotArgs, &product, &exception);
    EXPECT_EQ(product, 13.0f) << "a value type's method takes its data's address";

    sum = -1;
    add->invokeValue(add, nullptr, args, &sum, &exception);
    EXPECT_EQ(ExceptionClass(), "System.NullReferenceException");
    EXPECT_EQ(sum, -1) << "an exception leaves the result alone";

    EXPECT_EQ(FindMethod(&Calculator::Class(), "Echo", 1, 0)->invokeValue, nullptr) << "references are not values";
}

TEST_F(Invoke, StaticMethodsTakeNoTarget)
{
    int32_t value = 5;
    void* args[] = {&value};
    const MethodInfo* describe = FindMethod(&Calculator::Class(), "Describe", 1, 0);
    Object* result = describe->invoke(describe, nullptr, args, &exception);
    EXPECT_EQ(static_cast<String*>(result)->ToUtf8(), "value 5");
}

TEST_F(Invoke, ValueTypeMethodsReceiveTheBoxedDataAddress)
{
    Ref<Box<Vector2>> boxed = BoxValue(Vector2{3, 4});
    float factor = 2;
    void* args[] = {&factor};
    const MethodInfo* scale = FindMethod(&Vector2::Class(), "Scale", 1, 0);
    scale->invoke(scale, static_cast<Object*>(UnboxValue(boxed.Get())), args, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(boxed->value.x, 6);
    EXPECT_EQ(boxed->value.y, 8);
}

TEST_F(Invoke, InterfaceMethodsDispatchToTheImplementation)
{
    const MethodInfo* sides = FindMethod(&IShape::Class(), "Sides", 0, 0);
    const MethodInfo* resolved = GetVirtualMethod(calculator->GetClass(), sides);
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(Unbox<int32_t>(resolved->invoke(resolved, calculator.Get(), nullptr, &exception)), 4);
}

TEST_F(Invoke, NestedInvocationsUnwindWithTheirFramesInTheTrace)
{
    int32_t depth = 2;
    void* args[] = {&depth};
    EXPECT_EQ(Call("Nested", args), nullptr);
    EXPECT_EQ(ExceptionClass(), "System.InvalidOperationException");
    std::string trace = static_cast<Exception*>(exception)->StackTrace();
    size_t first = trace.find("Tests.Calculator:Nested (System.Int32)");
    ASSERT_NE(first, std::string::npos);
    size_t second = trace.find("Tests.Calculator:Nested (System.Int32)", first + 1);
    size_t third = trace.find("Tests.Calculator:Nested (System.Int32)", second + 1);
    EXPECT_NE(third, std::string::npos) << trace;
    EXPECT_TRUE(CurrentFrames().empty());
}

TEST_F(Invoke, ScriptConstructorsRunBaseFirstOnlyWhenAsked)
{
    struct Case
    {
        const ClassInfo* cls;
        int32_t order;
    };
    const Case cases[] = {
        {&Constructed::Class(), 1},
        {&ConstructedTwice::Class(), 12},
        {&ConstructedWithoutOwn::Class(), 12}, // a class without its own adds nothing
    };
    for (const Case& c : cases)
    {
        Ref<Object> object = NewObject(*c.cls);
        auto* constructed = static_cast<Constructed*>(object.Get());
        EXPECT_EQ(constructed->order, 0) << c.cls->name; // making the object runs no constructor
        RunObjectConstructor(object.Get());
        EXPECT_EQ(constructed->order, c.order) << c.cls->name;
    }
    const MethodInfo* withStart = FindMethod(&ConstructedTwice::Class(), kConstructorName, 1, 0);
    ASSERT_NE(withStart, nullptr);
    EXPECT_FALSE(withStart->IsStatic());

    Ref<Object> box = NewObject(Tally::Class());
    RunObjectConstructor(box.Get()); // a value type's constructor receives the boxed data
    EXPECT_EQ(Unbox<Tally>(box.Get()).count, 5);
}

TEST_F(Invoke, AConstructorsExceptionPropagatesOrComesBackInTheCheckedForm)
{
    Ref<Object> object = NewObject(FailingConstruction::Class());
    RunObjectConstructorChecked(object.Get(), &exception);
    EXPECT_EQ(ExceptionClass(), "System.InvalidOperationException");
    EXPECT_EQ(ExceptionMessage(), "not ready");
    EXPECT_EQ(static_cast<Constructed*>(object.Get())->order, 1); // the base's ran first

    try
    {
        RunObjectConstructor(object.Get());
        ADD_FAILURE() << "the exception did not propagate";
    }
    catch (const ManagedException& raised)
    {
        EXPECT_NE(raised.As<InvalidOperationException>(), nullptr);
    }

    Ref<Object> fine = NewObject(Constructed::Class());
    RunObjectConstructorChecked(fine.Get(), &exception);
    EXPECT_EQ(exception, nullptr);
    RunObjectConstructorChecked(nullptr, &exception);
    EXPECT_EQ(ExceptionClass(), "System.NullReferenceException");
}

} // namespace
