/*
 * Checks how the two statuses combine and how a request runs from its opening to its delivery,
 * with a scripted platform in place of the real one. Two globals supply the statuses and a vector
 * records which kinds were asked for. The tests play the platform by calling
 * CompleteMediaAccessRequest and the next frame by calling DeliverPlatformCallbacks. The open
 * request is shared by the process, so the fixture closes it after each test.
 */
#include "Runtime/Player/iOS/CameraAuthorization.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Player/iOS/PlatformCallbacks.h"
#include "Testing/LogCapture.h"

namespace
{
// SetUp does not reset the two statuses, so a test that depends on them calls SetStatuses itself.
int32_t g_CameraStatus = kMediaAuthorized;
int32_t g_MicrophoneStatus = kMediaAuthorized;
std::vector<int32_t> g_AskedKinds;

class CameraAuthorizationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_AskedKinds.clear();
        // The platform takes plain function pointers, so these lambdas cannot capture and reach
        // their data through globals.
        InstallCameraAuthorization({[](int32_t kind) { return kind == kMediaKindVideo ? g_CameraStatus : g_MicrophoneStatus; },
                                    [](int32_t kind) { g_AskedKinds.push_back(kind); }});
    }
    void TearDown() override
    {
        // An open request of a failed test is answered so the next test starts closed.
        while (AVCaptureAuthOperation* open = GetOpenAuthorizationRequest())
        {
            // Each pass takes one outstanding answer off, and with none left the delivery clears
            // the open request, which ends the loop.
            if (open->GetPendingAnswers() > 0)
                CompleteMediaAccessRequest();
            else
                DeliverAuthorizationResult();
        }
        // Uses up a notification the last answer may have raised, so it does not reach the next
        // test; with no request open the delivery returns at once.
        DeliverPlatformCallbacks();
        InstallCameraAuthorization({});
        SetAuthorizationResultDelivery(nullptr);
    }
    void SetStatuses(int32_t camera, int32_t microphone)
    {
        g_CameraStatus = camera;
        g_MicrophoneStatus = microphone;
    }
};
} // namespace

TEST_F(CameraAuthorizationTest, CombinedStatusOfTheRequestedKinds)
{
    struct Case
    {
        int32_t camera, microphone, flags, expected;
    };
    // Flag 1 is the camera, 2 the microphone and 3 both. The rows with 1 and 2 show that the
    // status of a kind not asked for is ignored.
    const Case cases[] = {
        {kMediaAuthorized, kMediaNotDetermined, 3, kMediaNotDetermined},
        {kMediaDenied, kMediaNotDetermined, 3, kMediaDenied},
        {kMediaNotDetermined, kMediaDenied, 3, kMediaDenied},
        {kMediaAuthorized, kMediaAuthorized, 3, kMediaAuthorized},
        {kMediaNotDetermined, kMediaAuthorized, 2, kMediaAuthorized},
        {kMediaDenied, kMediaAuthorized, 1, kMediaDenied},
        {kMediaNotDetermined, kMediaDenied, 0, kMediaAuthorized},
    };
    for (const Case& c : cases)
    {
        SetStatuses(c.camera, c.microphone);
        EXPECT_EQ(GetCombinedAuthorization(c.flags), c.expected)
            << "camera " << c.camera << " microphone " << c.microphone << " flags " << c.flags;
    }
}

TEST_F(CameraAuthorizationTest, AKnownAnswerGivesADoneOperationAndAsksNothing)
{
    // Flags 0 combine to authorised, and flags 3 to denied because the camera's refusal outranks
    // the undecided microphone. Both are decided, so no request opens.
    for (int32_t flags : {0, 3})
    {
        SetStatuses(kMediaDenied, kMediaNotDetermined);
        AsyncOperation* operation = RequestUserAuthorization(flags);
        ASSERT_NE(operation, nullptr);
        EXPECT_NE(dynamic_cast<AVCaptureAuthDoneOperation*>(operation), nullptr) << "flags " << flags;
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetProgress(), 0.0f);
        EXPECT_EQ(operation->GetPriority(), 0);
        EXPECT_TRUE(operation->GetAllowSceneActivation());
        EXPECT_EQ(GetOpenAuthorizationRequest(), nullptr);
        operation->Release();
    }
    EXPECT_TRUE(g_AskedKinds.empty());
}

TEST_F(CameraAuthorizationTest, AnOpenRequestWaitsForBothAnswersAndTheNextFrame)
{
    SetStatuses(kMediaAuthorized, kMediaNotDetermined);
    AsyncOperation* operation = RequestUserAuthorization(3);
    ASSERT_NE(operation, nullptr);
    auto* open = dynamic_cast<AVCaptureAuthOperation*>(operation);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(GetOpenAuthorizationRequest(), open);
    // The camera is already authorised, yet it is asked and counted too: the count follows the
    // flags, not the undecided kinds.
    EXPECT_EQ(open->GetPendingAnswers(), 2);
    EXPECT_EQ(g_AskedKinds, (std::vector<int32_t>{kMediaKindVideo, kMediaKindAudio}));

    {
        LogCapture log;
        // The camera alone would be answered at once, but the check for an open request comes
        // before the status check.
        EXPECT_EQ(RequestUserAuthorization(1), nullptr);
        EXPECT_EQ(RequestUserAuthorization(2), nullptr);
        EXPECT_EQ(log.CountMessage("A RequestUserAuthorization is already pending."), 2u);
    }

    CompleteMediaAccessRequest();
    // The count went from 2 to 1, so nothing was notified and this delivery leaves the request
    // open.
    DeliverPlatformCallbacks();
    EXPECT_FALSE(open->IsDone()) << "one answer is still missing";
    CompleteMediaAccessRequest();
    EXPECT_FALSE(open->IsDone()) << "the result reaches the scripts in the next frame";
    DeliverPlatformCallbacks();
    // The delivery has released the request's own reference; the test's reference is what keeps
    // the object readable here.
    EXPECT_TRUE(open->IsDone());
    EXPECT_EQ(open->GetProgress(), 0.0f);
    EXPECT_EQ(GetOpenAuthorizationRequest(), nullptr);

    // The request is closed: a new one may be made, and it is done only after its own answer.
    SetStatuses(kMediaNotDetermined, kMediaAuthorized);
    AsyncOperation* next = RequestUserAuthorization(1);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->IsDone());
    CompleteMediaAccessRequest();
    DeliverPlatformCallbacks();
    EXPECT_TRUE(next->IsDone());
    next->Release();
    operation->Release();
}

TEST_F(CameraAuthorizationTest, AnswersWithoutAnOpenRequestAreIgnored)
{
    CompleteMediaAccessRequest();
    DeliverAuthorizationResult();
    EXPECT_EQ(GetOpenAuthorizationRequest(), nullptr);
}
