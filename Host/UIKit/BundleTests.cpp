/*
 * Checks the text form of property lists, through the values read and the exact error messages,
 * and then bundles opened from real folders. The property list tests work on text in memory. The
 * bundle tests share a fixture that gives each one a fresh temporary folder and removes both the
 * folder and the main bundle afterwards.
 */
#include "Host/UIKit/Bundle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace uikit
{
namespace
{

namespace fs = std::filesystem;

TEST(PropertyListTest, ReadsTextsArraysAndTypedValues)
{
    std::string error;
    // The text tries what the reader tolerates: a leading UTF-8 byte order mark, a comment, CRLF
    // beside LF endings, a blank line, spaces or none around '=', an empty array, a second '=' and
    // a last line without a newline.
    const auto list = PropertyList::Parse("\xEF\xBB\xBF# the application's settings\r\n"
                                          "\n"
                                          "UIStatusBarHidden = YES\r\n"
                                          "  UIStatusBarStyle=UIStatusBarStyleBlackOpaque  \n"
                                          "Kolvi_LoadingActivityIndicatorStyle = -1\n"
                                          "UISupportedInterfaceOrientations = [UIInterfaceOrientationLandscapeRight ,UIInterfaceOrientationLandscapeLeft]\n"
                                          "UIApplicationExitsOnSuspend = []\n"
                                          "CFBundleDisplayName = Game Hall = fun\n"
                                          "Empty =",
                                          "Info.plist", error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(list->GetBool(InfoKey::kStatusBarHidden), true);
    EXPECT_EQ(list->GetString(InfoKey::kStatusBarStyle), "UIStatusBarStyleBlackOpaque");
    EXPECT_EQ(list->GetInteger(InfoKey::kLoadingActivityIndicatorStyle), -1);
    EXPECT_EQ(list->GetArray(InfoKey::kSupportedInterfaceOrientations),
              (PropertyList::Array{"UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"}));
    EXPECT_EQ(list->GetArray("UIApplicationExitsOnSuspend"), PropertyList::Array{});
    // The line is split at its first '=', so the second stays in the value.
    EXPECT_EQ(list->GetString("CFBundleDisplayName"), "Game Hall = fun");
    // A key with nothing after '=' is present with an empty text, which differs from an absent
    // key's std::nullopt below.
    EXPECT_EQ(list->GetString("Empty"), "");
    EXPECT_FALSE(list->Contains(InfoKey::kLaunchStoryboardName));
    EXPECT_EQ(list->GetString(InfoKey::kLaunchStoryboardName), std::nullopt);
    // Keys come back sorted, not in file order: CFBundleDisplayName is first here although it is
    // the sixth entry in the text.
    EXPECT_EQ(list->GetKeys(),
              (std::vector<std::string>{"CFBundleDisplayName", "Empty", "Kolvi_LoadingActivityIndicatorStyle",
                                        "UIApplicationExitsOnSuspend", "UIStatusBarHidden", "UIStatusBarStyle",
                                        "UISupportedInterfaceOrientations"}));
}

TEST(PropertyListTest, ValuesOfAnotherFormReadAsAbsent)
{
    PropertyList list;
    list.Set("array", PropertyList::Array{"a"});
    // Expected readings as a boolean and as an integer. "1" is both, "+42" is only an integer,
    // "yes" is neither although "YES" is a boolean, and 99999999999999999999 is refused for
    // exceeding the int64_t maximum of 9223372036854775807.
    const struct
    {
        const char* text;
        std::optional<bool> asBool;
        std::optional<int64_t> asInteger;
    } cases[] = {
        {"true", true, std::nullopt},   {"NO", false, std::nullopt},      {"1", true, 1},
        {"+42", std::nullopt, 42},      {"+-4", std::nullopt, std::nullopt}, {"4x", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt}, {"99999999999999999999", std::nullopt, std::nullopt},
        {"yes", std::nullopt, std::nullopt},
    };
    for (const auto& entry : cases)
    {
        list.Set("value", std::string(entry.text));
        EXPECT_EQ(list.GetBool("value"), entry.asBool) << entry.text;
        EXPECT_EQ(list.GetInteger("value"), entry.asInteger) << entry.text;
        EXPECT_EQ(list.GetArray("value"), std::nullopt);
    }
    EXPECT_EQ(list.GetString("array"), std::nullopt);
    EXPECT_EQ(list.GetBool("array"), std::nullopt);
}

TEST(PropertyListTest, MalformedTextNamesTheLineAndWhatIsWrong)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"a = 1\njust words\n", "Info.plist:2: expected 'key = value'"},
        {" = value", "Info.plist:1: missing key before '='"},
        {"two words = 1", "Info.plist:1: key 'two words' contains a blank or '#'"},
        {"a = 1\n# note\na = 2", "Info.plist:3: key 'a' appears twice"},
        {"list = [a, b", "Info.plist:1: array of key 'list' has no closing ']'"},
        {"list = [a, , b]", "Info.plist:1: array of key 'list' has an empty item"},
        {"list = [a,]", "Info.plist:1: array of key 'list' has an empty item"},
    };
    for (const auto& entry : cases)
    {
        std::string error;
        EXPECT_FALSE(PropertyList::Parse(entry.text, "Info.plist", error)) << entry.text;
        EXPECT_EQ(error, entry.error);
    }
    std::string error;
    // The length is given because a plain literal would end at the NUL. The text has 13
    // characters: six up to and including the newline, then "b = x", the NUL and "y".
    EXPECT_FALSE(PropertyList::Parse(std::string_view("a = 1\nb = x\0y", 13), "Info.plist", error));
    EXPECT_EQ(error, "Info.plist:2: unexpected NUL character");
}

class BundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and test name keep test processes running side by side out of each
        // other's folders.
        folder = fs::path(::testing::TempDir()) /
                 ("kolvi_uikit_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // The main bundle is static and would otherwise still be set for a later test that expects
        // none.
        Bundle::SetMain(std::nullopt);
        fs::remove_all(folder);
    }
    void Write(const std::string& name, const std::string& contents)
    {
        std::ofstream(folder / name, std::ios::binary) << contents;
    }

    fs::path folder;
};

TEST_F(BundleTest, OpensTheFolderWithItsInfoPlistAndFindsResources)
{
    Write("Info.plist", "UILaunchStoryboardName = LaunchScreen-iPhone\n");
    Write("LaunchImage-700-568h@2x.png", "image");
    fs::create_directories(folder / "Data.png");
    std::string error;
    auto bundle = Bundle::Open(folder.string(), error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_EQ(bundle->InfoDictionary().GetString(InfoKey::kLaunchStoryboardName), "LaunchScreen-iPhone");
    EXPECT_EQ(bundle->PathForResource("LaunchImage-700-568h@2x", "png"), (folder / "LaunchImage-700-568h@2x.png").string());
    EXPECT_EQ(bundle->PathForResource("LaunchScreen-iPhone", "nib"), "");
    EXPECT_EQ(bundle->PathForResource("Data", "png"), ""); // a folder is no resource
    EXPECT_EQ(bundle->PathForResource("", ""), "");

    EXPECT_EQ(Bundle::Main(), nullptr);
    Bundle::SetMain(std::move(bundle));
    ASSERT_NE(Bundle::Main(), nullptr);
    EXPECT_EQ(Bundle::Main()->Path(), folder.string());
}

TEST_F(BundleTest, MissingOrBadBundlesGiveAClearError)
{
    std::string error;
    EXPECT_FALSE(Bundle::Open((folder / "absent").string(), error));
    EXPECT_EQ(error, "Bundle folder \"" + (folder / "absent").string() + "\" does not exist");

    EXPECT_FALSE(Bundle::Open(folder.string(), error));
    EXPECT_EQ(error, "Bundle \"" + folder.string() + "\" has no Info.plist");

    // A folder in the file's place exists but is not a regular file, so it counts as missing. It
    // is empty, so a plain remove clears the way for the real file.
    fs::create_directories(folder / "Info.plist");
    EXPECT_FALSE(Bundle::Open(folder.string(), error));
    EXPECT_EQ(error, "Bundle \"" + folder.string() + "\" has no Info.plist");
    fs::remove(folder / "Info.plist");

    // This error comes from the parser, which is given the full path as the source name.
    Write("Info.plist", "UIStatusBarHidden\n");
    EXPECT_FALSE(Bundle::Open(folder.string(), error));
    EXPECT_EQ(error, (folder / "Info.plist").string() + ":1: expected 'key = value'");
}

TEST_F(BundleTest, AnEmptyInfoPlistIsAnEmptyDictionary)
{
    // Copying zero characters marks the string stream as failed in Open, yet opening must still
    // succeed.
    Write("Info.plist", "");
    std::string error;
    const auto bundle = Bundle::Open(folder.string(), error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_FALSE(bundle->InfoDictionary().Contains(InfoKey::kStatusBarHidden));
}

} // namespace
} // namespace uikit
