#pragma once
// For tests that run script code in the started player: player data written with the demo's
// scripted scenes and asset bundles beside it, the player started through the shell's entry
// points on it, and frames of the player loop run on a fake clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Content/Demo/DemoScriptScene.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Player/Initialization/RuntimeInitialize.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice/ScopedRecordingGfxDeviceFactory.h"

class PlayerScriptTest : public ::testing::Test
{
protected:
    // Writes the player data with the demo's scripted scenes and the asset bundles beside it,
    // then starts the player on it.
    void StartPlayer(const PlayerDataDescription& description, const std::vector<BundleDescription>& bundles = {},
                     const std::vector<std::string>& bundleFiles = {})
    {
        {
            ObjectModelEnvironment environment(&RegisterPlayerClasses);
            ScopedScriptContentWriting scripts;
            ASSERT_EQ(WriteBundleDataInEnvironment(description, m_Bundle.Path()), "");
            // Archives are written through the engine's file system, which the start makes anew.
            CreateFileSystem();
            for (size_t i = 0; i < bundles.size(); ++i)
                EXPECT_EQ(WriteBundle(bundles[i], m_Bundle.Path() + "/Data/" + bundleFiles[i]), "");
            DestroyFileSystem();
        }
        FakeShell::Get().Reset();
        // Static: the engine keeps the argument list, as it keeps a program's own.
        static const char* arguments[] = {"kolvi-player"};
        AppParseCommandLine(1, arguments);
        AppInitNoGraphics(m_Bundle.Path().c_str());
        AppInitGraphics();
        AppLoadFirstScene();
    }
    void TearDown() override
    {
        if (IsRuntimeInitialized())
            AppCleanup();
    }

    // Each frame comes a sixtieth of a second after the one before.
    void RunFrames(int32_t count)
    {
        for (int32_t frame = 0; frame < count; ++frame)
        {
            m_Clock.Advance(1.0 / 60.0);
            AppInputProcess();
            AppStartFrameRendering(nullptr, nullptr);
            AppPlayerLoop();
        }
    }
    // Runs frames until the condition holds (checked before each frame); false when it still
    // does not after a generous limit of real time, for what background loads do.
    bool RunFramesUntil(const std::function<bool()>& condition)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            RunFrames(1);
        }
        return true;
    }

    // Nothing logged an exception or an error, or named a demo behaviour or a script. The script
    // API does not have every class the assembly manager looks for yet; those searches log
    // "Unable to find ..." errors, which are let pass.
    static void ExpectNoScriptTrouble(const LogCapture& log)
    {
        for (const CapturedLogMessage& message : log.GetMessages())
            if ((message.type == kLogTypeException || message.type == kLogTypeError ||
                 message.message.find("Demo") != std::string::npos ||
                 message.message.find("script ") != std::string::npos) &&
                message.message.rfind("Unable to find ", 0) != 0)
                ADD_FAILURE() << "logged: " << message.message;
    }

    FakeClock m_Clock{10.0};
    FakeMachineClock m_MachineClock{m_Clock};
    TemporaryFolder m_Bundle{"player-scripts"};
    ScopedRecordingGfxDeviceFactory m_Devices;
    InstalledUserDefaults m_Preferences;
};
