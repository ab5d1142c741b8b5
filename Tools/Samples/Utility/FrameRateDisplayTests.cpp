// The frame-rate display over real frames on the fake real-time clock, and the required
// components the sample classes declare, read as the engine reads them beside the hall's message
// box (the display and the box need one type).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Hall/UI/MessageBox.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/AttributesTestSupport.h"
#include "Testing/FrameDriver.h"
#include "Tools/Samples/Effects/ForceAndFireEffects.h"
#include "Tools/Samples/Input/TouchPadAndTilt.h"
#include "Tools/Samples/SampleScripts.h"
#include "Tools/Samples/Utility/FrameRateDisplay.h"
#include "UI/Graphics/Image.h"
#include "UI/Testing/GraphicTestFixture.h"

namespace KolviSamples {
namespace {

using ScriptApiTesting::g_RealtimeSeconds;

class FrameRateDisplayTest : public KolviEngine::UI::Testing::GraphicTest
{
protected:
    FrameRateDisplayTest() : GraphicTest(kSampleScriptAssembly)
    {
        g_RealtimeSeconds = 0;
    }
    ~FrameRateDisplayTest() override { g_RealtimeSeconds = 0; }
    // One frame at that real time.
    void RunFrameAt(float seconds)
    {
        g_RealtimeSeconds = seconds;
        m_Frames.RunFrame(kStep);
    }
    // Frames kStep apart from the last one's time.
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrameAt(m_Now += kStep);
    }
    static constexpr float kStep = 0.0175f;
    static std::string TextOf(KolviEngine::UI::Text& label) { return label.get_text()->ToUtf8(); }

    FrameDriver m_Frames;
    float m_Now = 0;
};

TEST_F(FrameRateDisplayTest, ThirtyFramesInAHalfSecondShowSixtyAndTheNextPeriodEndsHalfASecondAfterIt)
{
    KolviEngine::GameObject* object = NewRectObject("rate");
    object->AddComponent<KolviEngine::CanvasRenderer>();
    const sr::Ref<KolviEngine::UI::Text> label = object->AddComponent<KolviEngine::UI::Text>();
    label->set_text(sr::Autorelease(sr::String::FromUtf8("-")));
    const sr::Ref<FrameRateDisplay> display = object->AddComponent<FrameRateDisplay>();
    // The first frame starts it at 0 and counts: the period ends at 0.5. The 30th frame (at
    // 29 × 0.0175 = 0.5075 s) is the first past the end.
    RunFrameAt(0);
    EXPECT_FLOAT_EQ(display->periodEnd, 0.5f);
    RunFrames(28);
    EXPECT_EQ(TextOf(*label), "-") << "nothing shown before the period ends";
    RunFrames(1);
    EXPECT_EQ(TextOf(*label), "60 FPS");
    EXPECT_EQ(display->framesInPeriod, 0);
    EXPECT_FLOAT_EQ(display->periodEnd, 1.0f);

    // The next end is 1.0, half a second after the last end, not after the frame that showed it:
    // 29 more frames reach it (at 1.015 s).
    RunFrames(28);
    EXPECT_EQ(TextOf(*label), "60 FPS");
    RunFrames(1);
    EXPECT_EQ(TextOf(*label), "58 FPS");
    // A long stall leaves the period behind: the next frame ends only one period.
    RunFrameAt(m_Now + 2.0f);
    EXPECT_EQ(TextOf(*label), "2 FPS");
    EXPECT_FLOAT_EQ(display->periodEnd, 2.0f);
}

TEST_F(FrameRateDisplayTest, WithoutATextTheFirstPeriodsEndRaisesTheNullReferenceError)
{
    const sr::Ref<FrameRateDisplay> display = NewComponent<FrameRateDisplay>("no text");
    display->Start();
    g_RealtimeSeconds = 0.4f;
    display->Update();
    EXPECT_EQ(display->framesInPeriod, 1);
    g_RealtimeSeconds = 0.6f;
    EXPECT_THROW(display->Update(), sr::ManagedException);
    EXPECT_EQ(display->shownRate, 4) << "counted before the text was wanted";
}

TEST(SampleMarkersTest, EachSampleNeedsOneTypeAndTheDisplayTheMessageBoxsOneWhichItsDerivedBoxInherits)
{
    sr::RegisterAllClasses();
    sr::PoolScope pool;
    struct Case
    {
        const char* what;
        sr::RuntimeType* type;
        std::vector<sr::RuntimeType*> expected;
    };
    const std::vector<sr::RuntimeType*> text = {sr::TypeOf<KolviEngine::UI::Text>()};
    const Case cases[] = {
        {"the frame-rate display needs its text", sr::TypeOf<FrameRateDisplay>(), text},
        {"the message box needs the same type", sr::TypeOf<GameHall::UI::MessageBox>(), text},
        {"the local message box inherits it", sr::TypeOf<GameHall::UI::LocalMessageBox>(), text},
        {"the touch pad needs its image", sr::TypeOf<TouchPadControl>(), {sr::TypeOf<KolviEngine::UI::Image>()}},
        {"the thrust cone needs its sphere", sr::TypeOf<ThrustConeForce>(), {sr::TypeOf<KolviEngine::SphereCollider>()}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(RequiredComponentTypes(test.type), test.expected) << test.what;
}

} // namespace
} // namespace KolviSamples
