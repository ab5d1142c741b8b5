/*
 * Drives a carousel icon as a small state machine on engine callbacks, events and per-frame
 * coroutines. A click on the centre icon either hands the game to the lobby, opens a download
 * prompt or shows a tip. Downloads start from the prompt and end through one shared clean-up,
 * reached from the progress routine or from a failure event. Entry to the rooms passes from the
 * room list to a bundle load and then to a callback shared by the icons. The Entering, Moving and
 * UpdatePending flags, with the carousel's Downloading and RotationAllowed, keep these flows from
 * overlapping.
 */
#include "Game/Hall/UI/Lobby/GameIcon.h"

#include <cmath>
#include <algorithm>
#include <cstdio>

#include "Game/Core/Bundles/BundleDownload.h"
#include "Game/Core/Bundles/BundleEvents.h"
#include "Game/Core/Bundles/BundleLoadSequence.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "ScriptAPI/UI/UIShaderProperties.h"
#include "UI/Graphics/Image.h"

namespace GameHall::UI
{
using namespace KolviEngine;
using GameCore::BundlePaths;
using GameCore::EventId;

namespace
{
sr::Ref<sr::String> IconText(const std::string& text)
{
    return sr::String::FromUtf8(text);
}

// The temporary string lives until the end of the full call expression, so the raw pointer from
// Get() is valid for the whole of ShowFor.
void IconTip(const std::string& text, float seconds)
{
    TipPanel::ShowFor(IconText(text).Get(), seconds);
}

// Replaces the first "%s" by plain text splicing, not printf, so percent signs inside the value
// stay as they are. For "a %s b" and "x" the marker is at 2, giving "a " + "x" + " b". A format
// without a marker comes back unchanged and the value is dropped.
std::string IconFormat(const char* format, const std::string& value)
{
    const std::string text = format;
    const size_t marker = text.find("%s");
    return marker == std::string::npos ? text : text.substr(0, marker) + value + text.substr(marker + 2);
}

// Null when no dispatcher exists. IconListen and IconUnlisten then do nothing, which lets
// OnDestroy run after the dispatcher is gone.
sr::Ref<GameCore::EventDispatcher> IconBus()
{
    if (!GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Exists())
        return nullptr;
    return GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance();
}

void IconListen(EventId id, const sr::Ref<GameCore::EventCallback>& callback)
{
    if (const sr::Ref<GameCore::EventDispatcher> bus = IconBus())
        bus->AddListener(GameCore::EventKey(id).Get(), callback.Get());
}

void IconUnlisten(EventId id, const sr::Ref<GameCore::EventCallback>& callback)
{
    if (const sr::Ref<GameCore::EventDispatcher> bus = IconBus())
        bus->RemoveListener(GameCore::EventKey(id).Get(), callback.Get());
}
} // namespace

KV_REFLECT(GameIcon, kUiNamespace, "GameIcon", GameCore::kGameAssembly)
{
    KV_F(Slot);
    KV_F(GameId);
    KV_F(MoveSpeed);
    KV_F(ScaleSpeed);
    KV_F(RemainingMoveTime);
    KV_F(Carousel);
    KV_F(Entering);
    KV_F(Moving);
    KV_F(UpdatePending);
    KV_F(Initialised);
    KV_F(RoomListArrived);
    KV_F(m_Transform).Private();
    KV_F(m_ReadyMarker).Private();
    KV_F(m_ImageGroup).Private();
    KV_F(m_Progress).Private();
    KV_F(m_ProgressBar).Private();
    KV_F(m_PercentLabel).Private();
    KV_F(m_MoveRoutine).Private();
    KV_F(m_ProgressRoutine).Private();
    b.Trace(&GameIcon::Entry);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(RefreshState);
    KV_M(OnPointerClick);
    KV_M(OnBundleEvent);
    KV_M(OnDownloadError);
    KV_M(OnRoomListEvent);
}

// A function-local static: one action shared by all icons, built on first use and empty until
// someone assigns it. DownloadRoomBundle tests for the empty case before calling it.
GameIcon::RoomsReadyAction& GameIcon::OnRoomsReady()
{
    static RoomsReadyAction action;
    return action;
}

// BundleHandler and ErrorHandler are both attached to EventId::BundleDownloaded. They differ in
// the bound method, so each has to be added and removed separately. Adding and removing go through
// these same helpers so that the bindings match.
sr::Ref<GameCore::EventCallback> GameIcon::BundleHandler()
{
    return GameCore::EventCallback::Bind<&GameIcon::OnBundleEvent>(this);
}

sr::Ref<GameCore::EventCallback> GameIcon::ErrorHandler()
{
    return GameCore::EventCallback::Bind<&GameIcon::OnDownloadError>(this);
}

sr::Ref<GameCore::EventCallback> GameIcon::RoomListHandler()
{
    return GameCore::EventCallback::Bind<&GameIcon::OnRoomListEvent>(this);
}

void GameIcon::Awake()
{
    const sr::Ref<GameCore::PointerEventRelay> relay = GameCore::ComponentUtil::GetOrAddComponent(get_gameObject().Get());
    relay->Callback(GameCore::PointerEventRelay::Click) = GameCore::ObjectCallback::Bind<&GameIcon::OnPointerClick>(this);
    // Both task objects exist from Awake until ReleaseTasks. A null pointer afterwards is the
    // sign, tested throughout the class, that the icon has been torn down.
    m_DownloadQueue = GameCore::GameBundleDownloader::Create();
    m_RoomBundleLoader = GameCore::BundleLoadSequence::Create();
}

void GameIcon::Start()
{
    Init();
    // The method is named by text, so renaming RefreshState means changing this string and its
    // KV_M entry together.
    Invoke(IconText("RefreshState").Get(), kRefreshDelaySeconds);
    IconListen(EventId::BundleDownloaded, BundleHandler());
}

// Runs its body once, although RefreshState, SetSelected and SetGreyValue call it as well as
// Start, since any of them may come first. Without the guard each call would copy the material
// copies again and hide the progress widget and ready marker. A child that is not found only
// disables the part that uses it, because later code tests each reference.
void GameIcon::Init()
{
    if (Initialised)
        return;
    Initialised = true;
    m_Transform = get_transform();
    m_ReadyMarker = TransformUtil::FindRequired(m_Transform.Get(), Names::kIconReadyMarker, kLogTag);
    m_ImageGroup = TransformUtil::FindRequired(m_Transform.Get(), Names::kIconImageGroup, kLogTag);
    m_Progress = TransformUtil::FindRequired(m_Transform.Get(), Names::kIconProgress, kLogTag);
    if (m_Progress)
        m_ProgressBar = m_Progress->GetComponent<KolviEngine::UI::Slider>();
    if (const sr::Ref<Transform> label = TransformUtil::FindRequired(m_Transform.Get(), Names::kIconPercentLabel, kLogTag))
        m_PercentLabel = label->GetComponent<KolviEngine::UI::Text>();
    // Each icon greys its own copies: icons of games whose art shares a material must not grey
    // each other. The copies draw with the greyable UI shader.
    const sr::Ref<Shader> greyable = Shader::Find(IconText(KolviEngine::UIShaderProperties::kGreyShaderName).Get());
    if (m_ImageGroup)
        for (int32_t i = 0; i < m_ImageGroup->get_childCount(); ++i)
            if (const sr::Ref<KolviEngine::UI::Image> image = m_ImageGroup->GetChild(i)->GetComponent<KolviEngine::UI::Image>())
            {
                const sr::Ref<Material> own = Material::Create(image->GetMaterial().Get());
                if (greyable)
                    own->set_shader(greyable.Get());
                image->SetMaterial(own.Get());
            }
    ShowProgressWidget(false);
    if (m_ReadyMarker)
        m_ReadyMarker->get_gameObject()->SetActive(false);
}

bool GameIcon::IsCentre() const
{
    return Carousel && Slot == Carousel->CentreIndex;
}

// Settles the look from the stored bundles and UpdatePending. The greyed branch returns before
// touching the progress widget, so bundle events arriving in the middle of a download leave the
// bar visible while the game is still incomplete or being updated.
void GameIcon::RefreshState()
{
    Init();
    if (!GameSession::get_Instance()->CheckGameBundles(GameId) || UpdatePending)
    {
        SetGrey();
        return;
    }
    ShowProgressWidget(false);
    ClearGrey();
    if (IsCentre())
        SetSelected(true);
}

// Being selected is not enough to show the marker: the game's bundles must be present too. Passing
// false hides it without asking the session.
void GameIcon::SetSelected(bool on)
{
    Init();
    if (m_ReadyMarker)
        m_ReadyMarker->get_gameObject()->SetActive(on && GameSession::get_Instance()->CheckGameBundles(GameId));
}

// Writes to the material copies made in Init, hence the call to it first. Children of the group
// without an Image are skipped.
void GameIcon::SetGreyValue(float value)
{
    Init();
    if (!m_ImageGroup)
        return;
    const sr::Ref<sr::String> property = IconText(kGreyProperty);
    for (int32_t i = 0; i < m_ImageGroup->get_childCount(); ++i)
        if (const sr::Ref<KolviEngine::UI::Image> image = m_ImageGroup->GetChild(i)->GetComponent<KolviEngine::UI::Image>())
        {
            image->GetMaterial()->SetFloat(property.Get(), value);
            // The float changes inside the material while the image keeps the same material
            // object, so the image has to be told that it needs updating.
            image->MarkMaterialDirty();
        }
}

void GameIcon::SetGrey()
{
    SetGreyValue(1);
}

void GameIcon::ClearGrey()
{
    SetGreyValue(0);
}

// Reading the first child is enough because SetGreyValue gives every image the same value. The
// exact comparison with 1 holds since SetGrey and ClearGrey write only 1 and 0. A group with no
// children, or a first child without an Image, counts as not greyed.
bool GameIcon::IsGreyed() const
{
    if (!m_ImageGroup || m_ImageGroup->get_childCount() == 0)
        return false;
    const sr::Ref<KolviEngine::UI::Image> image = m_ImageGroup->GetChild(0)->GetComponent<KolviEngine::UI::Image>();
    return image && image->GetMaterial()->GetFloat(IconText(kGreyProperty).Get()) == 1;
}

bool GameIcon::IsReadyShown() const
{
    return m_ReadyMarker && m_ReadyMarker->get_gameObject()->get_activeSelf();
}

bool GameIcon::IsProgressShown() const
{
    return m_Progress && m_Progress->get_gameObject()->get_activeSelf();
}

std::string GameIcon::PercentText() const
{
    return m_PercentLabel ? GameCore::Utf8(m_PercentLabel->get_text().Get()) : std::string();
}

float GameIcon::ProgressValue() const
{
    return m_ProgressBar ? m_ProgressBar->get_value() : 0.0f;
}

void GameIcon::ShowProgressWidget(bool shown)
{
    if (m_Progress)
        m_Progress->get_gameObject()->SetActive(shown);
}

void GameIcon::OnPointerClick(sr::Ref<GameObject>)
{
    GameCore::GameSoundManager::PlayCommonEffect();
    OnClick();
}

// The order of the tests matters. A side icon only travels to the centre; the centre icon reacts
// once the whole carousel is at rest and no entry is under way. After that the choice depends on
// stored bundles, a needed update and a known version. Cases that would need a download while one
// is already running fall through to the tip at the end.
void GameIcon::OnClick()
{
    if (!Carousel)
        return;
    if (!IsCentre())
    {
        Carousel->MoveToCentre(this);
        // Shows the marker at once, before the icon arrives. MoveRoutine decides it again at the
        // end of the move from the slot held by then.
        SetSelected(true);
        return;
    }
    if (Carousel->IsAnyIconMoving())
        return;
    if (Entering)
    {
        GameCore::LogWithStack("game " + std::to_string(GameId) + " is being entered already", kLogTag);
        return;
    }
    // Selection is recorded by the entry's index, which is separate from Slot, the icon's place in
    // the carousel.
    Carousel->SetSelectedIndex(Entry.entryIndex);
    GameSession& session = *GameSession::get_Instance();
    if (session.CheckGameBundles(GameId))
    {
        if (!session.NeedsBundleUpdate(GameId))
        {
            Entering = false;
            if (Carousel->OnGameChosen)
                Carousel->OnGameChosen(*this);
            else
                GameCore::LogWithStack("no lobby view opens game " + std::to_string(GameId), kLogTag);
            return;
        }
        // Downloading belongs to the carousel, not to the icon, so one icon's download keeps the
        // others from opening their own prompt.
        if (!Carousel->Downloading)
        {
            // Must be set before the RefreshState below. The old bundles are still present, so
            // without this flag the refresh would clear the grey again.
            UpdatePending = true;
            SetGrey();
            AskForDownload(kUpdateQuestion);
            RefreshState();
            return;
        }
    }
    else
    {
        if (!GameCore::BundleLoader::get_Instance().HasGameVersion(GameId))
        {
            IconTip(kNotAvailableTip, kPassingTipSeconds);
            Entering = false;
            return;
        }
        if (!Carousel->Downloading)
        {
            SetGrey();
            // Entry.game must be set by now, as it is dereferenced for the display name.
            AskForDownload(IconFormat(kDownloadQuestion, GameCore::Utf8(Entry.game->get_Name().Get())));
            return;
        }
    }
    IconTip(kDownloadRunningTip, kPassingTipSeconds);
}

// Without Wi-Fi the traffic warning is put in front of the question. The callbacks hold a
// reference to the icon, so the object outlives its prompt even if it is destroyed meanwhile;
// StartDownload checks for that case.
void GameIcon::AskForDownload(const std::string& question)
{
    const std::string warning = GameCore::BundleDownloader::CheckWifi() ? "" : kWifiWarning;
    const sr::Ref<GameIcon> self(this);
    MessageBox::ShowShared(IconText(warning + question).Get(), [self] { self->StartDownload(); },
                           [self] { self->CancelPrompt(); }, false);
    // The carousel stays locked while the prompt is open. CancelPrompt unlocks it on refusal; on
    // acceptance it stays locked until OnDownloadFinished.
    Carousel->RotationAllowed = false;
}

void GameIcon::CancelPrompt()
{
    Entering = false;
    if (Carousel)
        Carousel->RotationAllowed = true;
}

void GameIcon::StartDownload()
{
    // An icon whose tasks went while its prompt was open only unlocks the carousel.
    if (!m_DownloadQueue)
    {
        CancelPrompt();
        return;
    }
    std::vector<std::string> names = {BundlePaths::GetBundlePathC(GameId), BundlePaths::GetBundlePath(GameId),
                                      BundlePaths::GetBundlePathB(GameId)};
    for (std::string& name : GameCore::BundleLoader::get_Instance().GetGameBundles(GameId))
        names.push_back(std::move(name));
    // The end is taken up by the progress routine on the main thread: the list's own completion
    // may run on a download's thread.
    m_DownloadNames = names;
    m_DownloadQueue->DownloadList(names, nullptr);
    if (Carousel)
    {
        Carousel->RotationAllowed = false;
        Carousel->Downloading = true;
    }
    // A failure's event may come after the list has moved past it: the handler stays until the
    // icon goes.
    IconUnlisten(EventId::BundleDownloaded, ErrorHandler());
    IconListen(EventId::BundleDownloaded, ErrorHandler());
    m_ProgressRoutine = StartCoroutine(DownloadProgressRoutine());
}

sr::Enumerator GameIcon::DownloadProgressRoutine()
{
    ShowProgressWidget(true);
    while (true)
    {
        co_yield sr::New<WaitForEndOfFrame>();
        if (!m_DownloadQueue || m_DownloadQueue->IsFinished())
        {
            // Cleared first so that OnDownloadFinished does not try to stop the coroutine it is
            // being called from.
            m_ProgressRoutine = nullptr;
            // The list moves past a bundle that failed without an event of its own: what is
            // not stored now failed.
            std::string failed;
            // Keeps the first missing name only. If the second and third of four bundles are
            // missing, the message names the second.
            for (const std::string& name : m_DownloadNames)
                if (failed.empty() && !GameCore::BundleLoader::IsBundleReady(name))
                    failed = name;
            m_DownloadNames.clear();
            OnDownloadFinished();
            if (!failed.empty())
                ShowFailure(IconFormat(kDownloadFailedText, failed));
            co_return;
        }
        ShowProgress(m_DownloadQueue->GetProgress());
    }
}

// A fraction of 0.999 gives 99.9, cut to 99, so the label reads "99%" until the fraction reaches
// 1.
void GameIcon::ShowProgress(float fraction)
{
    if (m_ProgressBar)
        m_ProgressBar->set_value(fraction);
    if (m_PercentLabel)
    {
        const int32_t percent = static_cast<int32_t>(fraction * 100);
        m_PercentLabel->set_text(IconText(std::to_string(percent) + kPercentSuffix).Get());
    }
}

// The common end of a download, successful or not. UpdatePending has to be cleared before
// RefreshState, or the icon would stay grey after a finished update. The progress widget is hidden
// explicitly because RefreshState leaves it alone when bundles are still missing.
void GameIcon::OnDownloadFinished()
{
    if (m_ProgressRoutine)
        StopCoroutine(m_ProgressRoutine.Get());
    m_ProgressRoutine = nullptr;
    UpdatePending = false;
    Entering = false;
    if (Carousel)
    {
        Carousel->RotationAllowed = true;
        Carousel->Downloading = false;
    }
    ShowProgressWidget(false);
    RefreshState();
    GameCore::ResourceLoader::UnloadGameBundles(GameId);
}

// Ends the whole download at the first failed bundle that belongs to it. Successful bundles and
// those of other downloads are ignored.
void GameIcon::OnDownloadError(sr::Ref<GameCore::GameEvent> event)
{
    const sr::Ref<GameCore::BundleDownloadedEvent> downloaded = sr::Cast<GameCore::BundleDownloadedEvent>(event);
    const std::string name = downloaded ? GameCore::Utf8(downloaded->Name.Get()) : std::string();
    if (!m_DownloadQueue || !downloaded || !downloaded->Failed ||
        std::find(m_DownloadNames.begin(), m_DownloadNames.end(), name) == m_DownloadNames.end())
        return;
    // With the list empty, further failure events of the same download no longer match and cannot
    // open the clean-up again.
    m_DownloadNames.clear();
    // Only the download's routine stops: a move under way still ends on its slot.
    m_DownloadQueue->Dispose();
    // The disposed queue is replaced at once, because StartDownload takes a null queue to mean the
    // icon is gone and the player may want to retry.
    m_DownloadQueue = GameCore::GameBundleDownloader::Create();
    OnDownloadFinished();
    ShowFailure(GameCore::Utf8(downloaded->StatusText.Get()));
}

void GameIcon::ShowFailure(const std::string& text)
{
    const sr::Ref<MessageBox> box = MessageBox::get_instance();
    if (!box || !box->IsShown())
        MessageBox::ShowShared(IconText(text).Get(), nullptr, nullptr, true);
}

void GameIcon::OnBundleEvent(sr::Ref<GameCore::GameEvent> event)
{
    const sr::Ref<GameCore::BundleDownloadedEvent> downloaded = sr::Cast<GameCore::BundleDownloadedEvent>(event);
    if (!downloaded)
        return;
    // Any game's extra bundle, and every bundle of this icon's own game: a game with no extra
    // bundles whose others arrive in the background would otherwise stay greyed.
    const std::string name = GameCore::Utf8(downloaded->Name.Get());
    if (BundlePaths::GetBundleKind(name) == GameCore::BundleKind::GameExtra || BundlePaths::GetGameIdFromBundleName(name) == GameId)
        RefreshState();
}

// Restarts cleanly from wherever the icon is now, so a new target may arrive in the middle of a
// move. Position and scale each get a constant speed that covers their distance in the same time:
// 300 units in 0.5 s gives 600 units per second, or 12 units in a 0.02 s frame.
void GameIcon::MoveTo(const SlotPose& pose, float duration)
{
    if (m_MoveRoutine)
        StopCoroutine(m_MoveRoutine.Get());
    Moving = true;
    TargetPose = pose;
    m_HasTarget = true;
    RemainingMoveTime = duration;
    const sr::Ref<Transform> transform = get_transform();
    // Avoids dividing by zero. The 1 only feeds the speeds: RemainingMoveTime keeps the zero, so
    // MoveRoutine places the icon on its target without waiting for a frame.
    const float seconds = duration > 0 ? duration : 1.0f;
    MoveSpeed = Vector3::Distance(transform->get_localPosition(), pose.localPosition) / seconds;
    ScaleSpeed = Vector3::Distance(transform->get_localScale(), pose.localScale) / seconds;
    m_MoveRoutine = StartCoroutine(MoveRoutine());
}

sr::Enumerator GameIcon::MoveRoutine()
{
    const sr::Ref<Transform> transform = get_transform();
    while (m_HasTarget)
    {
        if (RemainingMoveTime > kMoveTimeEpsilon)
        {
            co_yield sr::New<WaitForEndOfFrame>();
            const float delta = Time::get_deltaTime();
            RemainingMoveTime -= delta;
            transform->set_localPosition(
                Vector3::MoveTowards(transform->get_localPosition(), TargetPose.localPosition, MoveSpeed * delta));
            transform->set_localScale(Vector3::MoveTowards(transform->get_localScale(), TargetPose.localScale, ScaleSpeed * delta));
        }
        // A remainder below a millisecond is the rounding of the frame times.
        if (RemainingMoveTime <= kMoveTimeEpsilon)
        {
            // MoveTowards never passes its target but may stop just short of it through rounding,
            // so the exact pose is written at the end.
            transform->set_localPosition(TargetPose.localPosition);
            transform->set_localScale(TargetPose.localScale);
            m_HasTarget = false;
            SetSelected(IsCentre());
        }
    }
    Moving = false;
    m_MoveRoutine = nullptr;
}

void GameIcon::EnterFromPopup()
{
    EnterGame();
}

// If the hall already knows a room of this game, the list request is skipped. Otherwise the answer
// comes through OnRoomListEvent while WaitRoomListRoutine watches the time.
void GameIcon::EnterGame()
{
    if (GameCore::RoomList::get_Instance()->GetFirstRoomOfGame(GameId))
    {
        Entering = true;
        OnRoomListArrived();
        return;
    }
    // Reset before the wait starts; a true left from an earlier entry would end the wait at once.
    // The listener is also added before the request, so that even an immediate answer is heard.
    RoomListArrived = false;
    IconListen(EventId::RoomListReady, RoomListHandler());
    HallClient::get_Instance()->RequestRoomList(Entry.game->get_KindId(), GameId);
    TipPanel::Show(IconText(kRoomListWaitTip).Get(), true, false, false, 0);
    GameCore::Log("asking for the rooms of game " + std::to_string(GameId), kLogTag);
    StartCoroutine(WaitRoomListRoutine());
}

// Entering stays true during the wait, which makes OnClick refuse another entry. Time is summed
// from frame deltas, so the limit is checked once per frame and can be passed by up to one frame.
sr::Enumerator GameIcon::WaitRoomListRoutine()
{
    Entering = true;
    float elapsed = 0;
    while (!RoomListArrived && elapsed < kRoomListLimitSeconds)
    {
        co_yield sr::New<WaitForEndOfFrame>();
        elapsed += Time::get_deltaTime();
    }
    if (!RoomListArrived)
    {
        Entering = false;
        IconTip(kRoomListTimeoutTip, kTimeoutTipSeconds);
    }
}

void GameIcon::OnRoomListEvent(sr::Ref<GameCore::GameEvent>)
{
    OnRoomListArrived();
    // Lets the waiting coroutine end without its timeout tip, even when the list turned out to
    // hold no room of this game.
    RoomListArrived = true;
}

void GameIcon::OnRoomListArrived()
{
    TipPanel::Hide();
    const sr::Ref<GameCore::IRoomInfo> room = GameCore::RoomList::get_Instance()->GetFirstRoomOfGame(GameId);
    if (!room)
    {
        GameCore::LogWithStack("the room list holds no room of game " + std::to_string(GameId), kLogTag);
        Entering = false;
        return;
    }
    DownloadRoomBundle();
    // Dropped as soon as DownloadRoomBundle returns. The load reports later through its own
    // callbacks.
    Entering = false;
    IconUnlisten(EventId::RoomListReady, RoomListHandler());
}

// The one loader is reused for each entry, hence the Reset. The success callback captures only the
// game id and looks the room up again when the load ends, so it passes on what the list holds
// then. The error callback keeps a reference to the icon because it works on its state.
void GameIcon::DownloadRoomBundle()
{
    if (!m_RoomBundleLoader)
        return;
    m_RoomBundleLoader->Reset();
    const sr::Ref<GameIcon> self(this);
    const int32_t gameId = GameId;
    m_RoomBundleLoader->LoadList(
        {BundlePaths::GetBundlePath(gameId)},
        [gameId] {
            const sr::Ref<GameCore::IRoomInfo> room = GameCore::RoomList::get_Instance()->GetFirstRoomOfGame(gameId);
            if (OnRoomsReady())
                OnRoomsReady()(room);
            else
                GameCore::LogWithStack("no lobby view opens the rooms of game " + std::to_string(gameId), kLogTag);
        },
        nullptr, [self](const std::string& text) { self->OnRoomBundleError(text); });
}

// Refreshes first, so the icon turns grey again if the failed load means that bundles are missing.
void GameIcon::OnRoomBundleError(const std::string& text)
{
    RefreshState();
    Entering = false;
    IconTip(IconFormat(kRoomBundleErrorTip, text), kTimeoutTipSeconds);
}

// Listeners go before the tasks, so that events raised while the tasks are being disposed do not
// reach this icon.
void GameIcon::OnDestroy()
{
    StopListening();
    ReleaseTasks();
}

void GameIcon::StopListening()
{
    // An icon destroyed during a move would otherwise keep reporting itself as moving.
    Moving = false;
    IconUnlisten(EventId::BundleDownloaded, BundleHandler());
    IconUnlisten(EventId::BundleDownloaded, ErrorHandler());
    IconUnlisten(EventId::RoomListReady, RoomListHandler());
}

// May run more than once: the pointers are tested before Dispose and nulled afterwards.
// StartDownload, OnDownloadError, DownloadProgressRoutine and DownloadRoomBundle rely on those
// nulls.
void GameIcon::ReleaseTasks()
{
    if (m_DownloadQueue)
        m_DownloadQueue->Dispose();
    m_DownloadQueue = nullptr;
    if (m_RoomBundleLoader)
        m_RoomBundleLoader->Dispose();
    m_RoomBundleLoader = nullptr;
}
} // namespace GameHall::UI
