// The platform periphery as script code meets it, on this machine where Game Center and Java
// are absent: the Java bridge's calls answer zero and its class handles cannot be made, a
// leaderboard load's handle, sign-in, a destroyed local notification, a date in user info, the
// ad events and the ads service, the social objects and the Game Center platform's answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string_view>

#include <unistd.h>

#include "Host/ScriptRuntime/ClassLib/Collections.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Player/Bindings/NeutralInternalCalls.h"
#include "Runtime/Player/iOS/GameCenter.h"
#include "Runtime/Player/iOS/ScriptServicesTestSupport.h"
#include "ScriptAPI/Advertisements.h"
#include "ScriptAPI/Android/AndroidJNI.h"
#include "ScriptAPI/SocialPlatforms/GameCenter.h"
#include "Testing/FakeShell/FakeShell.h"
#include "Testing/LogCapture.h"

namespace
{
namespace Calls = KolviEngine::InternalCalls;
namespace Social = KolviEngine::SocialPlatforms;
using Social::GameCenter::GameCenterPlatform;
using Social::GameCenter::GcLeaderboard;

sr::String* Text(const char* text)
{
    return sr::Autorelease(sr::String::FromUtf8(text));
}

// --- every row of the Java bridge, called with zero and null arguments

constexpr bool IsJavaBridgeRow(std::string_view classPath)
{
    return classPath == "AndroidJNI" || classPath == "AndroidJNIHelper";
}

template <class R>
bool IsNeutral(const R& value)
{
    if constexpr (std::is_pointer_v<R>)
        return value == nullptr;
    else
        return value == R{};
}

template <class R, class... A>
bool AnswersNeutrally(sr::ICallSlot<R(A...)>& slot)
{
    if constexpr (std::is_void_v<R>)
    {
        CallWithNeutralArguments(slot);
        return true;
    }
    else
        return IsNeutral(CallWithNeutralArguments(slot));
}

template <bool kJavaBridge, auto& Slot>
bool CallJavaBridgeRow()
{
    if constexpr (kJavaBridge)
        return AnswersNeutrally(Slot);
    else
        return false;
}

struct TableRow
{
    const char* classPath;
    const char* method;
    bool (*call)();
};

const TableRow kRows[] = {
#define KV_ICALL(Kind_, ClassId_, ClassPath_, Method_, Params_, Ret_, CppParams_)                                 \
    {ClassPath_, #Method_, &CallJavaBridgeRow<IsJavaBridgeRow(ClassPath_), Calls::ClassId_##_##Method_>},
#include "ScriptAPI/InternalCalls.def"
#undef KV_ICALL
};

class PeripheryTest : public ::testing::Test
{
protected:
    PeripheryTest() { GameCenterPlatform::ReleaseStatics(); }
    ~PeripheryTest() override
    {
        GameCenterPlatform::ReleaseStatics();
        KolviEngine::iOS::ADBannerView::onBannerWasLoaded.Clear();
        KolviEngine::Advertisements::KolviAdsInternal::RemoveAllEventHandlers();
    }

    ScriptServicesTestEnvironment m_Environment;
    sr::PoolScope m_Pool;
    GameCenterService m_Service; // no kit installed: Game Center is absent
    struct ServiceInPlace
    {
        explicit ServiceInPlace(GameCenterService& service) { SetGameCenterServiceForTests(&service); }
        ~ServiceInPlace() { SetGameCenterServiceForTests(nullptr); }
    } m_ServiceInPlace{m_Service};
};

TEST_F(PeripheryTest, WithoutTheServicesEachPathAnswersAsThePlatformHasNone)
{
    struct PeripheryCase
    {
        const char* name;
        void (*check)();
    };
    const PeripheryCase cases[] = {
        {"every Java bridge call answers zero, null or false and raises nothing",
         [] {
             int called = 0;
             for (const TableRow& row : kRows)
             {
                 if (!IsJavaBridgeRow(row.classPath))
                     continue;
                 ++called;
                 bool neutral = false;
                 EXPECT_EQ(sr::RaisedClassName([&] { neutral = row.call(); }), "") << row.method;
                 EXPECT_TRUE(neutral) << row.method;
             }
             EXPECT_EQ(called, 67) << "66 raw calls and CreateJavaProxy";
         }},
        {"a Java class handle by name cannot be made, and the next attempt raises again",
         [] {
             for (int attempt = 0; attempt < 2; ++attempt)
             {
                 std::string message;
                 EXPECT_EQ(sr::RaisedClassName([] { sr::New<KolviEngine::AndroidJavaClassHandle>(Text("java/lang/String")); },
                                               &message),
                           "System.Exception");
                 EXPECT_EQ(message, "A Java class handle cannot be made from the null reference.");
             }
             EXPECT_EQ(sr::RaisedClassName([] { sr::New<KolviEngine::AndroidJavaProxy>(Text("java.lang.Runnable")); }),
                       "System.Exception");
             EXPECT_EQ(sr::RaisedClassName([] {
                           KolviEngine::AndroidJNIHelper::CreateJavaRunnable(
                               KolviEngine::AndroidJavaRunnableCallback::FromLambda([] {}));
                       }),
                       "System.Exception");
             EXPECT_EQ(sr::RaisedClassName([] { sr::New<KolviEngine::AndroidJavaObjectHandle>(sr::IntPtr{}); }),
                       "System.Exception");
         }},
        {"the checked calls find no pending Java exception",
         [] {
             EXPECT_EQ(sr::RaisedClassName([] {
                           EXPECT_EQ(KolviEngine::AndroidJNIChecked::FindClass(Text("java/lang/Object")), sr::IntPtr{});
                           EXPECT_EQ(KolviEngine::AndroidJNIChecked::CallStaticIntMethod(sr::IntPtr{}, sr::IntPtr{},
                                                                                         nullptr),
                                     0);
                           EXPECT_EQ(KolviEngine::AndroidJNIHelper::GetMethodID(sr::IntPtr{}, Text("toString"),
                                                                                Text("()Ljava/lang/String;"), false),
                                     sr::IntPtr{});
                       }),
                       "");
         }},
        {"disposing a leaderboard load twice is harmless",
         [] {
             sr::Ref<Social::Leaderboard> board = sr::New<Social::Leaderboard>();
             sr::Ref<GcLeaderboard> load = sr::New<GcLeaderboard>(board.Get());
             load->Internal_LoadScores(Text("chips"), 1, 10, 0, 2);
             EXPECT_NE(intptr_t(load->m_InternalLeaderboard), 0);
             load->Dispose();
             EXPECT_EQ(intptr_t(load->m_InternalLeaderboard), 0);
             EXPECT_EQ(sr::RaisedClassName([&] { load->Dispose(); }), "");
             EXPECT_FALSE(load->Loading()) << "no handle, not loading";
         }},
        {"a load on no leaderboard raises the null reference before it makes anything",
         [] {
             for (auto load : {+[] { Calls::SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores(
                                         nullptr, Text("chips"), 1, 10, 0, 2); },
                               +[] { Calls::SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScoresWithUsers(
                                         nullptr, Text("chips"), 2, nullptr); }})
             {
                 std::string message;
                 EXPECT_EQ(sr::RaisedClassName(load, &message), "System.NullReferenceException");
                 EXPECT_EQ(message, "GetRef");
             }
         }},
        {"signing in while Game Center is absent answers false before returning",
         [] {
             int calls = 0;
             bool answer = true;
             GameCenterPlatform::Authenticate(GameCenterPlatform::get_localUser().Get(),
                                              GameCenterPlatform::BoolCallback::FromLambda([&](bool value) {
                                                  ++calls;
                                                  answer = value;
                                              }));
             EXPECT_EQ(calls, 1);
             EXPECT_FALSE(answer);
             EXPECT_FALSE(GameCenterPlatform::get_localUser()->get_authenticated());
         }},
        {"a local notification reads 0 and null after it is destroyed, and ignores writes",
         [] {
             sr::Ref<KolviEngine::iOS::LocalNotification> notification = sr::New<KolviEngine::iOS::LocalNotification>();
             notification->set_alertBody(Text("Your table is ready"));
             notification->set_applicationIconBadgeNumber(3);
             Calls::iOS_LocalNotification_Destroy(notification.Get());
             notification->set_alertBody(Text("ignored"));
             notification->set_applicationIconBadgeNumber(9);
             EXPECT_EQ(notification->get_alertBody(), nullptr);
             EXPECT_EQ(notification->get_applicationIconBadgeNumber(), 0);
             EXPECT_FALSE(notification->get_hasAction());
             EXPECT_EQ(notification->get_soundName(), nullptr);
             EXPECT_EQ(notification->get_fireDate().get_Ticks(), KolviEngine::iOS::LocalNotification::kReferenceTicks);
         }},
        {"a date in user info crosses with 631139040000000000 ticks at the reference date",
         [] {
             sr::Ref<KolviEngine::iOS::LocalNotification> notification = sr::New<KolviEngine::iOS::LocalNotification>();
             sr::Ref<sr::Hashtable> info = sr::New<sr::Hashtable>();
             info->Add(sr::String::FromUtf8("since"),
                       sr::BoxValue(sr::DateTime::FromTicks(631139040000000000, sr::DateTimeKind::Utc)));
             notification->set_userInfo(reinterpret_cast<KolviEngine::IDictionaryObject*>(info.Get()));
             const sr::Ref<sr::Object> backInfo = notification->get_userInfo();
             auto* back = dynamic_cast<sr::Hashtable*>(backInfo.Get());
             ASSERT_NE(back, nullptr);
             const sr::Ref<sr::Object> since = back->get_Item(sr::String::FromUtf8("since"));
             EXPECT_EQ(sr::Unbox<sr::DateTime>(since.Get()).get_Ticks(), 631139040000000000);
         }},
    };
    for (const PeripheryCase& periphery : cases)
    {
        SCOPED_TRACE(periphery.name);
        std::string message;
        EXPECT_EQ(sr::RaisedClassName(periphery.check, &message), "") << message;
    }
}

TEST_F(PeripheryTest, JavaArgumentsConvertByKindAndAnUnknownKindRaises)
{
    sr::Ref<sr::Array<sr::Ref<sr::Object>>> arguments = sr::Array<sr::Ref<sr::Object>>::New(5);
    (*arguments)[0] = sr::BoxValue(int32_t(7));
    (*arguments)[1] = sr::BoxValue(true);
    (*arguments)[2] = sr::BoxValue(2.5);
    (*arguments)[3] = sr::BoxValue(uint32_t(9)); // a primitive JNI has no kind for
    (*arguments)[4] = sr::String::FromUtf8("text");
    sr::Ref<sr::Array<KolviEngine::jvalue>> values = KolviEngine::AndroidJNIHelper::CreateJNIArgArray(arguments.Get());
    ASSERT_EQ(values->Length(), 5u);
    EXPECT_EQ((*values)[0].i, 7);
    EXPECT_TRUE((*values)[1].z);
    EXPECT_EQ((*values)[2].d, 2.5);
    EXPECT_EQ((*values)[3].j, 0);
    EXPECT_EQ((*values)[4].l, sr::IntPtr{}) << "no Java string on this machine";
    EXPECT_EQ(sr::RaisedClassName([&] { KolviEngine::AndroidJNIHelper::DeleteJNIArgArray(arguments.Get(), values.Get()); }),
              "");

    (*arguments)[0] = sr::New<Social::Leaderboard>();
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([&] { KolviEngine::AndroidJNIHelper::CreateJNIArgArray(arguments.Get()); }, &message),
              "System.Exception");
    EXPECT_EQ(message, "A value of type 'KolviEngine.SocialPlatforms.Leaderboard' has no JNI form.");

    EXPECT_EQ(KolviEngine::AndroidJNIHelper::GetSignature(sr::BoxValue(int32_t(1)).Get()), "I");
    EXPECT_EQ(KolviEngine::AndroidJNIHelper::GetSignature(sr::String::FromUtf8("x").Get()), "Ljava/lang/String;");
    EXPECT_EQ(KolviEngine::AndroidJNIHelper::GetSignature(sr::Array<int32_t>::New(2).Get()), "[I");
}

TEST_F(PeripheryTest, TheDeviceKeepsAFileOutOfBackups)
{
    const std::string path = ::testing::TempDir() + "kolvi_no_backup_" + std::to_string(getpid());
    std::ofstream(path) << "coins";
    const bool attributesKept = SetExcludedFromBackup(path.c_str(), false);
    KolviEngine::iOS::Device::SetNoBackupFlag(Text(path.c_str()));
    EXPECT_EQ(IsExcludedFromBackup(path.c_str()), attributesKept)
        << "marked, unless this file system keeps no user attributes";
    EXPECT_EQ(sr::RaisedClassName([] { KolviEngine::iOS::Device::SetNoBackupFlag(nullptr); }), "");
    EXPECT_EQ(sr::RaisedClassName([] { KolviEngine::iOS::Device::SetNoBackupFlag(Text("/no/such/folder/file")); }),
              "")
        << "a path whose attribute cannot be set is silent";
    std::filesystem::remove(path);
}

TEST_F(PeripheryTest, AdEventsRunTheirHandlersInOrderAndTheAdsServiceHasNone)
{
    std::vector<int> order;
    KolviEngine::iOS::ADBannerView::FireBannerWasLoaded(); // no handler: nothing
    for (int handler : {1, 2})
        KolviEngine::iOS::ADBannerView::onBannerWasLoaded.Add(
            KolviEngine::iOS::AdEventDelegate::FromLambda([&order, handler] { order.push_back(handler); }));
    KolviEngine::iOS::ADBannerView::FireBannerWasLoaded();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(sr::RaisedClassName([] {
                  KolviEngine::iOS::ADBannerView::onBannerWasLoaded.Add(
                      GameCenterPlatform::BoolCallback::FromLambda([](bool) {}));
              }),
              "System.InvalidCastException");

    using KolviEngine::Advertisements::KolviAdsInternal;
    int completed = 0;
    KolviAdsInternal::onVideoCompleted.Add(KolviEngine::Advertisements::AdsStringBoolDelegate::FromLambda(
        [&](sr::Ref<sr::String> key, bool skipped) { completed += key->ToUtf8() == "coins" && !skipped; }));
    KolviAdsInternal::CallOnVideoCompleted(sr::String::FromUtf8("coins"), false);
    EXPECT_EQ(completed, 1);
    KolviAdsInternal::RemoveAllEventHandlers();
    KolviAdsInternal::CallOnVideoCompleted(sr::String::FromUtf8("coins"), false);
    EXPECT_EQ(completed, 1) << "no handlers after RemoveAllEventHandlers";

    KolviAdsInternal::RegisterNative();
    KolviAdsInternal::Init(Text("lobby-game"), true, false, Text("1"));
    EXPECT_FALSE(KolviAdsInternal::CanShowAds(Text("video")));
    EXPECT_FALSE(KolviAdsInternal::Show(Text("video"), Text("coins"), nullptr));
}

TEST_F(PeripheryTest, ReleasingAnAdObjectGoesToTheShell)
{
    FakeShell::Get().ClearCalls();
    int banner = 0;
    Calls::iOS_ADBannerView_Native_DestroyBanner(sr::IntPtr(reinterpret_cast<intptr_t>(&banner)));
    Calls::iOS_ADInterstitialAd_Native_DestroyInterstitial(sr::IntPtr{}); // none: nothing
    const std::vector<FakeShellCall> calls = FakeShell::Get().GetCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "ShellDestroyBanner");
}

// --- the social objects and the Game Center platform's answers

TEST_F(PeripheryTest, SocialObjectsStartWithTheirDefaults)
{
    sr::Ref<Social::Leaderboard> board = GameCenterPlatform::CreateLeaderboard();
    EXPECT_EQ(board->get_range().from, 1);
    EXPECT_EQ(board->get_range().count, 10);
    EXPECT_EQ(board->get_timeScope(), Social::TimeScope::AllTime);
    EXPECT_EQ(board->get_userScope(), Social::LeaderboardUserScope::Global);
    EXPECT_EQ(board->get_scores()->Length(), 0u);
    EXPECT_EQ(board->get_localUserScore()->get_leaderboardID()->ToUtf8(), Social::kDefaultLeaderboardText);

    sr::Ref<Social::Score> score = sr::New<Social::Score>(sr::String::FromUtf8("chips"), 40);
    EXPECT_EQ(score->get_rank(), -1);
    EXPECT_EQ(score->get_formattedValue()->ToUtf8(), "");
    EXPECT_EQ(score->get_userID()->ToUtf8(), Social::kDefaultUserID);

    sr::Ref<Social::Achievement> achievement = GameCenterPlatform::CreateAchievement();
    EXPECT_EQ(achievement->get_percentCompleted(), 0.0);
    EXPECT_EQ(achievement->get_lastReportedDate().get_Ticks(), 0);

    board->SetScores(sr::Array<sr::Ref<Social::Score>>::New(3));
    board->SetUserFilter(sr::Array<sr::Ref<sr::String>>::New(2));
    EXPECT_EQ(board->ToString()->ToUtf8(),
              "Id: unnamed, title: unnamed, loading: False, range from: 1, count: 10, max range: 0, scores: 3, user "
              "scope: Global, time scope: AllTime, user filter: 2")
        << "the text counts the scores and user identifiers";
}

TEST_F(PeripheryTest, GameCenterAnswersConvertTheEnginesRecords)
{
    // The low word's top bit set and a high word of 1.
    Social::GameCenter::GcScoreData record;
    record.m_Category = sr::String::FromUtf8("chips");
    record.m_ValueLow = int32_t(0x80000000u);
    record.m_ValueHigh = 1;
    record.m_Date = 86400;
    record.m_Rank = 3;
    sr::Ref<Social::Score> score = GameCenterPlatform::ToScore(record);
    EXPECT_EQ(score->get_value(), 0x180000000);
    EXPECT_EQ(score->get_date().get_Year(), 1970);
    EXPECT_EQ(score->get_date().get_Day(), 2);

    Social::GameCenter::GcUserProfileData profile;
    profile.userName = sr::String::FromUtf8("Lucky");
    profile.isFriend = 2; // only 1 means a friend
    EXPECT_FALSE(GameCenterPlatform::ToUserProfile(profile)->get_isFriend());
    EXPECT_EQ(GameCenterPlatform::ToUserProfile(profile)->get_state(), Social::SocialUserStatus::Offline);
}

TEST_F(PeripheryTest, RequestsWithoutASignedInPlayerAnswerAtOnce)
{
    LogCapture log;
    int calls = 0;
    sr::Ref<sr::Array<sr::Ref<Social::Achievement>>> loaded;
    GameCenterPlatform::LoadAchievements(GameCenterPlatform::AchievementsCallback::FromLambda(
        [&](sr::Ref<sr::Array<sr::Ref<Social::Achievement>>> achievements) {
            ++calls;
            loaded = achievements;
        }));
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Length(), 0u);
    bool reported = true;
    GameCenterPlatform::ReportScore(5, Text("chips"),
                                    GameCenterPlatform::BoolCallback::FromLambda([&](bool value) { reported = value; }));
    EXPECT_FALSE(reported);
    EXPECT_FALSE(GameCenterPlatform::GetLoading(GameCenterPlatform::CreateLeaderboard().Get()));
    EXPECT_EQ(log.GetMessages().size(), 3u) << "one notice per request";
}

TEST_F(PeripheryTest, ASecondAchievementsLoadReplacesThePendingCallback)
{
    // The answers come from the engine; here they are played as it would call them.
    int first = 0;
    int second = 0;
    auto counting = [](int& calls) {
        return GameCenterPlatform::AchievementsCallback::FromLambda(
            [&calls](sr::Ref<sr::Array<sr::Ref<Social::Achievement>>>) { ++calls; });
    };
    services::gamekit::GameKit kit;
    kit.localPlayer.authenticated = true;
    services::gamekit::InstallGameKitFramework(&kit);
    GameCenterPlatform::LoadAchievements(counting(first));
    GameCenterPlatform::LoadAchievements(counting(second));
    kit.RunAll();
    services::gamekit::InstallGameKitFramework(nullptr);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2) << "each answer calls the pending callback";

    sr::Ref<sr::Array<Social::GameCenter::GcAchievementData>> records =
        sr::Array<Social::GameCenter::GcAchievementData>::New(1);
    (*records)[0].m_Identifier = sr::String::FromUtf8("first-win");
    (*records)[0].m_Completed = 7;
    sr::Ref<sr::Array<sr::Ref<Social::Achievement>>> received;
    GameCenterPlatform::LoadAchievements(GameCenterPlatform::AchievementsCallback::FromLambda(
        [&](sr::Ref<sr::Array<sr::Ref<Social::Achievement>>> achievements) { received = achievements; }));
    GameCenterPlatform::AchievementCallbackWrapper(records.Get());
    ASSERT_TRUE(received);
    ASSERT_EQ(received->Length(), 1u);
    EXPECT_TRUE((*received)[0]->get_completed()) << "any non-zero value is true";
}

TEST_F(PeripheryTest, ClearingWithTheSameSizeKeepsTheProfiles)
{
    GameCenterPlatform::ClearFriends(2);
    Social::GameCenter::GcUserProfileData profile;
    profile.userName = sr::String::FromUtf8("Ace");
    profile.isFriend = 1;
    GameCenterPlatform::SetFriends(profile, 0);
    GameCenterPlatform::ClearFriends(2);
    ASSERT_TRUE((*GameCenterPlatform::Friends())[0]);
    EXPECT_EQ((*GameCenterPlatform::Friends())[0]->get_userName()->ToUtf8(), "Ace");
    GameCenterPlatform::ClearFriends(3);
    EXPECT_FALSE((*GameCenterPlatform::Friends())[0]);
    LogCapture log;
    GameCenterPlatform::SetFriends(profile, 3); // outside: a notice, nothing stored
    GameCenterPlatform::SetFriendImage(nullptr, -1);
    EXPECT_EQ(log.GetMessages().size(), 3u);
}

} // namespace
