// The game session's bundle checks over the core's bundle loader: a game's listed bundles, then
// its interface, scene and sound bundles; readiness without a version comparison, and the
// currency walk that deletes one stale file a call.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/Testing/ContentTestEnvironment.h"
#include "Game/Core/Bundles/Testing/ManifestText.h"
#include "Game/Hall/Services/GameSession.h"

namespace GameHall
{
namespace
{
using GameCore::BundlePaths;
using GameCore::ContentTestEnvironment;

class GameSessionBundlesTest : public ::testing::Test
{
protected:
    // Both copies of the versions: game 7 with one extra bundle, game 9 with none.
    GameSessionBundlesTest()
    {
        GameCore::ManifestText text;
        text.games = {{.id = 7, .enabled = true, .version = 2, .extras = 1}, {.id = 9, .enabled = true, .version = 2, .extras = 0}};
        for (auto* side : {&loader->LocalVersions, &loader->RemoteVersions})
        {
            *side = std::make_shared<GameCore::VersionManager>();
            (*side)->LoadXml(text.Text());
            (*side)->BuildIndex();
        }
        GameCore::BundleLoader::Install(loader.Get());
    }
    ~GameSessionBundlesTest() override { GameCore::BundleLoader::Install(nullptr); }

    void StoreReady(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
        {
            ContentTestEnvironment::WriteFile(BundlePaths::GetLocalPath(name), "stored");
            loader->LocalVersions->SetDownloaded(name, true);
        }
    }
    static bool IsStored(const std::string& name) { return BundlePaths::IsBundleFilePresent(name); }

    ContentTestEnvironment environment;
    sr::Ref<GameCore::BundleLoader> loader = sr::New<GameCore::BundleLoader>();
    GameSession& session = *GameSession::get_Instance();
};

TEST_F(GameSessionBundlesTest, AGameWithoutListedBundlesStillChecksItsInterfaceSceneAndSoundBundles)
{
    EXPECT_TRUE(loader->GetGameBundles(9).empty());
    EXPECT_FALSE(session.CheckGameBundles(9));
    EXPECT_TRUE(session.NeedsBundleUpdate(9));
    StoreReady({"games/9/interface", "games/9/scene"});
    EXPECT_FALSE(session.CheckGameBundles(9)) << "the sound bundle is missing";
    StoreReady({"games/9/sound"});
    EXPECT_TRUE(session.CheckGameBundles(9));
    EXPECT_FALSE(session.NeedsBundleUpdate(9));
    // The main bundle is not part of the check.
    EXPECT_FALSE(IsStored("games/9/main"));
}

TEST_F(GameSessionBundlesTest, TwoStaleBundlesAreDeletedOneACallInTheOrderOfTheList)
{
    const std::vector<std::string> names = {"games/7/extra", "games/7/interface", "games/7/scene", "games/7/sound"};
    StoreReady(names);
    EXPECT_TRUE(session.CheckGameBundles(7));
    EXPECT_FALSE(session.NeedsBundleUpdate(7));
    for (const char* stale : {"games/7/interface", "games/7/sound"})
        loader->RemoteVersions->SetEntry(stale, false, 3);

    EXPECT_TRUE(session.NeedsBundleUpdate(7));
    EXPECT_FALSE(IsStored("games/7/interface"));
    EXPECT_TRUE(IsStored("games/7/sound")) << "the walk stops at the first stale bundle";
    // Readiness compares no versions: the stale sound bundle is still ready, the deleted one not.
    EXPECT_FALSE(session.CheckGameBundles(7));

    // Until the first is downloaded again, the walk stops there.
    EXPECT_TRUE(session.NeedsBundleUpdate(7));
    EXPECT_TRUE(IsStored("games/7/sound"));
    ContentTestEnvironment::WriteFile(BundlePaths::GetLocalPath("games/7/interface"), "downloaded again");
    loader->MarkDownloaded("games/7/interface", true);

    EXPECT_TRUE(session.NeedsBundleUpdate(7));
    EXPECT_FALSE(IsStored("games/7/sound"));
    EXPECT_TRUE(IsStored("games/7/extra"));
    EXPECT_TRUE(IsStored("games/7/scene"));
}
} // namespace
} // namespace GameHall
