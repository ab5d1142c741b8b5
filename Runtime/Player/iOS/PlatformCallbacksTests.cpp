/*
 * Runs the delivery against doubles and compares the exact sequence of what arrived. Script
 * callbacks, the authorisation function and the pause message all append to one list, which makes
 * their order relative to each other visible. Tests raise flags through the Notify functions, call
 * the fixture's Deliver as one frame and compare the returned names. Because the flags and the
 * list outlive a test, the fixture lowers and clears them before it installs its script bridge.
 */
#include "Runtime/Player/iOS/PlatformCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Loop/ManagedCallbacks.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/ScriptMessageBridgeDouble.h"
#include "Testing/ScriptingTwinDouble.h"

namespace
{
std::vector<std::string> g_Delivered;

// Records every "OnApplicationPause" it receives with its argument.
class PauseListener : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(PauseListener, Kolvi::Component, 44, false)
public:
    PauseListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        // The argument is written into the recorded text, so a test can tell a pause from a resume
        // although both arrive as the same message.
        RegisterMessageHandler(
            kClassID, kOnApplicationPause,
            [](Object&, int32_t, MessageData& data) {
                g_Delivered.push_back(data.GetBool() ? "OnApplicationPause(true)" : "OnApplicationPause(false)");
            },
            kMessageParameterBool);
    }

protected:
    ~PauseListener() override = default;
};

void RegisterPauseListener(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<PauseListener>(registry, &PauseListener::InitializeClass);
}

// Lowers whatever an earlier test left raised, before any bridge is installed.
bool LowerAllFlags()
{
    // A delivery is the way to lower the flags from outside; whatever it records is then thrown
    // away. The function returns a value so that it can serve as a member initialiser.
    DeliverPlatformCallbacks();
    g_Delivered.clear();
    return true;
}

class PlatformCallbacksTest : public ::testing::Test
{
protected:
    PlatformCallbacksTest()
    {
        m_Listener = &CreateGameObject("Listener", {"Transform"});
        std::string error;
        ProduceAndAttachComponent(*m_Listener, PauseListener::kClassID, error);
        AddScriptClass("KolviEngine", "Display", {"FireDisplaysUpdated"});
        AddScriptClass("KolviEngine.iOS", "ADBannerView",
                       {"FireBannerWasClicked", "FireBannerWasLoaded", "FireBannerFailedToLoad"});
        AddScriptClass("KolviEngine.iOS", "ADInterstitialAd", {"FireInterstitialWasLoaded", "FireInterstitialWasViewed"});
        // The seam takes a plain function pointer, so this lambda can capture nothing and has to
        // write to the list at namespace scope.
        SetAuthorizationResultDelivery([] { g_Delivered.push_back("AuthorizationResult"); });
    }
    ~PlatformCallbacksTest() override
    {
        // The installed pointer is process-wide, so it must not stay behind for later tests.
        SetAuthorizationResultDelivery(nullptr);
        DestroyGameObjectHierarchy(*m_Listener);
    }

    void AddScriptClass(const char* namespaceName, const char* name, const std::vector<std::string>& methods)
    {
        ScriptMessageBridgeDouble::Class& added = m_Bridge.AddClass(kEngineScriptAssembly, namespaceName, name, nullptr);
        for (const std::string& method : methods)
        {
            ScriptMessageBridgeDouble::Method& entry = added.methods.emplace_back();
            entry.name = method;
            entry.parameterCount = 0;
            // The name is captured by value because the loop variable is gone when the body runs.
            // The action is looked up at call time, so a test can add or remove one after the
            // fixture is built.
            entry.body = [this, method] {
                g_Delivered.push_back(method);
                if (auto found = m_Actions.find(method); found != m_Actions.end())
                    found->second();
            };
        }
    }

    std::vector<std::string> Deliver()
    {
        DeliverPlatformCallbacks();
        // Hands out the records and leaves the list empty, so each call returns just what its own
        // frame delivered.
        return std::exchange(g_Delivered, {});
    }

    ObjectModelEnvironment m_Environment{&RegisterPauseListener};
    // Its place among the members matters: they are initialised from top to bottom, so this runs
    // once the object environment exists and before the bridge below is built.
    bool m_Lowered = LowerAllFlags();
    ScriptingTwinDouble m_Twins;
    ScriptMessageBridgeDouble m_Bridge{m_Twins};
    Kolvi::GameObject* m_Listener = nullptr;
    std::map<std::string, std::function<void()>> m_Actions;
};
} // namespace

TEST_F(PlatformCallbacksTest, RaisedFlagsAreDeliveredInTheFixedOrderAndLowered)
{
    // The events are raised in the reverse of the delivery order, so a delivery in order of
    // arrival would fail. Pause therefore arrives before resume although resume was raised first.
    NotifyWillResume();
    NotifyWillPause();
    NotifyCameraAuthorizationResult();
    NotifyInterstitialWasViewed();
    NotifyInterstitialWasLoaded();
    NotifyBannerFailedToLoad();
    NotifyBannerWasLoaded();
    NotifyBannerWasClicked();
    NotifyDisplaysUpdated();
    EXPECT_EQ(Deliver(), (std::vector<std::string>{"FireDisplaysUpdated", "FireBannerWasClicked", "FireBannerWasLoaded",
                                                   "FireBannerFailedToLoad", "FireInterstitialWasLoaded",
                                                   "FireInterstitialWasViewed", "AuthorizationResult",
                                                   "OnApplicationPause(true)", "OnApplicationPause(false)"}));
    EXPECT_TRUE(Deliver().empty());
}

TEST_F(PlatformCallbacksTest, AnEventRaisedTwiceBetweenFramesIsDeliveredOnce)
{
    NotifyBannerWasLoaded();
    NotifyBannerWasLoaded();
    EXPECT_EQ(Deliver(), (std::vector<std::string>{"FireBannerWasLoaded"}));
}

TEST_F(PlatformCallbacksTest, ACallbackRaisingFlagsIsServedNowForFlagsAheadAndNextFrameForTheRest)
{
    // The click has position 1 in the delivery order. While it runs it raises positions 0, 1 and
    // 5: the loop still has 5 ahead of it and serves that one now, but has already passed 0 and 1,
    // which wait for the next frame.
    m_Actions["FireBannerWasClicked"] = [] {
        NotifyDisplaysUpdated();
        NotifyBannerWasClicked();
        NotifyInterstitialWasViewed();
    };
    NotifyBannerWasClicked();
    EXPECT_EQ(Deliver(), (std::vector<std::string>{"FireBannerWasClicked", "FireInterstitialWasViewed"}));
    // Without this the second click would raise its three flags again and leave them for a later
    // frame.
    m_Actions.clear();
    EXPECT_EQ(Deliver(), (std::vector<std::string>{"FireDisplaysUpdated", "FireBannerWasClicked"}));
}

TEST_F(PlatformCallbacksTest, AMissingScriptCallbackIsSkippedAndItsFlagLowered)
{
    ScriptingTwinDouble twins;
    {
        // This bridge has no script classes, so the lookup of the display callback finds nothing.
        // The pause message still arrives, since it goes to game objects and not through a managed
        // callback.
        ScriptMessageBridgeDouble bare(twins);
        NotifyDisplaysUpdated();
        NotifyWillPause();
        EXPECT_EQ(Deliver(), (std::vector<std::string>{"OnApplicationPause(true)"}));
        EXPECT_EQ(GetManagedCallbackMethod(kCallbackFireDisplaysUpdated), nullptr);
    }
    // Back on the fixture's bridge the callback is found again.
    EXPECT_TRUE(Deliver().empty());
    // The missed event was not kept for later, as the empty delivery above shows; it takes a new
    // raise to reach the script.
    NotifyDisplaysUpdated();
    EXPECT_EQ(Deliver(), (std::vector<std::string>{"FireDisplaysUpdated"}));
}

TEST_F(PlatformCallbacksTest, WithoutAnAuthorizationServiceTheFlagIsJustLowered)
{
    SetAuthorizationResultDelivery(nullptr);
    NotifyCameraAuthorizationResult();
    EXPECT_TRUE(Deliver().empty());
    // Installing a function afterwards does not bring back the earlier result, because its flag
    // was lowered when nobody was there to take it.
    SetAuthorizationResultDelivery([] { g_Delivered.push_back("AuthorizationResult"); });
    EXPECT_TRUE(Deliver().empty());
}
