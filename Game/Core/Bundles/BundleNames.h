#pragma once
// How downloadable content is named and where it lies: the bundle kinds, the names of the common
// and per-game bundles, the platform folder, and the file layout on the device and the server.
// The texts are the published layout (the module's README gives them).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace GameCore
{
enum class BundleKind : int32_t
{
    Manifest = 0,
    Shared = 1,
    CommonBase = 2,
    CommonFonts = 3,
    CommonInterface = 4,
    CommonEffects = 5,
    GameMain = 6,
    GameScene = 7,
    GameSound = 8,
    GameInterface = 9,
    GameExtra = 10,
    Other = 11,
};
inline constexpr std::array<std::string_view, 12> kBundleKindNames = {
    "Manifest",  "Shared",    "CommonBase", "CommonFonts",   "CommonInterface", "CommonEffects",
    "GameMain",  "GameScene", "GameSound",  "GameInterface", "GameExtra",       "Other"};
std::string_view BundleKindName(BundleKind kind);
// A member name or its decimal value; none for anything else.
std::optional<BundleKind> ParseBundleKind(std::string_view text);

// What the content code needs of the engine and the hall, read through one seam so tests give
// their own folders, platform and server. The defaults read the script API.
struct ContentEnvironment
{
    std::function<int32_t()> platform;
    std::function<std::string()> persistentDataPath;
    // The hall's content base address (the web service settings' address when the hall's
    // setting selects it); no trailing separator.
    std::string contentBaseAddress;
    // The hall's bundle switch: off, no forced update, no content reset and a start-up list of
    // the manifest bundle alone.
    bool useBundles = true;
    std::function<void(const std::string& path)> setNoBackupFlag;
    std::function<void(const std::string& url)> openUrl;
    // 2: reachable through the local area network.
    std::function<int32_t()> internetReachability;
    // A message box: text, first button, second button (none: one button).
    std::function<void(const std::string& text, std::function<void()> ok, std::function<void()> cancel)> showMessage;
    // Ends the application.
    std::function<void()> quit;

    static ContentEnvironment& Current();
    // Replaces the process-wide environment (tests); the previous one is returned.
    static ContentEnvironment Install(ContentEnvironment environment);
    static ContentEnvironment Defaults();
};

struct BundleNames
{
    static constexpr const char* kSharedBundleName = "hall/shared";
    // The hall's two further bundles (kind 11).
    static constexpr std::array<const char*, 2> kHallExtraNames = {"hall/login", "hall/lobby"};
    static constexpr std::array<const char*, 4> kCommonNames = {"common/base", "common/fonts", "common/interface",
                                                                "common/effects"};
    static constexpr const char* kGamePrefix = "games";
    // The last parts of a game's kind 6 to 9 bundles, then of its kind 10 bundles.
    static constexpr std::array<const char*, 4> kGameLastParts = {"main", "scene", "sound", "interface"};
    static constexpr const char* kGameExtraPart = "extra";
    static constexpr const char* kContentFolder = "/content/";
    static constexpr const char* kVersionFileName = "versions.xml";

    // The platform folder of the running platform.
    static std::string GetManifestBundleName();
    // A common bundle's name by kind (2 to 5), the shared bundle's for 1; empty otherwise.
    static std::string GetCommonName(BundleKind kind);
    // A bundle name is stored below the content folder only when it is made of plain relative
    // segments: no empty, "." or ".." segment, no backslash, no leading "/".
    static bool IsSafeName(std::string_view name);
};

// The names and locations of the bundle loader (all static; none needs the loader).
struct BundlePaths
{
    // The names of a game's kind 6, 7, 8 and 9 bundles.
    static std::string GetBundlePathA(int32_t gameId);
    static std::string GetBundlePath(int32_t gameId);
    static std::string GetBundlePathB(int32_t gameId);
    static std::string GetBundlePathC(int32_t gameId);
    static std::string GetGameBundle(int32_t gameId, BundleKind kind);
    // A kind 10 name; the index is appended when above 0.
    static std::string GetBundleName(int32_t gameId, int32_t index);
    static BundleKind GetBundleKind(std::string_view name);
    // -1 (and a log line) when the name carries no game id.
    static int32_t GetGameIdFromBundleName(std::string_view name);
    static bool IsResident(std::string_view name);
    static std::string GetPersistentDataPath();
    // The local paths below answer "" without a data folder: nothing is kept then, rather than
    // at the file system's root.
    static std::string GetLocalPath(std::string_view name);
    static std::string GetBundleUrl(std::string_view name, bool local);
    static std::string GetBundleBaseUrl(std::string_view base);
    static std::string GetVersionFilePath(std::string_view fileName, bool local);
    static bool IsBundleFilePresent(std::string_view name);
    // Deletes the stored file (logged); an unsafe name deletes nothing.
    static void DeleteBundleFile(std::string_view name);
};
} // namespace GameCore
