#pragma once
// A scripted double of the platform's Game Center kit. The engine loads it by path at run time
// ("framework absent" is the default: nothing is installed at the path until a test installs a
// kit). Every request is recorded by name in order; its completion is queued, and the test runs
// the queued completions when and on the thread it likes, with the outcomes it scripted.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services::gamekit
{

inline constexpr const char* kGameKitPath = "/System/Library/Frameworks/GameKit.framework";

struct Error
{
    std::string localizedDescription;
};

// A platform image: its size in points and its PNG encoding (empty when it has none).
struct Image
{
    float width = 0.0f;
    float height = 0.0f;
    std::vector<uint8_t> png;
};

struct Player
{
    std::string alias;
    std::string playerID; // empty: the player has none
    bool isFriend = false;
};

struct PhotoOutcome
{
    std::optional<Image> photo;
    std::optional<Error> error;
};

struct Achievement
{
    std::string identifier;
    double percentComplete = 0.0;
    bool completed = false;
    bool hidden = false;
    double lastReportedDate = 0.0; // seconds since 1970-01-01 UTC
    bool showsCompletionBanner = false;
};

struct AchievementDescription
{
    std::string identifier;
    std::optional<std::string> title;
    std::optional<std::string> achievedDescription;
    std::optional<std::string> unachievedDescription;
    bool hidden = false;
    int32_t maximumPoints = 0;
    PhotoOutcome image;
};

struct Score
{
    std::string leaderboardIdentifier;
    int64_t value = 0;
    double date = 0.0; // seconds since 1970-01-01 UTC
    std::string formattedValue;
    std::string playerID;
    int32_t rank = 0;
};

// A leaderboard as configured and, once loaded, what it holds.
struct Leaderboard
{
    std::string identifier;
    std::vector<std::string> playerIDs; // made for given players
    int32_t timeScope = 0;
    int32_t playerScope = 0;
    int32_t rangeLocation = 1;
    int32_t rangeLength = 10;
    bool loading = false;
    std::optional<Score> localPlayerScore;
    uint32_t maxRange = 0;
    std::optional<std::string> title;
};

// Scripted results of the loads, each either a value or an error.
template <class T>
struct Outcome
{
    T value{};
    std::optional<Error> error;
};

class GameKit
{
public:
    // The local player as the kit reports it.
    struct LocalPlayer
    {
        bool authenticated = false;
        std::optional<std::string> alias;
        std::optional<std::string> playerID;
        bool underage = false;
        bool hasAuthenticateHandler = true;   // the newer sign-in form
        bool hasFriendPlayersCall = true;     // the newer friends call returning players
        std::vector<std::string> friendIDs;
        PhotoOutcome photo;
    };

    // --- what a test scripts (set before the requests run)
    LocalPlayer localPlayer;
    std::map<std::string, Player> players;        // by identifier, for player loads
    std::map<std::string, PhotoOutcome> photos;   // by identifier; a missing one fails
    std::optional<Error> playerLoadError;
    Outcome<std::vector<Achievement>> achievements;
    Outcome<std::vector<AchievementDescription>> descriptions;
    std::optional<Error> reportError;
    std::optional<Error> resetError;
    Outcome<std::vector<Score>> scores;            // what a leaderboard load gives
    Leaderboard loadedLeaderboard;                 // local score, range and title a load reports

    // --- what the kit was asked, in order ("authenticate", "loadFriendPlayers", ...)
    std::vector<std::string> Requests() const;
    std::vector<Achievement> ReportedAchievements() const;
    std::vector<Score> ReportedScores() const;
    std::vector<Leaderboard> LoadedLeaderboards() const;

    // --- queued completions
    size_t PendingCount() const;
    // Runs the oldest queued completion (which may queue more); false when none is queued.
    bool RunNext();
    void RunAll();

    // --- the platform side the engine calls
    // The sign-in handler, run by the test through RunAuthenticateHandler (as the platform runs it
    // again each time the state changes).
    using AuthenticateHandler = std::function<void(bool viewControllerGiven)>;
    void SetAuthenticateHandler(AuthenticateHandler handler);
    void AuthenticateWithCompletion(AuthenticateHandler completion);
    // Runs the installed handler (or the pending completion) now, on the calling thread, after
    // setting whether the player is signed in.
    void RunAuthenticateHandler(bool viewControllerGiven, bool authenticated);
    void LoadLocalPlayerPhoto(std::function<void(PhotoOutcome)> completion);
    void LoadFriendPlayers(std::function<void(Outcome<std::vector<Player>>)> completion);
    void LoadFriendIDs(std::function<void(Outcome<std::vector<std::string>>)> completion);
    void LoadPlayers(const std::vector<std::string>& identifiers,
                     std::function<void(Outcome<std::vector<Player>>)> completion);
    void LoadPhoto(const Player& player, std::function<void(PhotoOutcome)> completion);
    void LoadAchievements(std::function<void(Outcome<std::vector<Achievement>>)> completion);
    void LoadAchievementDescriptions(std::function<void(Outcome<std::vector<AchievementDescription>>)> completion);
    void LoadDescriptionImage(const AchievementDescription& description, std::function<void(PhotoOutcome)> completion);
    void ReportAchievement(const Achievement& achievement, std::function<void(std::optional<Error>)> completion);
    void ResetAchievements(std::function<void(std::optional<Error>)> completion);
    void ReportScore(const Score& score, std::function<void(std::optional<Error>)> completion);
    void LoadLeaderboard(const Leaderboard& leaderboard,
                         std::function<void(Outcome<std::vector<Score>>, Leaderboard)> completion);
    // The sign-in view the handler hands over, shown on the application's root view controller.
    void PresentSignInView();
    void PresentGameCenterView(int32_t viewState);
    void DismissGameCenterView();

private:
    void Record(std::string request);
    void Queue(std::function<void()> completion);

    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Requests;
    std::vector<std::function<void()>> m_Pending;
    std::vector<Achievement> m_ReportedAchievements;
    std::vector<Score> m_ReportedScores;
    std::vector<Leaderboard> m_LoadedLeaderboards;
    AuthenticateHandler m_AuthenticateHandler;
};

// The kit installed at `path`, or null (the framework is absent unless a test installed one).
GameKit* LoadGameKitFramework(const char* path);
// Installs `kit` at kGameKitPath (null removes it); the test keeps it alive while installed.
void InstallGameKitFramework(GameKit* kit);

} // namespace services::gamekit
