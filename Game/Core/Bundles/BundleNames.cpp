/*
 * Builds bundle names, local paths and download addresses from a kind, a game id and the current
 * platform, and reads kinds and ids back out of names. Whatever depends on the device goes through
 * the installed ContentEnvironment, a set of replaceable functions whose defaults call the engine.
 * The platform's folder doubles as the manifest bundle's name and as a directory in each bundle's
 * path. The checks and deletions of bundle files test the name first, because it is appended to
 * the root unchanged.
 */
#include "Game/Core/Bundles/BundleNames.h"

#include <sys/xattr.h>

#include <charconv>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "Game/Core/Bundles/BundleUrl.h"
#include "Game/Core/Common/GameLog.h"
#include "ScriptAPI/Application.h"

namespace GameCore
{
namespace
{
constexpr const char* kBundleNamesTag = "BundleLoader";
// The extended attribute the player reads as "excluded from backup".
constexpr const char kNoBackupAttribute[] = "user.com.apple.MobileBackup";

std::mutex& ContentEnvironmentLock()
{
    static std::mutex lock;
    return lock;
}

ContentEnvironment& ContentEnvironmentSlot()
{
    // Built on first use, so the defaults do not depend on the order in which other statics are
    // initialised.
    static ContentEnvironment environment = ContentEnvironment::Defaults();
    return environment;
}

bool NameEndsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}
} // namespace

std::string_view BundleKindName(BundleKind kind)
{
    // A value outside the enum, a negative one included, becomes an index past the table and gives
    // an empty view.
    const auto index = static_cast<size_t>(kind);
    return index < kBundleKindNames.size() ? kBundleKindNames[index] : std::string_view{};
}

// Takes either a kind's name or its decimal index. The number must fill the whole text and lie
// inside the table, so "1x", "-1" and an empty text give no kind.
std::optional<BundleKind> ParseBundleKind(std::string_view text)
{
    for (size_t i = 0; i < kBundleKindNames.size(); ++i)
        if (kBundleKindNames[i] == text)
            return static_cast<BundleKind>(i);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc{} && end == text.data() + text.size() && !text.empty() && value >= 0 &&
        value < static_cast<int32_t>(kBundleKindNames.size()))
        return static_cast<BundleKind>(value);
    return std::nullopt;
}

ContentEnvironment& ContentEnvironment::Current()
{
    return ContentEnvironmentSlot();
}

ContentEnvironment ContentEnvironment::Install(ContentEnvironment environment)
{
    std::lock_guard<std::mutex> hold(ContentEnvironmentLock());
    // After the swap the parameter holds the former environment, which is returned so that the
    // caller can put it back later.
    std::swap(ContentEnvironmentSlot(), environment);
    return environment;
}

ContentEnvironment ContentEnvironment::Defaults()
{
    ContentEnvironment environment;
    environment.platform = [] { return KolviEngine::Application::get_platform(); };
    environment.persistentDataPath = [] { return Utf8(KolviEngine::Application::get_persistentDataPath().Get()); };
    environment.setNoBackupFlag = [](const std::string& path) {
        const unsigned char value = 1;
        setxattr(path.c_str(), kNoBackupAttribute, &value, 1, 0);
    };
    environment.openUrl = [](const std::string& url) {
        KolviEngine::Application::OpenURL(sr::String::FromUtf8(url).Get());
    };
    environment.internetReachability = [] { return KolviEngine::Application::get_internetReachability(); };
    // The default only logs the text; neither callback is run, so code that waits for an answer
    // needs an environment that supplies one.
    environment.showMessage = [](const std::string& text, std::function<void()>, std::function<void()>) {
        Log("message box: " + text, kBundleNamesTag);
    };
    environment.quit = [] { KolviEngine::Application::Quit(); };
    return environment;
}

std::string BundleNames::GetManifestBundleName()
{
    // A platform without a folder gives an empty name.
    return BundleUrl::GetPlatformFolder(ContentEnvironment::Current().platform()).value_or("");
}

std::string BundleNames::GetCommonName(BundleKind kind)
{
    if (kind == BundleKind::Shared)
        return kSharedBundleName;
    // The table is indexed by distance from CommonBase, so its entries must keep the order of the
    // enum from CommonBase to CommonEffects. Other kinds except Shared give an empty name.
    if (kind >= BundleKind::CommonBase && kind <= BundleKind::CommonEffects)
        return kCommonNames[static_cast<size_t>(kind) - static_cast<size_t>(BundleKind::CommonBase)];
    return {};
}

// Accepts a relative name whose parts between slashes are all real names, so that joined to a root
// it cannot climb out through "..". For example "games/7/main" passes, while "a/../b", "/a" and
// "a//b" do not.
bool BundleNames::IsSafeName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The bound includes the size itself so that a trailing slash is caught: "a/" leaves start at
    // 2, and the empty last part is refused.
    while (start <= name.size())
    {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view segment = name.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string BundlePaths::GetGameBundle(int32_t gameId, BundleKind kind)
{
    // Game kinds must follow the order of kGameLastParts, starting at GameMain. A kind outside
    // that range, even one before GameMain, whose difference wraps to a huge index, makes at()
    // throw.
    const size_t part = static_cast<size_t>(kind) - static_cast<size_t>(BundleKind::GameMain);
    return std::string(BundleNames::kGamePrefix) + "/" + std::to_string(gameId) + "/" +
           BundleNames::kGameLastParts.at(part);
}

std::string BundlePaths::GetBundlePathA(int32_t gameId) { return GetGameBundle(gameId, BundleKind::GameMain); }
std::string BundlePaths::GetBundlePath(int32_t gameId) { return GetGameBundle(gameId, BundleKind::GameScene); }
std::string BundlePaths::GetBundlePathB(int32_t gameId) { return GetGameBundle(gameId, BundleKind::GameSound); }
std::string BundlePaths::GetBundlePathC(int32_t gameId) { return GetGameBundle(gameId, BundleKind::GameInterface); }

std::string BundlePaths::GetBundleName(int32_t gameId, int32_t index)
{
    std::string name = std::string(BundleNames::kGamePrefix) + "/" + std::to_string(gameId) + "/" +
                       BundleNames::kGameExtraPart;
    // Index 0 and negative ones give the plain name; index 2 appends "2".
    if (index > 0)
        name += std::to_string(index);
    return name;
}

// The order of the tests decides the result. The prefix test comes last because it fits every game
// bundle, and placed earlier it would turn a game's main bundle into GameExtra.
BundleKind BundlePaths::GetBundleKind(std::string_view name)
{
    if (name == BundleNames::GetManifestBundleName())
        return BundleKind::Manifest;
    for (size_t i = 0; i < BundleNames::kCommonNames.size(); ++i)
        if (name == BundleNames::kCommonNames[i])
            return static_cast<BundleKind>(static_cast<size_t>(BundleKind::CommonBase) + i);
    // Only the end of the name is compared; the prefix and the id play no part in this step.
    for (size_t i = 0; i < BundleNames::kGameLastParts.size(); ++i)
        if (NameEndsWith(name, BundleNames::kGameLastParts[i]))
            return static_cast<BundleKind>(static_cast<size_t>(BundleKind::GameMain) + i);
    if (!name.empty() && name.starts_with(BundleNames::kGamePrefix))
        return BundleKind::GameExtra;
    return BundleKind::Other;
}

int32_t BundlePaths::GetGameIdFromBundleName(std::string_view name)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true)
    {
        const size_t end = name.find('/', start);
        parts.push_back(name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // At least three parts are needed and the second must be a whole number: prefix/7/main gives
    // 7, while prefix/7 and prefix/7a/main are logged and give -1.
    if (parts.size() > 2 && parts[0] == BundleNames::kGamePrefix)
    {
        int32_t id = 0;
        const auto [end, error] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), id);
        if (error == std::errc{} && end == parts[1].data() + parts[1].size() && !parts[1].empty())
            return id;
    }
    Log("no game id in the bundle name " + std::string(name), kBundleNamesTag);
    return -1;
}

bool BundlePaths::IsResident(std::string_view name)
{
    const BundleKind kind = GetBundleKind(name);
    return kind == BundleKind::CommonBase || kind == BundleKind::GameMain;
}

std::string BundlePaths::GetPersistentDataPath()
{
    return ContentEnvironment::Current().persistentDataPath();
}

std::string BundlePaths::GetBundleBaseUrl(std::string_view base)
{
    // No separator is put around the content folder, so that constant has to bring its own
    // slashes.
    return std::string(base) + BundleNames::kContentFolder + BundleNames::GetManifestBundleName() + "/";
}

std::string BundlePaths::GetLocalPath(std::string_view name)
{
    return GetBundleUrl(name, true);
}

std::string BundlePaths::GetBundleUrl(std::string_view name, bool local)
{
    const std::string root = local ? GetPersistentDataPath() : ContentEnvironment::Current().contentBaseAddress;
    // Without a persistent path the result is empty, since joining would give a path that starts
    // at the content folder. An empty remote base is not treated this way.
    if (local && root.empty())
        return {};
    return GetBundleBaseUrl(root) + std::string(name);
}

std::string BundlePaths::GetVersionFilePath(std::string_view fileName, bool local)
{
    const std::string root = local ? GetPersistentDataPath() : ContentEnvironment::Current().contentBaseAddress;
    if (local && root.empty())
        return {};
    // Version files lie directly in the content folder, not in the platform's folder below it.
    return root + BundleNames::kContentFolder + std::string(fileName);
}

bool BundlePaths::IsBundleFilePresent(std::string_view name)
{
    std::error_code error;
    // The name is tested before the disk is touched. The error_code overload makes a failed lookup
    // answer false instead of throwing, and a directory does not count as a bundle.
    return BundleNames::IsSafeName(name) && std::filesystem::is_regular_file(GetLocalPath(name), error);
}

void BundlePaths::DeleteBundleFile(std::string_view name)
{
    if (!BundleNames::IsSafeName(name))
    {
        Log("refused to delete the bundle of the unsafe name " + std::string(name), kBundleNamesTag);
        return;
    }
    const std::string path = GetLocalPath(name);
    std::error_code error;
    // A file that is already gone is no error, so deleting twice is harmless and logs only once.
    if (!std::filesystem::exists(path, error))
        return;
    Log("deleting the bundle file " + path, kBundleNamesTag);
    std::filesystem::remove(path, error);
}
} // namespace GameCore
