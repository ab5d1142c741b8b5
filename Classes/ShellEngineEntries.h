#pragma once
// The engine entries the delegate and its frame loop call, reached through one table so that
// the delegate's rules (two start stages, pausing on resign, the frame's order) can be tested
// against a recording engine. The process's table points at the engine's own entries; a test
// swaps a table in for its scope. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Host/UIKit/Application.h"

struct RenderSurfaceBase;

struct ShellEngineEntries
{
    void (*initNoGraphics)(const char* bundlePath);
    int32_t (*getRenderingAPIs)(int32_t capacity, int32_t* interfaces);
    void (*initGraphics)();
    void (*loadFirstScene)();
    void (*setPlayerFocus)(int32_t focused);
    void (*deliverUIEvents)();
    void (*inputProcess)();
    void (*startFrameRendering)(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    void (*playerLoop)();
    void (*endFrameRendering)();
    void (*willPause)();
    void (*willResume)();
    void (*pause)(int32_t paused);
    bool (*isPaused)();
    void (*cleanup)();
    int32_t (*backgroundBehavior)();
    int32_t (*targetFrameRate)();
    void (*receivedLocalNotification)(const uikit::LocalNotification& notification);
    void (*receivedRemoteNotification)(const uikit::UserInfo& payload);
    void (*registeredForRemoteNotifications)(const std::vector<uint8_t>& deviceToken);
    void (*failedToRegisterForRemoteNotifications)(const std::string& errorDescription);
};

// The engine's own entries.
const ShellEngineEntries& EngineEntries();
// The table in use.
const ShellEngineEntries& Engine();

// Puts (a copy of) a table in place of the one in use for its lifetime (tests only).
class ScopedShellEngineEntries
{
public:
    explicit ScopedShellEngineEntries(const ShellEngineEntries& entries);
    ~ScopedShellEngineEntries();
    ScopedShellEngineEntries(const ScopedShellEngineEntries&) = delete;
    ScopedShellEngineEntries& operator=(const ScopedShellEngineEntries&) = delete;

private:
    const ShellEngineEntries m_Entries;
    const ShellEngineEntries* m_Previous;
};
