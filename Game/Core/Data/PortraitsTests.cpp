// Where a numbered portrait is stored and fetched, and the portrait entries UserList keeps.
#include <gtest/gtest.h>

#include "Game/Core/Data/Portraits.h"
#include "Game/Core/Data/UserList.h"

namespace GameCore
{
namespace
{
TEST(PortraitFilesTest, FileNamePathAndAddress)
{
    EXPECT_EQ(PortraitFiles::FileName(1234, 7), "1234_7.png");
    // Face id 1 without an own address still has a numbered file.
    EXPECT_EQ(PortraitFiles::FileName(5, 1), "5_1.png");
    EXPECT_EQ(PortraitFiles::LocalPath("/data/app", "5_1.png"), "/data/app/portraits/5_1.png");
    EXPECT_EQ(PortraitFiles::LocalPath("", "5_1.png"), "");

    struct Case
    {
        const char* format;
        const char* address;
    };
    // The format with two marks fails if only the first is replaced. "{0" lacks its closing brace,
    // so it is no mark and stays as it is.
    for (const Case& c : {Case{"http://faces.example/face/{0}", "http://faces.example/face/5_1.png"},
                          Case{"http://h/{0}?v={0}", "http://h/5_1.png?v=5_1.png"},
                          Case{"http://h/fixed", "http://h/fixed"}, Case{"", ""}, Case{"{0", "{0"}})
        EXPECT_EQ(PortraitFiles::DownloadAddress(c.format, "5_1.png"), c.address) << c.format;
}

// A null sprite still makes an entry, so FindPortrait can tell a user without a picture from one
// never recorded, for whom it gives null.
TEST(PortraitFilesTest, SetPortraitMakesTheEntryOnceAndKeepsItsUser)
{
    const sr::Ref<UserList> users = sr::New<UserList>();
    EXPECT_EQ(users->FindPortrait(42), nullptr);
    users->SetPortrait(42, nullptr);
    const sr::Ref<PortraitEntry> entry = users->FindPortrait(42);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->UserId, 42);
    EXPECT_EQ(entry->Sprite, nullptr);

    // The object must stay the same, because whoever already holds the entry would otherwise miss
    // later updates.
    users->SetPortrait(42, nullptr);
    EXPECT_EQ(users->FindPortrait(42).Get(), entry.Get()) << "the existing entry is updated, not replaced";
    EXPECT_EQ(users->get_Portraits().Count(), 1);
    // SetPortrait only records a portrait; it starts no load.
    EXPECT_EQ(users->get_PendingPortraits().Count(), 0);
}
} // namespace
} // namespace GameCore
