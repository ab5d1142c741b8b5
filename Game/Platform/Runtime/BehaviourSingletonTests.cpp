// Behaviour singletons in the running engine: found, made once on an object that survives scene
// loads, made again after a scene change took it, and refused while the application quits; a
// privately made instance handed in by a test is what the getter gives until it is taken back. The
// views' singleton: the scene's instance, else one on a new object, made again after its object went.
#include "Game/Platform/Runtime/BehaviourSingleton.h"

#include <gtest/gtest.h>

#include <future>

#include "Game/Platform/TestSupport/PlatformEngineTest.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/Threads/ThreadManager.h"

namespace GamePlatform {

class SingletonProbe : public KolviEngine::UserBehaviour
{
    KV_CLASS(SingletonProbe, KolviEngine::UserBehaviour)
};
KV_REFLECT(SingletonProbe, "GamePlatform", "SingletonProbe", kPlatformAssembly) {}

class ViewProbe : public KolviEngine::UserBehaviour
{
    KV_CLASS(ViewProbe, KolviEngine::UserBehaviour)
};
KV_REFLECT(ViewProbe, "GamePlatform", "ViewProbe", kPlatformAssembly) {}

namespace {

class BehaviourSingletonTest : public PlatformEngineTest
{
protected:
    ~BehaviourSingletonTest() override
    {
        ApplicationQuitState::quitting = false;
        BehaviourSingleton<SingletonProbe>::Install(nullptr);
    }
    static size_t Probes() { return LoadedCount<SingletonProbe>(); }
};

TEST_F(BehaviourSingletonTest, OneInstanceOnAnObjectNamedAfterItsType)
{
    const sr::Ref<SingletonProbe> first = BehaviourSingleton<SingletonProbe>::get_Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(BehaviourSingleton<SingletonProbe>::get_Instance().Get(), first.Get());
    EXPECT_EQ(Probes(), 1u);
    EXPECT_EQ(first->get_gameObject()->get_name()->ToUtf8(), "(singleton) GamePlatform.SingletonProbe");
    EXPECT_EQ(Logged("is made on (singleton) GamePlatform.SingletonProbe"), 1u);

    // A scene change took the object: the next use makes it anew.
    KolviEngine::Object::DestroyImmediate(first->get_gameObject().Get());
    const sr::Ref<SingletonProbe> again = BehaviourSingleton<SingletonProbe>::get_Instance();
    ASSERT_TRUE(again);
    EXPECT_NE(again.Get(), first.Get());
    EXPECT_EQ(Probes(), 1u);
}

TEST_F(BehaviourSingletonTest, AWorkerIsHandedAnInstanceThatLivesButNeverMakesOne)
{
    MainThreadDispatcher::Shared().CaptureMainThread();
    const auto askOnAWorker = [] {
        auto answer = std::make_shared<std::promise<SingletonProbe*>>();
        std::future<SingletonProbe*> got = answer->get_future();
        const auto worker = ThreadUtil::StartThread(
            [answer] { answer->set_value(BehaviourSingleton<SingletonProbe>::get_Instance().Get()); },
            ThreadPriority::Normal, false);
        return got.get();
    };
    // A download's completion posting an event before any bus was made: nothing is made off the
    // main thread (making scene objects there crashed the shell at quit).
    EXPECT_EQ(askOnAWorker(), nullptr);
    EXPECT_EQ(Probes(), 0u);
    EXPECT_EQ(Logged("is not made off the main thread"), 1u);
    const sr::Ref<SingletonProbe> made = BehaviourSingleton<SingletonProbe>::get_Instance();
    ASSERT_TRUE(made);
    EXPECT_EQ(askOnAWorker(), made.Get()) << "the live one is handed to a worker";
}

TEST_F(BehaviourSingletonTest, WhileQuittingTheGetterAnswersNullWithAWarning)
{
    ASSERT_TRUE(BehaviourSingleton<SingletonProbe>::get_Instance());
    ApplicationQuitState::quitting = true;
    EXPECT_FALSE(BehaviourSingleton<SingletonProbe>::get_Instance()) << "even though an instance exists";
    EXPECT_EQ(Logged("is not made again while the application quits"), 1u);
}

TEST_F(BehaviourSingletonTest, ExistsAndExistingOnlyWhileTheGetterHoldsALiveInstance)
{
    EXPECT_FALSE(BehaviourSingleton<SingletonProbe>::Exists()) << "none lives";
    EXPECT_EQ(BehaviourSingleton<SingletonProbe>::Existing().Get(), nullptr);
    const sr::Ref<SingletonProbe> probe = BehaviourSingleton<SingletonProbe>::get_Instance();
    EXPECT_TRUE(BehaviourSingleton<SingletonProbe>::Exists());
    EXPECT_EQ(BehaviourSingleton<SingletonProbe>::Existing().Get(), probe.Get());
    ApplicationQuitState::quitting = true;
    EXPECT_FALSE(BehaviourSingleton<SingletonProbe>::Exists());
    EXPECT_EQ(BehaviourSingleton<SingletonProbe>::Existing().Get(), nullptr);
    EXPECT_EQ(Logged("is not made again while the application quits"), 0u) << "asking whether it exists warns of nothing";
    ApplicationQuitState::quitting = false;
    KolviEngine::Object::DestroyImmediate(probe->get_gameObject().Get());
    EXPECT_FALSE(BehaviourSingleton<SingletonProbe>::Exists()) << "its object is gone";
    EXPECT_EQ(BehaviourSingleton<SingletonProbe>::Existing().Get(), nullptr);
    EXPECT_EQ(Probes(), 0u) << "asking makes nothing";
}

TEST_F(BehaviourSingletonTest, AnInstalledPrivateInstanceIsHandedOutUntilTakenBack)
{
    const sr::Ref<SingletonProbe> made = sr::New<SingletonProbe>(); // on no scene object: engine null
    BehaviourSingleton<SingletonProbe>::Install(made);
    EXPECT_TRUE(BehaviourSingleton<SingletonProbe>::Exists());
    EXPECT_EQ(BehaviourSingleton<SingletonProbe>::Existing().Get(), made.Get());
    EXPECT_EQ(BehaviourSingleton<SingletonProbe>::get_Instance().Get(), made.Get());
    EXPECT_EQ(Probes(), 0u) << "nothing found or made in the scene";

    ApplicationQuitState::quitting = true;
    EXPECT_FALSE(BehaviourSingleton<SingletonProbe>::get_Instance()) << "quitting wins over the installed one";
    EXPECT_FALSE(BehaviourSingleton<SingletonProbe>::Exists());
    ApplicationQuitState::quitting = false;

    BehaviourSingleton<SingletonProbe>::Install(nullptr);
    EXPECT_FALSE(BehaviourSingleton<SingletonProbe>::Exists());
    const sr::Ref<SingletonProbe> found = BehaviourSingleton<SingletonProbe>::get_Instance();
    ASSERT_TRUE(found);
    EXPECT_NE(found.Get(), made.Get());
    EXPECT_EQ(Probes(), 1u) << "made on a scene object again";
}

class SimpleBehaviourSingletonTest : public PlatformEngineTest
{
protected:
    ~SimpleBehaviourSingletonTest() override
    {
        ApplicationQuitState::quitting = false;
        SimpleBehaviourSingleton<ViewProbe>::Install(nullptr);
    }
};

TEST_F(SimpleBehaviourSingletonTest, TheScenesInstanceElseOneMadeAndMadeAgainOnceItsObjectWent)
{
    MainThreadDispatcher::Shared().CaptureMainThread();
    const sr::Ref<KolviEngine::GameObject> placed = KolviEngine::GameObject::Create(sr::Autorelease(sr::String::FromUtf8("table view")));
    const sr::Ref<ViewProbe> inScene = sr::Cast<ViewProbe>(placed->AddComponent(sr::TypeOf<ViewProbe>()));
    EXPECT_EQ(SimpleBehaviourSingleton<ViewProbe>::get_Instance().Get(), inScene.Get());
    EXPECT_EQ(SimpleBehaviourSingleton<ViewProbe>::Existing().Get(), inScene.Get());
    EXPECT_EQ(LoadedCount<ViewProbe>(), 1u);

    KolviEngine::Object::DestroyImmediate(placed.Get());
    EXPECT_FALSE(SimpleBehaviourSingleton<ViewProbe>::Existing()) << "gone with its object";
    const sr::Ref<ViewProbe> made = SimpleBehaviourSingleton<ViewProbe>::get_Instance();
    ASSERT_TRUE(made);
    EXPECT_NE(made.Get(), inScene.Get());
    EXPECT_EQ(made->get_gameObject()->get_name()->ToUtf8(), "GamePlatform.ViewProbe");
    EXPECT_EQ(SimpleBehaviourSingleton<ViewProbe>::get_Instance().Get(), made.Get());
    EXPECT_EQ(LoadedCount<ViewProbe>(), 1u);

    ApplicationQuitState::quitting = true;
    EXPECT_FALSE(SimpleBehaviourSingleton<ViewProbe>::get_Instance());
    EXPECT_FALSE(SimpleBehaviourSingleton<ViewProbe>::Existing());
    ApplicationQuitState::quitting = false;

    const sr::Ref<ViewProbe> installed = sr::New<ViewProbe>();
    SimpleBehaviourSingleton<ViewProbe>::Install(installed);
    EXPECT_EQ(SimpleBehaviourSingleton<ViewProbe>::get_Instance().Get(), installed.Get());
}

TEST_F(SimpleBehaviourSingletonTest, AWorkerGetsNone)
{
    MainThreadDispatcher::Shared().CaptureMainThread();
    auto answer = std::make_shared<std::promise<ViewProbe*>>();
    std::future<ViewProbe*> got = answer->get_future();
    const auto worker = ThreadUtil::StartThread(
        [answer] { answer->set_value(SimpleBehaviourSingleton<ViewProbe>::get_Instance().Get()); }, ThreadPriority::Normal, false);
    EXPECT_EQ(got.get(), nullptr);
    EXPECT_EQ(LoadedCount<ViewProbe>(), 0u);
}

} // namespace
} // namespace GamePlatform
