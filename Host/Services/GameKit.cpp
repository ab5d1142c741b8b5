/*
 * Separates asking from answering: a load or report call logs its name and queues a closure, and
 * the caller decides when RunNext or RunAll delivers the answer. Apart from the description image,
 * the closures read the scripted public fields when they run, not when the request was made.
 * Sign-in takes another path: its handler is stored and RunAuthenticateHandler calls it directly,
 * without the queue. One mutex guards the logs, the queue and the handler, and it is released
 * before any callback runs, so callbacks may call back into the kit.
 */
#include "Host/Services/GameKit.h"

#include <cstring>
#include <utility>

namespace services::gamekit
{
namespace
{
// Guards the pointer alone; the kit has its own mutex for its state.
std::mutex g_InstalledMutex;
GameKit* g_Installed = nullptr;
} // namespace

// The path is compared by its text, and the null test comes first because strcmp needs a real
// string. The right path still gives null while no kit is installed.
GameKit* LoadGameKitFramework(const char* path)
{
    std::lock_guard lock(g_InstalledMutex);
    return path && std::strcmp(path, kGameKitPath) == 0 ? g_Installed : nullptr;
}

void InstallGameKitFramework(GameKit* kit)
{
    std::lock_guard lock(g_InstalledMutex);
    g_Installed = kit;
}

// Takes the mutex itself, and that mutex is not recursive, so callers must call this, and Queue,
// while not holding it.
void GameKit::Record(std::string request)
{
    std::lock_guard lock(m_Mutex);
    m_Requests.push_back(std::move(request));
}

void GameKit::Queue(std::function<void()> completion)
{
    std::lock_guard lock(m_Mutex);
    m_Pending.push_back(std::move(completion));
}

std::vector<std::string> GameKit::Requests() const
{
    std::lock_guard lock(m_Mutex);
    return m_Requests;
}

std::vector<Achievement> GameKit::ReportedAchievements() const
{
    std::lock_guard lock(m_Mutex);
    return m_ReportedAchievements;
}

std::vector<Score> GameKit::ReportedScores() const
{
    std::lock_guard lock(m_Mutex);
    return m_ReportedScores;
}

std::vector<Leaderboard> GameKit::LoadedLeaderboards() const
{
    std::lock_guard lock(m_Mutex);
    return m_LoadedLeaderboards;
}

size_t GameKit::PendingCount() const
{
    std::lock_guard lock(m_Mutex);
    return m_Pending.size();
}

// The completion is taken off the queue before it runs, so a completion that calls RunNext itself
// gets the next one and not itself again. Running it inside the lock would deadlock as soon as it
// made another request.
bool GameKit::RunNext()
{
    std::function<void()> completion;
    {
        std::lock_guard lock(m_Mutex);
        if (m_Pending.empty())
            return false;
        completion = std::move(m_Pending.front());
        m_Pending.erase(m_Pending.begin());
    }
    completion();
    return true;
}

// Also runs what the completions add: with A and B queued and A queuing C, the order is A, B, C.
// It returns once the queue is found empty, so a completion that keeps queuing another keeps it
// going.
void GameKit::RunAll()
{
    while (RunNext())
    {
    }
}

void GameKit::SetAuthenticateHandler(AuthenticateHandler handler)
{
    Record("setAuthenticateHandler");
    std::lock_guard lock(m_Mutex);
    m_AuthenticateHandler = std::move(handler);
}

// Shares one slot with SetAuthenticateHandler, so whichever was called last is the handler that
// runs; the two differ in the name they record.
void GameKit::AuthenticateWithCompletion(AuthenticateHandler completion)
{
    Record("authenticateWithCompletionHandler");
    std::lock_guard lock(m_Mutex);
    m_AuthenticateHandler = std::move(completion);
}

void GameKit::RunAuthenticateHandler(bool viewControllerGiven, bool authenticated)
{
    AuthenticateHandler handler;
    {
        std::lock_guard lock(m_Mutex);
        // Copied, not moved, so the handler stays installed for the next state change, and it may
        // replace itself while the copy runs.
        handler = m_AuthenticateHandler;
    }
    // Set before the call so that the handler already sees the new sign-in state.
    localPlayer.authenticated = authenticated;
    if (handler)
        handler(viewControllerGiven);
}

void GameKit::LoadLocalPlayerPhoto(std::function<void(PhotoOutcome)> completion)
{
    Record("loadPhotoForSize:" + localPlayer.playerID.value_or(""));
    // Capturing this is enough because the queue belongs to the kit and the closure waits there.
    Queue([this, completion = std::move(completion)] { completion(localPlayer.photo); });
}

// Friends are listed in friendIDs order, and identifiers without an entry in players are skipped.
// A scripted error does not empty the list here, unlike in LoadPlayers: both reach the completion.
void GameKit::LoadFriendPlayers(std::function<void(Outcome<std::vector<Player>>)> completion)
{
    Record("loadFriendPlayers");
    Queue([this, completion = std::move(completion)] {
        Outcome<std::vector<Player>> outcome;
        outcome.error = playerLoadError;
        for (const std::string& identifier : localPlayer.friendIDs)
            if (const auto found = players.find(identifier); found != players.end())
                outcome.value.push_back(found->second);
        completion(outcome);
    });
}

void GameKit::LoadFriendIDs(std::function<void(Outcome<std::vector<std::string>>)> completion)
{
    Record("loadFriends");
    Queue([this, completion = std::move(completion)] {
        completion(Outcome<std::vector<std::string>>{localPlayer.friendIDs, playerLoadError});
    });
}

void GameKit::LoadPlayers(const std::vector<std::string>& identifiers,
                          std::function<void(Outcome<std::vector<Player>>)> completion)
{
    Record("loadPlayersForIdentifiers");
    // The identifiers are copied because the caller's vector may be gone when the closure runs.
    // The result follows their order, and an identifier given twice yields its player twice.
    Queue([this, identifiers, completion = std::move(completion)] {
        Outcome<std::vector<Player>> outcome;
        outcome.error = playerLoadError;
        if (!outcome.error)
            for (const std::string& identifier : identifiers)
                if (const auto found = players.find(identifier); found != players.end())
                    outcome.value.push_back(found->second);
        completion(outcome);
    });
}

void GameKit::LoadPhoto(const Player& player, std::function<void(PhotoOutcome)> completion)
{
    Record("loadPhotoForSize:" + player.playerID);
    Queue([this, identifier = player.playerID, completion = std::move(completion)] {
        const auto found = photos.find(identifier);
        completion(found != photos.end() ? found->second : PhotoOutcome{std::nullopt, Error{"no photo"}});
    });
}

void GameKit::LoadAchievements(std::function<void(Outcome<std::vector<Achievement>>)> completion)
{
    Record("loadAchievements");
    Queue([this, completion = std::move(completion)] { completion(achievements); });
}

void GameKit::LoadAchievementDescriptions(
    std::function<void(Outcome<std::vector<AchievementDescription>>)> completion)
{
    Record("loadAchievementDescriptions");
    Queue([this, completion = std::move(completion)] { completion(descriptions); });
}

void GameKit::LoadDescriptionImage(const AchievementDescription& description,
                                   std::function<void(PhotoOutcome)> completion)
{
    Record("loadImage:" + description.identifier);
    // The image is captured at the time of the request, so later changes to the description do not
    // affect the answer.
    Queue([image = description.image, completion = std::move(completion)] { completion(image); });
}

// The achievement is logged at once, before the completion runs and whatever reportError says. The
// inner scope ends the lock before Queue takes it again.
void GameKit::ReportAchievement(const Achievement& achievement, std::function<void(std::optional<Error>)> completion)
{
    Record("reportAchievement:" + achievement.identifier);
    {
        std::lock_guard lock(m_Mutex);
        m_ReportedAchievements.push_back(achievement);
    }
    Queue([this, completion = std::move(completion)] { completion(reportError); });
}

void GameKit::ResetAchievements(std::function<void(std::optional<Error>)> completion)
{
    Record("resetAchievements");
    // The log of reported achievements is left as it is; a reset shows up in the requests alone.
    Queue([this, completion = std::move(completion)] { completion(resetError); });
}

void GameKit::ReportScore(const Score& score, std::function<void(std::optional<Error>)> completion)
{
    Record("reportScore:" + score.leaderboardIdentifier);
    {
        std::lock_guard lock(m_Mutex);
        m_ReportedScores.push_back(score);
    }
    Queue([this, completion = std::move(completion)] { completion(reportError); });
}

void GameKit::LoadLeaderboard(const Leaderboard& leaderboard,
                              std::function<void(Outcome<std::vector<Score>>, Leaderboard)> completion)
{
    Record("loadScores:" + leaderboard.identifier);
    {
        std::lock_guard lock(m_Mutex);
        m_LoadedLeaderboards.push_back(leaderboard);
    }
    Queue([this, leaderboard, completion = std::move(completion)] {
        // Starts from the request, so identifier, scopes and range come back as asked, and just
        // the three fields below come from the script.
        Leaderboard loaded = leaderboard;
        loaded.localPlayerScore = loadedLeaderboard.localPlayerScore;
        loaded.maxRange = loadedLeaderboard.maxRange;
        loaded.title = loadedLeaderboard.title;
        // Trimming works on this copy, which leaves the scripted scores whole for the next load.
        // With 25 scores and a rangeLength of 10 the first 10 remain; rangeLocation plays no part.
        // A negative length converts to a huge size_t and trims nothing.
        Outcome<std::vector<Score>> outcome = scores;
        // The kit gives at most the requested range.
        if (outcome.value.size() > size_t(leaderboard.rangeLength))
            outcome.value.resize(size_t(leaderboard.rangeLength));
        completion(outcome, loaded);
    });
}

void GameKit::PresentSignInView()
{
    Record("presentSignInView");
}

void GameKit::PresentGameCenterView(int32_t viewState)
{
    // The state becomes part of the logged name, for example "presentGameCenterView:2", and no
    // completion is queued.
    Record("presentGameCenterView:" + std::to_string(viewState));
}

void GameKit::DismissGameCenterView()
{
    Record("dismissGameCenterView");
}

} // namespace services::gamekit
