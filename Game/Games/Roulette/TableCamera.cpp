/*
 * Moves the table camera between three views by playing one of two prepared paths forwards or
 * backwards. SetMode records the old and the new view and starts the path; the path's start and
 * finish callbacks then do the rest, OnMoveStarted going by previousMode and OnMoveFinished by
 * targetMode. Awake has to run first, because it finds the paths and subscribes those two
 * callbacks.
 */
#include "Game/Games/Roulette/TableCamera.h"

#include <string>

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/SeatPanel.h"
#include "Game/Games/Roulette/TableUi.h"
#include "ScriptAPI/Core/Services.h"
#include "UI/Events/Raycasters.h"

namespace Roulette
{
KV_REFLECT(TableCamera, "Kolvi.Game.Roulette", "TableCamera", GameCore::kGameAssembly)
{
    KV_F(pathA);
    KV_F(pathB);
    KV_F(camera);
    KV_F(mode);
    KV_F(previousMode);
    KV_F(targetMode);
    KV_M(Awake);
    KV_M(OnDestroy);
}

void TableCamera::Awake()
{
    s_Instance = this;
    camera = get_gameObject()->GetComponent<KolviEngine::Camera>();
    pathA = FindPath(kPathAName);
    pathB = FindPath(kPathBName);
    for (const sr::Ref<GameCore::PathAnimator>& path : {pathA, pathB})
        if (path)
        {
            path->add_PathStarted(GameCore::SimpleCallback::Bind<&TableCamera::OnMoveStarted>(this));
            path->add_PathFinished(GameCore::SimpleCallback::Bind<&TableCamera::OnMoveFinished>(this));
        }
    sr::Ref<KolviEngine::UI::PhysicsRaycaster> raycaster = get_gameObject()->GetComponent<KolviEngine::UI::PhysicsRaycaster>();
    if (!raycaster)
        raycaster = get_gameObject()->AddComponent<KolviEngine::UI::PhysicsRaycaster>();
    // The mask has one bit per layer, so layer 8 would give 1 << 8 = 256. The remainder keeps the
    // shift within the 32 bits of the mask.
    raycaster->set_eventMask(int32_t(1u << (uint32_t(RouletteTable::kTableLayer) % 32)));
    KolviEngine::Transform* own = get_transform().Get();
    own->set_localPosition(KolviEngine::Vector3(-10, 14, -4.6f));
    own->set_localEulerAngles(KolviEngine::Vector3(60, 0, 0));
    if (camera)
        camera->set_fieldOfView(kFieldOfView);
    mode = kOverview;
}

void TableCamera::OnDestroy()
{
    // A camera created later has already taken over s_Instance, and destroying the older one must
    // not clear it.
    if (s_Instance == this)
        s_Instance = nullptr;
}

sr::Ref<GameCore::PathAnimator> TableCamera::FindPath(const char* name)
{
    // The search starts at the parent because the paths hang beside the camera, not below it.
    // Without a parent the result is null, as with a missing child, and the line is logged.
    const sr::Ref<KolviEngine::Transform> parent = get_transform()->get_parent();
    const sr::Ref<KolviEngine::Transform> child = parent ? parent->Find(sr::String::FromUtf8(name).Get()) : nullptr;
    const sr::Ref<GameCore::PathAnimator> path = child ? child->get_gameObject()->GetComponent<GameCore::PathAnimator>() : nullptr;
    if (!path)
        GameCore::LogWithStack(std::string("[TableCamera] No camera path ") + name, "Roulette");
    return path;
}

void TableCamera::SetMode(int32_t next)
{
    if (next == mode)
        return;
    // A move still under way is stopped first, so that two paths never pull at the camera
    // together.
    for (const sr::Ref<GameCore::PathAnimator>& path : {pathA, pathB})
        if (path && path->get_IsPlaying())
            path->Stop();
    // These fields must be set before a path plays, since OnMoveStarted can run inside Play and
    // reads previousMode.
    previousMode = mode;
    targetMode = next;
    mode = next;
    // From the wheel to the board no branch matches: the mode changes and the camera stays. From
    // the board to the wheel the last branch does play pathA from its start.
    if (next == kBoardView && previousMode == kOverview)
        PlayFrom(pathB.Get(), 0, GameCore::PlaybackMode::OnceForward);
    else if (next == kOverview && previousMode == kBoardView)
        PlayFrom(pathB.Get(), 1, GameCore::PlaybackMode::OnceBackward);
    else if (next == kOverview && previousMode == kWheelView)
        PlayFrom(pathA.Get(), 1, GameCore::PlaybackMode::OnceBackward);
    else if (next == kWheelView)
        PlayFrom(pathA.Get(), 0, GameCore::PlaybackMode::OnceForward);
}

void TableCamera::PlayFrom(GameCore::PathAnimator* path, float progress, GameCore::PlaybackMode direction)
{
    if (!path)
        return;
    // Progress is set explicitly, so a backward move begins at 1 even if the forward one was
    // stopped at 0.3.
    path->SetProgress(progress);
    path->playbackMode = int32_t(direction);
    path->Play();
}

bool TableCamera::IsMoving() const
{
    return (pathB && pathB->get_IsPlaying()) || (pathA && pathA->get_IsPlaying());
}

void TableCamera::ShowSeats(bool shown)
{
    if (TableUi* ui = TableUi::get_Instance())
        if (SeatPanel* panel = ui->get_SeatPanel())
            shown ? panel->ShowPanel() : panel->HidePanel();
    if (RouletteTable* table = RouletteTable::get_Instance(); table && table->seatBoard)
        shown ? table->seatBoard->ShowBoard() : table->seatBoard->HideBoard();
}

void TableCamera::OnMoveStarted()
{
    if (previousMode == kOverview)
        ShowSeats(false);
}

void TableCamera::OnMoveFinished()
{
    bool flag = true;
    switch (targetMode)
    {
    case kWheelView:
        break;
    case kBoardView:
        flag = false;
        break;
    case kOverview:
        ShowSeats(true);
        break;
    default:
        // An unknown target leaves both the table's chipFlag and the chip manager's area mode as
        // they were.
        return;
    }
    if (RouletteTable* table = RouletteTable::get_Instance())
        table->chipFlag = flag;
    ChipManager::SetAreaMode(flag);
}
} // namespace Roulette
