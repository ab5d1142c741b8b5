// The version manifest: reading the server's copy, the index, the bookkeeping and the device copy.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Game/Core/Bundles/Testing/ContentTestEnvironment.h"
#include "Game/Core/Bundles/Testing/ManifestText.h"
#include "Game/Core/Bundles/VersionManager.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GameCore
{
namespace
{
// Loading comes first because the index is built from the entries it reads. A failure in either
// step leaves through this helper, so the throwing tests below cover both without saying which one
// raised.
VersionManager ReadManifest(const std::string& text)
{
    VersionManager manager;
    manager.LoadXml(text);
    manager.BuildIndex();
    return manager;
}
} // namespace

TEST(VersionManager, ReadsTheServerCopyAndIndexesEveryBundleByName)
{
    // Stands before the manager in each test, because the manager's FilePath is expected under
    // this environment's root.
    ContentTestEnvironment environment;
    ManifestText text;
    text.games = {{.id = 7, .enabled = true, .version = 2, .extras = 2}, {.id = 9, .enabled = false}};
    const VersionManager manager = ReadManifest(text.Text());
    // An assertion that stops the test, since the next lines dereference both versions.
    ASSERT_TRUE(manager.ClientVersion && manager.ContentVersion);
    EXPECT_DOUBLE_EQ(manager.ClientVersion->Value, 3.19);
    EXPECT_DOUBLE_EQ(manager.ClientVersion->Minor, 19);
    EXPECT_DOUBLE_EQ(manager.ContentVersion->Value, 5);
    EXPECT_EQ(manager.Update.Url, "https://update.test/kolvi");
    EXPECT_DOUBLE_EQ(manager.GetVersion("ios"), 1);
    EXPECT_DOUBLE_EQ(manager.GetVersion("hall/shared"), 1);
    EXPECT_DOUBLE_EQ(manager.GetVersion("games/7/main"), 2);
    EXPECT_DOUBLE_EQ(manager.GetVersion("games/7/extra1"), 2);
    // Game 5 is not in the list, and an unknown name answers version 0 instead of raising.
    EXPECT_DOUBLE_EQ(manager.GetVersion("games/5/main"), 0);
    // The first further bundle carries no number and the second ends in 1, so two extras give
    // "extra" and "extra1".
    EXPECT_EQ(manager.GetGameBundleNames(7), (std::vector<std::string>{"games/7/extra", "games/7/extra1"}));
    EXPECT_EQ(manager.GetEnabledGameIds(), std::vector<int32_t>{7});
    EXPECT_EQ(manager.GetAllGameIds(), (std::vector<int32_t>{7, 9}));
    // Five common bundles, then four fixed and two further ones for game 7, then four fixed and
    // one further for game 9. The disabled game counts too, which makes 16.
    EXPECT_EQ(manager.GetAllBundleNames().size(), 5u + 4 + 2 + 4 + 1);
    EXPECT_EQ(manager.FilePath, (environment.Root() / "content/versions.xml").string());
}

TEST(VersionManager, AVersionElementWithoutAttributesGivesItsTextAsValue)
{
    ContentTestEnvironment environment;
    ManifestText text;
    text.clientVersion = "<ClientVersion>4.0</ClientVersion>";
    const VersionManager manager = ReadManifest(text.Text());
    // The element's text fills Value alone; Major stays at 0 and is not derived from the 4.0.
    EXPECT_DOUBLE_EQ(manager.ClientVersion->Value, 4.0);
    EXPECT_DOUBLE_EQ(manager.ClientVersion->Major, 0);
}

TEST(VersionManager, UnreadableDocumentsRaise)
{
    ContentTestEnvironment environment;
    ManifestText duplicate;
    // CommonBase appears twice, so two entries claim one bundle name.
    duplicate.commonKinds = {"Manifest", "Shared", "CommonBase", "CommonBase", "CommonInterface"};
    ManifestText badNumber;
    // A bad number in a version element raises, whereas a bad Version on a bundle entry is
    // tolerated, as the lenient test below shows.
    badNumber.clientVersion = R"(<ClientVersion Major="3" Minor="x" Value="3.19" />)";
    ManifestText badKind;
    badKind.commonKinds = {"Manifest", "Shared", "Nonsense", "CommonFonts", "CommonInterface"};
    ManifestText sameGameTwice;
    // Both games would name their bundles games/4/..., so the second set collides with the first.
    sameGameTwice.games = {{.id = 4}, {.id = 4}};
    // The last three texts are no XML at all, well-formed XML with another root, and a document
    // cut off with its elements still open.
    for (const std::string& text : {duplicate.Text(), badNumber.Text(), badKind.Text(), sameGameTwice.Text(),
                                    std::string("not xml at all"), std::string("<Other/>"),
                                    std::string("<VersionManager><ClientVersion>")})
        EXPECT_THROW(ReadManifest(text), std::runtime_error) << text;
}

TEST(VersionManager, MissingElementsAndLenientAttributesKeepDefaults)
{
    ContentTestEnvironment environment;
    GamePlatform::LogRecorder log;
    // All five common entries are present with different kinds, because one left out would collide
    // by name and raise before the lenient values could be checked. The unreadable "abc", "maybe"
    // and "x" become 0, false and 0.
    const VersionManager manager = ReadManifest(R"(<VersionManager>
        <CommonBundle1 Kind="Manifest" Version="abc" Downloaded="maybe" />
        <CommonBundle2 Kind="Shared" /><CommonBundle3 Kind="CommonBase" />
        <CommonBundle4 Kind="CommonFonts" /><CommonBundle5 Kind="CommonEffects" />
        <Games><GameVersionEntry GameId="x" Enabled="true"><MainBundle Kind="GameMain" />
        <SceneBundle Kind="GameScene" /><SoundBundle Kind="GameSound" /><InterfaceBundle Kind="GameInterface" />
        </GameVersionEntry></Games></VersionManager>)");
    EXPECT_FALSE(manager.ClientVersion);
    EXPECT_FALSE(manager.ContentVersion);
    EXPECT_DOUBLE_EQ(manager.GetVersion("ios"), 0);
    EXPECT_FALSE(manager.IsDownloaded("ios"));
    // Stops the test if the list is not exactly one long, so that Games[0] exists for the next
    // check.
    ASSERT_EQ(manager.Games.size(), 1u);
    EXPECT_EQ(manager.Games[0]->GameId, 0);
    EXPECT_FALSE(log.Lines().empty());
}

TEST(VersionManager, MissingCommonEntriesStayManifestEntriesAndCollide)
{
    ContentTestEnvironment environment;
    // Only the first entry is given. The others keep the Manifest kind and so ask for the name it
    // already holds, which is refused.
    EXPECT_THROW(ReadManifest("<VersionManager><CommonBundle1 Kind=\"Manifest\" /></VersionManager>"), std::runtime_error);
}

TEST(VersionManager, AddGameGivesFourFixedEntriesAndOneFurtherAllAtVersionOneAndDownloaded)
{
    ContentTestEnvironment environment;
    VersionManager manager = ReadManifest(ManifestText{}.Text());
    // The new names must answer straight away, with no further BuildIndex call.
    manager.AddGame(12);
    for (const char* name : {"games/12/main", "games/12/scene", "games/12/sound", "games/12/interface",
                             "games/12/extra"})
    {
        EXPECT_DOUBLE_EQ(manager.GetVersion(name), 1.0) << name;
        EXPECT_TRUE(manager.IsDownloaded(name)) << name;
    }
    EXPECT_TRUE(manager.HasGame(12));
    // The id lists are not rebuilt by AddGame.
    EXPECT_FALSE(manager.IsGameEnabled(12));
}

// Lookups by id answer for the games as they stand: after games are added behind the manager's
// back, after a document read anew with the same number of games, after an id changed in place,
// and with an id listed twice (the first one answers).
TEST(VersionManager, GamesFoundByIdFollowTheListAsItChanges)
{
    ContentTestEnvironment environment;
    ManifestText text;
    text.games = {{.id = 7, .extras = 1}, {.id = 9, .extras = 2}};
    VersionManager manager = ReadManifest(text.Text());
    // Asked before the list changes, so that an answer remembered from the two-game list would
    // show up as wrong further down.
    EXPECT_EQ(manager.GetGameBundleNames(9).size(), 2u);
    EXPECT_FALSE(manager.HasGame(11));

    auto added = std::make_shared<GameVersionEntry>();
    added->GameId = 11;
    // Goes straight into the public list without BuildIndex. Game 11 must still be found, and
    // having no further bundles it answers an empty list.
    manager.Games.push_back(added);
    EXPECT_TRUE(manager.HasGame(11));
    EXPECT_TRUE(manager.GetGameBundleNames(11).empty());

    // As many games as before, the second place again a 9 but not the first one. Read only:
    // naming the bundles would refuse the id listed twice.
    text.games = {{.id = 9, .extras = 1}, {.id = 9, .extras = 2}, {.id = 7, .extras = 3}};
    // The list held 7, 9 and 11 and now holds 9, 9 and 7, three each time. Place 1 is a 9 before
    // and after, so a remembered place would still look right there and give 2 extras, where the
    // first 9 has 1.
    manager.LoadXml(text.Text());
    EXPECT_EQ(manager.GetGameBundleNames(9).size(), 1u) << "the first of the id";
    EXPECT_EQ(manager.GetGameBundleNames(7).size(), 3u);
    EXPECT_FALSE(manager.HasGame(11));

    // Neither the length nor the order changes here, only the id, so the lookup has to compare the
    // ids as they are now.
    manager.Games[2]->GameId = 12;
    EXPECT_FALSE(manager.HasGame(7));
    EXPECT_TRUE(manager.HasGame(12));
    manager.SetGameEnabled(12, false);
    EXPECT_FALSE(manager.Games[2]->Enabled);
    // The disabled list reports the id the game carries now, not the 7 it was read with.
    EXPECT_EQ(manager.GetDisabledGameIds(), std::vector<int32_t>{12});
}

TEST(VersionManager, WithoutADataFolderTheManifestIsKeptInMemoryOnly)
{
    ContentTestEnvironment environment;
    // Replaced before the manager is made, so the manager starts without any folder to build its
    // FilePath from.
    ContentEnvironment::Current().persistentDataPath = [] { return std::string(); };
    GamePlatform::LogRecorder log;
    VersionManager manager = ReadManifest(ManifestText{}.Text());
    EXPECT_EQ(manager.FilePath, "");
    // Without a path the save reports false and does not raise.
    EXPECT_FALSE(manager.Save());
    manager.SetDownloaded("ios", true); // saves again
    // The change holds in memory even though the save behind it could not write anything.
    EXPECT_TRUE(manager.IsDownloaded("ios"));
    EXPECT_TRUE(environment.NoBackup().empty());
    EXPECT_EQ(log.CountContaining("saved the version manifest"), 0u);
}

TEST(VersionManager, BookkeepingSavesAndTheSavedCopyReadsBack)
{
    ContentTestEnvironment environment;
    ManifestText text;
    text.games = {{.id = 7}};
    VersionManager manager = ReadManifest(text.Text());
    manager.SetEntry("games/7/scene", true, 3);
    // AddGame starts a game at version 1 and downloaded; the values given here, 2 and false, are
    // the ones expected after reading back.
    manager.SetEntry("games/8/main", false, 2);    // a new game is added
    manager.SetEntry("games/8/extra3", true, 2);   // beyond the game's first further bundle: not kept
    manager.SetEntry("games/7/extra2", true, 2);   // a listed game is not added again
    manager.SetEntry("common/unknown", true, 2);   // no game id: not kept
    manager.SetDownloaded("ios", true);
    // The set is complete, not an addition: game 8 becomes enabled and game 7, which is not named,
    // becomes disabled.
    manager.SetEnabledGames({8});

    // No Save call precedes this, so the file on disk is there only because the setters write it.
    const std::string saved = ContentTestEnvironment::ReadFile(manager.FilePath);
    // Searching backwards from position 0 can match only at the very start, so anything in front
    // of the declaration fails the check.
    EXPECT_EQ(saved.rfind("<?xml", 0), 0u) << "no byte-order mark";
    EXPECT_EQ(saved.find("xmlns"), std::string::npos);
    EXPECT_NE(saved.find("\n  <ClientVersion"), std::string::npos) << "indented";
    EXPECT_FALSE(environment.NoBackup().empty());
    EXPECT_EQ(environment.NoBackup().back(), manager.FilePath);

    // A second manager that knows only the saved text, so nothing can be answered from the first
    // one's memory.
    const VersionManager back = ReadManifest(saved);
    EXPECT_DOUBLE_EQ(back.GetVersion("games/7/scene"), 3);
    EXPECT_TRUE(back.IsDownloaded("games/7/scene"));
    EXPECT_DOUBLE_EQ(back.GetVersion("games/8/main"), 2);
    EXPECT_FALSE(back.IsDownloaded("games/8/main"));
    EXPECT_DOUBLE_EQ(back.GetVersion("games/8/extra3"), 0);
    EXPECT_TRUE(back.IsDownloaded("ios"));
    EXPECT_DOUBLE_EQ(back.ClientVersion->Value, 3.19);
    EXPECT_EQ(back.Update.Url, "https://update.test/kolvi");
    EXPECT_EQ(back.GetEnabledGameIds(), std::vector<int32_t>{8});
    EXPECT_EQ(back.GetDisabledGameIds(), std::vector<int32_t>{7});
    // Writing what was read gives the same text again, so the round trip neither loses nor
    // reorders anything.
    EXPECT_EQ(back.ToXml(), saved);
}
} // namespace GameCore
