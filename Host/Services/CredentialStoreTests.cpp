// The credential store on a real file: secrets round-trip, the file stays the owner's alone, and
// every bound of a file from outside holds without losing what it held.
#include "Host/Services/CredentialStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace services
{
namespace
{
class CredentialStoreTest : public ::testing::Test
{
protected:
    // The members are initialised before this body runs, so the store exists before its folder
    // does; that works because its constructor just keeps the path.
    CredentialStoreTest() { std::filesystem::create_directories(folder); }
    ~CredentialStoreTest() override { std::filesystem::remove_all(folder); }
    static mode_t ModeOf(const std::string& file)
    {
        // The mask drops the file type bits and keeps the permissions: a regular file's 0100600
        // becomes 0600.
        struct stat info{};
        EXPECT_EQ(::stat(file.c_str(), &info), 0);
        return info.st_mode & 0777;
    }
    void WriteRaw(const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the store reads it.
        std::ofstream(path, std::ios::binary) << text;
    }

    // Declaration order matters here: path is built from folder, and store from path. The process
    // id keeps test processes running side by side out of each other's folder.
    std::string folder = ::testing::TempDir() + "credentials_" + std::to_string(::getpid());
    std::string path = folder + "/Credentials";
    CredentialStore store{path};
};

TEST_F(CredentialStoreTest, SecretsRoundTripInAFileOnlyTheOwnerReaches)
{
    // With the mask cleared, the 0600 checked below has to come from the store itself. EXPECT
    // checks do not leave the function, so the old mask is restored even when a save fails.
    const mode_t previous = ::umask(0);
    // The space and the newline are also what separates fields and lines in the file, so a raw
    // copy of this secret would break the parse.
    EXPECT_TRUE(store.Save("LoginPassword", "pa ss\nword\xE4\xB8\xAD"));
    EXPECT_TRUE(store.Save("Other", "x"));
    ::umask(previous);
    EXPECT_EQ(ModeOf(path), 0600u) << "a permissive mask does not widen the file";
    EXPECT_EQ(store.Load("LoginPassword"), "pa ss\nword\xE4\xB8\xAD");
    EXPECT_TRUE(store.Save("LoginPassword", "new"));
    EXPECT_EQ(CredentialStore(path).Load("LoginPassword"), "new") << "another handle reads the file";
    EXPECT_TRUE(store.Remove("LoginPassword"));
    EXPECT_FALSE(store.Remove("LoginPassword"));
    EXPECT_EQ(store.Load("LoginPassword"), std::nullopt);
    EXPECT_EQ(store.Load("Other"), "x");
    // The secret never stands in the file as its text.
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("new"), std::string::npos);
    EXPECT_TRUE(store.LastError().empty());
}

TEST_F(CredentialStoreTest, AFileOthersCouldReadIsNarrowedOnTheNextRead)
{
    ASSERT_TRUE(store.Save("k", "v"));
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(store.Load("k"), "v");
    EXPECT_EQ(ModeOf(path), 0600u);
}

TEST_F(CredentialStoreTest, BadFilesReadAsEmptyAndAreKeptAside)
{
    const std::string header = std::string(CredentialStore::kHeader) + "\n";
    struct Case
    {
        const char* what;
        std::string text;
    };
    // The hex 6b is "k" and 76 is "v". Two digits make a byte, so 2 * (256 + 1) = 514 digits
    // decode to 257 bytes, one over the key limit. The last case is the 20-byte header line plus
    // 65536 newlines.
    const Case cases[] = {
        {"no header", "6b 76\n"},
        {"odd hex", header + "6b 7\n"},
        {"not hex", header + "6b zz\n"},
        {"no separator", header + "6b76\n"},
        {"a key over its limit", header + std::string(2 * (CredentialStore::kMaxKeyBytes + 1), 'a') + " 76\n"},
        {"a secret over its limit", header + "6b " + std::string(2 * (CredentialStore::kMaxSecretBytes + 1), 'a') + "\n"},
        {"a file over its limit", header + std::string(CredentialStore::kMaxFileBytes, '\n')},
    };
    for (const Case& bad : cases)
    {
        SCOPED_TRACE(bad.what);
        WriteRaw(bad.text);
        EXPECT_EQ(store.Load("k"), std::nullopt);
        EXPECT_FALSE(store.LastError().empty());
        EXPECT_TRUE(std::filesystem::exists(path + ".bad")) << "what the file held is kept";
        EXPECT_TRUE(store.Save("k", "v"));
        EXPECT_EQ(store.Load("k"), "v");
        // Without this the next case's check for the moved file could pass on the one left by this
        // case.
        std::filesystem::remove(path + ".bad");
    }
}

TEST_F(CredentialStoreTest, TooManyEntriesAndOverlongValuesAreRefused)
{
    std::string text = std::string(CredentialStore::kHeader) + "\n";
    // The inclusive bound writes 65 lines, one over the limit of 64. The suffix runs from 10 to
    // 74, so each key has an even number of digits and differs from the others.
    for (size_t i = 0; i <= CredentialStore::kMaxEntries; ++i)
        text += "6b" + std::to_string(10 + i) + " 76\n";
    WriteRaw(text);
    EXPECT_EQ(store.Load("k10"), std::nullopt) << "a file over the entry limit is not read";
    for (size_t i = 0; i < CredentialStore::kMaxEntries; ++i)
        ASSERT_TRUE(store.Save("key" + std::to_string(i), "v"));
    EXPECT_FALSE(store.Save("one more", "v"));
    // Replacing a secret leaves the count at 64, so the full store accepts it while a 65th key is
    // refused.
    EXPECT_TRUE(store.Save("key0", "replaced")) << "a known key still takes a new secret";
    EXPECT_FALSE(store.Save("", "v"));
    EXPECT_FALSE(store.Save("k", ""));
    EXPECT_FALSE(store.Save("k", std::string(CredentialStore::kMaxSecretBytes + 1, 's')));
    EXPECT_EQ(store.Load("key0"), "replaced");
}

TEST_F(CredentialStoreTest, ALinkInThePlaceOfTheFileIsNotFollowed)
{
    const std::string target = folder + "/elsewhere";
    std::ofstream(target) << "kept";
    // The link is at the store's own path, so opening that path plainly would reach the target.
    std::filesystem::create_symlink(target, path);
    EXPECT_EQ(store.Load("k"), std::nullopt);
    EXPECT_FALSE(store.LastError().empty());
    EXPECT_TRUE(store.Save("k", "v")) << "the write replaces the link, not its target";
    std::ifstream in(target);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(store.Load("k"), "v");
}
} // namespace
} // namespace services
