#pragma once
// The start of a launch that goes straight into one game instead of the lobby: the game server's
// port, the game id and the content address come from the script's command line; the launcher
// downloads and loads the base bundle and the game's main bundle, loads the game's scene in the
// background with its activation held, connects the direct game client and lets the scene in once
// the load stands at 0.9 and the client is connected. Its own bar, message line and message box
// stand in for the loading screen's. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Core/Events/GameEvent.h"
#include "Game/Hall/UI/MessageBox.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Slider.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class GameLauncher final : public KolviEngine::UserBehaviour
{
    KV_CLASS(GameLauncher, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kLogTag = "GameLauncher";
    static constexpr int32_t kDefaultGameId = 41000000;
    static constexpr const char* kDirectHost = "127.0.0.1";
    static constexpr float kActivationProgress = 0.9f;
    // The children.
    static constexpr const char* kProgressBar = "ProgressBar";
    static constexpr const char* kMessageText = "Message";
    static constexpr const char* kMessageBox = "MessageBox";
    // The four steps' messages.
    static constexpr const char* kStepTexts[4] = {"正在下载基础资源...", "正在下载游戏资源...", "正在加载基础资源...",
                                                  "正在加载游戏资源..."};
    static constexpr const char* kDownloadFailedSuffix = "，资源下载失败";
    static constexpr const char* kLoadCauseTexts[2] = {"资源文件无法读取，请重新下载", "资源文件已损坏，请重新下载"};
    static constexpr const char* kConnectionFailedText = "无法连接游戏服务器";
    static constexpr const char* kNoBaseBundleText = "没有基础资源包";

    sr::Ref<KolviEngine::UI::Slider> progressBar;
    sr::Ref<KolviEngine::UI::Text> messageText;
    sr::Ref<MessageBox> messageBox;
    int32_t gameId = kDefaultGameId;
    int32_t port = 0;
    sr::Ref<KolviEngine::AsyncOperation> sceneLoad;
    std::string currentBundle;
    bool loadingBundle = false;
    bool downloading = false;
    bool loadingScene = false;
    bool connected = false;
    float targetProgress = 0;
    float barValue = 0;

    // The command line (the program first): with at least four arguments the port, the game id
    // (each kept when it does not parse) and the content address; fewer change nothing.
    void ParseArguments(const std::vector<std::string>& arguments);

    void Awake();
    void Start();
    void Update();
    void OnDestroy();

    void OnDownloadListReady(sr::Ref<GameCore::GameEvent> event);
    void OnBundleDownloaded(sr::Ref<GameCore::GameEvent> event);
    void OnBundleLoaded(sr::Ref<GameCore::GameEvent> event);
    void OnConnection(sr::Ref<GameCore::GameEvent> event);
    void LoadGameScene();
    // Deletes the local copy of the current bundle and downloads it again.
    void RetryBundle();

private:
    template<class>
    friend class sr::ClassBuilder;
    // The bar, the message line and the box on their named children.
    void FindWidgets();
    void ShowMessage(const char* text);
    std::string BaseBundle() const;
    std::string GameBundle() const;
    template<class Visit>
    void VisitListeners(Visit visit);
};
} // namespace GameHall::UI
