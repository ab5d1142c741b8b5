#pragma once
// One row of the game download panel: a game's name, its preload toggle, and its download button
// with the progress slider and the queued mark. The row decides everything from the bundle state
// the loader and the game session report; the panel runs one row's download at a time. Main
// thread (the task's error callback arrives there too).
#include <cstdint>
#include <memory>

#include "Game/Core/Bundles/BundleDownload.h"
#include "Game/Core/Data/GameCatalog.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Slider.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class GameDownloadPanel;

class GameDownloadItem final : public KolviEngine::UserBehaviour
{
    KV_CLASS(GameDownloadItem, KolviEngine::UserBehaviour)
public:
    static constexpr const char16_t* kNeedsMainBundleTip = u"请先下载该游戏";
    static constexpr const char16_t* kWifiWarning = u"当前不是WiFi网络，下载会消耗流量，是否继续？";
    static constexpr const char16_t* kErrorPrefix = u"游戏下载失败：";
    static constexpr float kTipSeconds = 3.0f;
    static constexpr float kMarkSeconds = 0.5f;
    static constexpr float kFinishPauseSeconds = 1.0f;

    void Awake();
    void OnEnable();
    void OnDestroy();
    // `preload`: the game is one of the preload games, so the row starts selected.
    void Setup(GameCore::IGameInfo* gameInfo, GameDownloadPanel* owner, bool preload);
    // Recomputes the whole row from the bundle state.
    void Refresh();
    bool IsDownloading() const;
    // Every bundle of the game is present.
    bool IsReady() const;
    void SetSelectedSilently(bool value);
    void OnToggle(bool value);
    void OnClickDownload();
    void Enqueue();
    // The panel's call when it is this row's turn.
    void StartDownload();
    void OnDownloadError(const std::string& message);

    bool IsQueued() const { return queued; }
    bool IsNotStarted() const { return notStarted; }
    bool IsSelected() const { return selected; }
    int32_t GameId() const { return gameId; }
    const std::shared_ptr<GameCore::GameBundleDownloader>& Task() const { return task; }

    sr::Ref<KolviEngine::UI::Text> nameText;
    sr::Ref<KolviEngine::Transform> selectArea;
    sr::Ref<KolviEngine::Transform> downloadArea;
    sr::Ref<KolviEngine::UI::Toggle> selectToggle;
    sr::Ref<KolviEngine::UI::Button> downloadButton;
    sr::Ref<KolviEngine::UI::Slider> progressSlider;
    sr::Ref<KolviEngine::Transform> queuedMark;
    sr::Ref<GameDownloadPanel> panel;
    sr::Ref<GameCore::IGameInfo> game;
    int32_t gameId = 0;
    bool selected = false;
    bool queued = false;
    bool notStarted = true;
    bool initialised = false;

private:
    void Init();
    void ShowProgress(bool shown);
    sr::Enumerator ProgressRoutine();
    sr::Enumerator FinishRoutine();

    std::shared_ptr<GameCore::GameBundleDownloader> task;
};
} // namespace GameHall::UI
