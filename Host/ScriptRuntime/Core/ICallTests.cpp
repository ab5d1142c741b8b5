// The internal-call machinery on a small table: the four expansions, resolution with and without
// the parameter list, late registration, the signature check and the generated bodies.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Host/ScriptRuntime/Core/ICallTable.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace ICallTestTypes {

using namespace sr;

struct Vector3
{
    KV_VALUE_TYPE(Vector3)
    float x = 0, y = 0, z = 0;
};

class Probe : public Object
{
    KV_CLASS(Probe, Object)
public:
    Vector3 position{1, 2, 3};
};

KV_STRUCT(Vector3, "KolviEngine", "Vector3", "ICallTests.dll")
{
    KV_F(x);
    KV_F(y);
    KV_F(z);
}
KV_REFLECT(Probe, "KolviEngine", "Probe", "ICallTests.dll") {}

} // namespace ICallTestTypes

KV_SCRIPT_TYPE_NAME(ICallTestTypes::Vector3, "KolviEngine.Vector3")
KV_SCRIPT_TYPE_NAME(ICallTestTypes::Probe, "KolviEngine.Probe")

static_assert(sr::ParamListOf<void(sr::String**, sr::Array<uint8_t>*, ICallTestTypes::Vector3*, void*), false>() ==
              "(System.String&,System.Byte[],KolviEngine.Vector3&,System.IntPtr)");
static_assert(sr::ParamListOf<void(ICallTestTypes::Probe*, sr::Object*), true>() == "(System.Object)");
static_assert(sr::ParamListOf<void(), false>() == "()");

// Expansion 1: declarations.
#define KV_ICALL KV_ICALL_DECLARE
#include "Host/ScriptRuntime/Core/ICallTestTable.def"
#undef KV_ICALL

// The generated bodies (their parameters go unused by design).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define KV_ICALL KV_ICALL_GENERATE
#include "Host/ScriptRuntime/Core/ICallTestTable.def"
#undef KV_ICALL
#pragma GCC diagnostic pop

// The hand-written bindings of the BIND rows.
using ICallTestTypes::Probe;
using ICallTestTypes::Vector3;

void ICALL_Probe_INTERNAL_get_position(Probe* self, Vector3* value)
{
    if (!self)
        sr::Throw<sr::NullReferenceException>();
    *value = self->position;
}

int32_t ICALL_Probe_Add(int32_t a, int32_t b)
{
    return a + b;
}

sr::String* ICALL_Probe_Concat(sr::String* a, sr::String* b)
{
    std::u16string text(a ? a->View() : std::u16string_view());
    text += b ? b->View() : std::u16string_view();
    return sr::Autorelease(sr::String::New(text)); // a new object handed back through the pool
}

void ICALL_Probe_INTERNAL_CALL_Scale(Probe* probe, Vector3* value, Vector3* result)
{
    *result = {probe->position.x * value->x, probe->position.y * value->y, probe->position.z * value->z};
}

bool ICALL_Probe_Nested_TryParse(sr::String* text, sr::String** result)
{
    *result = text ? static_cast<sr::String*>(sr::AutoreleaseRetained(text)) : nullptr;
    return text != nullptr;
}

// Expansion 2: registration.
static void RegisterTestInternalCalls()
{
#define KV_ICALL KV_ICALL_REGISTER
#include "Host/ScriptRuntime/Core/ICallTestTable.def"
#undef KV_ICALL
}

// Expansion 3: the script-side slots.
namespace icall {
#define KV_ICALL KV_ICALL_SLOT
#include "Host/ScriptRuntime/Core/ICallTestTable.def"
#undef KV_ICALL
} // namespace icall

// Expansion 4: the test table.
static const sr::ICallTableRow kRows[] = {
#define KV_ICALL KV_ICALL_TEST_ROW
#include "Host/ScriptRuntime/Core/ICallTestTable.def"
#undef KV_ICALL
};

namespace {

using namespace sr;

class ICall : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestInternalCalls(); }
    PoolScope pool;
};

TEST_F(ICall, EveryRowResolvesThroughItsFullNameAndIsRegisteredOnce)
{
    std::set<std::string> registered;
    for (const ICallTableRow& row : kRows)
    {
        std::string name = std::string("KolviEngine.") + row.classPath + "::" + row.method;
        SCOPED_TRACE(name);
        EXPECT_TRUE(registered.insert(name).second);
        EXPECT_NE(ResolveInternalCall(name + row.parameters), nullptr);
        EXPECT_EQ(ResolveInternalCall(name + row.parameters), ResolveInternalCall(name));
    }
    EXPECT_EQ(std::size(kRows), 9u);
    EXPECT_STREQ(kRows[4].kind, "MODULE_I");
    EXPECT_STREQ(icall::Probe_Nested_TryParse.Name(), "KolviEngine.Probe.Nested::TryParse(System.String,System.String&)");
}

TEST_F(ICall, SlotsCallTheRegisteredFunctions)
{
    EXPECT_EQ(icall::Probe_Add(2, 40), 42);
    Ref<Probe> probe = New<Probe>();
    Vector3 position;
    icall::Probe_INTERNAL_get_position(probe.Get(), &position);
    EXPECT_EQ(position.z, 3);
    Vector3 factor{2, 2, 2};
    Vector3 scaled = CallWithResult<icall::Probe_INTERNAL_CALL_Scale>(probe.Get(), &factor);
    EXPECT_EQ(scaled.y, 4);
}

TEST_F(ICall, ManagedResultsOutliveTheCallsPoolScope)
{
    Ref<String> a = String::FromUtf8("ab"), b = String::FromUtf8("cd");
    Ref<String> joined = icall::Probe_Concat(a.Get(), b.Get());
    ASSERT_NE(joined.Get(), nullptr);
    EXPECT_EQ(GetReferenceCount(joined.Get()), 1); // the call's pool already let go
    EXPECT_EQ(joined->ToUtf8(), "abcd");
    String* parsed = nullptr;
    EXPECT_TRUE(icall::Probe_Nested_TryParse(a.Get(), &parsed));
    EXPECT_EQ(parsed, a.Get());
}

int32_t PoolAndCount(String* text)
{
    AutoreleaseRetained(text);
    return GetReferenceCount(text);
}

// A value result says nothing of what the call pooled (a message send runs script code, an out
// parameter comes back through the pool), so such a call keeps its scope as well.
TEST_F(ICall, WhatAValueResultCallPooledIsReleasedWhenItReturns)
{
    const InternalCallTableScope table;
    RegisterInternalCall("KolviEngine.Pooling::Count", &PoolAndCount);
    ICallSlot<int32_t(String*)> count{"KolviEngine.Pooling::Count(System.String)"};
    Ref<String> text = String::FromUtf8("pooled");
    EXPECT_EQ(count(text.Get()), 2); // the pool holds it while the call runs
    EXPECT_EQ(GetReferenceCount(text.Get()), 1);
}

TEST_F(ICall, BindingExceptionsReachTheScriptCaller)
{
    Vector3 position;
    EXPECT_EQ(RaisedClassName([&] { icall::Probe_INTERNAL_get_position(nullptr, &position); }),
              "System.NullReferenceException");
    EXPECT_TRUE(CurrentFrames().empty());
}

// The slot pushes no frame on the way in; an exception raised inside the call still names it,
// between the caller's frame and nothing else, and only once when raised again.
TEST_F(ICall, AnExceptionRaisedInsideACallNamesItInTheTrace)
{
    Vector3 position;
    std::string trace;
    {
        FrameScope caller("Game.Script:Update ()");
        try
        {
            icall::Probe_INTERNAL_get_position(nullptr, &position);
        }
        catch (const ManagedException& e)
        {
            trace = e.Object()->StackTrace();
        }
    }
    EXPECT_EQ(trace, "KolviEngine.Probe::INTERNAL_get_position(KolviEngine.Vector3&)\nGame.Script:Update ()\n");
}

TEST_F(ICall, GeneratedBodiesAnswerZeroNothingOrNotImplemented)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(3);
    EXPECT_EQ(icall::Probe_CallIntMethod(IntPtr(123), IntPtr(-1), bytes.Get()), 0);
    EXPECT_EQ(icall::Probe_CallIntMethod(IntPtr(0), IntPtr(0), nullptr), 0);
    EXPECT_EQ(icall::Probe_FindObject(String::FromUtf8("x").Get()).Get(), nullptr);
    Vector3 from, to;
    icall::Probe_INTERNAL_CALL_DrawLine(&from, &to);
    Ref<Probe> probe = New<Probe>();
    std::string message;
    EXPECT_EQ(RaisedClassName([&] { icall::Probe_get_volume(probe.Get()); }, &message), "System.Exception");
    EXPECT_EQ(message, "not implemented");
}

int32_t LateValue()
{
    return 7;
}

TEST_F(ICall, AnUnregisteredCallRaisesOnEveryCallUntilItIsRegistered)
{
    static ICallSlot<int32_t()> late{"KolviEngine.Late::Value()"};
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        std::string message;
        EXPECT_EQ(RaisedClassName([&] { late(); }, &message), "System.MissingMethodException");
        EXPECT_EQ(message, "KolviEngine.Late::Value()");
    }
    RegisterInternalCall("KolviEngine.Late::Value", &LateValue);
    EXPECT_EQ(late(), 7);
}

float Half(float value)
{
    return value / 2;
}
int32_t First()
{
    return 1;
}
int32_t Second()
{
    return 2;
}

std::vector<std::string> g_Failures;

TEST_F(ICall, ARegistrationOfAnotherSignatureFailsTheCheck)
{
    RegisterInternalCall("KolviEngine.Mismatch::Half", &Half);
    ICallSlot<int32_t(int32_t)> slot{"KolviEngine.Mismatch::Half(System.Int32)"};
    g_Failures.clear();
    SetCheckFailureHandler([](const char* check, const std::string&) { g_Failures.push_back(check); });
    EXPECT_EQ(RaisedClassName([&] { slot(4); }), "System.MissingMethodException");
    SetCheckFailureHandler(nullptr);
    ASSERT_EQ(g_Failures.size(), 1u);
    EXPECT_EQ(g_Failures[0], "internal-call signature");
}

TEST_F(ICall, ASlotResolvedBeforeAReplacementCallsTheNewFunction)
{
    static ICallSlot<int32_t()> replaced{"KolviEngine.Replaced::Get()"};
    RegisterInternalCall("KolviEngine.Replaced::Get", &First);
    EXPECT_EQ(replaced(), 1);
    RegisterInternalCall("KolviEngine.Replaced::Get", &Second);
    EXPECT_EQ(replaced(), 2);
    // Another name's registration does not change what the slot answers.
    RegisterInternalCall("KolviEngine.Replaced::Other", &First);
    EXPECT_EQ(replaced(), 2);
}

TEST_F(ICall, RegisteringAgainReplacesAndAFullNameWinsOverItsCutForm)
{
    RegisterInternalCall("KolviEngine.Twice::Get", &First);
    RegisterInternalCall("KolviEngine.Twice::Get", &Second);
    EXPECT_EQ(ResolveInternalCall("KolviEngine.Twice::Get()"), reinterpret_cast<void*>(&Second));
    RegisterInternalCall("KolviEngine.Twice::Get()", &First);
    EXPECT_EQ(ResolveInternalCall("KolviEngine.Twice::Get()"), reinterpret_cast<void*>(&First));
    EXPECT_EQ(ResolveInternalCall("KolviEngine.Twice::Other()"), nullptr);
}

} // namespace
