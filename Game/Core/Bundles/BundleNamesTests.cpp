// Bundle names, kinds, game ids, platform folders and the file layout.
#include <gtest/gtest.h>

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/BundleUrl.h"
#include "Game/Core/Bundles/Testing/ContentTestEnvironment.h"

namespace GameCore
{
// An index above 0 is appended straight to the last part with no separator, so 2 gives "extra2",
// while 0 and -1 both give plain "extra".
TEST(BundleNames, GameNamesFollowTheFormatsAndIndexZeroOrBelowGivesTheBareName)
{
    ContentTestEnvironment environment;
    EXPECT_EQ(BundlePaths::GetBundlePathA(7), "games/7/main");
    EXPECT_EQ(BundlePaths::GetBundlePath(7), "games/7/scene");
    EXPECT_EQ(BundlePaths::GetBundlePathB(7), "games/7/sound");
    EXPECT_EQ(BundlePaths::GetBundlePathC(7), "games/7/interface");
    EXPECT_EQ(BundlePaths::GetBundleName(7, 0), "games/7/extra");
    EXPECT_EQ(BundlePaths::GetBundleName(7, -1), BundlePaths::GetBundleName(7, 0));
    EXPECT_EQ(BundlePaths::GetBundleName(7, 2), "games/7/extra2");
}

TEST(BundleNames, KindsOfNames)
{
    ContentTestEnvironment environment;
    // "ios" counts as the manifest only because it is the folder of the platform this environment
    // reports. "android" is a platform folder too, but not the running one, so it falls to Other.
    // An extra bundle is recognised with its number attached, as in "extra4".
    const std::pair<const char*, BundleKind> cases[] = {
        {"ios", BundleKind::Manifest},
        {"common/base", BundleKind::CommonBase},
        {"common/fonts", BundleKind::CommonFonts},
        {"common/interface", BundleKind::CommonInterface},
        {"common/effects", BundleKind::CommonEffects},
        {"games/3/main", BundleKind::GameMain},
        {"games/3/scene", BundleKind::GameScene},
        {"games/3/sound", BundleKind::GameSound},
        {"games/3/interface", BundleKind::GameInterface},
        {"games/3/extra4", BundleKind::GameExtra},
        // The shared bundle's name is not tested and falls through.
        {"hall/shared", BundleKind::Other},
        {"", BundleKind::Other},
        {"android", BundleKind::Other},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(BundlePaths::GetBundleKind(name), kind) << name;
    // Residency can differ within one game: its main bundle is resident while its scene bundle is
    // not.
    EXPECT_TRUE(BundlePaths::IsResident("common/base"));
    EXPECT_TRUE(BundlePaths::IsResident("games/3/main"));
    EXPECT_FALSE(BundlePaths::IsResident("games/3/scene"));
}

TEST(BundleNames, GameIdNeedsMoreThanTwoPartsThePrefixAndANumber)
{
    ContentTestEnvironment environment;
    EXPECT_EQ(BundlePaths::GetGameIdFromBundleName("games/12/main"), 12);
    // The next three names break one condition each: too few parts, no number in the middle, the
    // wrong prefix. The answer is -1 each time, so a caller has to test for it before using the
    // id.
    EXPECT_EQ(BundlePaths::GetGameIdFromBundleName("games/12"), -1);
    EXPECT_EQ(BundlePaths::GetGameIdFromBundleName("games/x/main"), -1);
    EXPECT_EQ(BundlePaths::GetGameIdFromBundleName("other/12/main"), -1);
}

TEST(BundleNames, PlatformFoldersByCode)
{
    // Two codes may share a folder, as 3 and 5 do. A code without a folder gives nullopt rather
    // than an empty string, even when it lies between known ones, as 4 and 7 do.
    const std::pair<int32_t, std::optional<std::string>> cases[] = {
        {1, "mac"}, {2, "windows"}, {3, "web"}, {5, "web"}, {8, "ios"}, {11, "android"},
        {0, std::nullopt}, {7, std::nullopt}, {4, std::nullopt}, {-1, std::nullopt}};
    for (const auto& [code, folder] : cases)
        EXPECT_EQ(BundleUrl::GetPlatformFolder(code), folder) << code;
}

TEST(BundleNames, LocalUrlNamesTheLocalPathAndRemoteUsesTheServer)
{
    ContentTestEnvironment environment("http://content.test");
    const std::string root = environment.Root().string();
    EXPECT_EQ(BundlePaths::GetLocalPath("games/7/main"), root + "/content/ios/games/7/main");
    EXPECT_EQ(BundlePaths::GetBundleUrl("games/7/main", true), root + "/content/ios/games/7/main");
    EXPECT_EQ(BundlePaths::GetBundleUrl("games/7/main", false), "http://content.test/content/ios/games/7/main");
    // The version file lies directly in the content folder, while bundles lie one level deeper,
    // under the platform folder.
    EXPECT_EQ(BundlePaths::GetVersionFilePath("versions.xml", true), root + "/content/versions.xml");
    EXPECT_EQ(BundlePaths::GetVersionFilePath("versions.xml", false), "http://content.test/content/versions.xml");
}

TEST(BundleNames, WithoutADataFolderTheLocalPathsAreEmptyAndTheRemoteOnesStay)
{
    ContentTestEnvironment environment("http://content.test");
    // Swapped after the environment was set up, so the paths must ask for the data folder on each
    // call instead of keeping an earlier answer.
    ContentEnvironment::Current().persistentDataPath = [] { return std::string(); };
    EXPECT_EQ(BundlePaths::GetLocalPath("games/7/main"), "");
    EXPECT_EQ(BundlePaths::GetBundleUrl("games/7/main", true), "");
    EXPECT_EQ(BundlePaths::GetVersionFilePath("versions.xml", true), "");
    EXPECT_FALSE(BundlePaths::IsBundleFilePresent("games/7/main"));
    EXPECT_EQ(BundlePaths::GetBundleUrl("games/7/main", false), "http://content.test/content/ios/games/7/main");
    EXPECT_EQ(BundlePaths::GetVersionFilePath("versions.xml", false), "http://content.test/content/versions.xml");
}

TEST(BundleNames, UnsafeNamesAreRefusedAndDeleteNothingOutsideTheContentFolder)
{
    ContentTestEnvironment environment;
    // Refused here are ".." at the start, middle and end, a leading "/", an empty segment, a
    // backslash, the empty name and a lone ".".
    for (const char* name : {"../x", "games/../../x", "/etc/x", "a//b", "a\\b", "", ".", "games/7/.."})
        EXPECT_FALSE(BundleNames::IsSafeName(name)) << name;
    EXPECT_TRUE(BundleNames::IsSafeName("games/7/main"));
    // Bundles are stored below content/ios, so "../keep" joined to that folder would land exactly
    // on this file. Its survival shows that the name was refused, not merely that nothing was
    // found.
    const std::string outside = (environment.Root() / "content" / "keep").string();
    ContentTestEnvironment::WriteFile(outside, "kept");
    BundlePaths::DeleteBundleFile("../keep");
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_FALSE(BundlePaths::IsBundleFilePresent("../keep"));

    ContentTestEnvironment::WriteFile(BundlePaths::GetLocalPath("games/7/main"), "bytes");
    EXPECT_TRUE(BundlePaths::IsBundleFilePresent("games/7/main"));
    BundlePaths::DeleteBundleFile("games/7/main");
    EXPECT_FALSE(BundlePaths::IsBundleFilePresent("games/7/main"));
}
} // namespace GameCore
