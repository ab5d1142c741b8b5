/*
 * Fills the table scene in two steps: the camera and views are spawned before TableStart::Run, and
 * the card table before the controller is entered, so the cards exist when the controller starts
 * its work.
 */
#include "Game/Games/BankerAreas/TableLoader.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/BankerAreas/GameController.h"
#include "Game/Games/BankerAreas/SmallViews.h"

namespace BankerAreas
{
KV_REFLECT(TableLoader, "Kolvi.Game.BankerAreas", "TableLoader", GameCore::kGameAssembly)
{
    KV_M(Awake);
    KV_M(Start);
}

void TableLoader::LoadTable()
{
    ClipLoader::get_Instance().SpawnPrefab(kCameraPrefab, nullptr);
    ClipLoader::get_Instance().SpawnPrefab(kViewsPrefab, nullptr);
    TableStart::Run();
}

void TableLoader::LoadTableAndJoin()
{
    ClipLoader::get_Instance().SpawnPrefab(kCardsPrefab, nullptr);
    GameController::get_Instance()->Enter();
}
} // namespace BankerAreas
