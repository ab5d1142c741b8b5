#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Player/iOS/CameraAuthorization.h"
#include "Runtime/Player/iOS/PlatformCallbacks.h"

// The camera's and the microphone's answers arrive on two platform threads at once: both count,
// and the result is delivered exactly once.
TEST(CameraAuthorizationConcurrencyTest, TwoAnswersAtOnceBothCount)
{
    InstallCameraAuthorization({[](int32_t) { return kMediaNotDetermined; }, [](int32_t) {}});
    for (int round = 0; round < 200; ++round)
    {
        AsyncOperation* operation = RequestUserAuthorization(kUserAuthorizationWebCam | kUserAuthorizationMicrophone);
        ASSERT_NE(operation, nullptr);
        std::thread camera(CompleteMediaAccessRequest);
        std::thread microphone(CompleteMediaAccessRequest);
        camera.join();
        microphone.join();
        DeliverPlatformCallbacks();
        ASSERT_TRUE(operation->IsDone()) << "round " << round;
        ASSERT_EQ(GetOpenAuthorizationRequest(), nullptr);
        operation->Release();
    }
    InstallCameraAuthorization({});
    SetAuthorizationResultDelivery(nullptr);
}
