#pragma once
// The engine's Game Center service: the kit loaded by path at run time (absent, every request
// answers at once with nothing), the local player, friend and user loads with their photos,
// achievements, scores and leaderboards. Results reach the script class GameCenterPlatform in two
// ways: calls made at once (on the platform's thread, attached to the script runtime for the
// call) and a queue of callbacks that end an operation, delivered one per frame on the main
// thread by GameCenterDeliverPendingCallback.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <deque>
#include <vector>

#include "Host/ScriptRuntime/Core/Object.h"
#include "Host/Services/GameKit.h"
#include "Runtime/Core/Threads/Mutex.h"

class ScriptingInvocation;
namespace KolviEngine
{
class Texture2D;
}

// How platform images become script textures. The texture module installs the factory that
// makes engine Texture2D objects (the placeholder: 76 x 76, format 5, one image, no mipmaps; an
// image: its size, its PNG decoded into it); until then there is no texture and scripts get null.
class GameCenterImageFactory
{
public:
    virtual ~GameCenterImageFactory() = default;
    virtual KolviEngine::Texture2D* PlaceholderUserImage() = 0;
    virtual KolviEngine::Texture2D* TextureFromPlatformImage(const services::gamekit::Image& image) = 0;
};
void SetGameCenterImageFactory(GameCenterImageFactory* factory);

class GameCenterService
{
public:
    static constexpr int32_t kNoArgument = -1000;

    // --- the local player, friends and users
    void Authenticate();
    bool IsAuthenticated();
    std::string UserName();
    std::string UserID();
    bool IsUnderage();
    KolviEngine::Texture2D* UserImage();
    // Drops the script objects the service holds (the local player's picture).
    // Out of line: the picture's script class is complete only there.
    void ReleaseScriptObjects();
    void LoadFriends();
    void LoadUsers(const std::vector<std::string>& identifiers);

    // --- achievements, scores, leaderboards
    void LoadAchievementDescriptions();
    void LoadAchievements();
    void ReportProgress(const std::string& identifier, double percent);
    void ResetAllAchievements();
    void SetDefaultAchievementBanner(bool show) { m_DefaultBanner = show; }
    void ReportScore(int64_t value, const std::string& leaderboard);
    void LoadTopScore(const std::string& leaderboard);
    // viewState 1 achievements, 0 leaderboards; the view's finish comes through GameCenterViewFinished.
    void ShowGameCenterView(int32_t viewState);
    void GameCenterViewFinished();
    // Leaderboards of a script GcLeaderboard, which the load keeps alive until it ends; `finished`
    // runs first when the platform answers.
    void LoadLeaderboardScores(sr::Object* scriptLeaderboard, services::gamekit::Leaderboard leaderboard,
                               std::function<void()> finished);
    void LoadLeaderboardScoresWithUsers(sr::Object* scriptLeaderboard, const std::string& identifier,
                                        int32_t timeScope, const std::vector<std::string>& playerIDs,
                                        std::function<void()> finished);

    // --- the callback queue
    void QueueCallback(const char* method, int32_t value = kNoArgument);
    // Delivers the oldest queued callback, holding the queue's lock during the call.
    void DeliverPendingCallback();
    size_t PendingCallbackCount();

    // The kit, loaded on first need (null when the framework is absent).
    services::gamekit::GameKit* Kit();
    bool IsAvailable() { return Kit() != nullptr; }

private:
    void PublishUsers(const std::vector<services::gamekit::Player>& players, int32_t condition,
                      const std::function<int32_t(const services::gamekit::Player&)>& friendTest);
    void LoadUserIDs(const std::vector<std::string>& identifiers, int32_t condition);
    void LoadUserPhoto(const services::gamekit::Player& player, int32_t condition, int32_t index, int32_t total);
    void EndBatch(int32_t condition);
    void ReportThroughCache(const std::string& identifier, double percent);
    void DeliverScores(sr::Object* scriptLeaderboard,
                       const services::gamekit::Outcome<std::vector<services::gamekit::Score>>& outcome,
                       const services::gamekit::Leaderboard& loaded);
    KolviEngine::Texture2D* ImageOrPlaceholder(const services::gamekit::PhotoOutcome& outcome);

    bool m_KitLoaded = false;
    services::gamekit::GameKit* m_Kit = nullptr;
    sr::Ref<KolviEngine::Texture2D> m_LocalUserImage;
    bool m_SignInViewShown = false;
    int32_t m_PhotoCompletions = 0; // one friends or users batch at a time
    int32_t m_DescriptionImageCompletions = 0;
    std::unique_ptr<std::map<std::string, services::gamekit::Achievement>> m_AchievementCache;
    bool m_DefaultBanner = false;
    bool m_GameCenterViewShown = false;

    struct PendingCallback
    {
        const char* method = nullptr;
        int32_t value = 0;
    };
    Mutex m_QueueMutex; // the kit's completion threads queue, the main thread delivers
    std::deque<PendingCallback> m_Queue;
};

// The process's service (made on first use); a test may put its own in place (null: back).
GameCenterService& GetGameCenterService();
void SetGameCenterServiceForTests(GameCenterService* service);
// The player loop's end-of-frame delivery.
void GameCenterDeliverPendingCallback();

// Calls the static method of that name of the script class GameCenterPlatform, attached to the
// script runtime when the calling thread is not the main thread.
void GameCenterInvoke(const char* method);
void GameCenterInvoke(const char* method, int32_t value);
void GameCenterInvoke(const char* method, sr::Object* argument);
void GameCenterInvoke(const char* method, void* record, int32_t index);
void GameCenterInvoke(const char* method, sr::Object* argument, int32_t index);
// An instance method of a script object (the GcLeaderboard callbacks), attached alike.
void GameCenterInvokeOn(sr::Object* target, const char* method, const std::function<void(ScriptingInvocation&)>& addArguments);
