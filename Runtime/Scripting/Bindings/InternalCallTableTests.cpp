// The internal-call table as start-up registers it and as the script side resolves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Host/ScriptRuntime/Core/Runtime.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/LogCapture.h"

namespace {

// Checks the internal-call table from two sides: its rows as plain data, and the registry that
// start-up fills. The .def list is expanded here into rows, so the tests can read class, method,
// parameter list and kind without calling anything. A global environment starts the runtime once
// before the first test; later tests register functions of their own by name and call them through
// slots. No test takes its registrations back, so a function put under a name stays there for the
// tests that follow.
const sr::ICallTableRow kTableRows[] = {
#define KV_ICALL KV_ICALL_TEST_ROW
#include "ScriptAPI/InternalCalls.def"
#undef KV_ICALL
};

// Taken once, right after start-up, because tests below register further functions and a count
// read later could include them.
size_t g_CallsRegisteredAtStart = 0;

// The start-up of the tests: the bridge starts the runtime, which registers the calls first.
class ScriptRuntimeStart : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* arguments[] = {"kolvi-tests"};
        InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, arguments);
        g_CallsRegisteredAtStart = sr::InternalCallCount();
    }
};
// Runs during static initialisation, so the environment is known before the first test starts.
// GoogleTest takes ownership of the object and deletes it; nothing here may delete it through this
// pointer.
const ::testing::Environment* const g_ScriptRuntimeStart = ::testing::AddGlobalTestEnvironment(new ScriptRuntimeStart);

// Matches by prefix, so a kind with more text after LATER counts too. The tests expect such rows
// not to resolve.
bool IsLater(const sr::ICallTableRow& row)
{
    return std::string(row.kind).starts_with("LATER");
}

TEST(InternalCallTable, HasTheRowsOfEveryClassInCaseInsensitiveOrder)
{
    std::vector<std::string> classes;
    std::map<std::string, int> perClass;
    for (const sr::ICallTableRow& row : kTableRows)
    {
        // A class is added only when it differs from the row before. If the rows of one class were
        // split into two groups, it would be listed twice: classes would hold 116 entries while
        // perClass still had 115 keys.
        if (classes.empty() || classes.back() != row.classPath)
            classes.push_back(row.classPath);
        ++perClass[row.classPath];
    }
    EXPECT_EQ(std::size(kTableRows), 875u);
    EXPECT_EQ(classes.size(), 115u);
    EXPECT_EQ(perClass.size(), 115u) << "the calls of one class come together";
    auto lower = [](std::string s) {
        // The parameter is unsigned char because tolower is undefined for negative values other
        // than EOF. Lower case decides the order of WebTransfer and WWW: 'e' sorts before 'w',
        // while in byte order 'W' comes before 'e' and WWW would be first.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    EXPECT_TRUE(std::is_sorted(classes.begin(), classes.end(),
                               [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); }));
    auto user = std::find(classes.begin(), classes.end(), "UserBehaviour");
    // Ends the test if the class is missing, since the neighbours below are reached by stepping
    // from this iterator.
    ASSERT_NE(user, classes.end());
    EXPECT_EQ(*(user - 1), "UnhandledExceptionHandler");
    EXPECT_EQ(*(user + 1), "WebTransfer");
    EXPECT_EQ(*(user + 2), "WWW");

    // The map sorts its own keys, so the order in which the counts are written has no effect. A
    // row added to the .def changes its class's count here, the total of 875 above and one of the
    // name forms in the next test.
    const std::map<std::string, int> expected = {
        {"Advertisements.KolviAdsInternal", 6}, {"AndroidJNI", 66}, {"AndroidJNIHelper", 1}, {"Animation", 8},
        {"AnimationCurve", 5}, {"AnimationState", 5}, {"Animator", 8}, {"Application", 17}, {"AssetBundle", 4},
        {"AssetBundleCreateRequest", 2}, {"AssetBundleManifest", 3}, {"AssetBundleRequest", 2},
        {"AsyncOperation", 7}, {"AudioClip", 6}, {"AudioLowPassFilter", 1}, {"AudioSource", 16}, {"Behaviour", 3},
        {"BitStream", 11}, {"BoxCollider", 1}, {"Camera", 37}, {"Canvas", 17}, {"CanvasGroup", 5},
        {"CanvasRenderer", 22}, {"Collider", 4}, {"Collider2D", 1}, {"Component", 11}, {"Coroutine", 1},
        {"CullingGroup", 2}, {"DebugLogHandler", 2}, {"Event", 14}, {"Experimental.Director.DirectorPlayer", 1},
        {"Experimental.Director.Playable", 21}, {"Font", 6}, {"GameObject", 23}, {"Gizmos", 8}, {"GL", 1},
        {"Gradient", 2}, {"GUI", 5}, {"GUIClip", 2}, {"GUILayer", 1}, {"GUILayoutUtility", 4}, {"GUISettings", 1},
        {"GUIStyle", 54}, {"GUIStyleState", 5}, {"GUIText", 2}, {"GUITexture", 3}, {"GUIUtility", 13},
        {"Hash128", 1}, {"Input", 19}, {"iOS.ADBannerView", 1}, {"iOS.ADInterstitialAd", 1}, {"iOS.Device", 1},
        {"iOS.LocalNotification", 25}, {"iOS.RemoteNotification", 6}, {"Joint", 3}, {"LayerMask", 1},
        {"Light", 8}, {"LineRenderer", 1}, {"Material", 16}, {"Mathf", 3}, {"Matrix4x4", 2}, {"Mesh", 23},
        {"MeshFilter", 3}, {"Microphone", 5}, {"UserBehaviour", 14}, {"NetworkMessageInfo", 1},
        {"NetworkPlayer", 9}, {"NetworkView", 1}, {"NetworkViewID", 5}, {"Object", 15}, {"ParticleAnimator", 1},
        {"ParticleCollisionEvent", 1}, {"ParticleEmitter", 2}, {"ParticleSystem", 11},
        {"ParticleSystemExtensionsImpl", 2}, {"Physics", 3}, {"Physics2D", 2}, {"PlayerPrefs", 7},
        {"QualitySettings", 4}, {"Quaternion", 6}, {"Random", 6}, {"RectOffset", 12}, {"RectTransform", 11},
        {"RectTransformUtility", 5}, {"Renderer", 12}, {"RenderTexture", 2}, {"Resources", 2}, {"Rigidbody", 15},
        {"SceneManagement.Scene", 2}, {"SceneManagement.SceneManager", 3}, {"Screen", 6}, {"ScriptableObject", 3},
        {"Shader", 2}, {"SkinnedMeshRenderer", 1}, {"SocialPlatforms.GameCenter.GameCenterPlatform", 18},
        {"SocialPlatforms.GameCenter.GcLeaderboard", 4}, {"SortingLayer", 1}, {"SphereCollider", 4},
        {"SpringJoint", 3}, {"Sprite", 7}, {"SpriteRenderer", 2}, {"Sprites.DataUtility", 5}, {"SystemInfo", 2},
        {"TextAsset", 2}, {"TextGenerator", 11}, {"TextMesh", 4}, {"Texture", 2}, {"Texture2D", 11}, {"Time", 9},
        {"TouchScreenKeyboard", 9}, {"TrailRenderer", 6}, {"Transform", 33}, {"UnhandledExceptionHandler", 1},
        {"WebTransfer", 7}, {"WWW", 9}};
    EXPECT_EQ(perClass, expected);
}

TEST(InternalCallTable, HasTheMethodNameFormsOfTheScriptApi)
{
    // No prefix is the start of another, so at most one matches and their order is free.
    // INTERNAL_get_color counts under INTERNAL_get_ and not under get_, because only the beginning
    // of the name is compared.
    const char* prefixes[] = {"INTERNAL_CALL_", "INTERNAL_get_", "INTERNAL_set_", "get_", "set_"};
    std::map<std::string, int> forms;
    for (const sr::ICallTableRow& row : kTableRows)
    {
        std::string method = row.method;
        auto prefix = std::find_if(std::begin(prefixes), std::end(prefixes),
                                   [&](const char* p) { return method.starts_with(p); });
        ++forms[prefix == std::end(prefixes) ? "plain" : *prefix];
    }
    // The six counts add up to the whole table: 392 + 209 + 113 + 94 + 38 + 29 = 875.
    const std::map<std::string, int> expected = {{"plain", 392},        {"get_", 209},          {"set_", 113},
                                                 {"INTERNAL_CALL_", 94}, {"INTERNAL_get_", 38}, {"INTERNAL_set_", 29}};
    EXPECT_EQ(forms, expected);
}

TEST(InternalCallTable, StartUpRegistersEveryRowWithAnEngineSide)
{
    std::set<std::string> names;
    for (const sr::ICallTableRow& row : kTableRows)
    {
        std::string name = std::string("KolviEngine.") + row.classPath + "::" + row.method;
        // The parameter list is left out of the name, as it is when a call is registered, so two
        // overloads of one method would collide here.
        EXPECT_TRUE(names.insert(name).second) << name << " is in the table twice";
        // Holds in both directions: a row with an engine side must resolve, and a LATER row must
        // give null.
        EXPECT_EQ(sr::ResolveInternalCall(name + row.parameters) != nullptr, !IsLater(row)) << name;
    }
    size_t withEngineSide = std::count_if(std::begin(kTableRows), std::end(kTableRows),
                                          [](const sr::ICallTableRow& row) { return !IsLater(row); });
    // A lower bound, which leaves room for start-up to register calls that have no row in the
    // table.
    EXPECT_GE(g_CallsRegisteredAtStart, withEngineSide);
}

int32_t ScreenWidthForTests()
{
    return 1136;
}

TEST(InternalCallTable, ANameAskedForWithItsParameterListResolvesToTheNameWithout)
{
    // Registered without a parameter list, while the slot's own name ends in "()". The stub's 1136
    // coming back shows that the two forms meet.
    sr::RegisterInternalCall("KolviEngine.Screen::get_width", &ScreenWidthForTests);
    EXPECT_STREQ(KolviEngine::InternalCalls::Screen_get_width.Name(), "KolviEngine.Screen::get_width()");
    EXPECT_EQ(KolviEngine::InternalCalls::Screen_get_width(), 1136);
}

void RewindAnimationForTests(KolviEngine::Animation*) {}

// Every row of the table has an engine side now: a slot of a name no row has stands for a call
// nothing registered.
sr::ICallSlot<void(KolviEngine::Animation*)> g_UnregisteredSlot{
    "KolviEngine.Animation::INTERNAL_CALL_Rewind(KolviEngine.Animation)"};

TEST(InternalCallTable, AnUnregisteredCallRaisesMissingMethodOnEveryCallUntilItIsRegistered)
{
    sr::PoolScope pool;
    auto call = [] { g_UnregisteredSlot(nullptr); };
    // Several attempts show that a failed lookup leaves the slot unresolved and raising, instead
    // of letting a later call through to a null function.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        std::string message;
        EXPECT_EQ(sr::RaisedClassName(call, &message), "System.MissingMethodException");
        EXPECT_EQ(message, "KolviEngine.Animation::INTERNAL_CALL_Rewind(KolviEngine.Animation)");
    }
    // The same slot must work once the name is registered, so an earlier failure may not be
    // remembered for good. An empty class name means that nothing was raised.
    sr::RegisterInternalCall("KolviEngine.Animation::INTERNAL_CALL_Rewind", &RewindAnimationForTests);
    EXPECT_EQ(sr::RaisedClassName(call), "");
}

// Stands in for the screen height below, whatever its name says; 1 and 2 differ so that the result
// tells which registration won.
int32_t FirstRegisteredDpi()
{
    return 1;
}
int32_t SecondRegisteredDpi()
{
    return 2;
}

// Both registrations come before this test's call, so it covers replacement in the registry and
// not in a slot that has already been called.
TEST(InternalCallTable, RegisteringANameTwiceKeepsTheSecondFunction)
{
    sr::RegisterInternalCall("KolviEngine.Screen::get_height", &FirstRegisteredDpi);
    sr::RegisterInternalCall("KolviEngine.Screen::get_height", &SecondRegisteredDpi);
    EXPECT_EQ(KolviEngine::InternalCalls::Screen_get_height(), 2);
}

// Takes no parameters, just as the slot expects, so it is the return type that makes the signature
// differ.
float FrameCountOfAnotherSignature()
{
    return 0.5f;
}

TEST(InternalCallTable, AFunctionOfAnotherSignatureIsLoggedAndNotCalled)
{
    // Starts capturing before the registration, so the message is caught whether it is logged on
    // registering or on calling.
    LogCapture log;
    sr::RegisterInternalCall("KolviEngine.Time::get_frameCount", &FrameCountOfAnotherSignature);
    std::string message;
    // A mismatch reaches the caller as the same exception an unregistered call raises; only the
    // log tells the two apart.
    EXPECT_EQ(sr::RaisedClassName([] { KolviEngine::InternalCalls::Time_get_frameCount(); }, &message),
              "System.MissingMethodException");
    EXPECT_EQ(message, "KolviEngine.Time::get_frameCount()");
    // Guards the index below and also requires that one failed call logs one message, not several.
    ASSERT_EQ(log.GetMessages().size(), 1u);
    EXPECT_EQ(log.GetMessages()[0].message,
              "Script runtime check failed (internal-call signature): KolviEngine.Time::get_frameCount is registered "
              "with another C++ signature than KolviEngine.Time::get_frameCount() expects");
}

// These calls are given null and zero handles and must return zero without raising, so script code
// that reaches them gets an empty answer and no exception.
TEST(InternalCallTable, ZeroRowsAnswerNeutralValues)
{
    sr::PoolScope pool;
    EXPECT_EQ(KolviEngine::InternalCalls::AndroidJNI_FindClass(nullptr), sr::IntPtr{});
    EXPECT_EQ(KolviEngine::InternalCalls::AndroidJNI_CallIntMethod(sr::IntPtr{}, sr::IntPtr{}, nullptr), 0);
    EXPECT_EQ(KolviEngine::InternalCalls::AndroidJNIHelper_CreateJavaProxy(nullptr), sr::IntPtr{});
}

} // namespace
