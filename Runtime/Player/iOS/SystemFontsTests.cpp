/*
 * Checks font lookup against the fonts installed on the machine, the shell's fallback list, and
 * the caching of the launch storyboard's name. The lookup tests need DejaVu Sans and WenQuanYi
 * Micro Hei installed. The storyboard tests write a small bundle to a temporary folder and reset
 * the kept name around each test, since it would otherwise last for the whole process.
 */
#include "Runtime/Player/iOS/SystemFonts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Host/UIKit/Bundle.h"

namespace
{

TEST(SystemFonts, FindsAnInstalledFamilyAndReportsTheFaceFound)
{
    const SystemFontRecord regular = LookupSystemFont("DejaVu Sans", false, false);
    EXPECT_EQ("DejaVu Sans", regular.familyName);
    EXPECT_EQ("DejaVuSans", regular.fontName);
    EXPECT_EQ("Book", regular.styleName);
    EXPECT_FALSE(regular.bold);
    EXPECT_FALSE(regular.italic);
    EXPECT_TRUE(std::filesystem::is_regular_file(regular.filePath)) << regular.filePath;

    // Asked in lower case, yet the record has the spelling stored in the font file. A different
    // path shows that the bold face is a file of its own.
    const SystemFontRecord bold = LookupSystemFont("dejavu sans", true, false);
    EXPECT_EQ("DejaVu Sans", bold.familyName);
    EXPECT_TRUE(bold.bold);
    EXPECT_NE(regular.filePath, bold.filePath);

    // A family with CJK glyphs, installed with the project's packages.
    EXPECT_FALSE(LookupSystemFont("WenQuanYi Micro Hei", false, false).filePath.empty());
}

TEST(SystemFonts, DeviceFamiliesAnswerTheirInstalledStandIns)
{
    const struct
    {
        const char* asked;
        const char* found;
    } cases[] = {{"Arial", "DejaVu Sans"},           {"Helvetica Neue", "DejaVu Sans"},
                 {"Heiti SC", "WenQuanYi Micro Hei"}, {"Apple SD Gothic Neo", "WenQuanYi Micro Hei"},
                 {"Hiragino Kaku Gothic ProN", "WenQuanYi Micro Hei"}};
    for (const auto& c : cases)
    {
        const SystemFontRecord record = LookupSystemFont(c.asked, false, false);
        EXPECT_EQ(c.found, record.familyName) << c.asked;
        EXPECT_FALSE(record.filePath.empty()) << c.asked;
    }
    // A style added to the family name matches neither an installed family nor the table, even
    // with the bold flag set.
    EXPECT_TRUE(LookupSystemFont("Heiti SC Bold", true, false).filePath.empty());
}

TEST(SystemFonts, AFamilyNotInstalledGivesTheEmptyRecord)
{
    // The cast gives the list one element type; a bare nullptr would not deduce together with the
    // string literals. Both flags are asked for, so false in the record shows they are not echoed
    // back.
    for (const char* family : {"No Such Family Here", "", static_cast<const char*>(nullptr)})
    {
        const SystemFontRecord record = LookupSystemFont(family, true, true);
        EXPECT_TRUE(record.fontName.empty() && record.familyName.empty() && record.styleName.empty() &&
                    record.filePath.empty() && !record.bold && !record.italic);
    }
}

TEST(SystemFonts, FallbackNamesComeFromTheShell)
{
    const char* const* names = GetPlatformFallbackFontNames();
    ASSERT_NE(nullptr, names);
    EXPECT_STREQ("Helvetica", names[0]);
    EXPECT_EQ(nullptr, names[1]);
}

// A main bundle of its own for each test, with or without the storyboard key.
class LaunchStoryboardTest : public ::testing::Test
{
protected:
    void UseBundle(const std::string& info)
    {
        std::filesystem::create_directories(m_Folder);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the bundle is opened. A second call overwrites the first list.
        std::ofstream(m_Folder + "/Info.plist") << info;
        std::string error;
        uikit::Bundle::SetMain(uikit::Bundle::Open(m_Folder, error));
        ASSERT_TRUE(uikit::Bundle::Main()) << error;
    }
    void SetUp() override { ResetLaunchStoryboardNameForTests(); }
    void TearDown() override
    {
        uikit::Bundle::SetMain(std::nullopt);
        ResetLaunchStoryboardNameForTests();
        std::filesystem::remove_all(m_Folder);
    }
    // Named after the process: two test runs on one machine must not share the folder.
    std::string m_Folder = ::testing::TempDir() + "kolvi_launch_storyboard_" + std::to_string(::getpid());
};

TEST_F(LaunchStoryboardTest, ReadOnceAndKept)
{
    UseBundle("UILaunchStoryboardName = LaunchScreen-iPhone\n");
    const char* name = GetLaunchStoryboardName();
    EXPECT_STREQ("LaunchScreen-iPhone", name);
    UseBundle("UILaunchStoryboardName = Other\n");
    // Compares pointers, not text: the same address shows that the kept string was neither read
    // again nor replaced.
    EXPECT_EQ(name, GetLaunchStoryboardName());
}

TEST_F(LaunchStoryboardTest, AbsentKeyGivesNullOnEveryCall)
{
    UseBundle("CFBundleName = Test\n");
    EXPECT_EQ(nullptr, GetLaunchStoryboardName());
    // The key is present now, but the first call already recorded its absence, so the answer stays
    // null until a reset.
    UseBundle("UILaunchStoryboardName = LaunchScreen-iPhone\n");
    EXPECT_EQ(nullptr, GetLaunchStoryboardName());
}

} // namespace
