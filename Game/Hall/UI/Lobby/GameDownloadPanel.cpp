/*
 * Fills the popup with pooled rows and runs two separate flows over them. For single downloads,
 * rows call Enqueue and Dequeue, and both end in TryStartNext, which starts a waiting row when
 * none in the queue is downloading. For the confirm, DownloadSelected stores the selection,
 * collects the main bundles not yet loaded and hands them to one batch; success leads to
 * FinishConfirm and a failure to a box that resumes after the failed name. Selection and queued
 * checks read the rows list, while starting reads the queue.
 */
#include "Game/Hall/UI/Lobby/GameDownloadPanel.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "Game/Core/Bundles/BundleLoadSequence.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/BundlePrefetcher.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Host/Tween/Tween.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kDownloadPanelTag = "GameDownloadPanel";
using GamePlatform::BehaviourSingleton;
using GamePlatform::PoolHost;

std::u16string BundleErrorText(const std::string& name)
{
    std::u16string text = GameDownloadPanel::kBundleErrorFormat;
    const std::u16string marker = u"{0}";
    // The marker must be in the format, since replace throws when find returns npos. In the
    // present text it stands at index 4, and its three characters give way to the name.
    text.replace(text.find(marker), marker.size(), sr::String::FromUtf8(name)->View());
    return text;
}
} // namespace

KV_REFLECT(GameDownloadPanel, kUiNamespace, "GameDownloadPanel", GameCore::kGameAssembly)
{
    KV_F(confirmButton);
    KV_F(closeButton);
    KV_F(rowParent);
    KV_F(rowPrefab);
    KV_F(body);
    KV_F(onSelectionStored);
    KV_F(onLobbyRefresh);
    // rows and queue hold references to row objects, so they are traced here; the batch and the
    // name lists are plain C++ data and are not listed.
    b.Trace(&GameDownloadPanel::rows);
    b.Trace(&GameDownloadPanel::queue);
    KV_M(Awake);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(OnDestroy);
    KV_M(Populate);
    KV_M(DownloadSelected);
    KV_M(Close);
}

void GameDownloadPanel::Awake()
{
    // In the lobby the stored selection reloads its carousel.
    if (const sr::Ref<HallView> view = HallView::get_Instance())
    {
        // Without a lobby view both actions keep the value they had, possibly null, which is why
        // each is tested before Invoke.
        onSelectionStored = KolviEngine::EngineAction<>::Bind<&HallView::ReloadCarousel>(view.Get());
        onLobbyRefresh = KolviEngine::EngineAction<>::Bind<&HallView::ReloadAndRefreshCarousel>(view.Get());
    }
    if (const sr::Ref<KolviEngine::GameObject> prefab =
            KolviEngine::Resources::Load<KolviEngine::GameObject>(sr::String::FromUtf8(Names::kGameDownloadRowPrefab).Get()))
        rowPrefab = prefab->get_transform();
    else
        GameCore::LogWithStack(std::string("the row prefab ") + Names::kGameDownloadRowPrefab + " is missing", kDownloadPanelTag);
    KolviEngine::Transform* own = get_transform().Get();
    if (const sr::Ref<KolviEngine::Transform> found = TransformUtil::FindRequired(own, Names::kDownloadBody, kDownloadPanelTag))
        body = sr::Cast<KolviEngine::RectTransform>(found);
    rowParent = TransformUtil::FindRequired(own, Names::kDownloadRows, kDownloadPanelTag);
    if (const sr::Ref<KolviEngine::Transform> button = TransformUtil::FindRequired(own, Names::kDownloadConfirmButton, kDownloadPanelTag))
    {
        confirmButton = button->GetComponent<KolviEngine::UI::Button>();
        confirmButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&GameDownloadPanel::DownloadSelected>(this));
    }
    if (const sr::Ref<KolviEngine::Transform> button = TransformUtil::FindRequired(own, Names::kDownloadCloseButton, kDownloadPanelTag))
    {
        closeButton = button->GetComponent<KolviEngine::UI::Button>();
        closeButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&GameDownloadPanel::Close>(this));
    }
    // One sequence serves every confirm of this panel; LoadFrom resets it before each use.
    batch = GameCore::BundleLoadSequence::Create();
}

void GameDownloadPanel::OnEnable()
{
    // The tween starts from the body's present scale, which Close has brought to zero when the
    // panel was closed before.
    if (body)
        Tweening::DOScale(body.Get(), KolviEngine::Vector3::get_one(), kTweenSeconds);
    Populate();
    GameHall::HallView::PopupOpen = true;
}

void GameDownloadPanel::OnDisable()
{
    GameHall::HallView::PopupOpen = false;
    // The host may be gone already at shutdown. The rows are then not despawned, but the list is
    // still emptied, so a later Populate does not append to old entries.
    if (BehaviourSingleton<PoolHost>::Exists())
        if (const sr::Ref<GamePlatform::SpawnPool> pool = BehaviourSingleton<PoolHost>::get_Instance()->get_Pool())
            for (const sr::Ref<GameDownloadItem>& row : rows)
                pool->Despawn(row->get_transform().Get());
    rows.clear();
}

void GameDownloadPanel::OnDestroy()
{
    if (batch)
        batch->Dispose();
    batch = nullptr;
}

// Appends one row for each id that the loader lists and the catalogue knows, in the loader's
// order. It does not clear rows first; OnDisable has done that by the next opening.
void GameDownloadPanel::Populate()
{
    // The catalogue and the preload games are indexed once: a search of each for every row made
    // opening the panel quadratic in the number of games. The catalogue keeps the games alive.
    GameCore::GameCatalog* catalog = GameCore::GameCatalog::get_Instance();
    std::unordered_map<int32_t, GameCore::IGameInfo*> games;
    games.reserve(static_cast<size_t>(catalog->GetGameCount()));
    for (int32_t i = 0; i < catalog->GetGameCount(); ++i)
        if (const sr::Ref<GameCore::IGameInfo> game = catalog->GetGameAt(i))
            games.emplace(game->get_GameId(), game.Get());
    const GameCore::BundleLoader& loader = GameCore::BundleLoader::get_Instance();
    const std::vector<int32_t> preloadIds = loader.GetEnabledGameIds();
    const std::unordered_set<int32_t> preload(preloadIds.begin(), preloadIds.end());
    for (const int32_t gameId : loader.GetAllGameIds())
        if (const auto found = games.find(gameId); found != games.end())
            CreateRow(found->second, preload.contains(gameId));
}

void GameDownloadPanel::CreateRow(GameCore::IGameInfo* game, bool preload)
{
    // Each missing piece, be it prefab, host, pool or copy, means no row rather than an error, so
    // callers cannot count on one row per game.
    if (!rowPrefab)
        return;
    // No pool host while the application quits.
    const sr::Ref<PoolHost> host = BehaviourSingleton<PoolHost>::get_Instance();
    const sr::Ref<GamePlatform::SpawnPool> pool = host ? host->get_Pool() : nullptr;
    const sr::Ref<KolviEngine::Transform> copy = pool ? pool->Spawn(rowPrefab.Get()) : nullptr;
    if (!copy)
        return;
    copy->SetParent(rowParent.Get());
    // Comes after SetParent, because local values are relative to the parent the copy has at that
    // moment.
    GamePlatform::PlatformUtil::ResetLocalTransform(copy.Get());
    sr::Ref<GameDownloadItem> row = copy->GetComponent<GameDownloadItem>();
    // A copy that has been used before brings its component along; a new copy of a prefab without
    // one gets it here.
    if (!row)
        row = copy->get_gameObject()->AddComponent<GameDownloadItem>();
    // Setup sets the toggle silently, so HasSelection is not asked, and shows no tip, while the
    // list is still being filled.
    row->Setup(game, this, preload);
    rows.push_back(row);
}

std::vector<int32_t> GameDownloadPanel::GetSelectedIds() const
{
    std::vector<int32_t> ids;
    for (const sr::Ref<GameDownloadItem>& row : rows)
        if (row->IsSelected())
            ids.push_back(row->GameId());
    return ids;
}

bool GameDownloadPanel::HasSelection() const
{
    if (!GetSelectedIds().empty())
        return true;
    ::GameHall::TipPanel::Show(sr::String::New(kNoSelectionTip).Get(), false, true, false, kTipSeconds);
    return false;
}

bool GameDownloadPanel::IsAnyQueued() const
{
    // Reads the rows' flags, not the queue, and so covers a waiting row as well as a downloading
    // one.
    return std::any_of(rows.begin(), rows.end(), [](const sr::Ref<GameDownloadItem>& row) { return row->IsQueued(); });
}

void GameDownloadPanel::Enqueue(GameDownloadItem* row)
{
    // A row already in the queue keeps its place and is not added again.
    if (std::find(queue.begin(), queue.end(), sr::Ref<GameDownloadItem>(row)) == queue.end())
        queue.push_back(sr::Ref<GameDownloadItem>(row));
    TryStartNext();
}

void GameDownloadPanel::Dequeue(GameDownloadItem* row)
{
    // Removing a row that is not in the queue changes nothing, but the next start is still tried.
    queue.erase(std::remove(queue.begin(), queue.end(), sr::Ref<GameDownloadItem>(row)), queue.end());
    TryStartNext();
}

// Keeps to one download at a time. With 802 downloading and 803 waiting the count is 1 and nothing
// happens; once 802 has left the queue the count is 0 and 803 starts.
void GameDownloadPanel::TryStartNext()
{
    if (queue.empty())
        return;
    const auto downloading = std::count_if(queue.begin(), queue.end(),
                                           [](const sr::Ref<GameDownloadItem>& row) { return row->IsDownloading(); });
    GameCore::Log("rows downloading in the queue: " + std::to_string(downloading), kDownloadPanelTag);
    if (downloading != 0)
        return;
    // Walks a copy, because StartDownload starts a routine that can lead back to Dequeue and
    // change the queue under the loop. The first row that is queued and not started wins, so rows
    // start in the order of their clicks.
    for (const sr::Ref<GameDownloadItem>& row : sr::Vector<sr::Ref<GameDownloadItem>>(queue))
        if (row->IsQueued() && row->IsNotStarted())
        {
            row->StartDownload();
            return;
        }
}

void GameDownloadPanel::DownloadSelected()
{
    GameCore::BundleLoader& loader = GameCore::BundleLoader::get_Instance();
    // The selection is stored before the action, the prefetcher and the check below run; the check
    // reads it back from the loader.
    loader.SetEnabledGames(GetSelectedIds());
    if (onSelectionStored)
        onSelectionStored->Invoke();
    if (const std::shared_ptr<GameCore::BundlePrefetcher> prefetcher = GameCore::BundlePrefetcher::get_Instance())
        prefetcher->EnqueueMissing();
    missing.clear();
    for (const int32_t gameId : loader.GetEnabledGameIds())
    {
        const std::string name = GameCore::BundlePaths::GetBundlePathA(gameId);
        // This asks for bundles loaded in memory, so a bundle that is only on disk still counts as
        // missing.
        if (!loader.IsLoaded(name))
            missing.push_back(name);
    }
    if (missing.empty())
    {
        GameCore::Log(kNothingMissingText, kDownloadPanelTag);
        FinishConfirm();
        return;
    }
    ::GameHall::TipPanel::Show(sr::String::New(kLoadingTip).Get(), true, false, false, kTipSeconds);
    LoadFrom(missing);
}

void GameDownloadPanel::LoadFrom(std::vector<std::string> names)
{
    // Kept apart from missing: OnBundleError takes names out of missing, but needs the full order
    // to find where to go on.
    batchNames = names;
    batch->Reset();
    const sr::Ref<GameDownloadPanel> self(this);
    batch->LoadList(
        names, [self] { self->FinishConfirm(); }, nullptr, [self](const std::string& name) { self->OnBundleError(name); });
}

void GameDownloadPanel::FinishConfirm()
{
    ::GameHall::TipPanel::Hide();
    // Only the lobby's home state reloads the carousel here; in other states the confirm just
    // closes the panel.
    if (AppRoot::GetState() == AppState::LobbyHome && onLobbyRefresh)
        onLobbyRefresh->Invoke();
    Close();
}

void GameDownloadPanel::OnBundleError(const std::string& name)
{
    missing.erase(std::remove(missing.begin(), missing.end(), name), missing.end());
    GameCore::Log("game " + std::to_string(GameCore::BundlePaths::GetGameIdFromBundleName(name)) +
                      "'s bundle failed to load: " + name,
                  kDownloadPanelTag);
    ::GameHall::TipPanel::Hide();
    const auto failed = std::find(batchNames.begin(), batchNames.end(), name);
    // Everything up to and including the failed name is dropped. For a batch of 801 and 803, a
    // failure of 801 leaves 803, and a failure of 803 leaves an empty list. A name that is not in
    // the batch also gives an empty list.
    std::vector<std::string> rest(failed == batchNames.end() ? batchNames.end() : failed + 1, batchNames.end());
    const sr::Ref<GameDownloadPanel> self(this);
    MessageBox::ShowShared(
        sr::String::New(BundleErrorText(name)).Get(),
        [self, rest] {
            // Goes on after the failed bundle; after the last one the confirm finishes.
            ::GameHall::TipPanel::Show(sr::String::New(kLoadingTip).Get(), true, false, false, kTipSeconds);
            self->LoadFrom(rest);
        },
        [] {
            if (const sr::Ref<AppRoot> root = AppRoot::get_Instance())
                root->QuitGame();
        },
        false);
}

void GameDownloadPanel::Close()
{
    if (!body)
    {
        get_gameObject()->SetActive(false);
        return;
    }
    // The object is deactivated only when the shrinking ends, kTweenSeconds later. That triggers
    // OnDisable, so the rows stay listed until then.
    const sr::Ref<KolviEngine::GameObject> object = get_gameObject();
    Tweening::DOScale(body.Get(), KolviEngine::Vector3::get_zero(), kTweenSeconds)
        ->OnComplete(KolviEngine::EngineAction<>::FromLambda([object] { object->SetActive(false); }));
}
} // namespace GameHall::UI
