// The immediate-mode demos in real GUI passes (a skin of the test's own with controls of fixed
// size on an 800 by 600 screen): the link button opens its address, and the video demo over the
// real video player and plugin, with a clip encoded by libtheora's encoder, seeks only when its
// slider is moved and plays, pauses, resumes and closes through its first two buttons.
#include "Game/Core/Common/GuiDemos.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/Video/VideoTestSupport.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "Testing/FrameDriver.h"

namespace GameCore
{
namespace
{
constexpr float kControlHeight = 20;
constexpr float kLabelWidth = 100;
constexpr int32_t kScreenWidth = 800, kScreenHeight = 600;
constexpr double kFrameSeconds = 0.04;
constexpr int64_t kMouseDrag = 3;

// The addresses the demos asked the system to open.
std::vector<std::string> g_Opened;

class GuiDemosTest : public ScriptApiTesting::EngineTest
{
protected:
    GuiDemosTest() : EngineTest(&RegisterClasses, {kGameAssembly, GamePlatform::kPlatformAssembly})
    {
        sr::RegisterInternalCall("KolviEngine.Application::OpenURL",
                                 +[](sr::String* url) { g_Opened.push_back(url ? url->ToUtf8() : std::string()); });
        sr::RegisterInternalCall("KolviEngine.Screen::get_width", +[] { return kScreenWidth; });
        sr::RegisterInternalCall("KolviEngine.Screen::get_height", +[] { return kScreenHeight; });
        sr::RegisterInternalCall("KolviEngine.Time::get_deltaTime", &ScriptApiTesting::FakeFrameSeconds);
        ScriptApiTesting::g_FrameSeconds = float(kFrameSeconds);
        InitializeIMGUIModule();
        GetGUIEventManager().Clear();
        GetOnGUIDispatcher().SetTargetSize(kScreenWidth, kScreenHeight);
        m_Skin = KolviEngine::ScriptableObject::CreateInstance<KolviEngine::GUISkin>();
        m_Skin->get_button()->set_fixedWidth(kLabelWidth);
        m_Skin->get_button()->set_fixedHeight(kControlHeight);
        m_Skin->get_label()->set_fixedWidth(kLabelWidth);
        m_Skin->get_label()->set_fixedHeight(kControlHeight);
        m_Skin->get_horizontalSlider()->set_fixedWidth(float(kScreenWidth));
        m_Skin->get_horizontalSlider()->set_fixedHeight(kControlHeight);
        m_Skin->get_horizontalSliderThumb()->set_fixedWidth(1);
        m_Skin->get_horizontalSliderThumb()->set_fixedHeight(kControlHeight);
        KolviEngine::GUI::s_Skin = m_Skin.Get();
        g_Opened.clear();
    }
    ~GuiDemosTest() override
    {
        KolviEngine::GUI::s_Skin = nullptr;
        KolviEngine::GUISkin::current = nullptr;
        GetGUIEventManager().Clear();
        ScriptApiTesting::g_FrameSeconds = 0;
        DestroyAllLiveObjects();
        sr::RunPendingFinalizers();
        CleanupIMGUIModule();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    // A press and release at the GUI point (y down from the top).
    void Click(float x, float y)
    {
        Send(KolviEngine::kEventMouseDown, x, y);
        Send(KolviEngine::kEventMouseUp, x, y);
    }
    void Send(int64_t type, float x, float y)
    {
        InputEvent event(0);
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        GetGUIEventManager().QueueEvent(event);
        GetOnGUIDispatcher().ProcessQueuedEvents(GetGUIEventManager());
        GetGUIEventManager().Clear();
    }

    FrameDriver m_Frames;
    sr::Ref<KolviEngine::GUISkin> m_Skin;
};

TEST_F(GuiDemosTest, TheLinkButtonOpensItsAddressAndTheLabelsDoNothing)
{
    NewGameObject("link")->AddComponent<LinkLabelDemo>();
    m_Frames.RunFrame();
    Click(kLabelWidth / 2, kControlHeight / 2); // the title
    Click(kLabelWidth / 2, kControlHeight * 1.5f); // the row's label
    EXPECT_TRUE(g_Opened.empty());
    Click(kLabelWidth * 1.5f, kControlHeight * 1.5f);
    EXPECT_EQ(g_Opened, std::vector<std::string>{LinkLabelDemo::kAddress});
}

class VideoPlayerDemoTest : public GuiDemosTest
{
protected:
    VideoPlayerDemoTest()
    {
        // Every time: other tests of this executable register the whole table again.
        sr::RegisterInternalCall("KolviEngine.GL::IssuePluginEvent", &OggPluginRenderEvent);
        m_HasContext = VideoTest::MakeCurrentGLES();
        OggPluginSetGraphicsDevice(0, kOggRendererOpenGLES2);
    }
    ~VideoPlayerDemoTest() override
    {
        // The player goes before the engine's objects (and its textures) do.
        if (m_Player)
            m_Player->OnDestroy();
        OggPluginSetGraphicsDevice(0, kOggRendererNone);
    }
    static void SetUpTestSuite()
    {
        s_Clip = VideoTest::TemporaryClipPath("demo_64x32");
        ASSERT_TRUE(VideoTest::EncodeClip(s_Clip, 64, 32, 10, 25));
    }
    static void TearDownTestSuite() { std::remove(s_Clip.c_str()); }

    // The demo on an object whose player plays the clip, after its first frames.
    void StartDemo()
    {
        KolviEngine::GameObject* object = NewGameObject("video");
        // The demo's required component first, as a scene has it, so the demo's wake-up finds it.
        m_Player = object->AddComponent<GamePlatform::VideoTexturePlayer>();
        m_Player->Path = sr::String::FromUtf8(s_Clip);
        m_Player->PathIsAbsolute = true;
        m_Demo = object->AddComponent<VideoPlayerDemo>();
        EXPECT_EQ(m_Demo->player.Get(), m_Player.Get());
        RunFrames(3);
        ASSERT_TRUE(m_Player->IsPlaying());
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Frames.RunFrame(kFrameSeconds);
            if (OggVideo::PlaybackState* state = reinterpret_cast<OggVideo::PlaybackState*>(intptr_t(m_Player->NativePlayer)))
            {
                ASSERT_TRUE(state->WaitForDecodePause(VideoTest::kGenerousLimit));
            }
        }
    }
    // The row of buttons sits at the bottom of the screen.
    void ClickButton(int index) { Click(kLabelWidth * (float(index) + 0.5f), float(kScreenHeight) - kControlHeight / 2); }

    static inline std::string s_Clip;
    bool m_HasContext = false;
    sr::Ref<VideoPlayerDemo> m_Demo;
    sr::Ref<GamePlatform::VideoTexturePlayer> m_Player;
};

TEST_F(VideoPlayerDemoTest, TheSliderSeeksWhenDraggedAndLeftAloneDoesNot)
{
    StartDemo();
    m_Player->SetPaused(true);
    ASSERT_GT(m_Player->get_Time(), 0.0);
    // A time between the clip's frames and of no single precision value: any seek would move it.
    m_Player->Time = 0.1234567;
    const double before = m_Player->get_Time();
    // A pass that only draws and a press beside the slider leave the time exactly as it was.
    Send(KolviEngine::kEventRepaint, 0, 0);
    Click(kLabelWidth * 2.5f, float(kScreenHeight) - kControlHeight / 2);
    EXPECT_EQ(m_Player->get_Time(), before);
    // A press on the slider jumps the thumb there and a drag moves it on: each seeks, to the time
    // the plugin reaches (the start of the clip's only page here).
    const double duration = m_Player->GetDuration();
    ASSERT_GT(duration, 0.2);
    Send(KolviEngine::kEventMouseDown, float(kScreenWidth) * 0.25f, kControlHeight / 2);
    EXPECT_NE(m_Player->get_Time(), before);
    EXPECT_LE(m_Player->get_Time(), duration * 0.25);
    m_Player->Time = before;
    Send(kMouseDrag, float(kScreenWidth) * 0.75f, kControlHeight / 2);
    Send(KolviEngine::kEventMouseUp, float(kScreenWidth) * 0.75f, kControlHeight / 2);
    EXPECT_NE(m_Player->get_Time(), before);
    EXPECT_LE(m_Player->get_Time(), duration * 0.75);
    // Left alone again: no seek.
    m_Player->Time = before;
    Send(KolviEngine::kEventRepaint, 0, 0);
    EXPECT_EQ(m_Player->get_Time(), before);
}

TEST_F(VideoPlayerDemoTest, TheFirstButtonPausesResumesAndOpensAndTheSecondCloses)
{
    StartDemo();
    ClickButton(0);
    EXPECT_FALSE(m_Player->IsPlaying()) << "pressed while playing: paused";
    EXPECT_TRUE(m_Player->IsPaused());
    ClickButton(0);
    EXPECT_TRUE(m_Player->IsPlaying()) << "pressed while paused: resumed";
    ClickButton(1);
    EXPECT_TRUE(m_Player->Stopped);
    EXPECT_FALSE(m_Player->IsPlaying());
    ClickButton(0);
    EXPECT_FALSE(m_Player->Stopped) << "pressed while closed: opened again";
    EXPECT_EQ(m_Player->get_Time(), 0.0);
}
} // namespace
} // namespace GameCore
