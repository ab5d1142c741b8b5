#pragma once
// One game icon of the carousel: greyed while the game's bundles are missing or an update is
// pending, a ready marker on the centre icon of a playable game, the moves between slots, the
// download of the game on demand with its progress, and the road to the game's rooms (the room
// list asked for when the hall has none, then the game's first bundle loaded). Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/UI/Lobby/GameCarousel.h"
#include "ScriptAPI/UI/UIShaderProperties.h"
#include "UI/Controls/Slider.h"
#include "UI/Graphics/Text.h"

namespace GameCore
{
class GameBundleDownloader;
class BundleLoadSequence;
class IRoomInfo;
} // namespace GameCore

namespace GameHall::UI
{
class GameIcon final : public KolviEngine::UserBehaviour
{
    KV_CLASS(GameIcon, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kLogTag = "GameIcon";
    // The images' float of the greyable UI shader: 1 greyed, 0 plain.
    static constexpr const char* kGreyProperty = KolviEngine::UIShaderProperties::kGrey;
    static constexpr float kRefreshDelaySeconds = 0.01f;
    static constexpr float kMoveTimeEpsilon = 0.001f;
    static constexpr float kPassingTipSeconds = 5.0f;
    static constexpr float kTimeoutTipSeconds = 3.0f;
    static constexpr float kRoomListLimitSeconds = 5.0f;
    static constexpr const char* kWifiWarning = "当前不是Wi-Fi网络，下载将消耗流量。";
    static constexpr const char* kUpdateQuestion = "游戏有新版本，是否现在更新？";
    // Formatted with the game's display name.
    static constexpr const char* kDownloadQuestion = "是否下载游戏“%s”？";
    static constexpr const char* kNotAvailableTip = "该游戏暂未开放";
    static constexpr const char* kDownloadRunningTip = "正在下载其他游戏，请稍候";
    static constexpr const char* kRoomListWaitTip = "正在获取房间列表…";
    static constexpr const char* kRoomListTimeoutTip = "获取房间列表超时，请稍后再试";
    // Formatted with the loader's error text.
    static constexpr const char* kRoomBundleErrorTip = "加载游戏资源失败：%s";
    static constexpr const char* kPercentSuffix = "%";
    // Formatted with the name of the bundle that could not be downloaded.
    static constexpr const char* kDownloadFailedText = "下载失败：%s";

    // What the lobby does with a room of the chosen game once its first bundle is loaded: it
    // becomes the selected room and the room view opens. Set by the lobby view.
    using RoomsReadyAction = std::function<void(sr::Ref<GameCore::IRoomInfo> room)>;
    static RoomsReadyAction& OnRoomsReady();

    GameEntry Entry;
    int32_t Slot = 0;
    int32_t GameId = 0;
    float MoveSpeed = 0;
    float ScaleSpeed = 0;
    SlotPose TargetPose;
    float RemainingMoveTime = 0;
    sr::Ref<GameCarousel> Carousel;
    bool Entering = false;
    bool Moving = false;
    bool UpdatePending = false;
    bool Initialised = false;
    bool RoomListArrived = false;

    void Awake();
    void Start();
    void OnDestroy();
    void StopListening();
    void ReleaseTasks();

    void Init();
    void RefreshState();
    void SetSelected(bool on);
    void SetGrey();
    void ClearGrey();
    bool IsGreyed() const;
    bool IsReadyShown() const;
    bool IsProgressShown() const;
    std::string PercentText() const;
    float ProgressValue() const;

    void OnPointerClick(sr::Ref<KolviEngine::GameObject> object);
    void OnClick();
    void CancelPrompt();
    void StartDownload();
    void OnDownloadFinished();
    void OnDownloadError(sr::Ref<GameCore::GameEvent> event);
    void OnBundleEvent(sr::Ref<GameCore::GameEvent> event);
    // Shows the fraction on the bar and the label (the percentage truncated, then the suffix).
    void ShowProgress(float fraction);

    void MoveTo(const SlotPose& pose, float duration);
    void EnterFromPopup();
    void OnRoomListEvent(sr::Ref<GameCore::GameEvent> event);
    void OnRoomListArrived();
    void OnRoomBundleError(const std::string& text);

private:
    template<class>
    friend class sr::ClassBuilder;
    sr::Enumerator MoveRoutine();
    sr::Enumerator DownloadProgressRoutine();
    sr::Enumerator WaitRoomListRoutine();
    void EnterGame();
    void DownloadRoomBundle();
    void AskForDownload(const std::string& question);
    // A box with the text and no cancel button, unless a box is shown already.
    void ShowFailure(const std::string& text);
    void SetGreyValue(float value);
    void ShowProgressWidget(bool shown);
    bool IsCentre() const;
    sr::Ref<GameCore::EventCallback> BundleHandler();
    sr::Ref<GameCore::EventCallback> ErrorHandler();
    sr::Ref<GameCore::EventCallback> RoomListHandler();

    sr::Ref<KolviEngine::Transform> m_Transform;
    sr::Ref<KolviEngine::Transform> m_ReadyMarker;
    sr::Ref<KolviEngine::Transform> m_ImageGroup;
    sr::Ref<KolviEngine::Transform> m_Progress;
    sr::Ref<KolviEngine::UI::Slider> m_ProgressBar;
    sr::Ref<KolviEngine::UI::Text> m_PercentLabel;
    sr::Ref<KolviEngine::Coroutine> m_MoveRoutine;
    sr::Ref<KolviEngine::Coroutine> m_ProgressRoutine;
    // The names of the download under way, whose failures end it.
    std::vector<std::string> m_DownloadNames;
    bool m_HasTarget = false;
    std::shared_ptr<GameCore::GameBundleDownloader> m_DownloadQueue;
    std::shared_ptr<GameCore::BundleLoadSequence> m_RoomBundleLoader;
};
} // namespace GameHall::UI
