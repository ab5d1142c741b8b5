// The game session's bundle checks, compiled into the hall protocol's library: they ask the game
// core's bundle loader, which the hall's least forms (kolvi_game_hall) must not need.
#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Hall/Services/GameSession.h"

namespace GameHall
{
namespace
{
// The game's bundles in the order both checks walk them.
std::vector<std::string> GameBundleNames(int32_t gameId)
{
    using GameCore::BundlePaths;
    std::vector<std::string> names = GameCore::BundleLoader::get_Instance().GetGameBundles(gameId);
    for (std::string name :
         {BundlePaths::GetBundlePathC(gameId), BundlePaths::GetBundlePath(gameId), BundlePaths::GetBundlePathB(gameId)})
        names.push_back(std::move(name));
    return names;
}
} // namespace

bool GameSession::CheckGameBundles(int32_t gameId)
{
    for (const std::string& name : GameBundleNames(gameId))
        if (!GameCore::BundleLoader::IsBundleReady(name))
            return false;
    return true;
}

bool GameSession::NeedsBundleUpdate(int32_t gameId)
{
    for (const std::string& name : GameBundleNames(gameId))
        if (!GameCore::BundleLoader::IsBundleCurrent(name))
            return true;
    return false;
}
} // namespace GameHall
