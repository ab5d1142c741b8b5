#pragma once
// What a native rendering plugin may hear from the shell: the main display's surface exists, is
// about to be rebuilt (with parameters the plugin may change), has been rebuilt, a frame has
// been resolved, and the application's life-cycle changes. The application delegate holds at
// most one render delegate; RenderPluginArrayDelegate fans the events out to several.
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

namespace uikit
{
struct Notification;
}

struct KolviDisplaySurfaceBase;
struct RenderingSurfaceParams;

// Six optional handlers of the life-cycle notifications. A listener says which ones it implements
// through `lifeCycleHandlers`, so that it observes only those.
class LifeCycleListener
{
public:
    using HandlerMask = uint32_t;
    static constexpr HandlerMask kDidFinishLaunching = 1u << 0;
    static constexpr HandlerMask kDidBecomeActive = 1u << 1;
    static constexpr HandlerMask kWillResignActive = 1u << 2;
    static constexpr HandlerMask kDidEnterBackground = 1u << 3;
    static constexpr HandlerMask kWillEnterForeground = 1u << 4;
    static constexpr HandlerMask kWillTerminate = 1u << 5;
    static constexpr HandlerMask kAllHandlers = (1u << 6) - 1;

    LifeCycleListener() = default;
    // Stops observing, so no notification reaches a destroyed listener.
    virtual ~LifeCycleListener();
    LifeCycleListener(const LifeCycleListener&) = delete;
    LifeCycleListener& operator=(const LifeCycleListener&) = delete;

    virtual HandlerMask lifeCycleHandlers() const { return 0; }
    virtual void didFinishLaunching(const uikit::Notification&) {}
    virtual void didBecomeActive(const uikit::Notification&) {}
    virtual void willResignActive(const uikit::Notification&) {}
    virtual void didEnterBackground(const uikit::Notification&) {}
    virtual void willEnterForeground(const uikit::Notification&) {}
    virtual void willTerminate(const uikit::Notification&) {}
};

// Adds `listener` as observer, for any sender, of the notification of each handler it implements.
void RegisterLifeCycleListener(LifeCycleListener& listener);

// The render delegate. `mainDisplayInited` is the one event every delegate gets: here it keeps the
// surface and starts listening to the life cycle; a plugin that overrides it without calling this
// one does neither. The other events do nothing unless overridden.
class RenderPluginDelegate : public LifeCycleListener
{
public:
    // Once, after the graphics device exists and before the main surface is built. The surface
    // record lives as long as the main display.
    virtual void mainDisplayInited(KolviDisplaySurfaceBase* surface);
    // Before each rebuild of the main surface; the rebuild uses `params` as the delegate leaves them.
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* /*params*/) {}
    // After the rebuild, once the engine has taken the new surfaces.
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    // For every display at every present.
    virtual void onFrameResolved() {}

    KolviDisplaySurfaceBase* mainDisplaySurface() const { return m_MainDisplaySurface; }

private:
    KolviDisplaySurfaceBase* m_MainDisplaySurface = nullptr;
};

// Forwards every event, with its argument, to the delegates of its array in array order; the
// life-cycle handlers only to members that implement them. It has no `didFinishLaunching`, so its
// members never get that one through it.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    using DelegateArray = std::vector<std::shared_ptr<RenderPluginDelegate>>;

    const DelegateArray& delegateArray() const { return m_DelegateArray; }
    void setDelegateArray(DelegateArray delegates) { m_DelegateArray = std::move(delegates); }

    HandlerMask lifeCycleHandlers() const override { return kAllHandlers & ~kDidFinishLaunching; }
    void mainDisplayInited(KolviDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onFrameResolved() override;
    void didBecomeActive(const uikit::Notification& notification) override;
    void willResignActive(const uikit::Notification& notification) override;
    void didEnterBackground(const uikit::Notification& notification) override;
    void willEnterForeground(const uikit::Notification& notification) override;
    void willTerminate(const uikit::Notification& notification) override;

private:
    DelegateArray m_DelegateArray;
};

// The events as the shell sends them to the application delegate's render delegate: nothing
// happens when none is attached.
void SendMainDisplayInited(RenderPluginDelegate* delegate, KolviDisplaySurfaceBase* surface);
void SendBeforeMainDisplaySurfaceRecreate(RenderPluginDelegate* delegate, RenderingSurfaceParams* params);
void SendAfterMainDisplaySurfaceRecreate(RenderPluginDelegate* delegate);
void SendFrameResolved(RenderPluginDelegate* delegate);
