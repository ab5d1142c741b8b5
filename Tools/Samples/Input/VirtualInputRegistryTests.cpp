// The virtual input registry over real frames: button edges against the engine's frame counter,
// registration, both backends (the hardware one reading the engine's own input manager) and the
// backend switch.
#include <gtest/gtest.h>

#include <string>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Tools/Samples/Input/VirtualInputRegistry.h"
#include "Tools/Samples/SampleScripts.h"
#include "Tools/Samples/Testing/SampleInputTestFixture.h"

namespace KolviSamples {
namespace {

class VirtualInputRegistryTest : public ScriptApiTesting::EngineTest
{
protected:
    VirtualInputRegistryTest() : EngineTest(&RegisterScriptingClasses, {kSampleScriptAssembly}) {}

    // Advances frames until the engine's frame counter reads `frame`.
    void RunUntilFrame(int32_t frame)
    {
        while (KolviEngine::Time::get_frameCount() < frame)
            m_Managers.time->Update();
    }
    struct Edges
    {
        bool held, down, up;
        bool operator==(const Edges&) const = default;
    };
    static Edges EdgesOf(sr::String* name)
    {
        return {VirtualInputRegistry::GetButton(name), VirtualInputRegistry::GetButtonDown(name),
                VirtualInputRegistry::GetButtonUp(name)};
    }

    Testing::PlayerInputManagers m_Managers;
    Testing::RegistryNames m_Names;
};

TEST_F(VirtualInputRegistryTest, AButtonReadsDownAndUpInTheOneFrameAfterEachEdge)
{
    VirtualInputRegistry::SelectBackend(InputBackendKind::Touch);
    sr::String* fire = m_Names("EdgeFire");
    sr::String* fresh = m_Names("EdgeFresh");
    ASSERT_EQ(KolviEngine::Time::get_frameCount(), 0);
    EXPECT_EQ(EdgesOf(fresh), (Edges{false, false, false})) << "frame 0";

    struct Step
    {
        int32_t frame;
        bool press, release;
        Edges expected;
    };
    const Step steps[] = {
        {10, true, false, {true, false, false}},  {11, false, false, {true, true, false}},
        {12, false, false, {true, false, false}}, {13, true, false, {true, false, false}}, // held: no new down
        {14, false, false, {true, false, false}}, {15, false, true, {false, false, false}},
        {16, false, false, {false, false, true}}, {17, false, false, {false, false, false}},
    };
    for (const Step& step : steps)
    {
        RunUntilFrame(step.frame);
        if (step.press)
            VirtualInputRegistry::PressButton(fire);
        if (step.release)
            VirtualInputRegistry::ReleaseButton(fire);
        EXPECT_EQ(EdgesOf(fire), step.expected) << "frame " << step.frame;
        EXPECT_EQ(EdgesOf(fresh), (Edges{false, false, false})) << "frame " << step.frame;
    }
}

TEST_F(VirtualInputRegistryTest, ASecondChannelOfOneNameLogsOneErrorAndTheFirstStays)
{
    sr::String* name = m_Names("DuplicateAxis");
    const sr::Ref<AxisChannel> first = sr::New<AxisChannel>(sr::Ref<sr::String>(name));
    const sr::Ref<AxisChannel> second = sr::New<AxisChannel>(sr::Ref<sr::String>(name));
    first->Update(0.25f);
    second->Update(0.75f);
    VirtualInputRegistry::RegisterAxis(first.Get());
    VirtualInputRegistry::RegisterAxis(second.Get());
    EXPECT_EQ(m_Log.CountMessage(std::string(InputBackend::kDuplicateAxisPrefix) + "DuplicateAxis" +
                                 InputBackend::kDuplicateSuffix),
              1u);
    EXPECT_EQ(VirtualInputRegistry::FindAxis(name).Get(), first.Get());

    const sr::Ref<ButtonChannel> button = sr::New<ButtonChannel>(sr::Ref<sr::String>(name));
    VirtualInputRegistry::RegisterButton(button.Get());
    VirtualInputRegistry::RegisterButton(button.Get());
    EXPECT_EQ(m_Log.CountMessage(std::string(InputBackend::kDuplicateButtonPrefix) + "DuplicateAxis" +
                                 InputBackend::kDuplicateSuffix),
              1u);

    // Removing the channel unregisters its name; an unknown or removed name is ignored, a null one raises.
    first->Remove();
    EXPECT_FALSE(VirtualInputRegistry::AxisExists(name));
    EXPECT_EQ(VirtualInputRegistry::FindAxis(name).Get(), nullptr);
    first->Remove();
    button->Remove();
    EXPECT_FALSE(VirtualInputRegistry::ButtonExists(name));
    EXPECT_EQ(sr::RaisedClassName([] { VirtualInputRegistry::UnregisterAxis(nullptr); }),
              "System.ArgumentNullException");
    EXPECT_EQ(sr::RaisedClassName([] { VirtualInputRegistry::UnregisterButton(nullptr); }),
              "System.ArgumentNullException");
}

TEST_F(VirtualInputRegistryTest, TheTouchBackendMakesAChannelForAnUnknownNameAndWritesIt)
{
    VirtualInputRegistry::SelectBackend(InputBackendKind::Touch);
    sr::String* steer = m_Names("TouchSteer");
    EXPECT_FALSE(VirtualInputRegistry::AxisExists(steer));
    EXPECT_EQ(VirtualInputRegistry::GetAxis(steer), 0.0f);
    EXPECT_TRUE(VirtualInputRegistry::AxisExists(steer));

    struct Write
    {
        void (*write)(sr::String*);
        float expected;
    };
    const Write writes[] = {{&VirtualInputRegistry::SetAxisPositive, 1.0f},
                            {&VirtualInputRegistry::SetAxisNegative, -1.0f},
                            {&VirtualInputRegistry::SetAxisZero, 0.0f}};
    for (const Write& write : writes)
    {
        write.write(steer);
        EXPECT_EQ(VirtualInputRegistry::GetAxis(steer), write.expected);
        EXPECT_EQ(VirtualInputRegistry::GetAxisRaw(steer), write.expected);
    }
    VirtualInputRegistry::SetAxis(steer, 0.4f);
    EXPECT_EQ(VirtualInputRegistry::FindAxis(steer)->GetValue(), 0.4f);

    sr::String* jump = m_Names("TouchJump");
    EXPECT_FALSE(VirtualInputRegistry::GetButton(jump));
    EXPECT_TRUE(VirtualInputRegistry::ButtonExists(jump));

    VirtualInputRegistry::SetVirtualPointerX(3);
    VirtualInputRegistry::SetVirtualPointerY(7);
    const KolviEngine::Vector3 pointer = VirtualInputRegistry::GetPointerPosition();
    EXPECT_EQ(pointer.x, 3.0f);
    EXPECT_EQ(pointer.y, 7.0f);
    EXPECT_EQ(pointer.z, 0.0f);
}

TEST_F(VirtualInputRegistryTest, TheHardwareBackendReadsTheEnginesInputAndRefusesEveryWrite)
{
    // One of the engine's default axes moved.
    for (InputAxis& axis : m_Managers.input->GetAxes())
        if (axis.GetName() == "Horizontal")
            axis.SetValue(0.625f);

    // A touch channel of the same name does not reach the hardware backend.
    sr::String* horizontal = m_Names("Horizontal");
    VirtualInputRegistry::SelectBackend(InputBackendKind::Touch);
    VirtualInputRegistry::SetAxis(horizontal, -1.0f);
    VirtualInputRegistry::SelectBackend(InputBackendKind::Hardware);
    EXPECT_EQ(VirtualInputRegistry::GetAxis(horizontal), 0.625f);
    EXPECT_FALSE(VirtualInputRegistry::AxisExists(horizontal)) << "each backend keeps its own tables";

    const std::function<void()> writes[] = {
        [&] { VirtualInputRegistry::SetAxis(horizontal, 1.0f); },
        [&] { VirtualInputRegistry::SetAxisPositive(horizontal); },
        [&] { VirtualInputRegistry::SetAxisNegative(horizontal); },
        [&] { VirtualInputRegistry::SetAxisZero(horizontal); },
        [&] { VirtualInputRegistry::PressButton(horizontal); },
        [&] { VirtualInputRegistry::ReleaseButton(horizontal); },
    };
    for (const std::function<void()>& write : writes)
    {
        std::string message;
        EXPECT_EQ(sr::RaisedClassName(write, &message), "System.Exception");
        EXPECT_EQ(message, HardwareInputBackend::kWriteRefused);
    }
    EXPECT_EQ(VirtualInputRegistry::GetAxis(horizontal), 0.625f);

    // The virtual pointer is stored, but the hardware backend answers the engine's mouse.
    ScriptApiTesting::g_MouseX = 12;
    ScriptApiTesting::g_MouseY = 34;
    VirtualInputRegistry::SetVirtualPointerX(3);
    const KolviEngine::Vector3 pointer = VirtualInputRegistry::GetPointerPosition();
    EXPECT_EQ(pointer.x, 12.0f);
    EXPECT_EQ(pointer.y, 34.0f);
}

TEST_F(VirtualInputRegistryTest, SwitchingBackendsHidesTheOthersChannelsAndAnUnknownKindChangesNothing)
{
    VirtualInputRegistry::SelectBackend(InputBackendKind::Touch);
    sr::String* name = m_Names("SwitchAxis");
    VirtualInputRegistry::SetAxis(name, 0.5f);
    VirtualInputRegistry::SelectBackend(InputBackendKind(7));
    EXPECT_TRUE(VirtualInputRegistry::AxisExists(name)) << "still the touch backend";
    VirtualInputRegistry::SelectBackend(InputBackendKind::Hardware);
    EXPECT_FALSE(VirtualInputRegistry::AxisExists(name));
    VirtualInputRegistry::SelectBackend(InputBackendKind::Touch);
    EXPECT_EQ(VirtualInputRegistry::GetAxis(name), 0.5f);
}

} // namespace
} // namespace KolviSamples
