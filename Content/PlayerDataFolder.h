#pragma once
// Writes a player data folder from a small declarative description: "globalgamemanagers" with
// the global managers (the manager of slot i at local identifier i + 1),
// "globalgamemanagers.assets", the first scene "level0" (objects and game objects with their
// components) and its "sharedassets0.assets", then any further scenes with their shared assets. Every object is made by its class's factory,
// reset, given what the description sets on it, and written with its write transfer and its
// type tree.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Content/SerializedFileWriter.h"

class Object;
namespace Kolvi { class GameObject; }

inline constexpr const char* kGlobalGameManagersFileName = "globalgamemanagers";
inline constexpr const char* kGlobalGameManagerAssetsFileName = "globalgamemanagers.assets";
inline constexpr const char* kFirstLevelFileName = "level0";
inline constexpr const char* kFirstSharedAssetsFileName = "sharedassets0.assets";
inline constexpr const char* kBuiltinResourcesFileName = "kolvi default resources";
// The side file beside the built-in resources that their audio clips' encoded sounds lie in.
inline constexpr const char* kBuiltinResourcesSoundFileName = "kolvi default resources.resource";

// The live object of a local identifier of the file being written, null for none.
using PlayerDataObjectOfFile = std::function<Object*(int64_t localIdentifier)>;
using PlayerDataLinkStep = std::function<void(Object&, const PlayerDataObjectOfFile&)>;

struct PlayerDataObject
{
    std::string className;
    // For the global managers 0: the local identifier of the class's slot.
    int64_t localIdentifier = 0;
    // Runs on the object after its reset, before it is written.
    std::function<void(Object&)> configure;
    // Runs after every configure step of the file, with the live objects of the file by local
    // identifier (null for none), so the object can refer to others of its own file.
    PlayerDataLinkStep link = nullptr;

    // The step runs after what configure did so far.
    void AddConfigureStep(std::function<void(Object&)> step);
};

// A game object of a scene file with its components, each made by its class's factory and
// reset; the game object lists the components in order and each component names it.
struct PlayerDataGameObject
{
    // The game object's; its components follow at the next identifiers.
    int64_t localIdentifier = 0;
    std::string name;
    std::vector<std::string> componentClassNames;
    // Runs on the game object, its components listed, with the other configure steps of its file.
    std::function<void(Kolvi::GameObject&)> configure;
};

// An object of another file, which an object of the description refers to through the placeholder
// instance identifier `PlayerDataDescription::ReferToObjectInFile` gives; it is written as that
// file (an external of the referring file) and the object's local identifier.
struct PlayerDataFileObject
{
    std::string pathName;
    int64_t localIdentifier = 0;
};
using PlayerDataFileObjects = std::map<int32_t, PlayerDataFileObject>;

// The placeholder a configure step stores to refer to the object of the file (a path as the
// persistent manager names it, such as the built-in resources'). Placeholders are odd, which no
// object's instance identifier is; asking twice for one object gives the same.
int32_t ReferToObjectInFile(PlayerDataFileObjects& fileObjects, const std::string& pathName, int64_t localIdentifier);

// A scene after the first, written as "level<n>" and "sharedassets<n>.assets" (n its build
// index, from 1).
struct PlayerDataScene
{
    std::vector<PlayerDataObject> objects;
    std::vector<PlayerDataGameObject> gameObjects;
    std::vector<PlayerDataObject> sharedAssets;
};

struct PlayerDataDescription
{
    SerializedFileLayout layout;
    std::vector<PlayerDataObject> globalManagers;
    std::vector<PlayerDataObject> globalAssets;
    std::vector<PlayerDataObject> levelObjects;
    std::vector<PlayerDataGameObject> levelGameObjects;
    std::vector<PlayerDataObject> sharedAssets;
    std::vector<PlayerDataScene> furtherScenes;
    // Written as "kolvi default resources" when either is not empty; its game objects (prefabs)
    // follow the same rules as a scene's.
    std::vector<PlayerDataObject> builtinResources;
    std::vector<PlayerDataGameObject> builtinGameObjects;
    // Written as "kolvi default resources.resource" when not empty: the encoded sounds the
    // built-in audio clips' resources name by offset and size.
    std::vector<uint8_t> builtinSoundData;

    // Objects of other files that configure steps refer to, by placeholder instance identifier.
    PlayerDataFileObjects fileObjects;

    // The manager of this class, added (with nothing set on it) when the description has none.
    PlayerDataObject& GlobalManager(const std::string& className);
    // Adds the managers the engine start loads first.
    void AddStartupManagers();
    // The placeholder of the object of that file in `fileObjects`.
    int32_t ReferToObjectInFile(const std::string& pathName, int64_t localIdentifier)
    {
        return ::ReferToObjectInFile(fileObjects, pathName, localIdentifier);
    }
};

struct PlayerDataFiles
{
    // File name -> the file's bytes; empty when the description could not be written.
    std::map<std::string, std::vector<uint8_t>> files;
    // "" on success, else what was wrong with the description.
    std::string error;
};

// The registered classes of the process make the objects.
// One serialized file of the objects, headed by a PreloadData listing them when asked; references
// to the file objects are written through the file's externals. Live objects (the caller's, each
// under its local identifier) come first; the objects' link steps find them too.
PlayerDataFiles BuildObjectFile(const SerializedFileLayout& layout, const std::string& fileName,
                                const std::vector<PlayerDataObject>& objects, bool preload,
                                const std::vector<PlayerDataGameObject>& gameObjects = {},
                                const PlayerDataFileObjects& fileObjects = {},
                                const std::vector<std::pair<int64_t, Object*>>& liveObjects = {});
// A serialized file of live objects, each under its local identifier: references between them
// are written as the file's own local identifiers (a scene's hierarchy), others as null. The
// objects stay the caller's.
std::vector<uint8_t> BuildFileOfLiveObjects(const SerializedFileLayout& layout,
                                            const std::vector<std::pair<int64_t, Object*>>& objects);
PlayerDataFiles BuildPlayerDataFiles(const PlayerDataDescription& description);

// The shader property names table for a scope of writing: materials store their properties by
// name, and a property set without the table is lost (its identifier is -1). Made when the
// process has none and removed again at the end; a table that was there stays.
class ScopedPropertyNames
{
public:
    ScopedPropertyNames();
    ~ScopedPropertyNames();
    ScopedPropertyNames(const ScopedPropertyNames&) = delete;
    ScopedPropertyNames& operator=(const ScopedPropertyNames&) = delete;

private:
    bool m_Made = false;
};
// Builds the files and writes them into the folder, which is made when missing; "" on success.
std::string WritePlayerDataFolder(const PlayerDataDescription& description, const std::string& folder);
