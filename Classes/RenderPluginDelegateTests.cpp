#include "Classes/RenderPluginDelegate.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/Kolvi/DisplayManager.h"
#include "Host/UIKit/Application.h"
#include "Host/UIKit/NotificationCenter.h"

namespace
{
using Events = std::vector<std::string>;

// A plugin that records the events it implements; `handlers` says which life-cycle ones.
class RecordingDelegate : public RenderPluginDelegate
{
public:
    RecordingDelegate(std::string name, Events& events, HandlerMask handlers = kAllHandlers)
        : m_Name(std::move(name)), m_Events(events), m_Handlers(handlers)
    {
    }

    HandlerMask lifeCycleHandlers() const override { return m_Handlers; }
    void mainDisplayInited(KolviDisplaySurfaceBase* surface) override
    {
        RenderPluginDelegate::mainDisplayInited(surface);
        Record("mainDisplayInited");
    }
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) override { Record("before"); }
    void onAfterMainDisplaySurfaceRecreate() override { Record("after"); }
    void onFrameResolved() override { Record("frameResolved"); }
    void didFinishLaunching(const uikit::Notification&) override { Record("didFinishLaunching"); }
    void didBecomeActive(const uikit::Notification&) override { Record("didBecomeActive"); }
    void willResignActive(const uikit::Notification&) override { Record("willResignActive"); }
    void didEnterBackground(const uikit::Notification&) override { Record("didEnterBackground"); }
    void willEnterForeground(const uikit::Notification&) override { Record("willEnterForeground"); }
    void willTerminate(const uikit::Notification&) override { Record("willTerminate"); }

private:
    void Record(const char* event) { m_Events.push_back(m_Name + "." + event); }

    std::string m_Name;
    Events& m_Events;
    HandlerMask m_Handlers;
};

// Stands in for the main display's surface record: only its address is handed on.
KolviDisplaySurfaceBase* FakeSurface()
{
    static int record;
    return reinterpret_cast<KolviDisplaySurfaceBase*>(&record);
}

const char* const kAllNotifications[] = {
    uikit::kApplicationDidFinishLaunchingNotification, uikit::kApplicationDidBecomeActiveNotification,
    uikit::kApplicationWillResignActiveNotification,   uikit::kApplicationDidEnterBackgroundNotification,
    uikit::kApplicationWillEnterForegroundNotification, uikit::kApplicationWillTerminateNotification,
};

void PostAll()
{
    // Any sender: the application posts with itself as object.
    static int application;
    for (const char* name : kAllNotifications)
        uikit::NotificationCenter::Default().Post(name, &application);
}

TEST(RenderPluginDelegateTest, MainDisplayInitedKeepsTheSurfaceAndListensFromThenOn)
{
    Events events;
    RecordingDelegate delegate("d", events);
    PostAll();
    EXPECT_TRUE(events.empty()) << "not listening before the main display exists";

    delegate.mainDisplayInited(FakeSurface());
    EXPECT_EQ(delegate.mainDisplaySurface(), FakeSurface());
    events.clear();
    PostAll();
    EXPECT_EQ(events, (Events{"d.didFinishLaunching", "d.didBecomeActive", "d.willResignActive",
                              "d.didEnterBackground", "d.willEnterForeground", "d.willTerminate"}));
}

TEST(RenderPluginDelegateTest, ListenerObservesOnlyTheHandlersItImplements)
{
    const struct
    {
        LifeCycleListener::HandlerMask handlers;
        Events expected;
    } cases[] = {
        {0, {}},
        {LifeCycleListener::kWillTerminate, {"d.willTerminate"}},
        {LifeCycleListener::kDidBecomeActive | LifeCycleListener::kDidEnterBackground,
         {"d.didBecomeActive", "d.didEnterBackground"}},
    };
    for (const auto& c : cases)
    {
        Events events;
        RecordingDelegate delegate("d", events, c.handlers);
        RegisterLifeCycleListener(delegate);
        PostAll();
        EXPECT_EQ(events, c.expected) << c.handlers;
    }
}

TEST(RenderPluginDelegateTest, DestroyedListenerIsNoLongerCalled)
{
    Events events;
    {
        RecordingDelegate delegate("d", events);
        RegisterLifeCycleListener(delegate);
    }
    PostAll();
    EXPECT_TRUE(events.empty());
}

TEST(RenderPluginArrayDelegateTest, ForwardsEveryEventInArrayOrder)
{
    Events events;
    RenderPluginArrayDelegate array;
    array.setDelegateArray({std::make_shared<RecordingDelegate>("a", events),
                            std::make_shared<RecordingDelegate>("b", events)});

    array.onBeforeMainDisplaySurfaceRecreate(nullptr);
    array.onAfterMainDisplaySurfaceRecreate();
    array.onFrameResolved();
    EXPECT_EQ(events, (Events{"a.before", "b.before", "a.after", "b.after", "a.frameResolved", "b.frameResolved"}));

    events.clear();
    array.mainDisplayInited(FakeSurface());
    EXPECT_EQ(events, (Events{"a.mainDisplayInited", "b.mainDisplayInited"}));
    EXPECT_EQ(array.mainDisplaySurface(), FakeSurface());
}

TEST(RenderPluginArrayDelegateTest, MembersGetLifeCycleEventsThroughTheArrayButNotTheLaunch)
{
    Events events;
    RenderPluginArrayDelegate array;
    array.setDelegateArray({std::make_shared<RecordingDelegate>("a", events)});
    // The array listens itself; its member has not registered (it never got mainDisplayInited).
    RegisterLifeCycleListener(array);
    PostAll();
    EXPECT_EQ(events, (Events{"a.didBecomeActive", "a.willResignActive", "a.didEnterBackground",
                              "a.willEnterForeground", "a.willTerminate"}));
}

// A plugin that implements onFrameResolved only.
class FrameCounter : public RenderPluginDelegate
{
public:
    void mainDisplayInited(KolviDisplaySurfaceBase*) override {}
    void onFrameResolved() override { ++frames; }
    int frames = 0;
};

TEST(RenderPluginArrayDelegateTest, MemberImplementingOnlyFrameResolvedGetsOnlyThat)
{
    Events events;
    const auto counter = std::make_shared<FrameCounter>();
    RenderPluginArrayDelegate array;
    array.setDelegateArray({counter, std::make_shared<RecordingDelegate>("other", events)});
    array.mainDisplayInited(FakeSurface());
    // Two displays presenting, three frames.
    for (int present = 0; present < 6; ++present)
        array.onFrameResolved();
    array.onBeforeMainDisplaySurfaceRecreate(nullptr);
    array.onAfterMainDisplaySurfaceRecreate();
    PostAll();
    EXPECT_EQ(counter->frames, 6);
    EXPECT_EQ(counter->mainDisplaySurface(), nullptr);
    EXPECT_EQ(std::count(events.begin(), events.end(), "other.frameResolved"), 6);
}

TEST(RenderPluginArrayDelegateTest, EmptyArrayForwardsNothingYetRegistersItself)
{
    Events events;
    // A recording subclass of the array delegate shows that it observes the notifications.
    class ObservedArray : public RenderPluginArrayDelegate
    {
    public:
        explicit ObservedArray(Events& events) : m_Events(events) {}
        void didBecomeActive(const uikit::Notification& notification) override
        {
            m_Events.push_back("array.didBecomeActive");
            RenderPluginArrayDelegate::didBecomeActive(notification);
        }
        void willTerminate(const uikit::Notification& notification) override
        {
            m_Events.push_back("array.willTerminate");
            RenderPluginArrayDelegate::willTerminate(notification);
        }

    private:
        Events& m_Events;
    } array(events);

    array.mainDisplayInited(FakeSurface());
    array.onFrameResolved();
    PostAll();
    EXPECT_TRUE(array.delegateArray().empty());
    EXPECT_EQ(events, (Events{"array.didBecomeActive", "array.willTerminate"}));
}

// A plugin that cannot take more than `limit` samples per pixel, and what it was handed.
class SampleLimiter : public RenderPluginDelegate
{
public:
    explicit SampleLimiter(int32_t limit) : m_Limit(limit) {}
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        seen.push_back(params->sampleCount);
        params->sampleCount = std::min(params->sampleCount, m_Limit);
    }
    std::vector<int32_t> seen;

private:
    int32_t m_Limit;
};

TEST(RenderPluginArrayDelegateTest, LoweredSampleCountIsHandedOnToTheRebuild)
{
    const auto first = std::make_shared<SampleLimiter>(2);
    const auto second = std::make_shared<SampleLimiter>(1);
    RenderPluginArrayDelegate array;
    array.setDelegateArray({first, second});

    RenderingSurfaceParams params;
    params.sampleCount = 4;
    params.renderWidth = 640;
    SendBeforeMainDisplaySurfaceRecreate(&array, &params);
    EXPECT_EQ(first->seen, std::vector<int32_t>{4});
    EXPECT_EQ(second->seen, std::vector<int32_t>{2}) << "each member sees what the one before it left";
    EXPECT_EQ(params.sampleCount, 1);
    EXPECT_EQ(params.renderWidth, 640);

    // Without a delegate the parameters stay as they are.
    RenderingSurfaceParams untouched;
    untouched.sampleCount = 4;
    SendBeforeMainDisplaySurfaceRecreate(nullptr, &untouched);
    EXPECT_EQ(untouched.sampleCount, 4);
}

TEST(RenderPluginDelegateTest, WithoutADelegateEveryEventIsSkipped)
{
    SendMainDisplayInited(nullptr, FakeSurface());
    SendBeforeMainDisplaySurfaceRecreate(nullptr, nullptr);
    SendAfterMainDisplaySurfaceRecreate(nullptr);
    SendFrameResolved(nullptr);

    Events events;
    RecordingDelegate delegate("d", events, 0);
    SendMainDisplayInited(&delegate, FakeSurface());
    SendBeforeMainDisplaySurfaceRecreate(&delegate, nullptr);
    SendAfterMainDisplaySurfaceRecreate(&delegate);
    SendFrameResolved(&delegate);
    EXPECT_EQ(events, (Events{"d.mainDisplayInited", "d.before", "d.after", "d.frameResolved"}));
}
} // namespace
