#pragma once
// The version manifest: one XML document (root "VersionManager") with the client version the
// server requires, the content version, the update offer and, for every downloadable bundle, its
// kind, version and downloaded flag, grouped per game. The server's copy is fetched at start; the
// device's copy is the bookkeeping of what has been downloaded. One process-wide lock serialises
// the bookkeeping and the save of every document.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Core/Bundles/BundleNames.h"

namespace pugi
{
class xml_node;
}

namespace GameCore
{
struct VersionNumber
{
    double Major = 0;
    double Minor = 0;
    // The value every comparison uses.
    double Value = 0;
};

struct UpdateInfo
{
    std::string Title = "Update";
    std::string Message = "A new version of the game is available.";
    // The address the update dialog opens.
    std::string Url;
};

struct BundleVersionEntry
{
    virtual ~BundleVersionEntry() = default;
    virtual void ReadXml(const pugi::xml_node& node);
    // Kinds 0 to 5: the fixed names; others keep theirs.
    virtual void SetName();
    // Kinds 6 to 9: the game's names.
    virtual void SetName(int32_t gameId);
    // A game's further bundle at a position of its list.
    virtual void SetName(int32_t gameId, int32_t index);
    void WriteAttributes(pugi::xml_node& node) const;

    std::string Name;
    BundleKind Kind = BundleKind::Manifest;
    double Version = 0;
    bool Downloaded = false;
};

struct GameSubBundleEntry final : BundleVersionEntry
{
    void ReadXml(const pugi::xml_node& node) override;
    void SetName(int32_t gameId, int32_t index) override;
    using BundleVersionEntry::SetName;

    int32_t Index = 0;
};

struct GameVersionEntry
{
    static constexpr std::array<const char*, 4> kBundleElements = {"MainBundle", "SceneBundle", "SoundBundle",
                                                                   "InterfaceBundle"};
    void ReadXml(const pugi::xml_node& node);

    int32_t GameId = 0;
    bool Enabled = false;
    // The kind 6 to 9 bundles.
    std::array<std::shared_ptr<BundleVersionEntry>, 4> Bundles;
    std::vector<std::shared_ptr<GameSubBundleEntry>> SubBundles;

    GameVersionEntry();
};

class VersionManager
{
public:
    static constexpr const char* kTag = "VersionManager";
    static constexpr const char* kDefaultFilePath = "versions.xml";

    VersionManager();

    // Reads a document; XML errors, a bad version number or an unknown kind name raise
    // std::runtime_error. A missing element is logged and keeps its defaults.
    void LoadXml(const std::string& text);
    // Names every entry and indexes it; a duplicate name raises std::runtime_error.
    void BuildIndex();
    // The document as the device stores it: UTF-8 without a byte-order mark, indented.
    std::string ToXml() const;
    // Writes the device copy at FilePath (through a temporary file, so a failed write never
    // loses the old copy), then marks it excluded from backup on the main thread. False when the
    // file could not be written (logged) or there is no data folder to keep it in (logged once).
    bool Save(bool asynchronous = false);

    double GetVersion(const std::string& name) const;
    bool IsDownloaded(const std::string& name) const;
    void SetDownloaded(const std::string& name, bool downloaded);
    void SetEntry(const std::string& name, bool downloaded, double version);
    void AddGame(int32_t gameId);
    std::vector<std::string> GetGameBundleNames(int32_t gameId) const;
    std::vector<std::string> GetAllBundleNames() const;
    void SetGameEnabled(int32_t gameId, bool enabled);
    void SetEnabledGames(const std::vector<int32_t>& gameIds);
    bool IsGameEnabled(int32_t gameId) const;
    bool HasGame(int32_t gameId) const;
    std::vector<int32_t> GetAllGameIds() const;
    std::vector<int32_t> GetEnabledGameIds() const;
    std::vector<int32_t> GetDisabledGameIds() const;
    void RebuildGameLists();

    std::optional<VersionNumber> ClientVersion;
    std::optional<VersionNumber> ContentVersion;
    UpdateInfo Update;
    std::array<std::shared_ptr<BundleVersionEntry>, 5> CommonBundles;
    std::vector<std::shared_ptr<GameVersionEntry>> Games;
    std::string FilePath = kDefaultFilePath;

    // Recursive: a bookkeeping step saves while it holds the lock. Never held across a wait for
    // the main thread.
    static std::recursive_mutex& Lock();

private:
    void Index(const std::shared_ptr<BundleVersionEntry>& entry);
    // SetEntry's change under the lock; false when the name cannot be recorded.
    bool RecordEntry(const std::string& name, bool downloaded, double version);
    static void NameGame(GameVersionEntry& game);
    // The first game of the id, or null. Lookups by id go through an index of the places in
    // Games (a walk of every game for each asked made a panel of a thousand games quadratic);
    // Games only grows or is read anew, so an index made for fewer games, or whose place holds
    // another game, is made again before it answers; an id it does not hold is looked for in
    // Games, and the index made again only when some game has it.
    GameVersionEntry* FindGame(int32_t gameId) const;

    std::unordered_map<std::string, std::shared_ptr<BundleVersionEntry>> m_EntriesByName;
    std::vector<int32_t> m_EnabledGameIds;
    std::vector<int32_t> m_DisabledGameIds;
    mutable std::unordered_map<int32_t, size_t> m_GamePlaces;
    mutable size_t m_GamesPlaced = 0;
};
} // namespace GameCore
