// The social objects: their defaults, their registration and their text forms.
#include "ScriptAPI/SocialPlatforms/SocialObjects.h"

#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace KolviEngine::SocialPlatforms {

// Each enumerator in the header needs a line in its block here; one added there alone would stay
// unregistered.
KV_ENUM(SocialUserStatus, "KolviEngine.SocialPlatforms", "SocialUserStatus", kEngineAssembly)
{
    e.Member("Online", SocialUserStatus::Online);
    e.Member("OnlineAndAway", SocialUserStatus::OnlineAndAway);
    e.Member("OnlineAndBusy", SocialUserStatus::OnlineAndBusy);
    e.Member("Offline", SocialUserStatus::Offline);
}

KV_ENUM(LeaderboardUserScope, "KolviEngine.SocialPlatforms", "LeaderboardUserScope", kEngineAssembly)
{
    e.Member("Global", LeaderboardUserScope::Global);
    e.Member("FriendsOnly", LeaderboardUserScope::FriendsOnly);
}

KV_ENUM(TimeScope, "KolviEngine.SocialPlatforms", "TimeScope", kEngineAssembly)
{
    e.Member("Today", TimeScope::Today);
    e.Member("Week", TimeScope::Week);
    e.Member("AllTime", TimeScope::AllTime);
}

// Both fields are registered, in the order they are declared in the header.
KV_STRUCT(Range, "KolviEngine.SocialPlatforms", "Range", kEngineAssembly)
{
    KV_F(from);
    KV_F(count);
}

// The interfaces are registered by name alone, with empty bodies. The classes below refer to them
// through Implements.
KV_INTERFACE(ISocialUserProfile, "KolviEngine.SocialPlatforms", "ISocialUserProfile", kEngineAssembly) {}
KV_INTERFACE(ISocialLocalUser, "KolviEngine.SocialPlatforms", "ISocialLocalUser", kEngineAssembly) {}
KV_INTERFACE(ISocialAchievement, "KolviEngine.SocialPlatforms", "ISocialAchievement", kEngineAssembly) {}
KV_INTERFACE(ISocialAchievementDescription, "KolviEngine.SocialPlatforms", "ISocialAchievementDescription",
             kEngineAssembly)
{
}
KV_INTERFACE(ISocialScore, "KolviEngine.SocialPlatforms", "ISocialScore", kEngineAssembly) {}
KV_INTERFACE(ISocialLeaderboard, "KolviEngine.SocialPlatforms", "ISocialLeaderboard", kEngineAssembly) {}

// The block registers the interface and the stored fields; no getter, setter or ToString is
// registered here. The fields follow their declaration order in the header.
KV_REFLECT(UserProfile, "KolviEngine.SocialPlatforms", "UserProfile", kEngineAssembly)
{
    b.Implements<ISocialUserProfile>();
    KV_F(m_UserName);
    KV_F(m_ID);
    KV_F(m_IsFriend);
    KV_F(m_State);
    KV_F(m_Image);
}

// Only what LocalUser adds is listed. The name, identifier, friend flag, state and image are
// registered once, with its base UserProfile.
KV_REFLECT(LocalUser, "KolviEngine.SocialPlatforms", "LocalUser", kEngineAssembly)
{
    b.Implements<ISocialLocalUser>();
    KV_F(m_Friends);
    KV_F(m_Authenticated);
    KV_F(m_Underage);
}

KV_REFLECT(Achievement, "KolviEngine.SocialPlatforms", "Achievement", kEngineAssembly)
{
    b.Implements<ISocialAchievement>();
    KV_F(m_Completed);
    KV_F(m_Hidden);
    KV_F(m_LastReportedDate);
    KV_F(m_ID);
    KV_F(m_PercentCompleted);
}

KV_REFLECT(AchievementDescription, "KolviEngine.SocialPlatforms", "AchievementDescription", kEngineAssembly)
{
    b.Implements<ISocialAchievementDescription>();
    KV_F(m_Title);
    KV_F(m_Image);
    KV_F(m_AchievedDescription);
    KV_F(m_UnachievedDescription);
    KV_F(m_Hidden);
    KV_F(m_Points);
    KV_F(m_ID);
}

KV_REFLECT(Score, "KolviEngine.SocialPlatforms", "Score", kEngineAssembly)
{
    b.Implements<ISocialScore>();
    KV_F(m_Date);
    KV_F(m_FormattedValue);
    KV_F(m_UserID);
    KV_F(m_Rank);
    KV_F(m_LeaderboardID);
    KV_F(m_Value);
}

KV_REFLECT(Leaderboard, "KolviEngine.SocialPlatforms", "Leaderboard", kEngineAssembly)
{
    b.Implements<ISocialLeaderboard>();
    KV_F(m_Loading);
    KV_F(m_LocalUserScore);
    KV_F(m_MaxRange);
    KV_F(m_Scores);
    KV_F(m_Title);
    KV_F(m_UserIDs);
    KV_F(m_ID);
    KV_F(m_UserScope);
    KV_F(m_Range);
    KV_F(m_TimeScope);
}

namespace {
// Turns one of the header's narrow default texts into a script string that a member initialiser
// can take over.
sr::Ref<sr::String> SocialText(const char* text)
{
    return sr::String::FromUtf8(text);
}

// The text forms' separator.
constexpr std::u16string_view kSocialSeparator = u" - ";

// ToString returns a plain pointer, while Format's result is held by a Ref that would end with the
// call. Moving that Ref into sr::Autorelease keeps the text alive after the return.
sr::String* PooledText(sr::Ref<sr::String> text)
{
    return sr::Autorelease(std::move(text));
}

// A null array counts as length 0. The setters accept any Ref, so a leaderboard can hold a null
// array when its text is made.
template <class T>
uintptr_t LengthOf(const sr::Ref<sr::Array<T>>& array)
{
    return array ? array->Length() : 0;
}
} // namespace

// The texts are made in the body: an argument of a delegated constructor would be made before
// this object's own construction starts.
UserProfile::UserProfile() : m_UserName(SocialText(kDefaultUserName)), m_ID(SocialText(kDefaultUserID)) {}

// Every value is stored as given: a null name or identifier stays null and is not replaced by the
// default texts.
UserProfile::UserProfile(sr::Ref<sr::String> userName, sr::Ref<sr::String> id, bool isFriend,
                         SocialUserStatus state, sr::Ref<Texture2D> image)
    : m_UserName(std::move(userName)), m_ID(std::move(id)), m_IsFriend(isFriend), m_State(state),
      m_Image(std::move(image))
{
}

// The separator is passed last, as argument 4, and used between the four values. A default
// profile's text starts with "0 - Anonymous - ", the identifier before the name.
sr::String* UserProfile::ToString()
{
    return PooledText(sr::Format(u"{0}{4}{1}{4}{2}{4}{3}", m_ID, m_UserName, m_IsFriend, m_State, kSocialSeparator));
}

// The base's default constructor supplies the name and identifier. The friends start as an empty
// array, not null, so a reader can take its length before any friends are loaded.
LocalUser::LocalUser() : m_Friends(sr::Array<sr::Ref<UserProfile>>::New(0)) {}

Achievement::Achievement() : m_ID(SocialText(kDefaultAchievementID)) {}

// The completed flag keeps its default of false whatever the percentage is, 100 included.
Achievement::Achievement(sr::Ref<sr::String> id, double percentCompleted)
    : m_ID(std::move(id)), m_PercentCompleted(percentCompleted)
{
}

// Percentage and completed flag are independent inputs: neither is worked out from the other or
// checked against it.
Achievement::Achievement(sr::Ref<sr::String> id, double percentCompleted, bool completed, bool hidden,
                         sr::DateTime lastReportedDate)
    : m_Completed(completed), m_Hidden(hidden), m_LastReportedDate(lastReportedDate), m_ID(std::move(id)),
      m_PercentCompleted(percentCompleted)
{
}

// The date is turned into text by its own ToString before formatting; the separator is argument 5.
sr::String* Achievement::ToString()
{
    return PooledText(sr::Format(u"{0}{5}{1}{5}{2}{5}{3}{5}{4}", m_ID, m_PercentCompleted, m_Completed, m_Hidden,
                                 m_LastReportedDate.ToString(), kSocialSeparator));
}

// The identifier comes first in the parameters but last among the members. The two descriptions
// have the same type and differ only by position, achieved first, so swapped arguments still
// compile.
AchievementDescription::AchievementDescription(sr::Ref<sr::String> id, sr::Ref<sr::String> title,
                                               sr::Ref<Texture2D> image, sr::Ref<sr::String> achievedDescription,
                                               sr::Ref<sr::String> unachievedDescription, bool hidden, int32_t points)
    : m_Title(std::move(title)), m_Image(std::move(image)), m_AchievedDescription(std::move(achievedDescription)),
      m_UnachievedDescription(std::move(unachievedDescription)), m_Hidden(hidden), m_Points(points),
      m_ID(std::move(id))
{
}

// Points come before the hidden flag here, the reverse of the constructor's order. The image is
// left out of the text.
sr::String* AchievementDescription::ToString()
{
    return PooledText(sr::Format(u"{0}{6}{1}{6}{2}{6}{3}{6}{4}{6}{5}", m_ID, m_Title, m_AchievedDescription,
                                 m_UnachievedDescription, m_Points, m_Hidden, kSocialSeparator));
}

// The clock is read once, at construction; changing the value later does not change the date. The
// rank is not in the list and so keeps the header's -1.
Score::Score(sr::Ref<sr::String> leaderboardID, int64_t value)
    : m_Date(sr::DateTime::get_Now()), m_FormattedValue(sr::String::Empty()), m_UserID(SocialText(kDefaultUserID)),
      m_LeaderboardID(std::move(leaderboardID)), m_Value(value)
{
}

Score::Score(sr::Ref<sr::String> leaderboardID, int64_t value, sr::Ref<sr::String> userID, sr::DateTime date,
             sr::Ref<sr::String> formattedValue, int32_t rank)
    : m_Date(date), m_FormattedValue(std::move(formattedValue)), m_UserID(std::move(userID)), m_Rank(rank),
      m_LeaderboardID(std::move(leaderboardID)), m_Value(value)
{
}

// The formatted value is not part of the text. A new leaderboard's own score gives "Rank: -1,
// value: 0, leaderboard: unnamed, user: 0, date: " and then its date.
sr::String* Score::ToString()
{
    return PooledText(sr::Format(u"Rank: {0}, value: {1}, leaderboard: {2}, user: {3}, date: {4}", m_Rank, m_Value,
                                 m_LeaderboardID, m_UserID, m_Date.ToString()));
}

// The local user's score is a real object from the start, with value 0 and the default text as its
// board. A later set_id on the leaderboard does not reach that score, which keeps "unnamed" until
// it is replaced.
Leaderboard::Leaderboard()
    : m_LocalUserScore(sr::New<Score>(SocialText(kDefaultLeaderboardText), 0)),
      m_Scores(sr::Array<sr::Ref<Score>>::New(0)), m_Title(SocialText(kDefaultLeaderboardText)),
      m_UserIDs(sr::Array<sr::Ref<sr::String>>::New(0)), m_ID(SocialText(kDefaultLeaderboardText))
{
}

// The arrays appear as their lengths only, and LengthOf lets either be null. For a new leaderboard
// the range reads "range from: 1, count: 10" and the three numbers for max range, scores and user
// filter are all 0.
sr::String* Leaderboard::ToString()
{
    return PooledText(sr::Format(u"Id: {0}, title: {1}, loading: {2}, range from: {3}, count: {4}, max range: {5}, "
                                 u"scores: {6}, user scope: {7}, time scope: {8}, user filter: {9}",
                                 m_ID, m_Title, m_Loading, m_Range.from, m_Range.count, m_MaxRange,
                                 int64_t(LengthOf(m_Scores)), m_UserScope, m_TimeScope, int64_t(LengthOf(m_UserIDs))));
}

} // namespace KolviEngine::SocialPlatforms
