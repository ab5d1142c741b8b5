// The VR devices: the requested type from the settings and the preference, the type names, the
// null device's answers, the stereo eyes' view matrices and the splash quad's size.
#include "Runtime/Player/VR/VRDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Player/Preferences/PlayerPrefs.h"
#include "Runtime/Player/Preferences/PreferencesTestSupport.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
class VRRequestedTypeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = CreateObject<PlayerSettings>(kMemBaseObject);
        m_Settings->Reset();
        SetManagerAt(kPlayerSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        SetManagerAt(kPlayerSettingsSlot, nullptr);
        Object::DestroySingle(m_Settings);
    }

    InstalledUserDefaults m_Preferences;
    ObjectModelEnvironment m_Environment{&RegisterPlayerManagerClasses};
    PlayerSettings* m_Settings = nullptr;
};

TEST_F(VRRequestedTypeTest, TheSettingsAndThePreferenceChooseTheType)
{
    struct RequestCase
    {
        const char* name;
        bool virtualReality;
        bool stereoscopic;
        int32_t preference; // -1: not stored (the absent cases come first)
        int32_t type;
    };
    const RequestCase cases[] = {
        {"neither", false, false, -1, kVRDeviceNone},
        {"stereoscopic, preference absent", false, true, -1, kVRDeviceStereo},
        {"virtual reality alone", true, false, -1, kVRDeviceOculus},
        {"stereoscopic, preference 0", false, true, 0, kVRDeviceNone},
        {"both, preference 1", true, true, 1, kVRDeviceStereo},
    };
    for (const RequestCase& request : cases)
    {
        SCOPED_TRACE(request.name);
        m_Settings->virtualRealitySupported = request.virtualReality;
        m_Settings->m_Stereoscopic3D = request.stereoscopic;
        if (request.preference >= 0)
            PlayerPrefsSetInt("Screenmanager Stereo 3D", request.preference);
        EXPECT_EQ(GetRequestedVRDeviceType(), request.type);
    }
}

TEST_F(VRRequestedTypeTest, TheNullDeviceOffersNothing)
{
    const std::unique_ptr<IVRDevice> device(CreateVRDevice(GetRequestedVRDeviceType()));
    auto& null = dynamic_cast<VRDeviceNull&>(*device);
    EXPECT_FALSE(null.IsDevicePresent());
    EXPECT_FALSE(null.IsStereoEnabled());
    EXPECT_FALSE(null.WantsSplashScreen());
    EXPECT_STREQ(null.GetDeviceName(), "none");

    const std::unique_ptr<IVRDevice> oculus(CreateVRDevice(kVRDeviceOculus));
    EXPECT_NE(dynamic_cast<VRDeviceNull*>(oculus.get()), nullptr) << "no device of that kind exists";
}

TEST(VRDeviceTypeNames, NumbersAboveFiveAreUnknown)
{
    EXPECT_STREQ(GetVRDeviceTypeName(kVRDeviceSplit), "split");
    EXPECT_STREQ(GetVRDeviceTypeName(kVRDeviceHoloLens), "hololens");
    EXPECT_STREQ(GetVRDeviceTypeName(6), "unknown");
    EXPECT_STREQ(GetVRDeviceTypeName(-1), "unknown");
}

TEST(VRDeviceStereoEyes, EachEyeMovesHalfTheSeparation)
{
    VRCameraView camera;
    camera.worldToCamera.SetIdentity();
    camera.worldToCamera.Get(0, 3) = 2.0f;
    camera.projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    camera.stereoSeparation = 0.064f;
    VRDeviceStereo device;
    device.SetCamera(camera);

    Matrix4x4f left, right, projection;
    device.GetEyeViewMatrix(0, left);
    device.GetEyeViewMatrix(1, right);
    device.GetEyeProjectionMatrix(1, projection);
    EXPECT_NEAR(left.Get(0, 3) - 2.0f, 0.032f, 1e-6f);
    EXPECT_NEAR(right.Get(0, 3) - 2.0f, -0.032f, 1e-6f);
    EXPECT_EQ(left.Get(1, 3), 0.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(projection[i], camera.projection[i]);
    EXPECT_FALSE(device.WantsDefaultSkybox());

    VRCullingMatrices culling;
    device.GetCullingMatrices(culling);
    EXPECT_FLOAT_EQ(culling.separation, -0.064f);
    // d = -0.032 / tan(30°): the view moves back by -d.
    EXPECT_NEAR(culling.view.Get(2, 3), 0.032f / std::tan(3.1415927f / 6.0f), 1e-6f);
}

TEST(VRSplashScreenQuad, A1024By512ImageGivesItsNormalisedSize)
{
    const Vector3f size = VRSplashQuadSize(1024.0f, 512.0f);
    EXPECT_NEAR(size.x, 0.894f, 0.0005f);
    EXPECT_NEAR(size.y, 0.447f, 0.0005f);
    EXPECT_EQ(size.z, 1.0f);
}
} // namespace
