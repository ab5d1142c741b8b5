/*
 * Drives the C entry points against the shared share kit and checks what reaches the callbacks. A
 * test makes a request, lets the kit complete it with RunNext using a result or error of the
 * test's choice, then reads what the recording callbacks put into one process-wide list. When
 * RunNext runs on the test's own thread the answer is there at once; from another thread it
 * appears only after the main run loop has turned.
 */
#include <thread>

#include "Game/Platform/Bridge/NativeGlue.h"
#include "Game/Platform/Public/NativeEntryPoints.h"
#include "Game/Platform/Public/NativeGlueTestSupport.h"
#include "Game/Platform/Public/SocialGlue.h"
#include "Host/Services/ShareKit.h"
#include "Host/UIKit/RunLoop.h"

using services::share::Error;
using services::share::ShareKit;
using services::share::ShareResponse;
using services::share::UserInfo;

namespace {

// One callback call as received, with the thread it ran on.
struct Answer
{
    int32_t platform;
    int32_t code;
    std::string first;
    std::string second;
    std::thread::id thread;
};

// The callbacks are plain C function pointers and cannot capture a test's locals, so they reach
// the list through this function's static.
std::vector<Answer>& Answers()
{
    static std::vector<Answer> answers;
    return answers;
}

void RecordAuth(int32_t platform, int32_t code, const char* first, const char* second)
{
    // The texts are copied into strings because the pointers belong to the closure making the call
    // and end with it. The thread id is taken here, inside the callback, which is what lets a test
    // prove where it ran.
    Answers().push_back({platform, code, first, second, std::this_thread::get_id()});
}

void RecordShare(int32_t platform, int32_t code, const char* text)
{
    // A share callback has one text, so `second` stays empty.
    Answers().push_back({platform, code, text, "", std::this_thread::get_id()});
}

class SocialGlueTest : public NativeGlueTest
{
protected:
    // The kit, the answers and the main run loop outlive a single test, so leftovers of an earlier
    // one are dealt with before the body starts.
    SocialGlueTest()
    {
        ShareKit::Shared().Reset();
        Answers().clear();
        uikit::RunLoop::Main().RunUntilIdle();
    }
    ~SocialGlueTest() override { ShareKit::Shared().Reset(); }
};

TEST_F(SocialGlueTest, TheShareMessageIsAWebPageAnImageOrAText)
{
    ShareKit::Shared().AddBundleImage("icon.png");
    auto message = NativeGlue::MakeShareMessage("hi", nullptr, "T", "");
    EXPECT_EQ(message.text, "hi");
    EXPECT_FALSE(message.image);
    EXPECT_FALSE(message.webPageUrl);

    // A null address must act like the empty one above. The image was never added to the bundle:
    // its "http" prefix alone gets it accepted.
    message = NativeGlue::MakeShareMessage("hi", "http://127.0.0.1/a.png", "T", nullptr);
    EXPECT_EQ(message.image, "http://127.0.0.1/a.png");
    EXPECT_TRUE(message.imageIsAddress);
    EXPECT_EQ(message.text, "") << "an image message has no text";

    // With neither an address nor an image the bundle knows, the message falls back to the text.
    message = NativeGlue::MakeShareMessage("hi", "missing.png", "T", "");
    EXPECT_FALSE(message.image);
    EXPECT_EQ(message.text, "hi");

    // All parts are usable here, so this shows that the address wins and that the bundle image
    // still goes along with the page.
    message = NativeGlue::MakeShareMessage("come", "icon.png", "Kolvi", "http://127.0.0.1/room");
    EXPECT_EQ(message.text, "come");
    EXPECT_EQ(message.webPageTitle, "Kolvi");
    EXPECT_EQ(message.webPageDescription, "come");
    EXPECT_EQ(message.webPageUrl, "http://127.0.0.1/room");
    EXPECT_EQ(message.image, "icon.png");
    EXPECT_FALSE(message.imageIsAddress);
}

TEST_F(SocialGlueTest, TheMenuOffersTheMappedPlatformsAndAnswersWithTheChosenIndex)
{
    const int32_t platforms[] = {1, 3};
    _showShareMenu(platforms, 2, "hi", nullptr, "T", "", &RecordShare);
    EXPECT_EQ(ShareKit::Shared().MenuPlatforms(), (std::vector<int32_t>{1, 4}));
    // The menu is picked by the kit's number: script index 3 was offered as 4, and the answer
    // below must say 3 again.
    ASSERT_TRUE(ShareKit::Shared().PickMenuPlatform(4));
    const auto requests = ShareKit::Shared().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].platform, 4);
    // Picking only files the share request; the callback has nothing to report until RunNext
    // completes it.
    ASSERT_TRUE(ShareKit::Shared().RunNext(ShareResponse{"ok", "{}"}, std::nullopt));
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(Answers()[0].platform, 3);
    EXPECT_EQ(Answers()[0].code, 200);
    EXPECT_EQ(Answers()[0].first, "success");
}

TEST_F(SocialGlueTest, ShareOutcomesGiveTheirCodesAndTexts)
{
    // The last case has an empty result beside its error, and the error's code and description
    // must come through unchanged.
    const struct
    {
        services::share::Result result;
        std::optional<Error> error;
        int32_t code;
        const char* text;
    } cases[] = {
        {ShareResponse{"m", "r"}, std::nullopt, 200, "success"},
        {services::share::OtherResult{"?"}, std::nullopt, 200, "unkonw fail"},
        {std::monostate{}, Error{-3, "network down"}, -3, "network down"},
    };
    for (const auto& test : cases)
    {
        Answers().clear();
        _shareToPlatform("hi", nullptr, "", "", 7, &RecordShare);
        // Index 7 is the table's last entry, 17. `back()` is the request made just above, whatever
        // the list still holds from earlier rounds.
        EXPECT_EQ(ShareKit::Shared().Requests().back().platform, 17);
        ASSERT_TRUE(ShareKit::Shared().RunNext(test.result, test.error));
        ASSERT_EQ(Answers().size(), 1u);
        EXPECT_EQ(Answers()[0].platform, 7);
        EXPECT_EQ(Answers()[0].code, test.code);
        EXPECT_EQ(Answers()[0].first, test.text);
    }
}

TEST_F(SocialGlueTest, ALoginGivesTheProfileAsJsonWithoutTheFieldsThePlatformLeftOut)
{
    _authorize(1, &RecordAuth);
    EXPECT_EQ(ShareKit::Shared().Requests().back().kind, "getUserInfo");
    // "gender" and "refresh_token" are missing on purpose: the expected JSON must not mention
    // them, and must rename "icon" and "nickname".
    UserInfo user{{{"openid", "o1"}, {"icon", "http://127.0.0.1/i.png"}, {"nickname", "玩家"}, {"uid", "u1"},
                   {"access_token", "t"}}};
    ASSERT_TRUE(ShareKit::Shared().RunNext(user, std::nullopt));
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(Answers()[0].code, 200);
    EXPECT_EQ(Answers()[0].first, "{\n  \"openid\" : \"o1\",\n  \"profile_image_url\" : \"http://127.0.0.1/i.png\",\n"
                                  "  \"screen_name\" : \"玩家\",\n  \"uid\" : \"u1\",\n  \"access_token\" : \"t\"\n}");
    EXPECT_EQ(Answers()[0].second, "");

    // Goes through the script side's alias, so this also checks that `_socialLogin` lands in
    // `_authorize`.
    _socialLogin(3, &RecordAuth);
    ASSERT_TRUE(ShareKit::Shared().RunNext(std::monostate{}, Error{-6004, "denied"}));
    _authorize(3, &RecordAuth);
    // A result that is neither an error nor a profile: the code stays 200 and only the second text
    // tells.
    ASSERT_TRUE(ShareKit::Shared().RunNext(services::share::OtherResult{"?"}, std::nullopt));
    ASSERT_EQ(Answers().size(), 3u);
    EXPECT_EQ(Answers()[1].code, -6004);
    EXPECT_EQ(Answers()[1].first, "mesaage");
    EXPECT_EQ(Answers()[1].second, "Auth fail");
    EXPECT_EQ(Answers()[2].code, 200);
    EXPECT_EQ(Answers()[2].second, "Auth fail with unknow error");
}

TEST_F(SocialGlueTest, CancellingAnAuthorisationTellsSuccessAndFailureOnlyByTheCode)
{
    _cancelAuthorize(4, &RecordAuth);
    // Two requests wait at the same time; the first is completed without an error and the second
    // with one, so the answers must come in that order.
    _cancelAuthorize(4, &RecordAuth);
    EXPECT_EQ(ShareKit::Shared().Requests()[0].platform, 5);
    ASSERT_TRUE(ShareKit::Shared().RunNext(std::monostate{}, std::nullopt));
    ASSERT_TRUE(ShareKit::Shared().RunNext(std::monostate{}, Error{1, "x"}));
    ASSERT_EQ(Answers().size(), 2u);
    EXPECT_EQ(Answers()[0].code, 200);
    EXPECT_EQ(Answers()[1].code, -1);
    for (const Answer& answer : Answers())
    {
        EXPECT_EQ(answer.first, "mesaage");
        EXPECT_EQ(answer.second, "Auth fail with unknow error");
    }
    EXPECT_EQ(_isShareAvailable(), 1);
}

TEST_F(SocialGlueTest, ACompletionOnAnotherThreadCallsBackOnTheMainThread)
{
    _shareTo("hi", nullptr, "", "", 1, &RecordShare);
    std::thread kitThread([] { ShareKit::Shared().RunNext(ShareResponse{}, std::nullopt); });
    // Joining first makes the check below certain: the completion has finished, so an empty list
    // means the callback was posted and not merely late. It also keeps the two threads from
    // touching the list together.
    kitThread.join();
    EXPECT_TRUE(Answers().empty()) << "not called on the kit's thread";
    // The posted callback runs inside this call, on the test's thread, which the recorded id
    // confirms.
    uikit::RunLoop::Main().RunUntilIdle();
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(Answers()[0].thread, std::this_thread::get_id());
    EXPECT_EQ(Answers()[0].first, "success");
}

} // namespace
