#include "Classes/RenderPluginDelegate.h"

#include "Host/UIKit/Application.h"
#include "Host/UIKit/NotificationCenter.h"

namespace
{
struct LifeCycleHandler
{
    LifeCycleListener::HandlerMask bit;
    const char* notification;
    void (LifeCycleListener::*handler)(const uikit::Notification&);
};

constexpr LifeCycleHandler kLifeCycleHandlers[] = {
    {LifeCycleListener::kDidFinishLaunching, uikit::kApplicationDidFinishLaunchingNotification,
     &LifeCycleListener::didFinishLaunching},
    {LifeCycleListener::kDidBecomeActive, uikit::kApplicationDidBecomeActiveNotification, &LifeCycleListener::didBecomeActive},
    {LifeCycleListener::kWillResignActive, uikit::kApplicationWillResignActiveNotification,
     &LifeCycleListener::willResignActive},
    {LifeCycleListener::kDidEnterBackground, uikit::kApplicationDidEnterBackgroundNotification,
     &LifeCycleListener::didEnterBackground},
    {LifeCycleListener::kWillEnterForeground, uikit::kApplicationWillEnterForegroundNotification,
     &LifeCycleListener::willEnterForeground},
    {LifeCycleListener::kWillTerminate, uikit::kApplicationWillTerminateNotification, &LifeCycleListener::willTerminate},
};

// Calls `event` on every delegate of the array, in order.
template <class Event>
void ForEachDelegate(const RenderPluginArrayDelegate::DelegateArray& delegates, Event event)
{
    for (const auto& delegate : delegates)
        if (delegate)
            event(*delegate);
}

// Forwards a life-cycle notification to the members that implement its handler.
void ForwardLifeCycle(const RenderPluginArrayDelegate::DelegateArray& delegates, LifeCycleListener::HandlerMask bit,
                      void (LifeCycleListener::*handler)(const uikit::Notification&),
                      const uikit::Notification& notification)
{
    ForEachDelegate(delegates, [&](RenderPluginDelegate& delegate) {
        if (delegate.lifeCycleHandlers() & bit)
            (delegate.*handler)(notification);
    });
}
} // namespace

LifeCycleListener::~LifeCycleListener()
{
    uikit::NotificationCenter::Default().RemoveObserver(this);
}

void RegisterLifeCycleListener(LifeCycleListener& listener)
{
    const LifeCycleListener::HandlerMask implemented = listener.lifeCycleHandlers();
    for (const LifeCycleHandler& entry : kLifeCycleHandlers)
    {
        if (!(implemented & entry.bit))
            continue;
        const auto handler = entry.handler;
        uikit::NotificationCenter::Default().AddObserver(
            &listener, entry.notification, nullptr,
            [&listener, handler](const uikit::Notification& notification) { (listener.*handler)(notification); });
    }
}

void RenderPluginDelegate::mainDisplayInited(KolviDisplaySurfaceBase* surface)
{
    m_MainDisplaySurface = surface;
    RegisterLifeCycleListener(*this);
}

void RenderPluginArrayDelegate::mainDisplayInited(KolviDisplaySurfaceBase* surface)
{
    RenderPluginDelegate::mainDisplayInited(surface);
    ForEachDelegate(m_DelegateArray, [surface](RenderPluginDelegate& delegate) { delegate.mainDisplayInited(surface); });
}

void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    ForEachDelegate(m_DelegateArray,
                    [params](RenderPluginDelegate& delegate) { delegate.onBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    ForEachDelegate(m_DelegateArray, [](RenderPluginDelegate& delegate) { delegate.onAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    ForEachDelegate(m_DelegateArray, [](RenderPluginDelegate& delegate) { delegate.onFrameResolved(); });
}

void RenderPluginArrayDelegate::didBecomeActive(const uikit::Notification& notification)
{
    ForwardLifeCycle(m_DelegateArray, kDidBecomeActive, &LifeCycleListener::didBecomeActive, notification);
}

void RenderPluginArrayDelegate::willResignActive(const uikit::Notification& notification)
{
    ForwardLifeCycle(m_DelegateArray, kWillResignActive, &LifeCycleListener::willResignActive, notification);
}

void RenderPluginArrayDelegate::didEnterBackground(const uikit::Notification& notification)
{
    ForwardLifeCycle(m_DelegateArray, kDidEnterBackground, &LifeCycleListener::didEnterBackground, notification);
}

void RenderPluginArrayDelegate::willEnterForeground(const uikit::Notification& notification)
{
    ForwardLifeCycle(m_DelegateArray, kWillEnterForeground, &LifeCycleListener::willEnterForeground, notification);
}

void RenderPluginArrayDelegate::willTerminate(const uikit::Notification& notification)
{
    ForwardLifeCycle(m_DelegateArray, kWillTerminate, &LifeCycleListener::willTerminate, notification);
}

void SendMainDisplayInited(RenderPluginDelegate* delegate, KolviDisplaySurfaceBase* surface)
{
    if (delegate)
        delegate->mainDisplayInited(surface);
}

void SendBeforeMainDisplaySurfaceRecreate(RenderPluginDelegate* delegate, RenderingSurfaceParams* params)
{
    if (delegate)
        delegate->onBeforeMainDisplaySurfaceRecreate(params);
}

void SendAfterMainDisplaySurfaceRecreate(RenderPluginDelegate* delegate)
{
    if (delegate)
        delegate->onAfterMainDisplaySurfaceRecreate();
}

void SendFrameResolved(RenderPluginDelegate* delegate)
{
    if (delegate)
        delegate->onFrameResolved();
}
