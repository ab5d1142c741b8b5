/*
 * Turns the manifest's XML into entries in memory, answers questions about them by bundle name or
 * game id, and writes them back to the device copy. LoadXml fills the members, and BuildIndex must
 * follow it, since the names, the name index, the lists of enabled and disabled games and the save
 * path come from there. The index shares its entries with CommonBundles and Games, so a change
 * made through a name is what ToXml writes out. The setters change entries under the process-wide
 * lock, let go of it, and then call Save, which ends by waiting for the main thread.
 */
#include "Game/Core/Bundles/VersionManager.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "Game/Core/Common/GameLog.h"
#include "Game/Platform/Threads/ThreadManager.h"

namespace GameCore
{
namespace
{
// ToXml writes all of these names, but loading looks up only the root, Games and SubBundles by
// name. The items inside the two lists are accepted under any element name.
constexpr const char* kManifestRoot = "VersionManager";
constexpr const char* kGamesElement = "Games";
constexpr const char* kGameItem = "GameVersionEntry";
constexpr const char* kSubBundlesElement = "SubBundles";
constexpr const char* kSubBundleItem = "GameSubBundleEntry";

// The result is a view into the caller's text, so that text must outlive it. For " 12\n" first is
// 1 and the last kept character is at 2, which gives substr(1, 2), "12". Text of nothing but
// spaces gives an empty view.
std::string_view TrimManifestText(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The whole text (spaces around it aside) as a number of the type; none when it is not one.
template<class T>
std::optional<T> ParseManifestNumber(std::string_view text)
{
    // from_chars skips no leading spaces, so they have to go first.
    text = TrimManifestText(text);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use and still reports success, so the end
    // is compared too: "4.0x" is refused instead of being read as 4. A leading plus sign and a
    // value out of the type's range are refused as well.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}
constexpr auto ParseManifestDouble = ParseManifestNumber<double>;
constexpr auto ParseManifestInt = ParseManifestNumber<int32_t>;

// Case does not matter, so "True" and " FALSE " are read. Anything else, "1" included, gives none,
// and the lenient read then keeps the old value.
std::optional<bool> ParseManifestBool(std::string_view text)
{
    text = TrimManifestText(text);
    std::string lower(text);
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char outside ASCII can have.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    return std::nullopt;
}

// A lenient read: a value that does not parse is logged and the target keeps its value.
template<class T, class Parse>
void ReadManifestLenient(const pugi::xml_node& node, const char* attribute, T& target, Parse parse)
{
    // A missing attribute is skipped without a log line; only one that is present but unreadable
    // is logged.
    const pugi::xml_attribute found = node.attribute(attribute);
    if (!found)
        return;
    if (const auto value = parse(found.value()))
        target = *value;
    else
        Log(std::string("unreadable ") + attribute + " \"" + found.value() + "\" in " + node.name(),
            VersionManager::kTag);
}

std::string FormatManifestNumber(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Used for the client and content versions, where a value that does not parse must fail the whole
// load instead of leaving a default behind.
double StrictManifestNumber(std::string_view text, const char* what)
{
    if (const auto value = ParseManifestDouble(text))
        return *value;
    throw std::runtime_error(std::string("the version number ") + what + " \"" + std::string(text) +
                             "\" is not a number");
}

// Takes two forms. Without attributes the element's text is the Value:
// <ClientVersion>4.0</ClientVersion> gives Major 0, Minor 0, Value 4. With even one attribute all
// three are required, because a missing one reads as empty text, which is not a number.
VersionNumber ReadVersionNumber(const pugi::xml_node& node)
{
    VersionNumber number;
    if (!node.first_attribute())
    {
        number.Value = StrictManifestNumber(node.text().get(), node.name());
        return number;
    }
    number.Major = StrictManifestNumber(node.attribute("Major").value(), node.name());
    number.Minor = StrictManifestNumber(node.attribute("Minor").value(), node.name());
    number.Value = StrictManifestNumber(node.attribute("Value").value(), node.name());
    return number;
}

// Writes the attribute form whichever form was read, so a text of 4.0 comes back as Major="0"
// Minor="0" Value="4". An absent number writes no element, and so is absent again at the next
// load.
void WriteVersionNumber(pugi::xml_node parent, const char* name, const std::optional<VersionNumber>& number)
{
    if (!number)
        return;
    pugi::xml_node node = parent.append_child(name);
    node.append_attribute("Major") = FormatManifestNumber(number->Major).c_str();
    node.append_attribute("Minor") = FormatManifestNumber(number->Minor).c_str();
    node.append_attribute("Value") = FormatManifestNumber(number->Value).c_str();
}

// Elements count from one, the array from zero: index 0 is CommonBundle1 and index 4 is
// CommonBundle5.
std::string CommonBundleElement(size_t index)
{
    return "CommonBundle" + std::to_string(index + 1);
}
} // namespace

// A null node, which is what a missing element gives, leaves the entry untouched.
void BundleVersionEntry::ReadXml(const pugi::xml_node& node)
{
    if (!node)
        return;
    const char* kindText = node.attribute("Kind").value();
    // The kind is not read leniently, because the entry's name is derived from it.
    const std::optional<BundleKind> kind = ParseBundleKind(kindText);
    if (!kind)
        throw std::runtime_error(std::string("unknown bundle kind \"") + kindText + "\" in " + node.name());
    Kind = *kind;
    ReadManifestLenient(node, "Version", Version, ParseManifestDouble);
    ReadManifestLenient(node, "Downloaded", Downloaded, ParseManifestBool);
}

// The range test relies on the order of the BundleKind enumerators from Shared to CommonEffects.
void BundleVersionEntry::SetName()
{
    if (Kind == BundleKind::Manifest)
        Name = BundleNames::GetManifestBundleName();
    else if (Kind >= BundleKind::Shared && Kind <= BundleKind::CommonEffects)
        Name = BundleNames::GetCommonName(Kind);
}

// Entries of a kind outside GameMain to GameInterface keep the name they have.
void BundleVersionEntry::SetName(int32_t gameId)
{
    if (Kind >= BundleKind::GameMain && Kind <= BundleKind::GameInterface)
        Name = BundlePaths::GetGameBundle(gameId, Kind);
}

// The kind plays no part here: the game and the position alone make the name.
void BundleVersionEntry::SetName(int32_t gameId, int32_t index)
{
    Name = BundlePaths::GetBundleName(gameId, index);
}

void BundleVersionEntry::WriteAttributes(pugi::xml_node& node) const
{
    node.append_attribute("Kind") = std::string(BundleKindName(Kind)).c_str();
    node.append_attribute("Version") = FormatManifestNumber(Version).c_str();
    node.append_attribute("Downloaded") = Downloaded ? "true" : "false";
}

// The Index read here lasts only until BuildIndex, which numbers the entries by their place in the
// list: an entry stored with Index 5 but standing first becomes 0.
void GameSubBundleEntry::ReadXml(const pugi::xml_node& node)
{
    BundleVersionEntry::ReadXml(node);
    if (node)
        ReadManifestLenient(node, "Index", Index, ParseManifestInt);
}

void GameSubBundleEntry::SetName(int32_t gameId, int32_t index)
{
    BundleVersionEntry::SetName(gameId, index);
    Index = index;
}

// Each slot gets its own entry at once, so that ReadXml and AddGame can use the slots without a
// null check.
GameVersionEntry::GameVersionEntry()
{
    for (auto& bundle : Bundles)
        bundle = std::make_shared<BundleVersionEntry>();
}

void GameVersionEntry::ReadXml(const pugi::xml_node& node)
{
    // GameId is read first because the log line for a missing bundle element names the game.
    ReadManifestLenient(node, "GameId", GameId, ParseManifestInt);
    ReadManifestLenient(node, "Enabled", Enabled, ParseManifestBool);
    for (size_t i = 0; i < Bundles.size(); ++i)
    {
        // Bundles are matched by element name, so their order in the document does not matter.
        const pugi::xml_node child = node.child(kBundleElements[i]);
        if (!child)
            Log("game " + std::to_string(GameId) + " has no " + kBundleElements[i], VersionManager::kTag);
        Bundles[i]->ReadXml(child);
    }
    // A missing SubBundles element gives a null node, whose children are an empty range. Entries
    // are appended, so this expects a freshly made game.
    for (const pugi::xml_node item : node.child(kSubBundlesElement).children())
    {
        if (item.type() != pugi::node_element)
            continue;
        auto entry = std::make_shared<GameSubBundleEntry>();
        entry->ReadXml(item);
        SubBundles.push_back(std::move(entry));
    }
}

// Filled at once so that ToXml can walk all five even when nothing has been loaded.
VersionManager::VersionManager()
{
    for (auto& entry : CommonBundles)
        entry = std::make_shared<BundleVersionEntry>();
}

// One mutex for all managers, not one for each: two managers with the same FilePath would
// otherwise write the same temporary file at once. The static is made on first use, which the
// language keeps to one thread.
std::recursive_mutex& VersionManager::Lock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Members are replaced one after another, so an exception midway leaves the earlier ones already
// changed. No lock is taken and the name index is not touched; it holds the previous entries until
// BuildIndex runs.
void VersionManager::LoadXml(const std::string& text)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (!parsed)
        throw std::runtime_error(std::string("the version manifest is not XML: ") + parsed.description() +
                                 " at offset " + std::to_string(parsed.offset));
    const pugi::xml_node root = document.child(kManifestRoot);
    if (!root)
        throw std::runtime_error("the version manifest has no root element VersionManager");

    for (auto [name, member] : {std::pair{"ClientVersion", &ClientVersion}, std::pair{"ContentVersion", &ContentVersion}})
    {
        const pugi::xml_node node = root.child(name);
        if (node)
            *member = ReadVersionNumber(node);
        else
            Log(std::string("the version manifest has no ") + name, kTag);
    }
    // Reset first, so that a child missing from this document shows the default text and not that
    // of an earlier load. A child that is present but empty does give an empty string.
    Update = UpdateInfo{};
    if (const pugi::xml_node update = root.child("Update"))
    {
        for (auto [name, member] : {std::pair{"Title", &Update.Title}, std::pair{"Message", &Update.Message},
                                    std::pair{"Url", &Update.Url}})
            if (const pugi::xml_node child = update.child(name))
                *member = child.text().get();
    }
    else
        Log("the version manifest has no Update", kTag);

    for (size_t i = 0; i < CommonBundles.size(); ++i)
    {
        // A new entry instead of the old one refilled: a missing element or attribute keeps what
        // the entry holds, which would otherwise be the previous document's value.
        CommonBundles[i] = std::make_shared<BundleVersionEntry>();
        const pugi::xml_node node = root.child(CommonBundleElement(i).c_str());
        if (!node)
            Log("the version manifest has no " + CommonBundleElement(i), kTag);
        CommonBundles[i]->ReadXml(node);
    }

    Games.clear();
    // Zero no longer matches the size of a non-empty list, so the next FindGame makes its places
    // again.
    m_GamesPlaced = 0;
    const pugi::xml_node games = root.child(kGamesElement);
    if (!games)
        Log("the version manifest has no Games", kTag);
    for (const pugi::xml_node item : games.children())
    {
        // Stricter than the SubBundles list, which skips such nodes. Comments are dropped by the
        // parser's default options, so this is about stray text.
        if (item.type() != pugi::node_element)
            throw std::runtime_error("a child of Games is not an element");
        auto game = std::make_shared<GameVersionEntry>();
        game->ReadXml(item);
        Games.push_back(std::move(game));
    }
}

// The four fixed bundles are named by their kind, the further ones by their position. GameId and
// the kinds must therefore be set before this is called.
void VersionManager::NameGame(GameVersionEntry& game)
{
    for (auto& bundle : game.Bundles)
        bundle->SetName(game.GameId);
    for (size_t i = 0; i < game.SubBundles.size(); ++i)
        game.SubBundles[i]->SetName(game.GameId, static_cast<int32_t>(i));
}

// The key is the name at this moment, so an entry renamed later is not found under its new name
// until BuildIndex runs again. On a duplicate the first entry stays in the index.
void VersionManager::Index(const std::shared_ptr<BundleVersionEntry>& entry)
{
    if (!m_EntriesByName.emplace(entry->Name, entry).second)
        throw std::runtime_error("the bundle " + entry->Name + " is listed twice");
}

// Clears before it fills, so it can be run again. Two games with the same id end here with an
// exception, since their bundles get the same names.
void VersionManager::BuildIndex()
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    m_EntriesByName.clear();
    for (auto& entry : CommonBundles)
    {
        entry->SetName();
        Index(entry);
    }
    for (auto& game : Games)
    {
        NameGame(*game);
        for (auto& bundle : game->Bundles)
            Index(bundle);
        for (auto& sub : game->SubBundles)
            Index(sub);
    }
    RebuildGameLists();
    // Until this line FilePath is the bare default file name. It comes out empty when there is no
    // data folder, which Save checks for.
    FilePath = BundlePaths::GetVersionFilePath(BundleNames::kVersionFileName, true);
}

// Takes the lock although Save already holds it, because it is also called on its own.
std::string VersionManager::ToXml() const
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(kManifestRoot);
    WriteVersionNumber(root, "ClientVersion", ClientVersion);
    WriteVersionNumber(root, "ContentVersion", ContentVersion);
    pugi::xml_node update = root.append_child("Update");
    update.append_child("Title").text() = Update.Title.c_str();
    update.append_child("Message").text() = Update.Message.c_str();
    update.append_child("Url").text() = Update.Url.c_str();
    for (size_t i = 0; i < CommonBundles.size(); ++i)
    {
        pugi::xml_node node = root.append_child(CommonBundleElement(i).c_str());
        CommonBundles[i]->WriteAttributes(node);
    }
    pugi::xml_node games = root.append_child(kGamesElement);
    for (const auto& game : Games)
    {
        pugi::xml_node item = games.append_child(kGameItem);
        item.append_attribute("GameId") = game->GameId;
        item.append_attribute("Enabled") = game->Enabled ? "true" : "false";
        for (size_t i = 0; i < game->Bundles.size(); ++i)
        {
            // The same element names by position as in GameVersionEntry::ReadXml, so each bundle
            // returns to its slot.
            pugi::xml_node node = item.append_child(GameVersionEntry::kBundleElements[i]);
            game->Bundles[i]->WriteAttributes(node);
        }
        pugi::xml_node subs = item.append_child(kSubBundlesElement);
        for (const auto& sub : game->SubBundles)
        {
            pugi::xml_node node = subs.append_child(kSubBundleItem);
            sub->WriteAttributes(node);
            node.append_attribute("Index") = sub->Index;
        }
    }
    std::ostringstream text;
    document.save(text, "  ", pugi::format_indent, pugi::encoding_utf8);
    return text.str();
}

bool VersionManager::Save(bool)
{
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> hold(Lock());
        // Copied because the path is still needed after the lock is released.
        path = FilePath;
        if (path.empty())
        {
            // No data folder: the manifest lives in memory only, rather than at the file system's root.
            static std::atomic<bool> s_Logged{false};
            // exchange returns the old value while setting the new one, so a single caller in the
            // whole process logs this, even when several arrive together.
            if (!s_Logged.exchange(true))
                Log("no data folder: the version manifest is kept in memory only", kTag);
            return false;
        }
        const std::string text = ToXml();
        std::error_code error;
        const std::filesystem::path target(path);
        // A bare file name has no folder to make. An error here is not checked, because the write
        // below then fails and is reported there.
        if (target.has_parent_path())
            std::filesystem::create_directories(target.parent_path(), error);
        // The temporary file lies beside the target, so the rename stays within one file system.
        // The block below closes the stream before that rename.
        const std::string temporary = path + ".part";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            // Flushing brings out errors such as a full disk while the old copy is still in place.
            // A stream that could not be opened ends here too.
            if (!out.flush())
            {
                Log("could not write the version manifest " + temporary, kTag);
                std::filesystem::remove(temporary, error);
                return false;
            }
        }
        std::filesystem::rename(temporary, target, error);
        if (error)
        {
            Log("could not replace the version manifest " + path + ": " + error.message(), kTag);
            std::filesystem::remove(temporary, error);
            return false;
        }
        Log("saved the version manifest " + path, kTag);
    }
    // Done after the rename, since each save puts a new file in place. The lock must be free by
    // now: the main thread may be waiting for it, and both would then stand still. As the mutex is
    // recursive, the block above frees it only if the caller does not hold it too, so release the
    // lock before calling Save.
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait(
        [path] { ContentEnvironment::Current().setNoBackupFlag(path); });
    return true;
}

// An unknown name gives 0, the same answer as an entry whose version is 0.
double VersionManager::GetVersion(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    const auto found = m_EntriesByName.find(name);
    return found == m_EntriesByName.end() ? 0.0 : found->second->Version;
}

bool VersionManager::IsDownloaded(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    const auto found = m_EntriesByName.find(name);
    return found != m_EntriesByName.end() && found->second->Downloaded;
}

// An unknown name changes nothing and saves nothing. The inner block ends before Save so that the
// lock is free for its wait.
void VersionManager::SetDownloaded(const std::string& name, bool downloaded)
{
    {
        std::lock_guard<std::recursive_mutex> hold(Lock());
        const auto found = m_EntriesByName.find(name);
        if (found == m_EntriesByName.end())
            return;
        found->second->Downloaded = downloaded;
    }
    Save(false);
}

void VersionManager::SetEntry(const std::string& name, bool downloaded, double version)
{
    // RecordEntry has released the lock by the time it returns, as Save needs.
    if (RecordEntry(name, downloaded, version))
        Save(false);
}

// An unknown name may belong to a game not listed yet. If the name yields id 12 and there is no
// game 12, AddGame lists that game's bundles and the second lookup finds the name, provided it is
// one of them.
bool VersionManager::RecordEntry(const std::string& name, bool downloaded, double version)
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    auto found = m_EntriesByName.find(name);
    if (found == m_EntriesByName.end())
    {
        const int32_t gameId = BundlePaths::GetGameIdFromBundleName(name);
        if (gameId == -1)
        {
            Log("cannot record the bundle " + name + ": it belongs to no game", kTag);
            return false;
        }
        // A game already listed is not added again: its names would collide.
        if (!HasGame(gameId))
            AddGame(gameId);
        found = m_EntriesByName.find(name);
        if (found == m_EntriesByName.end())
        {
            Log("cannot record the bundle " + name + ": the game does not list it", kTag);
            return false;
        }
    }
    // For a game just added this replaces the version and flag AddGame gave the entry; the game's
    // other bundles keep version 1 and count as downloaded.
    found->second->Version = version;
    found->second->Downloaded = downloaded;
    return true;
}

// The id must not be listed yet, or Index raises an exception for the first name that is already
// taken. The game joins Games last, so such a failure leaves that list as it was.
void VersionManager::AddGame(int32_t gameId)
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    auto game = std::make_shared<GameVersionEntry>();
    game->GameId = gameId;
    game->Enabled = true;
    // Relies on the four game kinds following one another: i = 0 gives GameMain and i = 3
    // GameInterface. The kinds come before NameGame, which names these bundles by kind.
    for (size_t i = 0; i < game->Bundles.size(); ++i)
        game->Bundles[i]->Kind = static_cast<BundleKind>(static_cast<size_t>(BundleKind::GameMain) + i);
    auto sub = std::make_shared<GameSubBundleEntry>();
    sub->Kind = BundleKind::GameExtra;
    game->SubBundles.push_back(sub);
    NameGame(*game);
    for (auto& bundle : game->Bundles)
    {
        bundle->Version = 1.0;
        bundle->Downloaded = true;
        Index(bundle);
    }
    sub->Version = 1.0;
    sub->Downloaded = true;
    Index(sub);
    Games.push_back(std::move(game));
}

// With games 7, 9 and 4 the places are 0, 1 and 2. Adding a fourth makes the counts differ, so the
// next lookup rebuilds the index. The pointer belongs to Games, so callers use it while they hold
// the lock.
GameVersionEntry* VersionManager::FindGame(int32_t gameId) const
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    const auto placed = [&]() -> GameVersionEntry* {
        const auto found = m_GamePlaces.find(gameId);
        // A stored place is only a hint: it must lie inside the list and still hold the id that
        // was asked for.
        if (found == m_GamePlaces.end() || found->second >= Games.size() || Games[found->second]->GameId != gameId)
            return nullptr;
        return Games[found->second].get();
    };
    if (m_GamesPlaced == Games.size())
    {
        if (GameVersionEntry* game = placed())
            return game;
        // An id the index does not hold is mostly one no game has: a walk that reads the ids
        // confirms it without rebuilding the index (a row asking before it has its game, a
        // thousand times over, rebuilt it a thousand times).
        if (std::none_of(Games.begin(), Games.end(), [&](const auto& game) { return game->GameId == gameId; }))
            return nullptr;
    }
    m_GamePlaces.clear();
    // try_emplace keeps the first place when an id occurs twice.
    for (size_t i = 0; i < Games.size(); ++i)
        m_GamePlaces.try_emplace(Games[i]->GameId, i);
    m_GamesPlaced = Games.size();
    return placed();
}

// Gives only the further bundles, in list order, without the four fixed ones. An unknown game
// gives an empty list.
std::vector<std::string> VersionManager::GetGameBundleNames(int32_t gameId) const
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    std::vector<std::string> names;
    if (const GameVersionEntry* game = FindGame(gameId))
        for (const auto& sub : game->SubBundles)
            names.push_back(sub->Name);
    return names;
}

// Common bundles are included. The order is that of a hash map, so nothing may depend on it.
std::vector<std::string> VersionManager::GetAllBundleNames() const
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    std::vector<std::string> names;
    for (const auto& [name, entry] : m_EntriesByName)
        names.push_back(name);
    return names;
}

// An unknown id changes no game, but the manifest is still saved.
void VersionManager::SetGameEnabled(int32_t gameId, bool enabled)
{
    {
        std::lock_guard<std::recursive_mutex> hold(Lock());
        if (GameVersionEntry* game = FindGame(gameId))
            game->Enabled = enabled;
        RebuildGameLists();
    }
    Save(false);
}

// Sets the state of every game, not only of those named: with games 7, 9 and 4, passing {9}
// enables 9 and disables the other two. Ids that no game has are ignored.
void VersionManager::SetEnabledGames(const std::vector<int32_t>& gameIds)
{
    {
        std::lock_guard<std::recursive_mutex> hold(Lock());
        for (auto& game : Games)
            game->Enabled = std::find(gameIds.begin(), gameIds.end(), game->GameId) != gameIds.end();
        RebuildGameLists();
    }
    Save(false);
}

// Answers from the list and not from the game's own flag, so code that changes Enabled or Games
// directly must call RebuildGameLists before this sees it.
bool VersionManager::IsGameEnabled(int32_t gameId) const
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    return std::find(m_EnabledGameIds.begin(), m_EnabledGameIds.end(), gameId) != m_EnabledGameIds.end();
}

bool VersionManager::HasGame(int32_t gameId) const
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    return FindGame(gameId) != nullptr;
}

// Enabled games come first, so this is not the document's order: games 7, 9 and 4 with 9 disabled
// give 7, 4, 9.
std::vector<int32_t> VersionManager::GetAllGameIds() const
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    std::vector<int32_t> ids = m_EnabledGameIds;
    ids.insert(ids.end(), m_DisabledGameIds.begin(), m_DisabledGameIds.end());
    return ids;
}

// Returns a copy, which the caller can walk without holding the lock.
std::vector<int32_t> VersionManager::GetEnabledGameIds() const
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    return m_EnabledGameIds;
}

std::vector<int32_t> VersionManager::GetDisabledGameIds() const
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    return m_DisabledGameIds;
}

// Both lists keep the order of Games. The conditional picks the vector itself, not a copy, so
// push_back reaches the member.
void VersionManager::RebuildGameLists()
{
    std::lock_guard<std::recursive_mutex> hold(Lock());
    m_EnabledGameIds.clear();
    m_DisabledGameIds.clear();
    for (const auto& game : Games)
        (game->Enabled ? m_EnabledGameIds : m_DisabledGameIds).push_back(game->GameId);
}
} // namespace GameCore
