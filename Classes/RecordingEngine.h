#pragma once
// Test support: an engine that records the entries the shell calls, in order, and answers the
// shell's questions from settable values. `RecordingEngineTest` puts it in place of the engine
// for each test and starts every test from fresh shell flags on system 9.1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/ShellEngineEntries.h"
#include "Classes/ShellState.h"
#include "Host/UIKit/RunLoop.h"

struct RecordingEngine
{
    std::vector<std::string> calls;
    // AppIsPaused; AppPause sets it.
    bool paused = false;
    int32_t backgroundBehavior = 0;
    int32_t targetFrameRate = 30;
    std::vector<int32_t> renderingAPIs{3, 2};

    static RecordingEngine& Get()
    {
        static RecordingEngine engine;
        return engine;
    }
    static void Record(std::string call) { Get().calls.push_back(std::move(call)); }

    static ShellEngineEntries Entries()
    {
        ShellEngineEntries entries = EngineEntries();
        entries.initNoGraphics = [](const char* path) { Record(std::string("initNoGraphics ") + path); };
        entries.getRenderingAPIs = [](int32_t capacity, int32_t* interfaces) {
            Record("getRenderingAPIs " + std::to_string(capacity));
            const std::vector<int32_t>& apis = Get().renderingAPIs;
            int32_t count = 0;
            for (; count < capacity && size_t(count) < apis.size(); ++count)
                interfaces[count] = apis[count];
            return count;
        };
        entries.initGraphics = [] { Record("initGraphics"); };
        entries.loadFirstScene = [] { Record("loadFirstScene"); };
        entries.setPlayerFocus = [](int32_t focused) { Record("setPlayerFocus " + std::to_string(focused)); };
        entries.deliverUIEvents = [] { Record("deliverUIEvents"); };
        entries.inputProcess = [] { Record("inputProcess"); };
        entries.startFrameRendering = [](RenderSurfaceBase*, RenderSurfaceBase*) { Record("startFrameRendering"); };
        entries.playerLoop = [] { Record("playerLoop"); };
        entries.endFrameRendering = [] { Record("endFrameRendering"); };
        entries.willPause = [] { Record("willPause"); };
        entries.willResume = [] { Record("willResume"); };
        entries.pause = [](int32_t paused) {
            Record("pause " + std::to_string(paused));
            Get().paused = paused != 0;
        };
        entries.isPaused = [] { return Get().paused; };
        entries.cleanup = [] { Record("cleanup"); };
        entries.backgroundBehavior = [] { return Get().backgroundBehavior; };
        entries.targetFrameRate = [] { return Get().targetFrameRate; };
        entries.receivedLocalNotification = [](const uikit::LocalNotification& notification) {
            Record("receivedLocalNotification " + notification.alertBody);
        };
        entries.receivedRemoteNotification = [](const uikit::UserInfo& payload) {
            Record("receivedRemoteNotification " + std::to_string(payload.size()));
        };
        entries.registeredForRemoteNotifications = [](const std::vector<uint8_t>& token) {
            Record("registeredForRemoteNotifications " + std::to_string(token.size()));
        };
        entries.failedToRegisterForRemoteNotifications = [](const std::string& error) {
            Record("failedToRegisterForRemoteNotifications " + error);
        };
        return entries;
    }
};

class RecordingEngineTest : public ::testing::Test
{
protected:
    RecordingEngineTest() : m_Engine(RecordingEngine::Entries())
    {
        RecordingEngine::Get() = RecordingEngine();
        ResetShellState();
        SetOSVersionFlags("9.1");
    }
    // Before the fixture's objects go: nothing scheduled by one test runs in the next.
    void TearDown() override
    {
        uikit::RunLoop::Main().RunUntilIdle();
        ResetShellState();
    }

    std::vector<std::string>& Calls() { return RecordingEngine::Get().calls; }

private:
    ScopedShellEngineEntries m_Engine;
};
