// The bus in the running engine: the scene listeners end with every scene the engine unloads,
// the listeners of the scene that wakes after the unload and the persistent ones stay.
#include <gtest/gtest.h>

#include <future>

#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"

namespace GameCore
{
// A panel that listens from OnEnable and never removes its listener.
class SceneListenerProbe : public KolviEngine::UserBehaviour
{
    KV_CLASS(SceneListenerProbe, KolviEngine::UserBehaviour)
public:
    void OnEnable()
    {
        const sr::Ref<EventDispatcher> bus = GamePlatform::BehaviourSingleton<EventDispatcher>::get_Instance();
        bus->AddListener(sr::New<FirstNoticeEvent>()->GetKey().Get(),
                         EventCallback::Bind<&SceneListenerProbe::OnEvent>(this).Get());
    }
    void OnEvent(sr::Ref<GameEvent> /*event*/) { ++Heard; }
    int32_t Heard = 0;
};
KV_REFLECT(SceneListenerProbe, kCoreNamespace, "SceneListenerProbe", kGameAssembly)
{
    KV_M(OnEnable);
    KV_M(OnEvent);
}

namespace
{
constexpr int32_t kOldSceneHandle = -40;

class EventDispatcherSceneTest : public SceneTest
{
protected:
    EventDispatcherSceneTest()
    {
        bus = NewObject("bus")->AddComponent<EventDispatcher>();
        GamePlatform::BehaviourSingleton<EventDispatcher>::Install(bus);
        bus->AddPersistentListener(sr::New<FirstNoticeEvent>()->GetKey().Get(), persistent.Get());
    }
    ~EventDispatcherSceneTest() override { GamePlatform::BehaviourSingleton<EventDispatcher>::Install(nullptr); }

    sr::Ref<SceneListenerProbe> NewPanel(const char* name)
    {
        return NewObject(name)->AddComponent<SceneListenerProbe>();
    }
    // What the engine's scene manager raises for each scene it unloads.
    static void UnloadScene(int32_t handle) { GlobalCallbacks::Get().sceneUnloaded.Invoke(handle); }
    void DeliverNotice()
    {
        bus->Post(sr::New<FirstNoticeEvent>());
        bus->Update();
    }

    sr::Ref<EventDispatcher> bus;
    int32_t persistentHeard = 0;
    sr::Ref<EventCallback> persistent =
        EventCallback::FromLambda([this](sr::Ref<GameEvent> /*event*/) { ++persistentHeard; });
};

TEST_F(EventDispatcherSceneTest, AReplacingLoadDropsTheOldScenesListenersAndKeepsTheNewAndThePersistentOnes)
{
    const sr::Ref<SceneListenerProbe> oldPanel = NewPanel("old panel");
    bus->Post(sr::New<FirstNoticeEvent>()); // still queued when the load starts
    // The load's order: the old scene's objects are destroyed, the old scenes unloaded, then the
    // new scene's objects wake and enable.
    KolviEngine::Object::DestroyImmediate(oldPanel->get_gameObject().Get());
    UnloadScene(kOldSceneHandle);
    UnloadScene(kOldSceneHandle - 2);
    const sr::Ref<SceneListenerProbe> newPanel = NewPanel("new panel");

    bus->Update();
    EXPECT_EQ(oldPanel->Heard, 0) << "the old scene's listener is gone";
    EXPECT_EQ(newPanel->Heard, 1) << "the new scene's OnEnable listener stays";
    EXPECT_EQ(persistentHeard, 1) << "the event queued before the load reaches the persistent listener";
    DeliverNotice();
    EXPECT_EQ(newPanel->Heard, 2);
    EXPECT_EQ(persistentHeard, 2);
}

TEST_F(EventDispatcherSceneTest, AnUnloadBetweenTwoEventsOfOneKeyDropsTheSceneListenerTheFirstReached)
{
    const sr::Ref<SceneListenerProbe> panel = NewPanel("panel");
    DeliverNotice();
    UnloadScene(kOldSceneHandle);
    DeliverNotice();
    EXPECT_EQ(panel->Heard, 1) << "the listener went with the unloaded scene";
    EXPECT_EQ(persistentHeard, 2);
}

TEST_F(EventDispatcherSceneTest, AQuitThatIsHeldKeepsEveryListener)
{
    // The platform's quit reaches every object, the bus first; a later receiver (the hall's
    // root in the lobby) cancels it and the application runs on.
    const sr::Ref<SceneListenerProbe> panel = NewPanel("panel");
    const sr::Ref<KolviEngine::GameObject> host = bus->get_gameObject();
    MessageData none;
    static_cast<Kolvi::GameObject*>(LookUpLiveObject(host->m_InstanceID))->SendMessageAny(kOnApplicationQuit, none);
    DeliverNotice();
    EXPECT_EQ(persistentHeard, 1) << "the persistent listener outlives a held quit";
    EXPECT_EQ(panel->Heard, 1) << "so does the scene's";

    // The real end destroys the bus, which clears both tables.
    bus->AddListener(sr::New<FirstNoticeEvent>()->GetKey().Get(), persistent.Get());
    KolviEngine::Object::DestroyImmediate(host.Get());
    bus->Post(sr::New<FirstNoticeEvent>());
    bus->Update();
    EXPECT_EQ(persistentHeard, 1);
    EXPECT_EQ(panel->Heard, 1);
}

TEST_F(EventDispatcherSceneTest, AWorkerPostingAfterTheBusWentDropsTheEventAndMakesNoBus)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    GamePlatform::BehaviourSingleton<EventDispatcher>::Install(nullptr);
    KolviEngine::Object::DestroyImmediate(bus->get_gameObject().Get());
    // Posting from a platform worker: an error there would end the process from that thread.
    auto posted = std::make_shared<std::promise<bool>>();
    std::future<bool> done = posted->get_future();
    const auto worker = GamePlatform::ThreadUtil::StartThread(
        [posted] {
            try
            {
                EventDispatcher::PostEvent(sr::New<FirstNoticeEvent>());
                posted->set_value(true);
            }
            catch (...)
            {
                posted->set_value(false);
            }
        },
        GamePlatform::ThreadPriority::Normal, false);
    EXPECT_TRUE(done.get()) << "the worker's post raised";
    EXPECT_FALSE(GamePlatform::BehaviourSingleton<EventDispatcher>::Exists()) << "no bus made off the main thread";
}

TEST_F(EventDispatcherSceneTest, APostWhileTheApplicationQuitsIsDroppedOnTheMainThreadToo)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    // The getter answers null while quitting; posting through it dereferenced that null.
    GamePlatform::ApplicationQuitState::quitting = true;
    EXPECT_NO_THROW(EventDispatcher::PostEvent(sr::New<FirstNoticeEvent>()));
    GamePlatform::ApplicationQuitState::quitting = false;
    bus->Update();
    EXPECT_EQ(persistentHeard, 0) << "the event was dropped, not queued";
}

TEST_F(EventDispatcherSceneTest, WithoutAnUnloadTheSceneListenersStay)
{
    // An additive load unloads nothing.
    const sr::Ref<SceneListenerProbe> panel = NewPanel("panel");
    const sr::Ref<SceneListenerProbe> added = NewPanel("additive panel");
    DeliverNotice();
    EXPECT_EQ(panel->Heard, 1);
    EXPECT_EQ(added->Heard, 1);
}

TEST_F(EventDispatcherSceneTest, ADestroyedDispatcherHearsNoMoreUnloads)
{
    const sr::Ref<EventDispatcher> destroyed = bus;
    KolviEngine::Object::DestroyImmediate(destroyed->get_gameObject().Get());
    // A new dispatcher's listener, added after the old one stopped listening.
    bus = NewObject("second bus")->AddComponent<EventDispatcher>();
    GamePlatform::BehaviourSingleton<EventDispatcher>::Install(bus);
    const sr::Ref<SceneListenerProbe> listening = NewPanel("listening panel");
    destroyed->AddListener(sr::New<FirstNoticeEvent>()->GetKey().Get(), persistent.Get());
    UnloadScene(kOldSceneHandle);
    destroyed->Post(sr::New<FirstNoticeEvent>());
    destroyed->Update();
    EXPECT_EQ(persistentHeard, 1) << "the destroyed dispatcher's scene table was not cleared by the unload";
    DeliverNotice();
    EXPECT_EQ(listening->Heard, 0) << "the live dispatcher cleared its own";
}
} // namespace
} // namespace GameCore
