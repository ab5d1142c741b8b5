// The secret entry points over the device's credential store in a sandbox of the test's own.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "Game/Platform/Public/NativeEntryPoints.h"
#include "Game/Platform/Public/NativeGlueTestSupport.h"

namespace
{
std::string Loaded(const char* key)
{
    char* text = _loadSecret(key);
    const std::string copy = text ? text : "<none>";
    std::free(text);
    return copy;
}

TEST(SecretGlueTest, SecretsLiveInTheOwnersFileOfTheLibraryFolderAndNeverInItsLog)
{
    ScopedSandboxHome home("secret_glue");
    StderrCapture log;
    EXPECT_EQ(Loaded("LoginPassword"), "<none>");
    _storeSecret("LoginPassword", "hunter2");
    EXPECT_EQ(Loaded("LoginPassword"), "hunter2");
    struct stat info{};
    ASSERT_EQ(::stat((home.Library() + "/Credentials").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    _removeSecret("LoginPassword");
    EXPECT_EQ(Loaded("LoginPassword"), "<none>");
    // A damaged file is reported by its fault, not its contents.
    std::ofstream(home.Library() + "/Credentials") << "hunter2\n";
    EXPECT_EQ(Loaded("LoginPassword"), "<none>");
    _storeSecret(nullptr, "x");
    EXPECT_EQ(Loaded(nullptr), "<none>");
    EXPECT_EQ(log.Text().find("hunter2"), std::string::npos);
    EXPECT_NE(log.Text().find("credential store"), std::string::npos);
}
} // namespace
