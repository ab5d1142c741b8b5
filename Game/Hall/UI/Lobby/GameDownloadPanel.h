#pragma once
// The lobby popup that lists every game of the hall (preload games first): the player picks the
// preload games, downloads single games one at a time through a queue, and on confirm stores the
// selection and loads the selected games' main bundles that are not in memory yet, in one batch.
// Rows are pooled copies of the row prefab. Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Hall/UI/Lobby/GameDownloadItem.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"

namespace GameCore
{
class BundleLoadSequence;
}

namespace GameHall::UI
{
class GameDownloadPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(GameDownloadPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char16_t* kNoSelectionTip = u"请至少选择一个游戏";
    static constexpr const char16_t* kLoadingTip = u"正在加载游戏资源…";
    // {0}: the bundle's name.
    static constexpr const char16_t* kBundleErrorFormat = u"游戏资源{0}加载失败，继续加载其他资源吗？";
    static constexpr const char* kNothingMissingText = "every selected game's main bundle is loaded";
    static constexpr float kTweenSeconds = 0.5f;
    static constexpr float kTipSeconds = 3.0f;

    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Populate();
    // A pooled row for a catalogued game; `preload`: the game is one of the preload games.
    void CreateRow(GameCore::IGameInfo* game, bool preload);
    std::vector<int32_t> GetSelectedIds() const;
    // Shows the panel's tip when nothing is selected.
    bool HasSelection() const;
    bool IsAnyQueued() const;
    void Enqueue(GameDownloadItem* row);
    void Dequeue(GameDownloadItem* row);
    void TryStartNext();
    void DownloadSelected();
    void OnBundleError(const std::string& name);
    void Close();

    const sr::Vector<sr::Ref<GameDownloadItem>>& Rows() const { return rows; }
    const sr::Vector<sr::Ref<GameDownloadItem>>& Queue() const { return queue; }
    const std::vector<std::string>& Missing() const { return missing; }

    sr::Ref<KolviEngine::UI::Button> confirmButton;
    sr::Ref<KolviEngine::UI::Button> closeButton;
    sr::Ref<KolviEngine::Transform> rowParent;
    sr::Ref<KolviEngine::Transform> rowPrefab;
    sr::Ref<KolviEngine::RectTransform> body;
    // Taken from the lobby view on waking: the carousel's reload after the selection was stored, and its
    // reload and refresh after the confirm in the lobby's home mode. Null: nothing to tell.
    sr::Ref<KolviEngine::EngineAction<>> onSelectionStored;
    sr::Ref<KolviEngine::EngineAction<>> onLobbyRefresh;

private:
    template<class>
    friend class sr::ClassBuilder;
    void LoadFrom(std::vector<std::string> names);
    void FinishConfirm();

    sr::Vector<sr::Ref<GameDownloadItem>> rows;
    sr::Vector<sr::Ref<GameDownloadItem>> queue;
    std::shared_ptr<GameCore::BundleLoadSequence> batch;
    std::vector<std::string> missing;
    // The batch's names, so that OK after a failure goes on after the failed one.
    std::vector<std::string> batchNames;
};
} // namespace GameHall::UI
