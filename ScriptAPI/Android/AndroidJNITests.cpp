// The generic members of the Java bridge: which raw call each result type picks, the signature
// texts they build, the array conversions, the release of the JNI arguments and the platform
// class's static call. The raw calls are recording stand-ins here (this machine has no Java), so
// the calls the members make and the texts they pass can be read back.
#include "ScriptAPI/Android/AndroidJNI.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace AndroidJNITestTypes {

// A handle class of the script's own: its signature is an object's, but no call result is made as one.
class JavaWidget : public KolviEngine::AndroidJavaObjectHandle
{
    KV_CLASS(JavaWidget, KolviEngine::AndroidJavaObjectHandle)
};
// The reflected name given here is what the refusal messages spell as 'Tests.JavaWidget'.
KV_REFLECT(JavaWidget, "Tests", "JavaWidget", "AndroidJNITests.dll") {}

} // namespace AndroidJNITestTypes

namespace {

using AndroidJNITestTypes::JavaWidget;
namespace Calls = KolviEngine::InternalCalls;
using KolviEngine::AndroidJavaClassHandle;
using KolviEngine::AndroidJavaObjectHandle;
using KolviEngine::AndroidJNIHelper;
using Arguments = sr::Array<sr::Ref<sr::Object>>;

// What the stand-ins were asked, in order: the call's name, then ":" and each text argument; and
// what they answer: the number set for the call's name (0 when none), a text of the name and the
// number for a text, an array of that many elements 1, 2, ... for an array.
struct JavaRecord
{
    // Only text arguments leave a trace: a call with references or numbers alone is recorded as
    // its bare name.
    std::vector<std::string> calls;
    // Keyed by the short name, such as "CallIntMethod". The value is 64 bits wide so that a long
    // result like 1LL << 40 passes through whole.
    std::map<std::string, int64_t, std::less<>> answers;
    // The short name of the call that shall raise. Left empty it matches no call.
    std::string raiseOn;
};
JavaRecord g_Java;

// Cuts the method's name out of a slot's full name: "KolviEngine.AndroidJNI::NewGlobalRef" has its
// "::" at 22, so the result starts at 24. The name must contain "::". A missing "(" is harmless,
// as the count is then larger than the rest and substr stops at the end.
std::string ShortName(std::string_view fullName)
{
    const size_t start = fullName.find("::") + 2;
    return std::string(fullName.substr(start, fullName.find('(') - start));
}

// Takes the arguments that are not texts and adds nothing for them, so that Record can fold over
// any parameter list.
template <class A>
std::string Describe(const A&)
{
    return "";
}
// An exact match on sr::String* prefers this overload to the template. A null text is written as
// ":null", which keeps it apart from an empty one, written as ":".
std::string Describe(sr::String* text)
{
    return ":" + (text ? text->ToUtf8() : std::string("null"));
}

// Turns the one number stored for a call into whatever type that call returns, chosen at compile
// time from R. The last branch takes R for a pointer to an array, so a slot with some other return
// type would not compile here.
template <class R>
R Answer(const std::string& name)
{
    const auto found = g_Java.answers.find(name);
    // A call without an entry answers 0, which becomes false, a zero number, a null reference, a
    // null text or a null array depending on R.
    const int64_t number = found == g_Java.answers.end() ? 0 : found->second;
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_same_v<R, sr::IntPtr>)
        return sr::IntPtr(intptr_t(number));
    else if constexpr (std::is_arithmetic_v<R>)
        return R(number);
    else if constexpr (std::is_same_v<R, sr::String*>)
        return number ? sr::Autorelease(sr::String::FromUtf8(name + " " + std::to_string(number))) : nullptr;
    else
    {
        using ArrayType = std::remove_pointer_t<R>;
        using Element = typename ArrayType::ElementClassType;
        // Zero means a null array here; an empty array cannot be asked for.
        if (!number)
            return nullptr;
        sr::Ref<ArrayType> array = ArrayType::New(uintptr_t(number));
        // The elements count up from 1: an answer of 3 for "FromIntArray" gives 1, 2, 3.
        for (int64_t i = 0; i < number; ++i)
            (*array)[uintptr_t(i)] = Element(i + 1);
        // The function returns a raw pointer while the local Ref ends here, so the array is handed
        // to the pool to outlive the return.
        return sr::Autorelease(array);
    }
}

// Notes the call and hands its short name on as the key for Answer. The fold adds the arguments
// from left to right, so "NewStringUTF" with the text "elapsed" is recorded as
// "NewStringUTF:elapsed".
template <class... A>
std::string Record(const char* fullName, A... arguments)
{
    std::string name = ShortName(fullName);
    std::string entry = name;
    ((entry += Describe(arguments)), ...);
    // Stored before the check for raiseOn, so a call that raises still shows in the record and its
    // place among the others can be tested.
    g_Java.calls.push_back(entry);
    if (name == g_Java.raiseOn)
        sr::Throw<sr::Exception>(std::string_view("Java refused " + name));
    return name;
}

template <auto& Slot>
struct Recording;
// Takes the result and parameter types apart from the slot's own type, so Call has exactly the
// signature of the raw call it replaces.
template <class R, class... A, sr::ICallSlot<R(A...)>& Slot>
struct Recording<Slot>
{
    // Record runs first as the argument of Answer; when it raises, no answer is made.
    static R Call(A... arguments) { return Answer<R>(Record(Slot.Name(), arguments...)); }
};

// Answers its argument, so a global reference can be traced back to what it was made of.
sr::IntPtr EchoGlobalRef(sr::IntPtr reference)
{
    Record(Calls::AndroidJNI_NewGlobalRef.Name());
    // Because of this echo a test can set 0x800 for CallObjectMethod and expect the same 0x800
    // back from GetRawObject().
    return reference;
}
// Element i of a Java array is the reference 0x600 + i, and its text "utf <reference>".
sr::IntPtr ArrayElement(sr::IntPtr, int32_t index)
{
    Record(Calls::AndroidJNI_GetObjectArrayElement.Name());
    return sr::IntPtr(intptr_t(0x600 + index));
}
sr::String* TextOf(sr::IntPtr reference)
{
    Record(Calls::AndroidJNI_GetStringUTFChars.Name());
    // The reference is written in decimal: 0x600 gives "utf 1536".
    return sr::Autorelease(sr::String::FromUtf8("utf " + std::to_string(intptr_t(reference))));
}

constexpr bool IsJavaRow(std::string_view classPath)
{
    return classPath == "AndroidJNI";
}

// The choice is a template argument so that Recording<Slot> is instantiated for the Java rows
// only. For the other rows the body is empty and the engine's own registration stays in force.
template <bool kJava, auto& Slot>
void RecordRow(const char* name)
{
    if constexpr (kJava)
        sr::RegisterInternalCall(name, &Recording<Slot>::Call);
}

// After the engine's own registration, so these are what the bridge's slots resolve to.
void InstallRecordingJava()
{
    // The fixture's constructor runs for each test, but a static local is initialised once, so the
    // registrations are made a single time per process.
    static const bool installed = [] {
        ScriptApiTesting::InstallEngineCalls();
// Expands the list of internal calls into one RecordRow per row. The name is joined from string
// literals, for example "KolviEngine." "AndroidJNI" "::" "NewGlobalRef", so ClassPath_ has to be a
// literal.
#define KV_ICALL(Kind_, ClassId_, ClassPath_, Method_, Params_, Ret_, CppParams_)                                 \
    RecordRow<IsJavaRow(ClassPath_), Calls::ClassId_##_##Method_>("KolviEngine." ClassPath_ "::" #Method_);
#include "ScriptAPI/InternalCalls.def"
#undef KV_ICALL
        // These three replace the general recorders registered just above, so they must come after
        // the list. Their answers depend on the arguments, which Answer never sees.
        sr::RegisterInternalCall("KolviEngine.AndroidJNI::NewGlobalRef", &EchoGlobalRef);
        sr::RegisterInternalCall("KolviEngine.AndroidJNI::GetObjectArrayElement", &ArrayElement);
        sr::RegisterInternalCall("KolviEngine.AndroidJNI::GetStringUTFChars", &TextOf);
        return true;
    }();
    (void)installed;
}

class JavaBridgeGenericTest : public ::testing::Test
{
protected:
    JavaBridgeGenericTest()
    {
        InstallRecordingJava();
        sr::RegisterAllClasses();
        // Clears the calls, the answers and raiseOn together. The assignment below then sets the
        // non-zero defaults; a test that adds to them with insert leaves these keys as they are.
        g_Java = {};
        // Classes, class objects and reflected members exist, so handles and lookups can be made.
        g_Java.answers = {{"FindClass", 0x100}, {"GetObjectClass", 0x200}, {"CallStaticObjectMethod", 0x300},
                          {"FromReflectedMethod", 0x400}, {"FromReflectedField", 0x410}, {"NewStringUTF", 0x500}};
    }

    // The raw pointer is good for as long as the fixture's pool is open, so callers need not hold
    // a reference.
    static sr::String* Text(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }
    // The calls recorded since the last look, of which those named in `only` (all when empty).
    static std::vector<std::string> Recorded(std::initializer_list<std::string_view> only = {})
    {
        std::vector<std::string> kept;
        for (const std::string& call : g_Java.calls)
        {
            // An entry without arguments has no ':', and substr then keeps it whole.
            const std::string_view name = std::string_view(call).substr(0, call.find(':'));
            if (only.size() == 0 || std::find(only.begin(), only.end(), name) != only.end())
                kept.push_back(call);
        }
        // Empties the whole record, also the calls the filter left out. A second look with another
        // filter cannot find them, so a test must name all the calls it wants to compare in one
        // go.
        g_Java.calls.clear();
        return kept;
    }
    static sr::Ref<Arguments> Two(sr::Ref<sr::Object> first, sr::Ref<sr::Object> second)
    {
        sr::Ref<Arguments> arguments = Arguments::New(2);
        (*arguments)[0] = std::move(first);
        (*arguments)[1] = std::move(second);
        return arguments;
    }
    // A handle of the Java object 0x700 (its class is GetObjectClass's 0x200).
    static sr::Ref<AndroidJavaObjectHandle> JavaObject()
    {
        sr::Ref<AndroidJavaObjectHandle> object = sr::New<AndroidJavaObjectHandle>(sr::IntPtr(intptr_t(0x700)));
        // Making the handle makes raw calls of its own; dropping them lets the test start from an
        // empty record.
        g_Java.calls.clear();
        return object;
    }

    // As a member it opens before the constructor's body and closes after the test's, so the
    // autoreleased texts and arrays live through the whole test.
    sr::PoolScope m_Pool;
};

TEST_F(JavaBridgeGenericTest, EachResultTypePicksItsRawCallForInstanceAndStaticMethodsAndStaticFields)
{
    // The numbers differ between the instance, static and field calls (41, 42, 43), so a wrong
    // pick also shows in the value. Several need their exact type: 200 does not fit a signed byte,
    // 1LL << 40 does not fit 32 bits, and -3 needs its sign kept.
    g_Java.answers.insert({{"CallIntMethod", 41}, {"CallBooleanMethod", 1}, {"CallByteMethod", 200},
                           {"CallShortMethod", -3}, {"CallLongMethod", 1LL << 40}, {"CallFloatMethod", 2},
                           {"CallDoubleMethod", 4}, {"CallCharMethod", 'k'}, {"CallStringMethod", 5},
                           {"CallStaticIntMethod", 42}, {"CallStaticStringMethod", 6}, {"GetStaticIntField", 43},
                           {"GetStaticCharField", 'q'}, {"GetStaticStringField", 7}, {"CallObjectMethod", 0x800}});
    const sr::Ref<AndroidJavaObjectHandle> object = JavaObject();
    sr::String* method = Text("value");
    // Lists the candidates together, not just the expected call, so that a wrong pick is seen too.
    // CallStaticObjectMethod also has a default answer for the member lookup and may stand ahead
    // of the call that counts, which is why the last entry is compared.
    const std::initializer_list<std::string_view> picks = {
        "CallIntMethod",          "CallBooleanMethod",    "CallByteMethod",       "CallShortMethod",
        "CallLongMethod",         "CallFloatMethod",      "CallDoubleMethod",     "CallCharMethod",
        "CallStringMethod",       "CallObjectMethod",     "CallStaticIntMethod",  "CallStaticStringMethod",
        "GetStaticIntField",      "GetStaticCharField",   "GetStaticStringField", "CallStaticObjectMethod",
        "GetStaticObjectField"};

    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* picked;
    };
    const Case cases[] = {
        {"int32", [&] { EXPECT_EQ(object->Call<int32_t>(method, nullptr), 41); }, "CallIntMethod"},
        {"boolean", [&] { EXPECT_TRUE(object->Call<bool>(method, nullptr)); }, "CallBooleanMethod"},
        {"byte", [&] { EXPECT_EQ(object->Call<uint8_t>(method, nullptr), 200); }, "CallByteMethod"},
        {"int16", [&] { EXPECT_EQ(object->Call<int16_t>(method, nullptr), -3); }, "CallShortMethod"},
        {"int64", [&] { EXPECT_EQ(object->Call<int64_t>(method, nullptr), 1LL << 40); }, "CallLongMethod"},
        {"float", [&] { EXPECT_EQ(object->Call<float>(method, nullptr), 2.0f); }, "CallFloatMethod"},
        {"double", [&] { EXPECT_EQ(object->Call<double>(method, nullptr), 4.0); }, "CallDoubleMethod"},
        {"char", [&] { EXPECT_EQ(object->Call<char16_t>(method, nullptr), u'k'); }, "CallCharMethod"},
        {"string", [&] { EXPECT_EQ(object->Call<sr::Ref<sr::String>>(method, nullptr)->ToUtf8(), "CallStringMethod 5"); },
         "CallStringMethod"},
        {"object handle",
         [&] { EXPECT_EQ(object->Call<sr::Ref<AndroidJavaObjectHandle>>(method, nullptr)->GetRawObject(), sr::IntPtr(intptr_t(0x800))); },
         "CallObjectMethod"},
        {"class handle",
         [&] { EXPECT_EQ(object->Call<sr::Ref<AndroidJavaClassHandle>>(method, nullptr)->GetRawClass(), sr::IntPtr(intptr_t(0x800))); },
         "CallObjectMethod"},
        {"static int32", [&] { EXPECT_EQ(object->CallStatic<int32_t>(method, nullptr), 42); }, "CallStaticIntMethod"},
        {"static string",
         [&] { EXPECT_EQ(object->CallStatic<sr::Ref<sr::String>>(method, nullptr)->ToUtf8(), "CallStaticStringMethod 6"); },
         "CallStaticStringMethod"},
        {"static int32 field", [&] { EXPECT_EQ(object->GetStatic<int32_t>(method), 43); }, "GetStaticIntField"},
        {"static char field", [&] { EXPECT_EQ(object->GetStatic<char16_t>(method), u'q'); }, "GetStaticCharField"},
        {"static string field",
         [&] { EXPECT_EQ(object->GetStatic<sr::Ref<sr::String>>(method)->ToUtf8(), "GetStaticStringField 7"); },
         "GetStaticStringField"},
        {"static object field",
         [&] {
             g_Java.answers["GetStaticObjectField"] = 0x900;
             EXPECT_EQ(object->GetStatic<sr::Ref<AndroidJavaObjectHandle>>(method)->GetRawObject(), sr::IntPtr(intptr_t(0x900)));
         },
         "GetStaticObjectField"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Drops what the previous case left, as its calls would otherwise count for this one.
        Recorded();
        std::string message;
        // An empty class name means nothing was raised. The message is printed on failure, so an
        // unexpected exception explains itself.
        EXPECT_EQ(sr::RaisedClassName(c.call, &message), "") << message;
        const std::vector<std::string> picked = Recorded(picks);
        // Must end the test when it fails, since back() on an empty vector is undefined.
        ASSERT_FALSE(picked.empty());
        EXPECT_EQ(picked.back(), c.picked) << "the last of the calls is the one that answers";
    }

    Recorded();
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([&] { object->Call<uint32_t>(method, nullptr); }, &message), "System.Exception");
    EXPECT_EQ(message, "A value of type 'System.UInt32' has no JNI form.") << "a primitive without a JNI kind";
    EXPECT_TRUE(Recorded(picks).empty()) << "raises before any lookup or call";
}

TEST_F(JavaBridgeGenericTest, TheSignatureTextsDescribeTheArgumentsAndTheResultType)
{
    const sr::Ref<Arguments> intAndText = Two(sr::BoxValue(int32_t(1)), sr::String::FromUtf8("x"));
    // The boxed int32 gives I, the string Ljava/lang/String; and the bool result Z after the
    // closing bracket.
    EXPECT_EQ(AndroidJNIHelper::GetSignature<bool>(intAndText.Get()), "(ILjava/lang/String;)Z");
    // GetSignature itself takes a null array as no arguments, hence "()". That differs from Call,
    // checked further down, where null stands for one null argument.
    EXPECT_EQ(AndroidJNIHelper::GetSignature<sr::Ref<sr::String>>(nullptr), "()Ljava/lang/String;");
    EXPECT_EQ(AndroidJNIHelper::GetSignature<sr::Ref<sr::Array<double>>>(intAndText.Get()), "(ILjava/lang/String;)[D");
    // A class handle is described as a plain object, not as java.lang.Class.
    EXPECT_EQ(AndroidJNIHelper::GetSignature<sr::Ref<AndroidJavaClassHandle>>(nullptr), "()Ljava/lang/Object;");

    // The call passes the name and its signature to the reflected lookup; a null argument array is
    // one null argument.
    const sr::Ref<AndroidJavaObjectHandle> object = JavaObject();
    object->Call<int64_t>(Text("elapsed"), nullptr);
    // The name is made into a Java string before the signature, and the comparison holds that
    // order. J is the JNI letter for the 64-bit result.
    EXPECT_EQ(Recorded({"NewStringUTF"}), (std::vector<std::string>{"NewStringUTF:elapsed", "NewStringUTF:(Ljava/lang/Object;)J"}));
    // A field's signature is its type alone, without brackets for arguments: an int32 array gives
    // "[I".
    object->GetStatic<sr::Ref<sr::Array<int32_t>>>(Text("SIZES"));
    EXPECT_EQ(Recorded({"NewStringUTF"}), (std::vector<std::string>{"NewStringUTF:SIZES", "NewStringUTF:[I"}));
    // The 0x410 expected is the fixture's answer for FromReflectedField, which shows that the ID
    // comes from the reflected field.
    EXPECT_EQ(AndroidJNIHelper::GetFieldID<float>(sr::IntPtr(intptr_t(0x200)), Text("scale"), false),
              sr::IntPtr(intptr_t(0x410)));
    EXPECT_EQ(Recorded({"NewStringUTF"}), (std::vector<std::string>{"NewStringUTF:scale", "NewStringUTF:F"}));
}

TEST_F(JavaBridgeGenericTest, JavaArraysConvertByElementTypeAndAnUnsupportedTypeRaises)
{
    g_Java.answers.insert({{"FromIntArray", 3}, {"FromCharArray", 2}, {"GetArrayLength", 2}});
    const sr::IntPtr javaArray = sr::IntPtr(0xA00);

    // Primitive arrays come over in one raw call, so the length is the number set for
    // FromIntArray; GetArrayLength plays no part.
    const sr::Ref<sr::Array<int32_t>> ints = AndroidJNIHelper::ConvertFromJNIArray<sr::Ref<sr::Array<int32_t>>>(javaArray);
    ASSERT_EQ(ints->Length(), 3u);
    EXPECT_EQ((*ints)[2], 3);
    EXPECT_EQ(AndroidJNIHelper::ConvertFromJNIArray<sr::Ref<sr::Array<char16_t>>>(javaArray)->Length(), 2u);
    EXPECT_EQ(Recorded({"FromIntArray", "FromCharArray"}), (std::vector<std::string>{"FromIntArray", "FromCharArray"}));
    EXPECT_EQ(AndroidJNIHelper::ConvertFromJNIArray<sr::Ref<sr::Array<uint32_t>>>(javaArray).Get(), nullptr)
        << "another primitive element gives null";

    Recorded();
    const sr::Ref<sr::Array<sr::Ref<sr::String>>> texts =
        AndroidJNIHelper::ConvertFromJNIArray<sr::Ref<sr::Array<sr::Ref<sr::String>>>>(javaArray);
    ASSERT_EQ(texts->Length(), 2u);
    EXPECT_EQ((*texts)[0]->ToUtf8(), "utf " + std::to_string(0x600));
    EXPECT_EQ((*texts)[1]->ToUtf8(), "utf " + std::to_string(0x601));
    // Strings are fetched one by one, and the local reference of an element is released before the
    // next is fetched. The exact order is compared, so releasing them all at the end would fail
    // here.
    EXPECT_EQ(Recorded({"GetArrayLength", "GetObjectArrayElement", "GetStringUTFChars", "DeleteLocalRef"}),
              (std::vector<std::string>{"GetArrayLength", "GetObjectArrayElement", "GetStringUTFChars",
                                        "DeleteLocalRef", "GetObjectArrayElement", "GetStringUTFChars",
                                        "DeleteLocalRef"}));

    const sr::Ref<sr::Array<sr::Ref<AndroidJavaObjectHandle>>> objects =
        AndroidJNIHelper::ConvertFromJNIArray<sr::Ref<sr::Array<sr::Ref<AndroidJavaObjectHandle>>>>(javaArray);
    ASSERT_EQ(objects->Length(), 2u);
    EXPECT_EQ((*objects)[1]->GetRawObject(), sr::IntPtr(intptr_t(0x601)));
    // Two elements with two references each make four. The count starts from zero because the
    // comparison above emptied the record.
    EXPECT_EQ(Recorded({"DeleteLocalRef"}).size(), 4u) << "each element's reference and its class's";

    struct Unsupported
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    const sr::Ref<AndroidJavaObjectHandle> object = JavaObject();
    // The three ways in have messages of their own, each naming the refused type, so the texts are
    // compared whole. JavaWidget derives from a type that is accepted, which shows that the
    // derived class is not taken for its base.
    const Unsupported cases[] = {
        {"array element", [&] { AndroidJNIHelper::ConvertFromJNIArray<sr::Ref<sr::Array<sr::Ref<sr::Object>>>>(javaArray); },
         "An array element type 'System.Object' is not one the Java bridge can carry."},
        {"call result", [&] { object->Call<sr::Ref<JavaWidget>>(Text("widget"), nullptr); },
         "The result type 'Tests.JavaWidget' is not one the Java bridge can carry."},
        {"static field", [&] { object->GetStatic<sr::Ref<JavaWidget>>(Text("WIDGET")); },
         "The static field type 'Tests.JavaWidget' is not one the Java bridge can carry."},
    };
    for (const Unsupported& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string message;
        EXPECT_EQ(sr::RaisedClassName(c.call, &message), "System.Exception");
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(JavaBridgeGenericTest, TheJniArgumentsAreReleasedAfterTheCallAlsoWhenItRaises)
{
    const sr::Ref<AndroidJavaObjectHandle> object = JavaObject();
    // Of the two arguments only the string needs a Java object made; the boxed int is passed by
    // value. So one DeleteLocalRef is expected after the call.
    const sr::Ref<Arguments> arguments = Two(sr::String::FromUtf8("hello"), sr::BoxValue(int32_t(2)));
    // The first round lets the call answer, the second makes it raise; the same order of calls is
    // expected of both.
    for (const char* raiseOn : {"", "CallIntMethod"})
    {
        SCOPED_TRACE(*raiseOn ? "the call raises" : "the call answers");
        g_Java.raiseOn = raiseOn;
        Recorded();
        EXPECT_EQ(sr::RaisedClassName([&] { object->Call<int32_t>(Text("greet"), arguments.Get()); }),
                  *raiseOn ? "System.Exception" : "");
        // The method's name and signature go through NewStringUTF too, earlier in the list. The
        // checks therefore count from the end, where the argument, the call and the release stand.
        const std::vector<std::string> calls = Recorded({"NewStringUTF", "CallIntMethod", "DeleteLocalRef"});
        // Guards the subtractions below, which would wrap around on a shorter list because size()
        // is unsigned.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls[calls.size() - 3], "NewStringUTF:hello") << "the string argument's Java string";
        EXPECT_EQ(calls[calls.size() - 2], "CallIntMethod");
        EXPECT_EQ(calls.back(), "DeleteLocalRef") << "released after the call";
    }
}

TEST_F(JavaBridgeGenericTest, ThePlatformsStaticCallDisposesItsClassHandleInEveryCase)
{
    g_Java.answers["CallStaticBooleanMethod"] = 1;
    for (const char* raiseOn : {"", "CallStaticBooleanMethod"})
    {
        SCOPED_TRACE(*raiseOn ? "the call raises" : "the call answers");
        g_Java.raiseOn = raiseOn;
        Recorded();
        bool answer = false;
        // When the call raises, the assignment is not reached and answer keeps its false, which
        // the next check relies on.
        EXPECT_EQ(sr::RaisedClassName([&] { answer = KolviEngine::CallAndroidStatic<bool>(Text("isTablet"), nullptr); }),
                  *raiseOn ? "System.Exception" : "");
        EXPECT_EQ(answer, !*raiseOn);
        const std::vector<std::string> calls = Recorded({"NewStringUTF", "CallStaticBooleanMethod", "DeleteGlobalRef"});
        EXPECT_NE(std::find(calls.begin(), calls.end(), "NewStringUTF:com.kolvi.engine.KolviPlatform"), calls.end())
            << "the class is found by its name";
        // Here null gives "()Z", unlike the handle's own Call, where a null array is described as
        // one null argument.
        EXPECT_NE(std::find(calls.begin(), calls.end(), "NewStringUTF:()Z"), calls.end())
            << "a null argument array is an empty one";
        ASSERT_GE(calls.size(), 2u);
        // The last two entries are compared in both rounds, so the handle's global reference has
        // to be given back after the call even when an exception passes through.
        EXPECT_EQ(calls[calls.size() - 2], "CallStaticBooleanMethod");
        EXPECT_EQ(calls.back(), "DeleteGlobalRef") << "the class handle is disposed after the call";
    }
}

} // namespace
