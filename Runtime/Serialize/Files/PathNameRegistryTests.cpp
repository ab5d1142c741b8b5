/*
 * Checks that both tables ignore letter case and keep what was registered first, and how they
 * answer for unknown paths.
 */
#include <gtest/gtest.h>

#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Serialize/Files/PathNameRegistry.h"

TEST(PathNameRegistry, SpellingsDifferingInCaseShareTheFirstIndex)
{
    PathNameRegistry registry;
    EXPECT_EQ(registry.InsertPathName("globalgamemanagers", true), 0);
    EXPECT_EQ(registry.InsertPathName("Assets/Level0", true), 1);
    // Found without creating, although the case differs, and the spelling kept is still the first
    // one.
    EXPECT_EQ(registry.InsertPathName("assets/level0", false), 1);
    EXPECT_EQ(registry.IndexToPathName(1), "Assets/Level0");
    EXPECT_EQ(registry.InsertPathName("unknown", false), -1);
    EXPECT_EQ(registry.GetPathCount(), 2);
    EXPECT_EQ(registry.IndexToPathName(5), "");

    FileIdentifier identifier;
    identifier.pathName = "ASSETS/LEVEL0";
    // A GUID and a type that were never registered must not hinder the lookup, and neither comes
    // back from the index.
    identifier.guid[0] = 7;
    identifier.type = 3;
    EXPECT_EQ(registry.InsertFileIdentifier(identifier, false), 1);
    const FileIdentifier back = registry.IndexToFileIdentifier(1);
    EXPECT_EQ(back.pathName, "Assets/Level0");
    EXPECT_EQ(back.type, 0);
    // Joining the four words with OR gives 0 only if each of them is 0.
    EXPECT_EQ(back.guid[0] | back.guid[1] | back.guid[2] | back.guid[3], 0u);
}

using PathRemapTableTest = FileSystemTest;

TEST_F(PathRemapTableTest, FirstTargetIsKeptAndAnEmptyTargetRemovesThePair)
{
    PathRemapTable remaps;
    remaps.SetPathRemap("library/kolvi default resources", "/app/Data/kolvi default resources");
    remaps.SetPathRemap("a", "b");
    // "A" equals "a" here, so this call changes nothing and "b" stays the target.
    remaps.SetPathRemap("A", "c");
    EXPECT_EQ(remaps.RemapPath("a"), "b");
    EXPECT_EQ(remaps.RemapPath("Library/Kolvi Default Resources"), "/app/Data/kolvi default resources");
    // With the pair gone, the path falls back to its absolute form.
    remaps.SetPathRemap("a", "");
    EXPECT_EQ(remaps.RemapPath("a"), GetFileSystem().ToAbsolutePath("a"));
}
