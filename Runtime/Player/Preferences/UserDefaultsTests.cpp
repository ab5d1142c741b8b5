/*
 * Checks the store through its file: one UserDefaults writes, and a second one built over the same
 * path reads, so the result comes from the file and not from the first one's memory. Other tests
 * plant damaged bytes, block the temporary file or start without a file, and compare log messages
 * and file contents. Each test has a folder of its own that goes away with the fixture, and the
 * standard store is not involved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Runtime/Core/Hashing/HashFunctions.h"
#include "Runtime/Player/Preferences/PreferencesTestSupport.h"
#include "Runtime/Player/Preferences/UserDefaults.h"
#include "Testing/LogCapture.h"

namespace
{
std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

class UserDefaultsTest : public ::testing::Test
{
protected:
    // A file holding an integer, a real and a text, written by a store.
    void WriteSampleFile()
    {
        UserDefaults defaults(m_Folder.FilePath());
        defaults.SetInteger("level", 7);
        defaults.SetReal("volume", 0.5, 'f');
        defaults.SetString("name", "Ada");
        ASSERT_TRUE(defaults.Synchronize());
    }

    PreferencesFolder m_Folder;
};
} // namespace

TEST_F(UserDefaultsTest, ValuesSurviveASyncAndAReopen)
{
    {
        UserDefaults defaults(m_Folder.FilePath());
        defaults.SetInteger("level", -7, 'q');
        defaults.SetReal("volume", 0.25, 'd');
        // The explicit length of 4 keeps the zero byte and what follows it, which shows that texts
        // are stored by length and not up to a terminator.
        defaults.SetString("name", std::string("A\0b\n", 4));
        defaults.SetString("empty", "");
        EXPECT_TRUE(defaults.Synchronize());
    }
    UserDefaults reopened(m_Folder.FilePath());
    // ASSERT ends the test here on a missing value, as the next lines dereference the optional.
    ASSERT_TRUE(reopened.Get("level"));
    EXPECT_EQ(reopened.Get("level")->integer, -7);
    EXPECT_EQ(reopened.Get("level")->typeCode, 'q');
    EXPECT_EQ(reopened.Get("volume")->real, 0.25);
    EXPECT_EQ(reopened.Get("name")->text, std::string("A\0b\n", 4));
    // An empty text is still an entry, unlike a missing key.
    EXPECT_TRUE(reopened.Contains("empty"));
    EXPECT_FALSE(reopened.Get("missing"));
}

TEST_F(UserDefaultsTest, ChangesReachTheFileOnlyOnSync)
{
    UserDefaults defaults(m_Folder.FilePath());
    defaults.SetInteger("a", 1);
    EXPECT_FALSE(std::filesystem::exists(m_Folder.FilePath()));
    EXPECT_TRUE(defaults.Synchronize());
    EXPECT_TRUE(std::filesystem::exists(m_Folder.FilePath()));
}

TEST_F(UserDefaultsTest, RemovedKeysAreGoneAfterSyncAndReopen)
{
    WriteSampleFile();
    UserDefaults defaults(m_Folder.FilePath());
    defaults.Remove("level");
    // Removing an unknown key changes nothing and must not clear the dirty mark set by the removal
    // before it.
    defaults.Remove("never-there");
    EXPECT_FALSE(defaults.Contains("level"));
    EXPECT_TRUE(defaults.Synchronize());
    UserDefaults reopened(m_Folder.FilePath());
    EXPECT_FALSE(reopened.Contains("level"));
    EXPECT_TRUE(reopened.Contains("name"));

    reopened.RemoveAll();
    // Emptying the store is a change too, so a file with no entries replaces the old one.
    EXPECT_TRUE(reopened.Synchronize());
    EXPECT_FALSE(UserDefaults(m_Folder.FilePath()).Contains("name"));
}

TEST_F(UserDefaultsTest, RewriteReplacesTheFileWholeAndLeavesNoTemporary)
{
    WriteSampleFile();
    // A temporary left by an earlier interrupted write is neither read nor left behind.
    WriteBytes(m_Folder.FilePath() + ".tmp", {'j', 'u', 'n', 'k'});
    UserDefaults defaults(m_Folder.FilePath());
    EXPECT_EQ(defaults.Get("level")->integer, 7);
    // Without a change Synchronize would return early and the junk temporary would stay.
    defaults.SetInteger("level", 8);
    EXPECT_TRUE(defaults.Synchronize());
    EXPECT_FALSE(std::filesystem::exists(m_Folder.FilePath() + ".tmp"));
    EXPECT_EQ(UserDefaults(m_Folder.FilePath()).Get("level")->integer, 8);
}

TEST_F(UserDefaultsTest, FailedWriteKeepsThePreviousFileAndReportsIt)
{
    WriteSampleFile();
    const std::vector<char> before = ReadBytes(m_Folder.FilePath());
    UserDefaults defaults(m_Folder.FilePath());
    // Makes the store dirty; otherwise Synchronize would return true without trying to write.
    defaults.SetInteger("level", 99);
    // A folder where the temporary file would go makes the write fail before the rename.
    std::filesystem::create_directories(m_Folder.FilePath() + ".tmp");
    LogCapture capture;
    // fopen fails on the folder and the writer returns before its clean-up, so the folder is still
    // there for the test to remove.
    EXPECT_FALSE(defaults.Synchronize());
    EXPECT_EQ(capture.CountMessage("Player preferences could not be written to '" + m_Folder.FilePath() + "'."), 1u);
    EXPECT_EQ(ReadBytes(m_Folder.FilePath()), before);
    // The change stays pending and goes out once writing works again.
    std::filesystem::remove(m_Folder.FilePath() + ".tmp");
    EXPECT_TRUE(defaults.Synchronize());
    EXPECT_EQ(UserDefaults(m_Folder.FilePath()).Get("level")->integer, 99);
}

TEST_F(UserDefaultsTest, UnreadableFileStartsEmptyWithAnErrorAndIsKeptAside)
{
    WriteSampleFile();
    const std::vector<char> good = ReadBytes(m_Folder.FilePath());
    struct Case
    {
        const char* name;
        std::vector<char> bytes;
        const char* reason;
    };
    std::vector<char> flipped = good;
    // Byte 14 is the low byte of the first key's length, after 8 bytes of magic, 4 of count, the
    // kind and the type code: the 5 of "level" becomes 69. The checksum is compared before any
    // entry is read, so the mismatch is the reason reported.
    flipped[14] ^= 0x40;
    // Takes off the 4 checksum bytes and 5 of the last entry's 8 number bytes; the four bytes now
    // at the end are then read as the checksum.
    std::vector<char> cutShort(good.begin(), good.end() - 9);
    std::vector<char> longer = good;
    longer.push_back('x');
    // The foreign bytes number 15, one short of the smallest valid file, so size alone refuses
    // them, as it does the empty file.
    const Case cases[] = {
        {"empty", {}, "not a preferences file"},
        {"foreign", {'<', '?', 'x', 'm', 'l', ' ', 'v', 'e', 'r', 's', 'i', 'o', 'n', '=', '1'}, "not a preferences file"},
        {"flipped byte", flipped, "checksum mismatch"},
        {"cut short", cutShort, "checksum mismatch"},
        {"extra byte", longer, "checksum mismatch"},
    };
    for (const Case& c : cases)
    {
        // Overwrites the readable file left by the previous round's sync; the rename in Load
        // likewise replaces the earlier ".corrupt" file.
        WriteBytes(m_Folder.FilePath(), c.bytes);
        LogCapture capture;
        UserDefaults defaults(m_Folder.FilePath());
        EXPECT_FALSE(defaults.Contains("level")) << c.name;
        const std::string expected = "Player preferences file '" + m_Folder.FilePath() + "' could not be read (" +
                                     c.reason + "); it was moved to '" + m_Folder.FilePath() +
                                     ".corrupt' and the preferences start empty.";
        EXPECT_EQ(capture.CountMessage(expected), 1u) << c.name;
        EXPECT_EQ(ReadBytes(m_Folder.FilePath() + ".corrupt"), c.bytes) << c.name;
        EXPECT_FALSE(std::filesystem::exists(m_Folder.FilePath())) << c.name;
        // The store goes on working.
        defaults.SetInteger("level", 3);
        EXPECT_TRUE(defaults.Synchronize());
        EXPECT_EQ(UserDefaults(m_Folder.FilePath()).Get("level")->integer, 3);
    }
}

TEST_F(UserDefaultsTest, EntriesThatOverrunTheFileAreRejectedEvenWithAMatchingChecksum)
{
    // Magic, a count of one entry, then a key length far past the end, sealed with a valid
    // checksum as a file written by a faulty tool would be.
    std::vector<uint8_t> bytes = {'K', 'V', 'P', 'R', 'E', 'F', 'S', '1', 1, 0, 0, 0, 0, 'i', 0xFF, 0xFF, 0xFF, 0x7F};
    // The seed must match the one in UserDefaults.cpp; otherwise the file would fail at the
    // checksum and the entry check would go untested.
    const uint32_t checksum = MurmurHash2A(bytes.data(), uint32_t(bytes.size()), 0x5052454Fu);
    const auto* checksumBytes = reinterpret_cast<const uint8_t*>(&checksum);
    bytes.insert(bytes.end(), checksumBytes, checksumBytes + 4);
    WriteBytes(m_Folder.FilePath(), std::vector<char>(bytes.begin(), bytes.end()));
    LogCapture capture;
    UserDefaults defaults(m_Folder.FilePath());
    EXPECT_FALSE(defaults.Contains(""));
    ASSERT_EQ(capture.GetMessages().size(), 1u);
    // The key length reads as 0x7FFFFFFF with no bytes left, so ReadText fails.
    EXPECT_NE(capture.GetMessages()[0].message.find("(damaged entry)"), std::string::npos);
    EXPECT_EQ(capture.GetMessages()[0].type, kLogTypeError);
}

TEST_F(UserDefaultsTest, MissingFileIsAnEmptyStoreWithoutError)
{
    // The capture starts before the store is built, because loading happens in the constructor.
    LogCapture capture;
    UserDefaults defaults(m_Folder.FilePath());
    EXPECT_FALSE(defaults.Contains("level"));
    EXPECT_TRUE(capture.GetMessages().empty());
    // Nothing changed: nothing to write.
    EXPECT_TRUE(defaults.Synchronize());
    EXPECT_FALSE(std::filesystem::exists(m_Folder.FilePath()));
}
