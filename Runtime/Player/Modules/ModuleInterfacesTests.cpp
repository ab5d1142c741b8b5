#include "Runtime/Player/Modules/ModuleInterfaces.h"

#include <gtest/gtest.h>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/VRDeviceDouble.h"

namespace
{
class FakeVRDevice : public VRDeviceDouble
{
public:
    bool IsDevicePresent() const override { return present; }
    void IdleSleep() override { ++idleSleeps; }
    bool IsPausedByDevice() override { return pausedByDevice; }
    bool HasFocus() override { return focus; }

    bool present = true;
    bool pausedByDevice = true;
    bool focus = false;
    int idleSleeps = 0;
};

class InstalledVRDevice
{
public:
    InstalledVRDevice() { SetIVRDevice(&device); }
    ~InstalledVRDevice()
    {
        // Focus back clears what the device remembered, so every test starts alike.
        device.focus = true;
        AdjustPauseForVRDevice(0);
        SetIVRDevice(nullptr);
    }
    FakeVRDevice device;
};
} // namespace

TEST(ModuleInterfaces, AbsentModulesAreNull)
{
    EXPECT_EQ(GetIAudio(), nullptr);
    EXPECT_EQ(GetIPhysics(), nullptr);
    EXPECT_EQ(GetIVRDevice(), nullptr);
    EXPECT_EQ(GetAudioPauseOverride(), nullptr);
    EXPECT_EQ(GetFramePacing(), nullptr);
}

TEST(AdjustPauseForVRDevice, WithoutADeviceThatPausesTheStateIsUnchanged)
{
    for (int32_t state : {0, 1, 2})
        EXPECT_EQ(AdjustPauseForVRDevice(state), state);

    InstalledVRDevice installed;
    installed.device.present = false;
    for (int32_t state : {0, 1, 2})
        EXPECT_EQ(AdjustPauseForVRDevice(state), state);
    installed.device.present = true;
    installed.device.pausedByDevice = false;
    for (int32_t state : {0, 1, 2})
        EXPECT_EQ(AdjustPauseForVRDevice(state), state);
    EXPECT_EQ(installed.device.idleSleeps, 0);
}

TEST(AdjustPauseForVRDevice, ADeviceWithoutFocusKeepsTheLastPauseAndIdles)
{
    InstalledVRDevice installed;
    EXPECT_EQ(AdjustPauseForVRDevice(1), 1);
    // A request to run is refused while the headset has no focus.
    EXPECT_EQ(AdjustPauseForVRDevice(0), 1);
    EXPECT_EQ(AdjustPauseForVRDevice(2), 2);
    EXPECT_EQ(AdjustPauseForVRDevice(0), 2);
    EXPECT_EQ(installed.device.idleSleeps, 4);

    installed.device.focus = true;
    EXPECT_EQ(AdjustPauseForVRDevice(2), 0);
    EXPECT_EQ(installed.device.idleSleeps, 4);
    // Focus back forgot the remembered pause.
    installed.device.focus = false;
    EXPECT_EQ(AdjustPauseForVRDevice(0), 0);
}

namespace
{
bool g_SupportsSRGB = false;

class PlayerSettingsQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPlayerGraphicsQueries({[] { return true; }, [] { return g_SupportsSRGB; }});
        m_Settings = CreateObject<PlayerSettings>(kMemBaseObject);
        m_Settings->Reset();
    }
    void TearDown() override
    {
        SetManagerAt(kPlayerSettingsSlot, nullptr);
        Object::DestroySingle(m_Settings);
        SetPlayerGraphicsQueries({});
        g_SupportsSRGB = false;
    }
    void Install() { SetManagerAt(kPlayerSettingsSlot, m_Settings); }
    void Uninstall() { SetManagerAt(kPlayerSettingsSlot, nullptr); }

    ObjectModelEnvironment m_Environment{&RegisterPlayerManagerClasses};
    PlayerSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(PlayerSettingsQueriesTest, ActiveColorSpaceFollowsTheSettingsAndCachesOnlyTheirAnswers)
{
    m_Settings->m_ActiveColorSpace = 1;
    g_SupportsSRGB = true;
    Install();
    EXPECT_EQ(GetActiveColorSpace(), 1);
    EXPECT_EQ(GetCachedActiveColorSpace(), 1);

    Uninstall();
    EXPECT_EQ(GetActiveColorSpace(), -1);
    EXPECT_EQ(GetCachedActiveColorSpace(), 1);

    // Linear needs sRGB reads and writes of the device.
    g_SupportsSRGB = false;
    Install();
    EXPECT_EQ(GetActiveColorSpace(), 0);
    EXPECT_EQ(GetCachedActiveColorSpace(), 0);
}

TEST_F(PlayerSettingsQueriesTest, RunInBackgroundNeedsTheSettings)
{
    m_Settings->runInBackground = true;
    EXPECT_FALSE(GetRunInBackground());
    Install();
    EXPECT_TRUE(GetRunInBackground());
    m_Settings->runInBackground = false;
    EXPECT_FALSE(GetRunInBackground());
}
