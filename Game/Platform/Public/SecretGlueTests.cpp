// The secret entry points over the device's credential store in a sandbox of the test's own.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "Game/Platform/Public/IOSAlbumCameraController.h"
#include "Game/Platform/Public/NativeEntryPoints.h"
#include "Game/Platform/Public/NativeServices.h"
#include "Runtime/Files/ApplicationFolders.h"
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

// Run as root without a home, the sandbox's files would land at the file system's root: the
// secrets, the service settings and the album's copy keep nothing instead.
TEST(SecretGlueTest, WithoutALibraryFolderNothingIsKeptAtTheFileSystemsRoot)
{
    ScopedSandboxHome home("no_library");
    SetLibraryFolderPath("");
    StderrCapture log;
    _storeSecret("LoginPassword", "hunter2");
    EXPECT_EQ(Loaded("LoginPassword"), "<none>");
    EXPECT_NE(log.Text().find("no Library folder"), std::string::npos);
    EXPECT_EQ(log.Text().find("hunter2"), std::string::npos);
    EXPECT_EQ(NativeGlue::ServiceSettingsPath(), "");
    EXPECT_EQ(IOSAlbumCameraController::DocumentsFolder(), "");
    SetLibraryFolderPath("Library");
    EXPECT_EQ(IOSAlbumCameraController::DocumentsFolder(), "");
}
} // namespace
