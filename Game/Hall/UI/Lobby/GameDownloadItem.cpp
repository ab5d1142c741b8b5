/*
 * Drives one row from a few flags and the row's own download task. Setup fills in the game and the
 * owner. A click goes through OnClickDownload and Enqueue to the panel's queue, and the panel
 * calls StartDownload back when no queued row is downloading. ProgressRoutine then copies the
 * task's progress to the slider until the task is idle, and FinishRoutine leaves the queue and,
 * after a pause, has Refresh redraw the row. The panel picks the next row by queued and
 * notStarted, so Enqueue sets both before it calls the panel.
 */
#include "Game/Hall/UI/Lobby/GameDownloadItem.h"

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/GameDownloadPanel.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Host/Tween/Tween.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kItemTag = "GameDownloadItem";

void ShowObject(KolviEngine::Transform* transform, bool active)
{
    if (transform)
        transform->get_gameObject()->SetActive(active);
}

void ShowObject(KolviEngine::Component* component, bool active)
{
    if (component)
        component->get_gameObject()->SetActive(active);
}
} // namespace

// The task is a std::shared_ptr and is not in this list; Awake creates it and OnDestroy disposes
// of it.
KV_REFLECT(GameDownloadItem, kUiNamespace, "GameDownloadItem", GameCore::kGameAssembly)
{
    KV_F(nameText);
    KV_F(selectArea);
    KV_F(downloadArea);
    KV_F(selectToggle);
    KV_F(downloadButton);
    KV_F(progressSlider);
    KV_F(queuedMark);
    KV_F(panel);
    KV_F(game);
    KV_F(gameId);
    KV_F(selected);
    KV_F(queued);
    KV_F(notStarted);
    KV_F(initialised);
    KV_M(Awake);
    KV_M(OnEnable);
    KV_M(OnDestroy);
    KV_M(Refresh);
    KV_M(OnToggle);
    KV_M(OnClickDownload);
    KV_M(Enqueue);
    KV_M(StartDownload);
}

void GameDownloadItem::Awake()
{
    Init();
    task = GameCore::GameBundleDownloader::Create();
    // The callback carries a reference to the row, so it does not depend on a bare this pointer.
    const sr::Ref<GameDownloadItem> self(this);
    task->OnError = [self](const std::string& message) { self->OnDownloadError(message); };
}

void GameDownloadItem::OnDestroy()
{
    if (task)
        task->Dispose();
    task = nullptr;
}

// Called by both Awake and Setup, whichever comes first. The flag lets the body run once; a second
// pass would add the click listener twice, and one click would then enqueue twice.
void GameDownloadItem::Init()
{
    if (initialised)
        return;
    initialised = true;
    KolviEngine::Transform* own = get_transform().Get();
    if (const sr::Ref<KolviEngine::Transform> name = TransformUtil::FindRequired(own, Names::kRowName, kItemTag))
        nameText = name->GetComponent<KolviEngine::UI::Text>();
    selectArea = TransformUtil::FindRequired(own, Names::kRowSelectArea, kItemTag);
    downloadArea = TransformUtil::FindRequired(own, Names::kRowDownloadArea, kItemTag);
    if (const sr::Ref<KolviEngine::Transform> toggle = TransformUtil::FindRequired(own, Names::kRowToggle, kItemTag))
        selectToggle = toggle->GetComponent<KolviEngine::UI::Toggle>();
    if (const sr::Ref<KolviEngine::Transform> button = TransformUtil::FindRequired(own, Names::kRowDownloadButton, kItemTag))
        downloadButton = button->GetComponent<KolviEngine::UI::Button>();
    if (const sr::Ref<KolviEngine::Transform> slider = TransformUtil::FindRequired(own, Names::kRowProgress, kItemTag))
        progressSlider = slider->GetComponent<KolviEngine::UI::Slider>();
    queuedMark = TransformUtil::FindRequired(own, Names::kRowQueuedMark, kItemTag);
    // The mark is hidden by a zero scale, not by deactivating it, so that DOScale can grow and
    // shrink it later.
    if (queuedMark)
        queuedMark->set_localScale(KolviEngine::Vector3::get_zero());
    if (selectToggle)
        selectToggle->m_OnValueChanged->AddListener(KolviEngine::EngineAction<bool>::Bind<&GameDownloadItem::OnToggle>(this));
    if (downloadButton)
        downloadButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&GameDownloadItem::OnClickDownload>(this));
}

void GameDownloadItem::OnEnable()
{
    // A pooled row comes back with the flags of its last use. gameId is still the former game's
    // here too; Setup refreshes again once it has the new one.
    queued = false;
    notStarted = true;
    Refresh();
}

void GameDownloadItem::Setup(GameCore::IGameInfo* gameInfo, GameDownloadPanel* owner, bool preload)
{
    Init();
    game = gameInfo;
    gameId = gameInfo->get_GameId();
    if (nameText)
        nameText->set_text(gameInfo->get_Name().Get());
    panel = owner;
    selected = preload;
    Refresh();
}

bool GameDownloadItem::IsDownloading() const
{
    // False before Awake has made the task and after OnDestroy has dropped it, so callers need no
    // null check of their own.
    return task && !task->IsIdle();
}

bool GameDownloadItem::IsReady() const
{
    return GameSession::get_Instance()->CheckGameBundles(gameId);
}

void GameDownloadItem::ShowProgress(bool shown)
{
    ShowObject(progressSlider.Get(), shown);
}

void GameDownloadItem::Refresh()
{
    if (selected)
        ShowObject(selectArea.Get(), true);
    else
        ShowObject(selectToggle.Get(), true);
    SetSelectedSilently(selected);
    // A complete game needs no download controls, so the rest of the row is left untouched.
    if (IsReady())
    {
        ShowObject(downloadArea.Get(), false);
        return;
    }
    ShowObject(downloadArea.Get(), true);
    if (IsDownloading())
    {
        ShowProgress(true);
        // A reused row may still have its task running although OnEnable has just cleared the
        // flag. Setting it again makes IsAnyQueued count this row, so a click on another row
        // waits.
        queued = true;
        if (downloadButton)
            downloadButton->set_interactable(false);
        if (queuedMark)
            queuedMark->set_localScale(KolviEngine::Vector3::get_zero());
        StartCoroutine(ProgressRoutine());
    }
    else
    {
        if (downloadButton)
            downloadButton->set_interactable(true);
        ShowProgress(false);
    }
    ShowObject(downloadButton.Get(), true);
}

void GameDownloadItem::SetSelectedSilently(bool value)
{
    selected = value;
    if (!selectToggle)
        return;
    // Changing the toggle would call OnToggle, which can show a tip or change the selection again.
    // The listeners are therefore taken off for the change and OnToggle is put back afterwards.
    selectToggle->m_OnValueChanged->RemoveAllListeners();
    selectToggle->set_isOn(value);
    selectToggle->m_OnValueChanged->AddListener(KolviEngine::EngineAction<bool>::Bind<&GameDownloadItem::OnToggle>(this));
}

void GameDownloadItem::OnToggle(bool value)
{
    if (value && !GameCore::BundleLoader::IsBundleReady(GameCore::BundlePaths::GetBundlePathA(gameId)))
    {
        // A game can only be a preload game once its main bundle is downloaded.
        ::GameHall::TipPanel::Show(sr::String::New(kNeedsMainBundleTip).Get(), false, true, false, kTipSeconds);
        SetSelectedSilently(false);
        return;
    }
    const bool old = selected;
    // Stored before HasSelection is asked, because the panel counts the rows' selected flags. If
    // the only selected row is switched off, old is true and selected false; the panel finds
    // nothing, shows its tip, and the toggle is set on again. That change re-enters
    // OnToggle(true), which restores selected.
    selected = value;
    if (panel && !panel->HasSelection() && selectToggle)
        selectToggle->set_isOn(old);
}

void GameDownloadItem::OnClickDownload()
{
    // While another row is queued or downloading, this one joins the queue with its mark and
    // without the Wi-Fi question.
    if (panel && panel->IsAnyQueued())
    {
        if (queuedMark)
            Tweening::DOScale(queuedMark.Get(), KolviEngine::Vector3::get_one(), kMarkSeconds);
        Enqueue();
        return;
    }
    if (!GameCore::BundleDownloader::CheckWifi())
    {
        // The box answers later, so its OK handler holds a reference to the row. Cancel has no
        // handler and leaves the row as it was.
        const sr::Ref<GameDownloadItem> self(this);
        MessageBox::ShowShared(sr::String::New(kWifiWarning).Get(), [self] { self->Enqueue(); }, nullptr, false);
        return;
    }
    Enqueue();
}

void GameDownloadItem::Enqueue()
{
    if (downloadButton)
        downloadButton->set_interactable(false);
    ShowProgress(true);
    if (progressSlider)
        progressSlider->set_value(0);
    // Both flags must be set before the panel is called: it may call StartDownload within that
    // call, which clears notStarted, and a later assignment would mark a running row as waiting.
    queued = true;
    notStarted = true;
    if (panel)
        panel->Enqueue(this);
}

void GameDownloadItem::StartDownload()
{
    notStarted = false;
    if (queuedMark)
        Tweening::DOScale(queuedMark.Get(), KolviEngine::Vector3::get_zero(), kMarkSeconds);
    GameCore::Log("downloading game " + std::to_string(gameId), kItemTag);
    // The download starts before the routine, because ProgressRoutine takes an idle task for a
    // finished one.
    task->DownloadGame(gameId, nullptr);
    StartCoroutine(ProgressRoutine());
}

sr::Enumerator GameDownloadItem::ProgressRoutine()
{
    while (true)
    {
        if (!IsDownloading())
        {
            if (progressSlider)
                progressSlider->set_value(1);
            StartCoroutine(FinishRoutine());
            co_return;
        }
        if (progressSlider)
            progressSlider->set_value(task->GetProgress());
        co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
    }
}

sr::Enumerator GameDownloadItem::FinishRoutine()
{
    // Leaving the queue comes first, so the next row starts at once and does not wait out this
    // row's pause at a full slider.
    if (panel)
        panel->Dequeue(this);
    if (progressSlider)
        progressSlider->set_value(1);
    queued = false;
    notStarted = true;
    co_yield sr::New<KolviEngine::WaitForSeconds>(kFinishPauseSeconds);
    Refresh();
}

void GameDownloadItem::OnDownloadError(const std::string& message)
{
    // Refresh starts a new ProgressRoutine when the task is still busy. Without this stop the old
    // one would run beside it, and each would end in its own FinishRoutine.
    StopAllCoroutines();
    Refresh();
    const std::u16string text = std::u16string(kErrorPrefix) + std::u16string(sr::String::FromUtf8(message)->View());
    MessageBox::ShowShared(sr::String::New(text).Get(), nullptr, nullptr, false);
}
} // namespace GameHall::UI
