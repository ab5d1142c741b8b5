/*
 * Keeps the state of each social object in public members, with virtual getters that carry out the
 * interfaces and plain setters for what may change after construction. Strings, arrays, images and
 * scores are held through sr::Ref: a setter moves the new reference in, and a getter returns
 * another reference to the same object, not a copy. An array taken from a getter is therefore
 * shared with its owner until a setter puts another in its place. The setters check nothing,
 * neither null nor range, and do not adjust related fields. LocalUser builds on UserProfile, and
 * Leaderboard holds Score objects beside the settings of its query.
 */
#pragma once
// KolviEngine.SocialPlatforms: the platform-neutral social objects (profiles, the local user,
// achievements and their descriptions, scores, leaderboards) and the interfaces scripts read them
// through. Plain data holders: a social platform creates and fills them, scripts read them.
//
// UserProfile, LocalUser, Achievement, AchievementDescription, Score, Leaderboard (range 1..10, all
// players, all time), Range, the ISocial... interfaces and their text forms. The default profile
// has no image until the texture class exists.
#include "Host/ScriptRuntime/ClassLib/DateTime.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine::SocialPlatforms {

// Zero means Online, so a status that is merely zero-initialised reads as online. UserProfile
// therefore sets its state to Offline explicitly.
enum class SocialUserStatus : int32_t
{
    Online = 0,
    OnlineAndAway = 1,
    OnlineAndBusy = 2,
    Offline = 3,
};
// Pairs with the KV_ENUM block in the source file, which lists the members by name.
KV_ENUM_DECL(SocialUserStatus);

// Whose scores a leaderboard load covers (Game Center's player scope).
enum class LeaderboardUserScope : int32_t
{
    Global = 0,
    FriendsOnly = 1,
};
KV_ENUM_DECL(LeaderboardUserScope);

// The time window of a leaderboard load (Game Center's time scope).
enum class TimeScope : int32_t
{
    // Zero is Today, yet a new Leaderboard covers AllTime; that default rests on the member's
    // initialiser.
    Today = 0,
    Week = 1,
    AllTime = 2,
};
KV_ENUM_DECL(TimeScope);

// A start and a length, not a start and an end: {1, 10} covers 1 to 10 and {11, 10} covers 11 to
// 20. The default {0, 0} covers nothing, and negative values are not rejected.
struct Range
{
    KV_VALUE_TYPE(Range)
    Range() = default;
    // The parameters hide the members of the same name. In each initialiser the name outside the
    // brackets is the member and the one inside is the parameter.
    Range(int32_t from, int32_t count) : from(from), count(count) {}
    int32_t from = 0;
    int32_t count = 0;
};

// The fixed texts of the defaults.
inline constexpr const char* kDefaultUserName = "Anonymous";
// Shared by the default profile and by a Score made without a user, so both carry the same
// identifier.
inline constexpr const char* kDefaultUserID = "0";
inline constexpr const char* kDefaultAchievementID = "unknown";
// Serves as a new leaderboard's identifier and title, and as the board identifier of its initial
// local score.
inline constexpr const char* kDefaultLeaderboardText = "unnamed";

// Implemented by UserProfile, and through inheritance by LocalUser as well.
class ISocialUserProfile
{
    KV_INTERFACE_CLASS(ISocialUserProfile)
    virtual sr::Ref<sr::String> get_userName() = 0;
    virtual sr::Ref<sr::String> get_id() = 0;
    virtual bool get_isFriend() = 0;
    virtual SocialUserStatus get_state() = 0;
    virtual sr::Ref<Texture2D> get_image() = 0;
};

// Declared ahead because ISocialLocalUser names it as the element of its friends array before the
// class is defined.
class UserProfile;

// Does not extend ISocialUserProfile. The local user's name and identifier are reached through the
// profile interface, which LocalUser gets from its base.
class ISocialLocalUser
{
    KV_INTERFACE_CLASS(ISocialLocalUser)
    virtual sr::Ref<sr::Array<sr::Ref<UserProfile>>> get_friends() = 0;
    virtual bool get_authenticated() = 0;
    virtual bool get_underage() = 0;
};

// Read access only; the setters for the identifier and the percentage belong to Achievement
// itself.
class ISocialAchievement
{
    KV_INTERFACE_CLASS(ISocialAchievement)
    virtual sr::Ref<sr::String> get_id() = 0;
    virtual double get_percentCompleted() = 0;
    virtual bool get_completed() = 0;
    virtual bool get_hidden() = 0;
    virtual sr::DateTime get_lastReportedDate() = 0;
};

class ISocialAchievementDescription
{
    KV_INTERFACE_CLASS(ISocialAchievementDescription)
    virtual sr::Ref<sr::String> get_id() = 0;
    virtual sr::Ref<sr::String> get_title() = 0;
    virtual sr::Ref<Texture2D> get_image() = 0;
    virtual sr::Ref<sr::String> get_achievedDescription() = 0;
    virtual sr::Ref<sr::String> get_unachievedDescription() = 0;
    virtual bool get_hidden() = 0;
    virtual int32_t get_points() = 0;
};

// The number and its display text are separate values, and neither is derived from the other.
class ISocialScore
{
    KV_INTERFACE_CLASS(ISocialScore)
    virtual sr::Ref<sr::String> get_leaderboardID() = 0;
    virtual int64_t get_value() = 0;
    virtual sr::DateTime get_date() = 0;
    virtual sr::Ref<sr::String> get_formattedValue() = 0;
    virtual sr::Ref<sr::String> get_userID() = 0;
    virtual int32_t get_rank() = 0;
};

// Covers only the query: which board, whose scores, which ranks and which time window. The
// results, the loading flag and the user filter are reached through Leaderboard itself.
class ISocialLeaderboard
{
    KV_INTERFACE_CLASS(ISocialLeaderboard)
    virtual sr::Ref<sr::String> get_id() = 0;
    virtual LeaderboardUserScope get_userScope() = 0;
    virtual Range get_range() = 0;
    virtual TimeScope get_timeScope() = 0;
};

// Left open for derivation because LocalUser extends it; the other object classes here are final.
class UserProfile : public sr::Object, public ISocialUserProfile
{
    KV_CLASS(UserProfile, sr::Object)
public:
    // The default name and identifier, not a friend, state 3, no image (the texture class that
    // would make the 32 x 32 default is not built yet).
    UserProfile();
    UserProfile(sr::Ref<sr::String> userName, sr::Ref<sr::String> id, bool isFriend, SocialUserStatus state,
                sr::Ref<Texture2D> image);

    sr::Ref<sr::String> get_userName() override { return m_UserName; }
    sr::Ref<sr::String> get_id() override { return m_ID; }
    bool get_isFriend() override { return m_IsFriend; }
    SocialUserStatus get_state() override { return m_State; }
    sr::Ref<Texture2D> get_image() override { return m_Image; }
    void SetUserName(sr::Ref<sr::String> name) { m_UserName = std::move(name); }
    void SetUserID(sr::Ref<sr::String> id) { m_ID = std::move(id); }
    void SetImage(sr::Ref<Texture2D> image) { m_Image = std::move(image); }
    // id, userName, isFriend and state.
    sr::String* ToString() override;

    sr::Ref<sr::String> m_UserName;
    sr::Ref<sr::String> m_ID;
    bool m_IsFriend = false;
    SocialUserStatus m_State = SocialUserStatus::Offline;
    // Null until the full constructor or SetImage supplies an image, so readers must allow for
    // null.
    sr::Ref<Texture2D> m_Image;
};

class LocalUser final : public UserProfile, public ISocialLocalUser
{
    KV_CLASS(LocalUser, UserProfile)
public:
    LocalUser();

    sr::Ref<sr::Array<sr::Ref<UserProfile>>> get_friends() override { return m_Friends; }
    bool get_authenticated() override { return m_Authenticated; }
    bool get_underage() override { return m_Underage; }
    // Replaces the whole array; a caller that fetched the earlier one keeps that one and does not
    // see the new friends.
    void SetFriends(sr::Ref<sr::Array<sr::Ref<UserProfile>>> friends) { m_Friends = std::move(friends); }
    // Changes the flag alone: the name, identifier and friends stay as they were, so signing out
    // does not clear them by itself.
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }

    sr::Ref<sr::Array<sr::Ref<UserProfile>>> m_Friends;
    bool m_Authenticated = false;
    bool m_Underage = false;
};

class Achievement final : public sr::Object, public ISocialAchievement
{
    KV_CLASS(Achievement, sr::Object)
public:
    Achievement();
    Achievement(sr::Ref<sr::String> id, double percentCompleted);
    Achievement(sr::Ref<sr::String> id, double percentCompleted, bool completed, bool hidden,
                sr::DateTime lastReportedDate);

    sr::Ref<sr::String> get_id() override { return m_ID; }
    void set_id(sr::Ref<sr::String> id) { m_ID = std::move(id); }
    double get_percentCompleted() override { return m_PercentCompleted; }
    // Stores the value without clamping it. Setting 100 does not mark the achievement completed,
    // nor does it touch the date.
    void set_percentCompleted(double value) { m_PercentCompleted = value; }
    bool get_completed() override { return m_Completed; }
    bool get_hidden() override { return m_Hidden; }
    sr::DateTime get_lastReportedDate() override { return m_LastReportedDate; }
    // id, percentCompleted, completed, hidden, lastReportedDate.
    sr::String* ToString() override;

    bool m_Completed = false;
    bool m_Hidden = false;
    // Only the five-argument constructor gives this a date, and no setter changes it afterwards.
    sr::DateTime m_LastReportedDate;
    sr::Ref<sr::String> m_ID;
    double m_PercentCompleted = 0.0;
};

// There is no default constructor, so all seven values are supplied at creation. Afterwards only
// the identifier and the image have setters.
class AchievementDescription final : public sr::Object, public ISocialAchievementDescription
{
    KV_CLASS(AchievementDescription, sr::Object)
public:
    AchievementDescription(sr::Ref<sr::String> id, sr::Ref<sr::String> title, sr::Ref<Texture2D> image,
                           sr::Ref<sr::String> achievedDescription, sr::Ref<sr::String> unachievedDescription,
                           bool hidden, int32_t points);

    sr::Ref<sr::String> get_id() override { return m_ID; }
    void set_id(sr::Ref<sr::String> id) { m_ID = std::move(id); }
    sr::Ref<sr::String> get_title() override { return m_Title; }
    sr::Ref<Texture2D> get_image() override { return m_Image; }
    sr::Ref<sr::String> get_achievedDescription() override { return m_AchievedDescription; }
    sr::Ref<sr::String> get_unachievedDescription() override { return m_UnachievedDescription; }
    bool get_hidden() override { return m_Hidden; }
    int32_t get_points() override { return m_Points; }
    // Lets an image be attached after the description was made; the Game Center class has separate
    // entry points for the record and for its image.
    void SetImage(sr::Ref<Texture2D> image) { m_Image = std::move(image); }
    // id, title, achievedDescription, unachievedDescription, points, hidden.
    sr::String* ToString() override;

    sr::Ref<sr::String> m_Title;
    sr::Ref<Texture2D> m_Image;
    sr::Ref<sr::String> m_AchievedDescription;
    sr::Ref<sr::String> m_UnachievedDescription;
    bool m_Hidden = false;
    int32_t m_Points = 0;
    sr::Ref<sr::String> m_ID;
};

class Score final : public sr::Object, public ISocialScore
{
    KV_CLASS(Score, sr::Object)
public:
    // Dated now (local time), no formatted value, the default user, rank -1.
    Score(sr::Ref<sr::String> leaderboardID, int64_t value);
    Score(sr::Ref<sr::String> leaderboardID, int64_t value, sr::Ref<sr::String> userID, sr::DateTime date,
          sr::Ref<sr::String> formattedValue, int32_t rank);

    sr::Ref<sr::String> get_leaderboardID() override { return m_LeaderboardID; }
    void set_leaderboardID(sr::Ref<sr::String> id) { m_LeaderboardID = std::move(id); }
    int64_t get_value() override { return m_Value; }
    // The formatted value and the date stay as they were, so the display text can differ from the
    // number after this call.
    void set_value(int64_t value) { m_Value = value; }
    sr::DateTime get_date() override { return m_Date; }
    sr::Ref<sr::String> get_formattedValue() override { return m_FormattedValue; }
    sr::Ref<sr::String> get_userID() override { return m_UserID; }
    int32_t get_rank() override { return m_Rank; }
    // Labelled rank, value, leaderboardID, userID and date.
    sr::String* ToString() override;

    sr::DateTime m_Date;
    sr::Ref<sr::String> m_FormattedValue;
    sr::Ref<sr::String> m_UserID;
    // Stays -1 unless the six-argument constructor is given a rank; there is no setter.
    int32_t m_Rank = -1;
    sr::Ref<sr::String> m_LeaderboardID;
    int64_t m_Value = 0;
};

// One object serves as both request and result: the identifier, scopes, range and user filter
// describe what to load, and the scores, title, maximum range and local user's score hold what
// came back.
class Leaderboard final : public sr::Object, public ISocialLeaderboard
{
    KV_CLASS(Leaderboard, sr::Object)
public:
    // All players, all time, ranks 1 to 10, the default text as identifier and title.
    Leaderboard();

    sr::Ref<sr::String> get_id() override { return m_ID; }
    void set_id(sr::Ref<sr::String> id) { m_ID = std::move(id); }
    LeaderboardUserScope get_userScope() override { return m_UserScope; }
    void set_userScope(LeaderboardUserScope scope) { m_UserScope = scope; }
    Range get_range() override { return m_Range; }
    void set_range(Range range) { m_Range = range; }
    TimeScope get_timeScope() override { return m_TimeScope; }
    void set_timeScope(TimeScope scope) { m_TimeScope = scope; }
    bool get_loading() const { return m_Loading; }
    sr::Ref<Score> get_localUserScore() { return m_LocalUserScore; }
    uint32_t get_maxRange() const { return m_MaxRange; }
    sr::Ref<sr::Array<sr::Ref<Score>>> get_scores() { return m_Scores; }
    sr::Ref<sr::String> get_title() { return m_Title; }
    sr::Ref<sr::Array<sr::Ref<sr::String>>> GetUserFilter() { return m_UserIDs; }

    void SetLocalUserScore(sr::Ref<Score> score) { m_LocalUserScore = std::move(score); }
    void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
    void SetScores(sr::Ref<sr::Array<sr::Ref<Score>>> scores) { m_Scores = std::move(scores); }
    void SetTitle(sr::Ref<sr::String> title) { m_Title = std::move(title); }
    // Leaves the range and the user scope in place. Game Center ignores those two while the filter
    // is not empty, so emptying the filter brings them back into effect.
    void SetUserFilter(sr::Ref<sr::Array<sr::Ref<sr::String>>> userIDs) { m_UserIDs = std::move(userIDs); }
    // Labelled id, title, loading, range, maxRange, the number of scores, the scopes and the
    // number of user identifiers.
    sr::String* ToString() override;

    // Has no setter, so code that runs a load writes this member directly.
    bool m_Loading = false;
    sr::Ref<Score> m_LocalUserScore;
    // Unsigned, unlike the two signed fields of Range, so a comparison between them needs a cast.
    // It is 0 until a platform sets it.
    uint32_t m_MaxRange = 0;
    sr::Ref<sr::Array<sr::Ref<Score>>> m_Scores;
    sr::Ref<sr::String> m_Title;
    sr::Ref<sr::Array<sr::Ref<sr::String>>> m_UserIDs;
    sr::Ref<sr::String> m_ID;
    LeaderboardUserScope m_UserScope = LeaderboardUserScope::Global;
    // The second number is a count: the last rank covered is 1 + 10 - 1 = 10.
    Range m_Range{1, 10};
    TimeScope m_TimeScope = TimeScope::AllTime;
};

} // namespace KolviEngine::SocialPlatforms

// Stands outside the namespace and spells the type in full. The text has to agree with the
// namespace and name given to KV_STRUCT in the source file.
KV_SCRIPT_TYPE_NAME(KolviEngine::SocialPlatforms::Range, "KolviEngine.SocialPlatforms.Range")
