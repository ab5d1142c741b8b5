/*
 * Lists, one row per game, the functions that write a game's table content, and finds a row by
 * game id. TableContents builds the list once and FindTableContent searches it, so callers share
 * the same rows. The wheel is the one row with a separate table scene.
 */
#include "Content/Games/TableContents.h"

#include "Content/Games/BaccaratTable.h"
#include "Content/Games/BankerTableContent.h"
#include "Content/Games/Bet15TableContent.h"
#include "Content/Games/FishingTable.h"
#include "Content/Games/FishingThirdTable.h"
#include "Content/Games/GemTableContent.h"
#include "Content/Games/LandlordTable.h"
#include "Content/Games/RouletteTableContent.h"
#include "Content/Games/SlotTableContent.h"
#include "Content/Games/WheelTableContent.h"
#include "Game/Games/AnimalWheel/WheelSceneLoader.h"

namespace GamesContent
{
const std::vector<TableContent>& TableContents()
{
    // Built on the first call and constant afterwards, so references and pointers to rows stay
    // valid. Values follow TableContent's field order; a null marks a step the game lacks.
    static const std::vector<TableContent> tables = {
        {kWheelGameId, AnimalWheel::Scene::WheelSceneLoader::kWheelScene, &AddWheelBundle, &AddWheelMeshes,
         &AddWheelLoaderScene, &AddWheelTableScene},
        {kBaccaratGameId, nullptr, &AddBaccaratBundle, &AddBaccaratMeshes, &AddBaccaratScene, nullptr},
        {kBankerGameId, nullptr, &AddBankerBundle, &AddBankerResources, &AddBankerScene, nullptr},
        {kGemGameId, nullptr, &AddGemBundle, nullptr, &AddGemScene, nullptr},
        {kSlotGameId, nullptr, &AddSlotBundle, nullptr, &AddSlotScene, nullptr},
        {kLandlordGameId, nullptr, &AddLandlordBundle, nullptr, &AddLandlordScene, nullptr},
        {kRouletteGameId, nullptr, &AddRouletteBundle, &AddRouletteResources, &AddRouletteScene, nullptr},
        {kFishingGameId, nullptr, &AddFishingBundle, nullptr, &AddFishingScene, nullptr},
        {kSecondFishingGameId, nullptr, &AddSecondFishingBundle, nullptr, &AddSecondFishingScene, nullptr},
        {kThirdFishingGameId, nullptr, &AddThirdFishingBundle, nullptr, &AddThirdFishingScene, nullptr},
        {kBet15GameId, nullptr, &AddBet15Bundle, nullptr, &AddBet15Scene, nullptr},
    };
    return tables;
}

const TableContent* FindTableContent(int32_t gameId)
{
    // Scans in list order, so if two rows had one id the earlier would win.
    for (const TableContent& table : TableContents())
        if (table.gameId == gameId)
            return &table;
    return nullptr;
}
} // namespace GamesContent
